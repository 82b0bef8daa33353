// SPDX-License-Identifier: MIT
// jpgust: the JPEG settings Tjpgus (jpgus) - quality, grey, progressive.
#pragma once

#include <cstdint>

#include "dialogs/format/format_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace vistrel {

class TSpinEdit;

// JPEG settings: the quality (a track bar and a spin edit that follow each other), colour or
// grey, and progressive coding.
class Tjpgus : public TFormatForm {
    Q_OBJECT

public:
    explicit Tjpgus(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QSlider* TB;
    TSpinEdit* SE;
    QGroupBox* GroupBox2;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QCheckBox* CB;

    void ShowSettings() override;

protected:
    void BitBtn1Click() override;
    void BitBtn2Click() override;

private:
    void CreateQualityGroup();
    void CreateColourGroup();
    void FormCreate();
    void TBChange();
    void SEChange();

    // What "Да" stored last, for "Нет" to put back.
    bool LastProgressive = false;
    QRadioButton* LastButton = nullptr;
    std::uint8_t LastQuality = 0;
};

namespace jpgust {
// The save settings for JPEG, written only by the form's "Да": their names in SaveSettings.
inline std::uint8_t& JpegQuality = SaveSettings.JpegQuality;
inline bool& JpegProgressive = SaveSettings.JpegProgressive;
inline bool& JpegGrayscale = SaveSettings.JpegGrayscale;
// Created by the entry at start-up and alive for the whole run.
extern Tjpgus* jpgus;
}  // namespace jpgust

}  // namespace vistrel
