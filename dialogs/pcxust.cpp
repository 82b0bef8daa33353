/*
 * Builds the PCX settings form, a group box holding two radio buttons for 24-bit and 8-bit colour,
 * and keeps the chosen depth in the shared pcxust::PcxPixelFormat. "Да" copies the checked button
 * into that setting and remembers it in LastButton; "Нет" checks LastButton again, undoing any
 * change since the last "Да".
 */
#include "dialogs/pcxust.h"

#include <QGroupBox>
#include <QRadioButton>

namespace vistrel {

namespace pcxust {
TPixelFormat PcxPixelFormat = pf24bit;
Tpcxus* pcxus = nullptr;
}  // namespace pcxust

using namespace pcxust;

// The run of spaces lines the colour counts up under each other.
Tpcxus::Tpcxus(QWidget* parent) : TFormatForm(QStringLiteral("pcxus"), QStringLiteral("Свойства PCX"), parent) {
    GroupBox1 = NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Цветность"), QRect(4, 0, 305, 113));
    rb1 = NewRadioButton(GroupBox1, QStringLiteral("rb1"), QStringLiteral("24 бита (24 млн. цветов)"), {90, 40});
    rb2 = NewRadioButton(GroupBox1, QStringLiteral("rb2"), QStringLiteral("8 бит     (256 цветов)"), {90, 64});
    rb1->setChecked(true);
    FormCreate();
}

void Tpcxus::FormCreate() {
    PcxPixelFormat = pf24bit;
    LastButton = rb1;
}

void Tpcxus::BitBtn1Click() {
    if (rb1->isChecked()) {
        PcxPixelFormat = pf24bit;
        LastButton = rb1;
    }
    if (rb2->isChecked()) {
        PcxPixelFormat = pf8bit;
        LastButton = rb2;
    }
}

// FormCreate, run by the constructor, sets LastButton to rb1, so it is never null here.
void Tpcxus::BitBtn2Click() { LastButton->setChecked(true); }

}  // namespace vistrel
