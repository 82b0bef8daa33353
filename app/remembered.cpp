// SPDX-License-Identifier: MIT
#include "app/remembered.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QToolButton>

#include <climits>
#include <initializer_list>
#include <utility>

#include "controls/zamospin.h"
#include "desktop/settings.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/depth_form.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "dialogs/print/prew.h"

namespace vistrel {

namespace {

// Margins beyond any sheet; the print dialog fits them to the sheet at each opening.
constexpr double MaxMarginCm = 100;
constexpr int Positions = 9;
// The largest printed side the print dialog accepts.
constexpr double MaxPrintedCm = 10000;

// A stored pixel format, if it is one the format can be saved in.
TPixelFormat PixelFormatSetting(const char* key, TPixelFormat defaultValue,
                                std::initializer_list<TPixelFormat> allowed) {
    const int stored = SettingInt(QString::fromLatin1(key), defaultValue, pfDevice, pfCustom);
    for (TPixelFormat format : allowed)
        if (format == stored) return format;
    return defaultValue;
}

}  // namespace

TSaveSettings RememberedSaveSettings() {
    const TSaveSettings defaults;
    TSaveSettings settings;
    settings.BmpPixelFormat = PixelFormatSetting("bmp/PixelFormat", defaults.BmpPixelFormat,
                                                 {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit});
    settings.BmpMonochrome = SettingBool(QStringLiteral("bmp/Monochrome"), defaults.BmpMonochrome);
    settings.JpegQuality = static_cast<std::uint8_t>(
        SettingInt(QStringLiteral("jpeg/Quality"), defaults.JpegQuality, jpgust::MinQuality, jpgust::MaxQuality));
    settings.JpegProgressive = SettingBool(QStringLiteral("jpeg/Progressive"), defaults.JpegProgressive);
    settings.JpegGrayscale = SettingBool(QStringLiteral("jpeg/Grayscale"), defaults.JpegGrayscale);
    settings.PcxPixelFormat = PixelFormatSetting("pcx/PixelFormat", defaults.PcxPixelFormat, {pf8bit, pf24bit});
    settings.TgaPixelFormat = PixelFormatSetting("tga/PixelFormat", defaults.TgaPixelFormat, {pf8bit, pf24bit});
    return settings;
}

void RememberSaveSettings(const TSaveSettings& settings) {
    SetSetting(QStringLiteral("bmp/PixelFormat"), static_cast<int>(settings.BmpPixelFormat));
    SetSetting(QStringLiteral("bmp/Monochrome"), settings.BmpMonochrome);
    SetSetting(QStringLiteral("jpeg/Quality"), static_cast<int>(settings.JpegQuality));
    SetSetting(QStringLiteral("jpeg/Progressive"), settings.JpegProgressive);
    SetSetting(QStringLiteral("jpeg/Grayscale"), settings.JpegGrayscale);
    SetSetting(QStringLiteral("pcx/PixelFormat"), static_cast<int>(settings.PcxPixelFormat));
    SetSetting(QStringLiteral("tga/PixelFormat"), static_cast<int>(settings.TgaPixelFormat));
}

TSaveSettings FormSaveSettings() {
    TSaveSettings settings;
    settings.BmpPixelFormat = bmpust::BmpPixelFormat;
    settings.BmpMonochrome = bmpust::BmpMonochrome;
    settings.JpegQuality = jpgust::JpegQuality;
    settings.JpegProgressive = jpgust::JpegProgressive;
    settings.JpegGrayscale = jpgust::JpegGrayscale;
    settings.PcxPixelFormat = pcxust::PcxPixelFormat;
    settings.TgaPixelFormat = tgaust::TgaPixelFormat;
    return settings;
}

// Each form is set as the user would set it and closed with "Да", which stores the settings and
// what "Нет" puts back.
void RestoreFormSaveSettings(const TSaveSettings& settings) {
    Tbmpus& bmp = *bmpust::bmpus;
    const std::pair<QRadioButton*, TPixelFormat> bmpChoices[] = {
        {bmp.rb1, pf32bit}, {bmp.rb2, pf24bit}, {bmp.rb3, pf16bit}, {bmp.rb4, pf15bit},
        {bmp.rb5, pf8bit},  {bmp.rb6, pf4bit},  {bmp.rb7, pf1bit},
    };
    for (const auto& [button, format] : bmpChoices)
        if (format == settings.BmpPixelFormat) button->setChecked(true);
    bmp.cb->setChecked(settings.BmpMonochrome);
    bmp.BitBtn1->click();

    Tjpgus& jpeg = *jpgust::jpgus;
    jpeg.TB->setValue(settings.JpegQuality);
    (settings.JpegGrayscale ? jpeg.rb2 : jpeg.rb1)->setChecked(true);
    jpeg.CB->setChecked(settings.JpegProgressive);
    jpeg.BitBtn1->click();

    for (auto [form, format] : {std::pair<TDepthForm*, TPixelFormat>{pcxust::pcxus, settings.PcxPixelFormat},
                                {tgaust::tgaus, settings.TgaPixelFormat}}) {
        (format == pf8bit ? form->rb2 : form->rb1)->setChecked(true);
        form->BitBtn1->click();
    }
}

TSaveDialogChoices RememberedSaveDialog() {
    TSaveDialogChoices choices;
    const int type = SettingInt(QStringLiteral("save/Type"), choices.Type, 0, INT_MAX);
    if (!SaveExtension(type).empty()) choices.Type = type;
    choices.Folder = SettingString(QStringLiteral("save/Folder"), QString());
    return choices;
}

void RememberSaveDialog(const TSaveDialogChoices& choices) {
    SetSetting(QStringLiteral("save/Type"), choices.Type);
    SetSetting(QStringLiteral("save/Folder"), choices.Folder);
}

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
    if (!c.Size) return;
    SetSetting(QStringLiteral("print/Width"), c.Size->Width);
    SetSetting(QStringLiteral("print/Height"), c.Size->Height);
}

TPrintChoices PrintLayoutOf(const Tpref& form) {
    TPrintChoices c{form.prse1->Value(),         form.prse2->Value(), form.prse3->Value(), form.prse4->Value(), 0,
                    form.CheckBox1->isChecked(), form.ChosenSize};
    for (int i = 0; i < Positions; ++i)
        if (form.sb[i]->isChecked()) c.Position = i;
    return c;
}

void RestorePrintLayout(Tpref& form, const TPrintChoices& c) {
    form.prse1->SetValue(c.Top);
    form.prse2->SetValue(c.Bottom);
    form.prse3->SetValue(c.Left);
    form.prse4->SetValue(c.Right);
    form.sb[c.Position]->setChecked(true);
    form.CheckBox1->setChecked(c.KeepProportions);
    form.ChosenSize = c.Size;
}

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

std::optional<QRect> RememberedRegion() { return SettingRect(QStringLiteral("capture/LastRegion")); }

void RememberRegion(const QRect& region) { SetSetting(QStringLiteral("capture/LastRegion"), region); }

}  // namespace vistrel
