// SPDX-License-Identifier: MIT
#include "app/remembered.h"

#include <QCheckBox>
#include <QString>
#include <QToolButton>

#include <climits>
#include <initializer_list>
#include <span>

#include "controls/zamospin.h"
#include "desktop/settings.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "dialogs/print/prew.h"

namespace vistrel {

namespace {

// Margins beyond any sheet; the print dialog fits them to the sheet at each opening.
constexpr double MaxMarginCm = 100;
// The number of position buttons sb on the print form, indexed 0 to 8; a stored position is read
// only within that range.
constexpr int Positions = 9;
// The largest printed side the print dialog accepts.
constexpr double MaxPrintedCm = 10000;

// Where each save setting is kept in the settings file. A depth is kept for the format of its
// type, which says the depths it can be saved in.
struct TDepthKey {
    const char* Key;
    TSaveType Type;
};
// Each type's format, found by FindPictureFormat, holds a member pointer Depth naming the
// TSaveSettings field for that type's depth, so one loop serves all three keys.
constexpr TDepthKey DepthKeys[] = {{"bmp/PixelFormat", stBMP}, {"pcx/PixelFormat", stPCX}, {"tga/PixelFormat", stTGA}};
struct TFlagKey {
    const char* Key;
    // A pointer to a bool member of TSaveSettings, so the same table both reads and writes every
    // flag through settings.*flag.
    bool TSaveSettings::*Flag;
};
constexpr TFlagKey FlagKeys[] = {{"bmp/Monochrome", &TSaveSettings::BmpMonochrome},
                                 {"jpeg/Progressive", &TSaveSettings::JpegProgressive},
                                 {"jpeg/Grayscale", &TSaveSettings::JpegGrayscale}};
constexpr const char* QualityKey = "jpeg/Quality";

// A stored pixel format, if it is one the format can be saved in.
TPixelFormat PixelFormatSetting(const char* key, TPixelFormat defaultValue, std::span<const TPixelFormat> allowed) {
    // Read within the whole pixel format range pfDevice..pfCustom; a value in range may still be
    // one this format cannot save.
    const int stored = SettingInt(QString::fromLatin1(key), defaultValue, pfDevice, pfCustom);
    // Only a depth listed in the format's allowed depths is kept; any other stored value falls
    // back to the default.
    for (TPixelFormat format : allowed)
        if (format == stored) return format;
    return defaultValue;
}

}  // namespace

// Starts from the defaults of TSaveSettings, and each stored value replaces its default only when
// it passes its check.
TSaveSettings RememberedSaveSettings() {
    TSaveSettings settings;
    for (const auto& [key, type] : DepthKeys) {
        // Each type listed in DepthKeys must have a picture format, since the result is
        // dereferenced without a check.
        const TPictureFormat& format = *FindPictureFormat(type);
        settings.*format.Depth = PixelFormatSetting(key, settings.*format.Depth, format.Depths);
    }
    for (const auto& [key, flag] : FlagKeys) settings.*flag = SettingBool(QString::fromLatin1(key), settings.*flag);
    // Quality is clamped to JPEGMinQuality..JPEGMaxQuality before it is narrowed to a byte.
    settings.JpegQuality = static_cast<std::uint8_t>(
        SettingInt(QString::fromLatin1(QualityKey), settings.JpegQuality, JPEGMinQuality, JPEGMaxQuality));
    return settings;
}

// Writes the same keys RememberedSaveSettings reads, with depths stored as their integer values.
void RememberSaveSettings(const TSaveSettings& settings) {
    for (const auto& [key, type] : DepthKeys)
        SetSetting(QString::fromLatin1(key), static_cast<int>(settings.*FindPictureFormat(type)->Depth));
    for (const auto& [key, flag] : FlagKeys) SetSetting(QString::fromLatin1(key), settings.*flag);
    SetSetting(QString::fromLatin1(QualityKey), static_cast<int>(settings.JpegQuality));
}

// Replaces the shared SaveSettings, then has each of the four format forms show them, so the forms
// must already exist.
void RestoreSaveSettings() {
    SaveSettings = RememberedSaveSettings();
    for (TFormatForm* form :
         std::initializer_list<TFormatForm*>{bmpust::bmpus, jpgust::jpgus, pcxust::pcxus, tgaust::tgaus})
        form->ShowSettings();
}

TSaveDialogChoices RememberedSaveDialog() {
    TSaveDialogChoices choices;
    // The type is read as any non-negative integer, then kept only if SaveExtension names an
    // extension for it.
    const int type = SettingInt(QStringLiteral("save/Type"), choices.Type, 0, INT_MAX);
    if (!SaveExtension(type).empty()) choices.Type = type;
    // With no stored folder the folder is an empty string.
    choices.Folder = SettingString(QStringLiteral("save/Folder"), QString());
    return choices;
}

void RememberSaveDialog(const TSaveDialogChoices& choices) {
    SetSetting(QStringLiteral("save/Type"), choices.Type);
    SetSetting(QStringLiteral("save/Folder"), choices.Folder);
}

// Each margin is read within 0 to 100 cm and the position within 0 to 8; a missing key keeps the
// TPrintChoices default.
TPrintChoices RememberedPrintLayout() {
    TPrintChoices c;
    c.Top = SettingDouble(QStringLiteral("print/Top"), c.Top, 0, MaxMarginCm);
    c.Bottom = SettingDouble(QStringLiteral("print/Bottom"), c.Bottom, 0, MaxMarginCm);
    c.Left = SettingDouble(QStringLiteral("print/Left"), c.Left, 0, MaxMarginCm);
    c.Right = SettingDouble(QStringLiteral("print/Right"), c.Right, 0, MaxMarginCm);
    c.Position = SettingInt(QStringLiteral("print/Position"), c.Position, 0, Positions - 1);
    c.KeepProportions = SettingBool(QStringLiteral("print/KeepProportions"), c.KeepProportions);
    const double width = SettingDouble(QStringLiteral("print/Width"), 0, 0, MaxPrintedCm);
    const double height = SettingDouble(QStringLiteral("print/Height"), 0, 0, MaxPrintedCm);
    // A missing width or height reads as 0, so a size is set only when both are stored and
    // positive.
    if (width > 0 && height > 0) c.Size = TSizeCm{width, height};
    return c;
}

void RememberPrintLayout(const TPrintChoices& c) {
    SetSetting(QStringLiteral("print/Top"), c.Top);
    SetSetting(QStringLiteral("print/Bottom"), c.Bottom);
    SetSetting(QStringLiteral("print/Left"), c.Left);
    SetSetting(QStringLiteral("print/Right"), c.Right);
    SetSetting(QStringLiteral("print/Position"), c.Position);
    SetSetting(QStringLiteral("print/KeepProportions"), c.KeepProportions);
    // With no chosen size, the width and height stored earlier are left as they are.
    if (!c.Size) return;
    SetSetting(QStringLiteral("print/Width"), c.Size->Width);
    SetSetting(QStringLiteral("print/Height"), c.Size->Height);
}

TPrintChoices PrintLayoutOf(const Tpref& form) {
    // Fields in order: top, bottom, left and right margins, position 0, keep proportions, chosen
    // size.
    TPrintChoices c{form.prse1->Value(),         form.prse2->Value(), form.prse3->Value(), form.prse4->Value(), 0,
                    form.CheckBox1->isChecked(), form.ChosenSize};
    // The last checked position button wins; with none checked the position stays 0.
    for (int i = 0; i < Positions; ++i)
        if (form.sb[i]->isChecked()) c.Position = i;
    return c;
}

void RestorePrintLayout(Tpref& form, const TPrintChoices& c) {
    form.prse1->SetValue(c.Top);
    form.prse2->SetValue(c.Bottom);
    form.prse3->SetValue(c.Left);
    form.prse4->SetValue(c.Right);
    // The position indexes sb directly, so it must be 0 to 8, as RememberedPrintLayout keeps it.
    form.sb[c.Position]->setChecked(true);
    form.CheckBox1->setChecked(c.KeepProportions);
    form.ChosenSize = c.Size;
}

// Caption and buttons keep their defaults when unstored; the geometry comes from SettingRect.
TWindowChoices RememberedWindow() {
    TWindowChoices c;
    c.Caption = SettingBool(QStringLiteral("window/Caption"), c.Caption);
    c.Buttons = SettingBool(QStringLiteral("window/Buttons"), c.Buttons);
    c.Geometry = SettingRect(QStringLiteral("window/Geometry"));
    return c;
}

void RememberWindowToggles(bool caption, bool buttons) {
    SetSetting(QStringLiteral("window/Caption"), caption);
    SetSetting(QStringLiteral("window/Buttons"), buttons);
}

void RememberWindowGeometry(const QRect& geometry) { SetSetting(QStringLiteral("window/Geometry"), geometry); }

// The last capture region, as SettingRect returns it.
std::optional<QRect> RememberedRegion() { return SettingRect(QStringLiteral("capture/LastRegion")); }

void RememberRegion(const QRect& region) { SetSetting(QStringLiteral("capture/LastRegion"), region); }

}  // namespace vistrel
