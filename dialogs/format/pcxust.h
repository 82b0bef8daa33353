// SPDX-License-Identifier: MIT
// pcxust: the PCX settings Tpcxus (pcxus) - depth.
#pragma once

#include "dialogs/format/depth_form.h"

namespace vistrel {

// PCX settings: the colour depth of the file.
class Tpcxus : public TDepthForm {
    Q_OBJECT

public:
    explicit Tpcxus(QWidget* parent = nullptr);
};

namespace pcxust {
// The save setting for PCX, written only by the form's "Да": its name in SaveSettings.
inline TPixelFormat& PcxPixelFormat = SaveSettings.PcxPixelFormat;
// Created by the entry at start-up and alive for the whole run.
extern Tpcxus* pcxus;
}  // namespace pcxust

}  // namespace vistrel
