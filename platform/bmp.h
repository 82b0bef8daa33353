#pragma once

#include "platform/bitmap.h"
#include "platform/streams.h"

namespace vistrel {

// Writes a Windows BMP file of the bitmap's own layout: file header, 40-byte information
// header, colour table for palette formats (the three colour masks for 16-bit 5-6-5), and
// the rows bottom first. The display's own format is written as 32 bits.
void WriteBmp(const TBitmap& bitmap, TStream& stream);

// Reads a BMP file from the stream's position: core, information and V4/V5 headers, 1 to
// 32 bits per pixel, bottom-up and top-down rows, bit fields, RLE4 and RLE8. Throws
// EInvalidGraphic ("Bitmap image is not valid") for anything it cannot read.
TBitmap ReadBmp(TStream& stream);

}  // namespace vistrel
