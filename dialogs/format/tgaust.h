// SPDX-License-Identifier: MIT
// tgaust: the TGA settings Ttgaus (tgaus) - depth.
#pragma once

#include "dialogs/format/depth_form.h"

namespace vistrel {

// TGA settings: the colour depth of the file.
class Ttgaus : public TDepthForm {
    Q_OBJECT

public:
    explicit Ttgaus(QWidget* parent = nullptr);
};

namespace tgaust {
// The save setting for TGA, written only by the form's "Да": its name in SaveSettings.
inline TPixelFormat& TgaPixelFormat = SaveSettings.TgaPixelFormat;
// Created by the entry at start-up and alive for the whole run.
extern Ttgaus* tgaus;
}  // namespace tgaust

}  // namespace vistrel
