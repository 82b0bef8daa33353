// SPDX-License-Identifier: MIT
// graphics: pixel formats, palettes, colours and TGraphic, the base of every picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/messages.h"
#include "base/streams.h"

namespace vistrel {

// Ordinals are the one-byte pixel-format codes the save settings store.
enum TPixelFormat : std::uint8_t {
    pfDevice = 0,  // the display's own: 32 bits blue, green, red, filler, as an X11 grab delivers it
    pf1bit = 1,
    pf4bit = 2,
    pf8bit = 3,
    pf15bit = 4,  // 5-5-5 in a 16-bit word
    pf16bit = 5,  // 5-6-5
    pf24bit = 6,  // blue, green, red
    pf32bit = 7,  // blue, green, red, filler
    pfCustom = 8,
};

inline constexpr const char* SUnsupportedPixelFormat = VISTREL_TRANSLATE_NOOP("Messages", "Unsupported pixel format");

// Throws EInvalidGraphicOperation (SUnsupportedPixelFormat) for pfCustom.
int BitsPerPixel(TPixelFormat format);

struct TPaletteEntry {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TPalette = std::vector<TPaletteEntry>;

struct TRGB {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TRGB&) const = default;
};

// A colour as 0x00BBGGRR; clNone means no colour.
using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;

inline constexpr TColor RGBToColor(TRGB c) { return c.Red | c.Green << 8 | c.Blue << 16; }
inline constexpr TRGB ColorToRGB(TColor c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16)};
}

// Pictures larger than this are refused by every reader before anything is allocated;
// it is far above any screen.
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 26;

// While one lives, the pictures its thread loads are held to a smaller number of pixels, so
// that a quick look at a file costs little whatever the file: readers check it after the header,
// before anything is allocated, and refuse with EOverPixelBudget, or decode at a reduced size
// where their format allows.
class TPixelBudget {
public:
    explicit TPixelBudget(std::int64_t pixels);
    ~TPixelBudget();
    TPixelBudget(const TPixelBudget&) = delete;
    TPixelBudget& operator=(const TPixelBudget&) = delete;

    std::int64_t Pixels() const { return pixels_; }
    // The full size of a picture refused or decoded at a reduced size for the budget; 0 x 0
    // while none was.
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }

    // The budget of this thread, or nullptr.
    static TPixelBudget* Current();
    void NotePictureSize(std::int64_t width, std::int64_t height);

private:
    std::int64_t pixels_;
    int width_ = 0;
    int height_ = 0;
    TPixelBudget* outer_;
};

// A picture within the format's limits that is over the budget in force.
class EOverPixelBudget : public Exception {
public:
    EOverPixelBudget() : Exception(VISTREL_TRANSLATE_NOOP("Messages", "Picture over the pixel budget")) {}
};

// For readers, after their own limits: throws EOverPixelBudget when the picture is over the
// budget in force, and notes its size.
void CheckPixelBudget(std::int64_t width, std::int64_t height);

class TBitmap;

// A picture that can be loaded, saved and turned into a bitmap.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    // Copies the picture into target, which takes its size, pixel format and palette.
    virtual void AssignTo(TBitmap& target) const = 0;
    // The same for a caller that has no more use for this graphic: the picture is handed over
    // where it can be rather than copied, and the graphic may be left empty.
    virtual void MoveTo(TBitmap& target) { AssignTo(target); }

    void LoadFromFile(const std::string& fileName);
    // All or nothing: an earlier file of that name survives any failure.
    void SaveToFile(const std::string& fileName) const;
};

}  // namespace vistrel
