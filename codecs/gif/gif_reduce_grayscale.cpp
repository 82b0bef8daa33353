// SPDX-License-Identifier: MIT
#include "codecs/gif/gif_reduce_methods.h"

namespace vistrel::gif_reduce {

// Entry i is grey of level i, so each index Grayscale writes shows its own brightness.
void GrayPal(TDIBPalette& palette) {
    for (int i = 0; i < PaletteSize; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette[i] = {v, v, v, 0};
    }
}

void Grayscale(TWorkingPicture& picture) {
    MapInPlace(picture, [](const std::uint8_t* bgr, int, int) {
        // The weights sum to 256, so the shift keeps 0..255: white gives 256 * 255 >> 8 = 255.
        return static_cast<std::uint8_t>((77 * bgr[2] + 150 * bgr[1] + 29 * bgr[0]) >> 8);
    });
}

}  // namespace vistrel::gif_reduce
