// SPDX-License-Identifier: MIT
// giflib_memory: giflib reading and writing memory, for peer tests.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// giflib reading from and writing to memory through its callbacks, for tests that use it as a
// peer: pass a MemoryFile as the user data of DGifOpen/EGifOpen.

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

inline int ReadMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto& file = *static_cast<MemoryFile*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(count, file.bytes.size() - file.position);
    std::memcpy(buffer, file.bytes.data() + file.position, n);
    file.position += n;
    return static_cast<int>(n);
}

inline int WriteMemory(GifFileType* gif, const GifByteType* buffer, int count) {
    auto& file = *static_cast<MemoryFile*>(gif->UserData);
    file.bytes.insert(file.bytes.end(), buffer, buffer + count);
    return count;
}
