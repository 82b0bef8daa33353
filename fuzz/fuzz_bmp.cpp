// SPDX-License-Identifier: MIT
#include "base/bmp.h"
#include "fuzz/fuzz_reader.h"

// ReadBmp's result is dropped; only a crash or a foreign exception counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzReader(data, size, [](vistrel::TStream& stream) { vistrel::ReadBmp(stream); });
}
