// SPDX-License-Identifier: MIT
// byte_order: little-endian loads and stores in byte buffers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Little-endian numbers in byte buffers, as every file format here stores them. Plain shifts,
// which compilers turn into single loads and stores; the 64-bit ones serve the coders that move
// eight bytes at a time.

namespace vistrel {

inline std::uint16_t LoadWordLE(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline std::uint32_t LoadDWordLE(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t LoadQWordLE(const std::uint8_t* p) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(&value, p, sizeof value);
    else
        for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

inline void StoreWordLE(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreDWordLE(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> 8 * i);
}

inline void StoreQWordLE(std::uint8_t* p, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &value, sizeof value);
    else
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(value >> 8 * i);
}

inline void AppendWordLE(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendDWordLE(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

}  // namespace vistrel
