// SPDX-License-Identifier: MIT
// test_bytes: little-endian fields for the tests' byte builders, written apart from the codecs'
// own helpers so that a fault there does not hide in the fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vistrel {

inline void AppendLE16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendLE32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    AppendLE16(bytes, value & 0xFFFF);
    AppendLE16(bytes, value >> 16);
}

inline std::vector<std::uint8_t> LE16(std::uint32_t value) {
    std::vector<std::uint8_t> bytes;
    AppendLE16(bytes, value);
    return bytes;
}

inline void PutLE16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace vistrel
