// SPDX-License-Identifier: MIT
#include "dialogs/format/depth_form.h"

#include "dialogs/group_box.h"

#include <QGroupBox>
#include <QRadioButton>

namespace vistrel {

// The run of spaces lines the colour counts up under each other.
TDepthForm::TDepthForm(const QString& name, const QString& caption, TPixelFormat& setting, QWidget* parent)
    : TFormatForm(name, caption, parent),
      FSetting(setting) {
    GroupBox1 = NewGroupBox(this, QStringLiteral("GroupBox1"), tr("Цветность"), QRect(4, 0, 305, 113));
    rb1 = NewRadioButton(GroupBox1, QStringLiteral("rb1"), tr("24 бита (16,7 млн. цветов)"), {90, 40});
    rb2 = NewRadioButton(GroupBox1, QStringLiteral("rb2"), tr("8 бит     (256 цветов)"), {90, 64});
    rb1->setChecked(true);
    FormCreate();
}

void TDepthForm::FormCreate() {
    FSetting = pf24bit;
    LastButton = rb1;
}

void TDepthForm::BitBtn1Click() {
    if (rb1->isChecked()) {
        FSetting = pf24bit;
        LastButton = rb1;
    }
    if (rb2->isChecked()) {
        FSetting = pf8bit;
        LastButton = rb2;
    }
}

void TDepthForm::BitBtn2Click() { LastButton->setChecked(true); }

}  // namespace vistrel
