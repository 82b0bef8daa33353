// SPDX-License-Identifier: MIT
#include "dialogs/format/pcxust.h"

namespace vistrel {

namespace pcxust {
TPixelFormat PcxPixelFormat = pf24bit;
Tpcxus* pcxus = nullptr;
}  // namespace pcxust

Tpcxus::Tpcxus(QWidget* parent)
    : TDepthForm(QStringLiteral("pcxus"), tr("Свойства PCX"), pcxust::PcxPixelFormat, parent) {}

}  // namespace vistrel
