// SPDX-License-Identifier: MIT
#include "base/graphics.h"

#include "base/exceptions.h"
#include "base/files.h"

namespace vistrel {

int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pfDevice:
    case pf32bit: return 32;
    case pfCustom: break;
    }
    throw EInvalidGraphicOperation(SUnsupportedPixelFormat);
}

namespace {

thread_local TPixelBudget* CurrentBudget = nullptr;

}  // namespace

TPixelBudget::TPixelBudget(std::int64_t pixels) : pixels_(pixels), outer_(CurrentBudget) { CurrentBudget = this; }

TPixelBudget::~TPixelBudget() { CurrentBudget = outer_; }

TPixelBudget* TPixelBudget::Current() { return CurrentBudget; }

// The first size noted is the picture's.
void TPixelBudget::NotePictureSize(std::int64_t width, std::int64_t height) {
    if (width_ != 0 || height_ != 0) return;
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
}

void CheckPixelBudget(std::int64_t width, std::int64_t height) {
    TPixelBudget* budget = TPixelBudget::Current();
    if (budget == nullptr || width * height <= budget->Pixels()) return;
    budget->NotePictureSize(width, height);
    throw EOverPixelBudget();
}

// Read as the reader asks, not whole: a reader takes only what its header says it needs.
void TGraphic::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName);
    LoadFromStream(stream);
}

// Straight into the temporary file, which takes the target's place only once complete.
void TGraphic::SaveToFile(const std::string& fileName) const {
    TAtomicFileStream file(fileName);
    SaveToStream(file);
    file.Commit();
}

}  // namespace vistrel
