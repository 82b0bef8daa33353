// SPDX-License-Identifier: MIT
// format_form: TFormatForm, what the four format settings forms share.
#pragma once

#include "base/save_settings.h"
#include "dialogs/fixed_form.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace vistrel {

// The save settings of the run, the one copy: the settings forms edit it, each save reads it.
inline TSaveSettings SaveSettings;

// What the BMP, JPEG, PCX and TGA settings dialogs share: a fixed form of one size with "Да"
// (stores the controls into SaveSettings) and "Нет" (puts the controls back as they were
// last stored); either closes the form. Enter presses the default button and Escape presses
// "Нет". Only these buttons close the form, so every way out stores or restores.
class TFormatForm : public TFixedForm {
    Q_OBJECT

public:
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // Escape, and anyone else rejecting the form, goes through "Нет".
    void reject() override;

    // The controls show the save settings as they are now, and "Нет" goes back to them.
    virtual void ShowSettings() = 0;

protected:
    static const int DefaultRadioWidth = 155;

    TFormatForm(const QString& name, const QString& caption, QWidget* parent);

    // The units' handlers; the form closes after each.
    virtual void BitBtn1Click() = 0;
    virtual void BitBtn2Click() = 0;

    QCheckBox* NewCheckBox(const QString& name, const QString& caption, const QRect& geometry);
    // `position` as designed in the group box.
    static QRadioButton* NewRadioButton(QWidget* groupBox, const QString& name, const QString& caption,
                                        const QPoint& position, int width = DefaultRadioWidth);

private:
    static void PlaceWholeCaption(QAbstractButton* button, const QRect& geometry);
};

}  // namespace vistrel
