// SPDX-License-Identifier: MIT
#include "base/bitmap.h"
#include "codecs/gif/gif_image.h"
#include "fuzz/fuzz_reader.h"

namespace {

// Small, so that drawing both shrinks and stretches whatever the frame's size.
constexpr int CanvasSize = 16;

// Loading decodes only the first frame; the others decode when first shown, so each of them
// is decoded here too. One frame refusing its data must not hide the frames after it.
void DecodeEveryFrame(vistrel::TGIFImage& image) {
    for (int i = 0; i < image.FrameCount(); ++i) {
        try {
            image.Frame(i).GetBitmap();
        } catch (const vistrel::Exception&) {}
    }
}

void LoadAndShow(vistrel::TStream& stream) {
    vistrel::TGIFImage image;
    image.LoadFromStream(stream);
    DecodeEveryFrame(image);
    vistrel::TBitmap canvas(CanvasSize, CanvasSize);
    image.Draw(canvas, 0, 0, CanvasSize, CanvasSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Damaged image data is read as far as it goes, or refused: both paths see every input.
    for (const bool tolerant : {true, false}) {
        vistrel::GIFDamageTolerance = tolerant;
        FuzzReader(data, size, LoadAndShow);
    }
    return 0;
}
