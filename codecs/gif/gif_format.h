// SPDX-License-Identifier: MIT
// gif_format: the GIF file format's bytes that reader and writer share.
#pragma once

#include <cstdint>

// Bytes of the GIF file format that the reader and the writer share.

namespace vistrel::gif_format {

inline constexpr std::uint8_t ExtensionIntroducer = 0x21;
inline constexpr std::uint8_t ImageSeparator = 0x2C;
inline constexpr std::uint8_t Trailer = 0x3B;

inline constexpr std::uint8_t LabelPlainText = 0x01;
inline constexpr std::uint8_t LabelGraphicControl = 0xF9;
inline constexpr std::uint8_t LabelComment = 0xFE;
inline constexpr std::uint8_t LabelApplication = 0xFF;

// Sizes and positions are 16-bit fields.
inline constexpr int MaxDimension = 65535;

// Packed byte of the screen and image descriptors.
inline constexpr std::uint8_t HasColorTable = 0x80;
inline constexpr std::uint8_t InterlacedImage = 0x40;
inline constexpr std::uint8_t TableSizeBits = 0x07;

// Identifier of the application extension that makes viewers repeat the animation.
inline constexpr char LoopingIdentifier[] = "NETSCAPE2.0";

}  // namespace vistrel::gif_format
