// SPDX-License-Identifier: MIT
#include "dialogs/format/tgaust.h"

namespace vistrel {

namespace tgaust {
Ttgaus* tgaus = nullptr;
}  // namespace tgaust

Ttgaus::Ttgaus(QWidget* parent)
    : TDepthForm(QStringLiteral("tgaus"), tr("Свойства TGA"), &TSaveSettings::TgaPixelFormat, parent) {}

}  // namespace vistrel
