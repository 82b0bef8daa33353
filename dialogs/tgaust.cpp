/*
 * Holds the TGA colour depth in two radio buttons of one group box. The shared TgaPixelFormat
 * changes only through "Да", and "Нет" rechecks the button stored last. Construction checks 24
 * bits, and FormCreate stores that as the starting choice.
 */
#include "dialogs/tgaust.h"

#include <QGroupBox>
#include <QRadioButton>

namespace vistrel {

namespace tgaust {
TPixelFormat TgaPixelFormat = pf24bit;
Ttgaus* tgaus = nullptr;
}  // namespace tgaust

using namespace tgaust;

// The run of spaces lines the colour counts up under each other.
Ttgaus::Ttgaus(QWidget* parent) : TFormatForm(QStringLiteral("tgaus"), QStringLiteral("Свойства TGA"), parent) {
    GroupBox1 = NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Цветность"), QRect(4, 0, 305, 113));
    rb1 = NewRadioButton(GroupBox1, QStringLiteral("rb1"), QStringLiteral("24 бита (24 млн. цветов)"), {90, 40});
    rb2 = NewRadioButton(GroupBox1, QStringLiteral("rb2"), QStringLiteral("8 бит     (256 цветов)"), {90, 64});
    rb1->setChecked(true);
    FormCreate();
}

void Ttgaus::FormCreate() {
    TgaPixelFormat = pf24bit;
    LastButton = rb1;
}

void Ttgaus::BitBtn1Click() {
    if (rb1->isChecked()) {
        TgaPixelFormat = pf24bit;
        LastButton = rb1;
    }
    if (rb2->isChecked()) {
        TgaPixelFormat = pf8bit;
        LastButton = rb2;
    }
}

// Rechecking one radio button unchecks its sibling, since both are children of GroupBox1.
void Ttgaus::BitBtn2Click() { LastButton->setChecked(true); }

}  // namespace vistrel
