// SPDX-License-Identifier: MIT
// qt_bitmap: TBitmap to and from QImage.
#pragma once

#include <QImage>

#include "base/bitmap.h"

namespace vistrel {

// A picture for drawing: 32-bit RGB, whatever the bitmap's format.
QImage ToQImage(const TBitmap& bitmap);

// A grab or any other QImage as a bitmap in the display's own format (32 bits BGRx).
TBitmap FromQImage(const QImage& image);

}  // namespace vistrel
