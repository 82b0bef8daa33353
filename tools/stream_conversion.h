// SPDX-License-Identifier: MIT
// stream_conversion: the conversions that need no whole picture, a band of rows at a time.
#pragma once

#include <string>

namespace vistrel {

enum class TStreamTarget { Bmp24, Tga24, Pcx24 };

// Converts an uncompressed 24-bit BMP file into a 24-bit BMP, TGA or PCX file through a small buffer
// used over and over, with the bytes the whole picture's save would write, all or nothing. A
// screen-sized picture in memory would cost more in fresh pages than the rest of the conversion.
// False, with nothing written, for any other input, or one the reader would refuse: the caller
// converts the whole picture, which also gives a failure its message.
bool StreamConversion(const std::string& input, const std::string& output, TStreamTarget target);

}  // namespace vistrel
