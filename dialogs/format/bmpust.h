// SPDX-License-Identifier: MIT
// bmpust: the BMP settings Tbmpus (bmpus) - depth rb1..rb7, monochrome cb.
#pragma once

#include <array>
#include <utility>

#include "base/graphics.h"
#include "dialogs/format/format_form.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace vistrel {

// BMP settings: the colour depth of the file and whether the picture goes black and white first.
class Tbmpus : public TFormatForm {
    Q_OBJECT

public:
    explicit Tbmpus(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QRadioButton* rb3;
    QRadioButton* rb4;
    QRadioButton* rb5;
    QRadioButton* rb6;
    QRadioButton* rb7;
    QCheckBox* cb;

    void ShowSettings() override;

protected:
    void BitBtn1Click() override;
    void BitBtn2Click() override;

private:
    void FormCreate();
    // Each depth button and the depth it stores, from rb1 to rb7.
    std::array<std::pair<QRadioButton*, TPixelFormat>, 7> Choices() const;

    // What "Да" stored last, for "Нет" to put back.
    QRadioButton* LastButton = nullptr;
    bool LastMonochrome = false;
};

namespace bmpust {
// The save settings for BMP, written only by the form's "Да": their names in SaveSettings.
inline TPixelFormat& BmpPixelFormat = SaveSettings.BmpPixelFormat;
inline bool& BmpMonochrome = SaveSettings.BmpMonochrome;
// Created by the entry at start-up and alive for the whole run.
extern Tbmpus* bmpus;
}  // namespace bmpust

}  // namespace vistrel
