// SPDX-License-Identifier: MIT
// depth_form: TDepthForm, the PCX and TGA settings' shared depth form.
#pragma once

#include <array>
#include <utility>

#include "base/graphics.h"
#include "dialogs/format/format_form.h"

class QGroupBox;
class QRadioButton;

namespace vistrel {

// The PCX and TGA settings, laid out alike: the colour depth of the file, 24 bits or 8 bits
// with a palette, stored in the save setting the form is given.
class TDepthForm : public TFormatForm {
    Q_OBJECT

public:
    QGroupBox* GroupBox1;
    QRadioButton* rb1;
    QRadioButton* rb2;

    void ShowSettings() override;

protected:
    TDepthForm(const QString& name, const QString& caption, TPixelFormat TSaveSettings::*setting, QWidget* parent);

    void BitBtn1Click() override;
    void BitBtn2Click() override;

private:
    void FormCreate();
    // Each depth button and the depth it stores.
    std::array<std::pair<QRadioButton*, TPixelFormat>, 2> Choices() const;

    // The setting of SaveSettings that the form edits.
    TPixelFormat TSaveSettings::*FSetting;
    // What "Да" stored last, for "Нет" to put back.
    QRadioButton* LastButton = nullptr;
};

}  // namespace vistrel
