// SPDX-License-Identifier: MIT
#include "dialogs/format/bmpust.h"

#include "dialogs/group_box.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <utility>

namespace vistrel {

namespace bmpust {
// Null until the form is created; code that includes the header reaches this one definition
// through its extern declaration.
Tbmpus* bmpus = nullptr;
}  // namespace bmpust

using namespace bmpust;

// The runs of spaces line the colour counts up under each other.
Tbmpus::Tbmpus(QWidget* parent) : TFormatForm(QStringLiteral("bmpus"), tr("Свойства BMP"), parent) {
    GroupBox1 = NewGroupBox(this, QStringLiteral("GroupBox1"), tr("Цветность"), QRect(4, 0, 305, 185));
    rb1 = NewRadioButton(GroupBox1, QStringLiteral("rb1"), tr("32 бита (16,7 млн. цветов)"), {90, 16});
    rb2 = NewRadioButton(GroupBox1, QStringLiteral("rb2"), tr("24 бита (16,7 млн. цветов)"), {90, 40});
    rb3 = NewRadioButton(GroupBox1, QStringLiteral("rb3"), tr("16 бит   (65 536 цветов)"), {90, 64});
    rb4 = NewRadioButton(GroupBox1, QStringLiteral("rb4"), tr("15 бит   (32 768 цветов)"), {90, 88});
    rb5 = NewRadioButton(GroupBox1, QStringLiteral("rb5"), tr("8 бит     (256 цветов)"), {90, 112});
    rb6 = NewRadioButton(GroupBox1, QStringLiteral("rb6"), tr("4 бит     (16 цветов)"), {90, 136});
    rb7 = NewRadioButton(GroupBox1, QStringLiteral("rb7"), tr("1 бит     (2 цвета)"), {90, 160});
    cb = NewCheckBox(QStringLiteral("cb"), tr("   Монохромный"), QRect(95, 192, 122, 17));
    FormCreate();
}

// Resets the BMP save settings to a default-constructed TSaveSettings, then shows them, so a "Нет"
// before any "Да" goes back to the defaults. It runs last in the constructor because ShowSettings
// uses rb1..rb7 and cb.
void Tbmpus::FormCreate() {
    const TSaveSettings defaults;
    BmpPixelFormat = defaults.BmpPixelFormat;
    BmpMonochrome = defaults.BmpMonochrome;
    ShowSettings();
}

// ShowSettings and BitBtn1Click both walk this list, so a new depth needs an entry here as well as
// a button.
std::array<std::pair<QRadioButton*, TPixelFormat>, 7> Tbmpus::Choices() const {
    return {
        {{rb1, pf32bit}, {rb2, pf24bit}, {rb3, pf16bit}, {rb4, pf15bit}, {rb5, pf8bit}, {rb6, pf4bit}, {rb7, pf1bit}}};
}

// Checks the button whose depth equals the stored one; for example, a stored pf8bit checks rb5.
// The Last* fields are set here too, so "Нет" returns to what is shown now.
void Tbmpus::ShowSettings() {
    for (const auto& [button, format] : Choices())
        if (format == BmpPixelFormat) LastButton = button;
    LastButton->setChecked(true);
    LastMonochrome = BmpMonochrome;
    cb->setChecked(LastMonochrome);
}

void Tbmpus::BitBtn1Click() {
    for (const auto& [button, format] : Choices()) {
        // The buttons of one group box exclude each other, so at most one matches. If none is
        // checked, the stored depth and LastButton stay as they were.
        if (button->isChecked()) {
            BmpPixelFormat = format;
            LastButton = button;
        }
    }
    LastMonochrome = cb->isChecked();
    BmpMonochrome = cb->isChecked();
}

// Puts only the controls back; SaveSettings is not touched.
void Tbmpus::BitBtn2Click() {
    LastButton->setChecked(true);
    cb->setChecked(LastMonochrome);
}

}  // namespace vistrel
