// SPDX-License-Identifier: MIT
#include "dialogs/format/pcxust.h"

namespace vistrel {

namespace pcxust {
Tpcxus* pcxus = nullptr;
}  // namespace pcxust

Tpcxus::Tpcxus(QWidget* parent)
    : TDepthForm(QStringLiteral("pcxus"), tr("Свойства PCX"), &TSaveSettings::PcxPixelFormat, parent) {}

}  // namespace vistrel
