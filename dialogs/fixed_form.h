// SPDX-License-Identifier: MIT
// TFixedForm: the base of the program's fixed-size dialogs (format settings, print settings, about box).
#pragma once

#include <QDialog>
#include <QStyle>

#include "desktop/help.h"

class QPushButton;

namespace vistrel {

// A form of a designed client size and font, with a help context, centred on the monitor of the
// window it belongs to at every showing. It has no close or maximise button, and close requests
// from outside (the window manager, Alt+F4) are refused: only the form's own buttons close it,
// through CloseForm().
class TFixedForm : public QDialog {
    Q_OBJECT

protected:
    TFixedForm(const QString& name, const QString& caption, QSize clientSize, THelpContext helpContext,
               QWidget* parent);

    QPushButton* NewButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                           const QRect& geometry);

    // Closes the form once, however often it is asked while closing.
    void CloseForm(int result);

    // Called at every showing, once the form is centred and before it appears.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FClosingByButton = false;
};

}  // namespace vistrel
