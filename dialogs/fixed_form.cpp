// SPDX-License-Identifier: MIT
#include "dialogs/fixed_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>

#include "desktop/form_font.h"
#include "desktop/window_manager.h"

namespace vistrel {

namespace {

// A caption with the system menu only: no close, minimise or maximise button.
constexpr Qt::WindowFlags FixedFormFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

// On the monitor of the window the form belongs to: Qt keeps a form on the monitor it was first
// shown on, at first the primary one. The place is given for the client area, not the frame: the
// window manager's frame is known only from the form's second showing on, so a place that counted
// it would move the form by the frame's border and title bar between the first showing and the
// next.
void CentreOnDesktop(QWidget* form) {
    const QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : form;
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QPoint topLeft = screen->geometry().center() - QPoint(form->width() / 2, form->height() / 2);
    // For a window, setGeometry() places the client area, while move() places the frame.
    form->setGeometry(QRect(topLeft, form->size()));
}

}  // namespace

TFixedForm::TFixedForm(const QString& name, const QString& caption, QSize clientSize, THelpContext helpContext,
                       QWidget* parent)
    : QDialog(parent, FixedFormFlags) {
    KeepWindowHints(this);
    setObjectName(name);
    setWindowTitle(caption);
    setFont(FormFont());
    setFixedSize(clientSize);
    SetHelpContext(this, helpContext);
}

QPushButton* TFixedForm::NewButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                                   const QRect& geometry) {
    auto* button = new QPushButton(style()->standardIcon(icon), caption, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

void TFixedForm::showEvent(QShowEvent* event) {
    CentreOnDesktop(this);
    FormShow();
    QDialog::showEvent(event);
}

// Hiding the form may deactivate it, which must not close it a second time.
void TFixedForm::CloseForm(int result) {
    if (FClosingByButton) return;
    const QScopedValueRollback<bool> closing(FClosingByButton, true);
    done(result);
}

// The base handler is left out: it would reject, which may press a button of the form again.
void TFixedForm::closeEvent(QCloseEvent* event) {
    if (FClosingByButton) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace vistrel
