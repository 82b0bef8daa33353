// SPDX-License-Identifier: MIT
#include "codecs/jpeg/jpeg_image.h"
#include "fuzz/fuzz_reader.h"

// Only LoadFromStream runs on the input; the image is destroyed, undrawn, when the lambda returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzReader(data, size, [](vistrel::TStream& stream) {
        vistrel::TJPEGImage image;
        image.LoadFromStream(stream);
    });
}
