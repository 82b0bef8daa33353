// SPDX-License-Identifier: MIT
#include "codecs/tga/gfx_tga.h"
#include "fuzz/fuzz_reader.h"

// Each input gets a fresh TTGAFile, so no state from an earlier input carries into this load.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzReader(data, size, [](vistrel::TStream& stream) {
        vistrel::TTGAFile file;
        file.LoadFromStream(stream);
    });
}
