#include "dialogs/format/format_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>

#include "dialogs/form_place.h"
#include "dialogs/group_box.h"
#include "desktop/form_font.h"
#include "desktop/help.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

// The client area that the designed outer size of 320 by 277 leaves inside a standard frame.
const int FormWidth = 312;
const int FormHeight = 250;
const int HelpContextSave = 100;

const int ButtonTop = 216;
const int ButtonWidth = 75;
const int ButtonHeight = 25;
const int YesButtonLeft = 48;
const int NoButtonLeft = 184;

const int RadioHeight = 17;

QPushButton* NewButton(QWidget* form, const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                       int left) {
    auto* button = new QPushButton(form->style()->standardIcon(icon), caption, form);
    button->setObjectName(name);
    button->setGeometry(left, ButtonTop, ButtonWidth, ButtonHeight);
    return button;
}

}  // namespace

TFormatForm::TFormatForm(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    KeepWindowHints(this);
    setObjectName(name);
    setWindowTitle(caption);
    setFont(FormFont());
    setFixedSize(FormWidth, FormHeight);
    SetHelpContext(this, HelpContextSave);

    BitBtn1 =
        NewButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Да"), QStyle::SP_DialogOkButton, YesButtonLeft);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        CloseForm(QDialog::Accepted);
    });
    BitBtn2 =
        NewButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Нет"), QStyle::SP_DialogNoButton, NoButtonLeft);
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

void TFormatForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Centred on the desktop at every showing; the close command is already gone with the flags.
void TFormatForm::FormShow() { CentreOnDesktop(this); }

void TFormatForm::CloseForm(int result) {
    const QScopedValueRollback<bool> closing(FClosingByButton, true);
    done(result);
}

// Only the two buttons close the form. The base handler is left out: it would reject, which
// presses "Нет" again.
void TFormatForm::closeEvent(QCloseEvent* event) {
    if (FClosingByButton) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace vistrel
