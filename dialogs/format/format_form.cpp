// SPDX-License-Identifier: MIT
#include "dialogs/format/format_form.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/group_box.h"

namespace vistrel {

namespace {

// The client area that the designed outer size of 320 by 277 leaves inside a standard frame.
const QSize FormSize(312, 250);

const QSize ButtonSize(75, 25);
const QPoint YesButtonPlace(48, 216);
const QPoint NoButtonPlace(184, 216);

const int RadioHeight = 17;

}  // namespace

TFormatForm::TFormatForm(const QString& name, const QString& caption, QWidget* parent)
    : TFixedForm(name, caption, FormSize, hcSave, parent) {
    BitBtn1 =
        NewButton(QStringLiteral("BitBtn1"), tr("Да"), QStyle::SP_DialogOkButton, QRect(YesButtonPlace, ButtonSize));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        CloseForm(QDialog::Accepted);
    });
    BitBtn2 =
        NewButton(QStringLiteral("BitBtn2"), tr("Нет"), QStyle::SP_DialogNoButton, QRect(NoButtonPlace, ButtonSize));
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        BitBtn2Click();
        CloseForm(QDialog::Rejected);
    });
}

QCheckBox* TFormatForm::NewCheckBox(const QString& name, const QString& caption, const QRect& geometry) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    PlaceWholeCaption(box, geometry);
    return box;
}

// The buttons of one group box exclude each other.
QRadioButton* TFormatForm::NewRadioButton(QWidget* groupBox, const QString& name, const QString& caption,
                                          const QPoint& position, int width) {
    auto* button = new QRadioButton(caption, groupBox);
    button->setObjectName(name);
    PlaceWholeCaption(button, QRect(FromDesign(groupBox, position), QSize(width, RadioHeight)));
    return button;
}

// This face is wider than the one the forms were drawn for, so a caption may need more than the
// designed width; the control grows to the right rather than cut the caption.
void TFormatForm::PlaceWholeCaption(QAbstractButton* button, const QRect& geometry) {
    button->setGeometry(geometry);
    button->resize(qMax(geometry.width(), button->sizeHint().width()), geometry.height());
}

void TFormatForm::reject() { BitBtn2->click(); }

}  // namespace vistrel
