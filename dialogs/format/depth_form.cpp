// SPDX-License-Identifier: MIT
#include "dialogs/format/depth_form.h"

#include "dialogs/group_box.h"

#include <QGroupBox>
#include <QRadioButton>

namespace vistrel {

// The run of spaces lines the colour counts up under each other.
TDepthForm::TDepthForm(const QString& name, const QString& caption, TPixelFormat TSaveSettings::*setting,
                       QWidget* parent)
    : TFormatForm(name, caption, parent),
      FSetting(setting) {
    GroupBox1 = NewGroupBox(this, QStringLiteral("GroupBox1"), tr("Цветность"), QRect(4, 0, 305, 113));
    rb1 = NewRadioButton(GroupBox1, QStringLiteral("rb1"), tr("24 бита (16,7 млн. цветов)"), {90, 40});
    rb2 = NewRadioButton(GroupBox1, QStringLiteral("rb2"), tr("8 бит     (256 цветов)"), {90, 64});
    FormCreate();
}

// Reads and writes the setting through the member pointer. For Tpcxus this resets
// SaveSettings.PcxPixelFormat to the value a default-constructed TSaveSettings holds, and
// ShowSettings then checks the matching button.
void TDepthForm::FormCreate() {
    SaveSettings.*FSetting = TSaveSettings().*FSetting;
    ShowSettings();
}

std::array<std::pair<QRadioButton*, TPixelFormat>, 2> TDepthForm::Choices() const {
    return {{{rb1, pf24bit}, {rb2, pf8bit}}};
}

// A stored pf24bit checks rb1 and pf8bit checks rb2. LastButton is recorded so that "Нет" returns
// here.
void TDepthForm::ShowSettings() {
    for (const auto& [button, format] : Choices())
        if (format == SaveSettings.*FSetting) LastButton = button;
    LastButton->setChecked(true);
}

void TDepthForm::BitBtn1Click() {
    for (const auto& [button, format] : Choices()) {
        if (button->isChecked()) {
            // Writes into whichever SaveSettings member this form was given, so the PCX and TGA
            // forms share this code.
            SaveSettings.*FSetting = format;
            LastButton = button;
        }
    }
}

// Only the radio button is restored; the save setting stays as "Да" last wrote it.
void TDepthForm::BitBtn2Click() { LastButton->setChecked(true); }

}  // namespace vistrel
