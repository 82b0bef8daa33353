// SPDX-License-Identifier: MIT
#include "dialogs/format/tgaust.h"

namespace vistrel {

namespace tgaust {
TPixelFormat TgaPixelFormat = pf24bit;
Ttgaus* tgaus = nullptr;
}  // namespace tgaust

Ttgaus::Ttgaus(QWidget* parent)
    : TDepthForm(QStringLiteral("tgaus"), tr("Свойства TGA"), tgaust::TgaPixelFormat, parent) {}

}  // namespace vistrel
