#pragma once

#include "platform/bitmap.h"
#include "platform/streams.h"

namespace vistrel {

inline constexpr const char* SBmpEmpty = "Cannot save an empty bitmap";
inline constexpr const char* SBmpNoPalette = "Cannot save a palette bitmap without colours";
inline constexpr const char* SBmpTooLarge = "Bitmap too large for a BMP file";

// Writes a Windows BMP file of the bitmap's own layout at the stream's position: file header,
// 40-byte information header, colour table for palette formats (the three colour masks for
// 16-bit 5-6-5), and the rows bottom first. The display's own format is written as 32 bits.
// Throws EInvalidGraphicOperation for an empty bitmap, a palette format without colours and
// a file past 4 GB, none of which a reader could take back.
void WriteBmp(const TBitmap& bitmap, TStream& stream);

// Reads a BMP file from the stream's position: core, OS/2, information and V2 to V5 headers,
// 1 to 32 bits per pixel, bottom-up and top-down rows, bit fields, RLE4 and RLE8. Bit fields
// other than 5-5-5, 5-6-5 and 8-8-8 come out as 24 bits. Throws EInvalidGraphic ("Bitmap image
// is not valid") for anything it cannot read, EReadError when uncompressed pixels are missing.
TBitmap ReadBmp(TStream& stream);

}  // namespace vistrel
