// SPDX-License-Identifier: MIT
// gfx_tga: TTGAFile and TTGABitmap, Truevision TGA files.
#pragma once

#include <cstdint>
#include <string>

#include "base/bitmap.h"
#include "base/save_settings.h"
#include "base/streams.h"

namespace vistrel {

#pragma pack(push, 1)
struct TTGAHeader {
    std::uint8_t IdLength;
    std::uint8_t ColorMapType;
    std::uint8_t ImageType;
    std::uint16_t ColorMapFirst;
    std::uint16_t ColorMapLength;
    std::uint8_t ColorMapEntrySize;
    std::uint16_t XOrigin, YOrigin;
    std::uint16_t Width, Height;
    std::uint8_t BitsPerPixel;
    std::uint8_t Descriptor;
};
#pragma pack(pop)
static_assert(sizeof(TTGAHeader) == 18);

inline constexpr char TGAImageID[] = "TARGA-File written by Quendravix for Tarvok\x1A";

// One Truevision TGA file: written uncompressed from an 8-bit (colour-mapped) or 24-bit
// bitmap; read from uncompressed and run-length files of 1, 8, 16, 24 and 32 bits.
// 8-bit files give 8-bit bitmaps, 1-bit files 1-bit ones, all others 24-bit ones.
class TTGAFile {
public:
    TTGAFile();
    virtual ~TTGAFile();

    // Kept for the design: nothing in the program calls it.
    void AssignBitmap(const TBitmap& bitmap);
    // Takes the bitmap over instead of copying it, for a caller that has no more use for it.
    void AssignBitmap(TBitmap&& bitmap);
    // All or nothing: the file is written into a temporary file that takes its place only when
    // complete, and an earlier file of that name survives any failure.
    void SaveToFile(const std::string& fileName);
    // Writes from position 0. EInvalidGraphicOperation for a picture TGA cannot hold here:
    // other than 8 or 24 bits per pixel, or not 1 to 65535 pixels wide and high.
    void SaveToStream(TStream& stream);
    // Reads from position 0. EGraphicFormat for a file it does not accept; data that ends
    // early leaves the rest of the picture at 0.
    void LoadFromStream(TStream& stream);

    TTGAHeader Header{};
    TBitmap Bitmap;

private:
    void PrepareHeader();
    void WriteHeader(TStream& stream);
    void WritePixels(TStream& stream);
    void ReadHeader(TStream& stream);
    void ReadPixels(TStream& stream);
    bool ReadRowsAsStored(TStream& stream);
};

// What TTGAFile writes before the rows of a 24-bit picture of width x height (1 to 65535 each):
// the header and the image ID. The rows follow top first, blue, green, red, without padding; for
// a writer that brings them itself.
void WriteTGATrueColorHeader(int width, int height, TStream& stream);

// The class the picture registry creates for .tga files.
class TTGABitmap : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override;
};

// Writes the picture, taken over, at the depth the settings hold for TGA.
void SaveTGAToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings);

}  // namespace vistrel
