// SPDX-License-Identifier: MIT
// gfx_pcx: TPCXFile and TPCXBitmap, run-length PCX files of version 5.
#pragma once

#include <span>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/save_settings.h"
#include "base/streams.h"

namespace vistrel {

#pragma pack(push, 1)
struct TPCXHeader {
    std::uint8_t Manufacturer;
    std::uint8_t Version;
    std::uint8_t Encoding;
    std::uint8_t BitsPerPixel;
    std::uint16_t XMin, YMin, XMax, YMax;
    std::uint16_t HDpi, VDpi;
    std::uint8_t ColorMap[48];
    std::uint8_t Reserved;
    std::uint8_t Planes;
    std::uint16_t BytesPerLine;
    std::uint16_t PaletteInfo;
    std::uint16_t HScreenSize, VScreenSize;
    std::uint8_t Filler[54];
};
#pragma pack(pop)
static_assert(sizeof(TPCXHeader) == 128);

// Writes a 24-bit PCX file a row at a time, top first, with the bytes that TPCXFile writes for
// the same picture; for a writer that brings the rows itself. The size must be one TPCXFile
// writes at 24 bits (1 to 21845 pixels wide, 1 to 65535 high).
class TPCXTrueColorWriter {
public:
    // Writes the header.
    TPCXTrueColorWriter(int width, int height, TStream& stream);
    // A row of blue, green, red pixels.
    void WriteRow(const std::uint8_t* row);
    // The end of the file, after the last row.
    void Finish();

private:
    TStream& stream_;
    std::size_t width_;
    std::vector<std::uint8_t> planes_;
    std::vector<std::uint8_t> encoded_;
};

// One PCX file, version 5, run-length encoded: written from an 8- or 24-bit bitmap, read into
// a bitmap (8 bits with palette, 24 bits, and the common 1-bit and 16-colour layouts).
class TPCXFile {
public:
    enum : std::uint8_t { Kind16Colors = 0, Kind256Colors = 1, KindTrueColor = 2, KindMonochrome = 3 };

    TPCXFile();
    virtual ~TPCXFile();

    // Kept for the design: nothing in the program calls it.
    void AssignBitmap(const TBitmap& bitmap);
    // Takes the bitmap over instead of copying it, for a caller that has no more use for it.
    void AssignBitmap(TBitmap&& bitmap);
    // The file is written into a temporary file that takes its place only when complete, so a
    // failure leaves any earlier file as it was.
    void SaveToFile(const std::string& fileName);
    // Writes from position 0. Throws EInvalidGraphicOperation, writing nothing, for a picture
    // that is not 8 or 24 bits or whose size PCX cannot hold.
    void SaveToStream(TStream& stream);
    // Reads from position 0. Throws EGraphicFormat for a version other than 5, a header it
    // cannot accept or pixel data it cannot decode; EReadError when the header is cut short.
    void LoadFromStream(TStream& stream);

    TPCXHeader Header{};
    std::uint8_t Kind = Kind16Colors;
    TBitmap Bitmap;

private:
    class TSource;

    void CheckWritable() const;
    void PrepareHeader();
    void WriteHeader(TStream& stream);
    void Write256Color(TStream& stream);
    void WriteTrueColor(TStream& stream);

    void ReadHeader(TStream& stream);
    void CheckHeader();
    void DecodeLine(TSource& source);
    void ReadPaletteTrailer(TStream& stream);
    std::uint64_t MostEncodedBytes() const;
    void Read256Color(std::span<const std::uint8_t> data);
    void ReadTrueColor(std::span<const std::uint8_t> data);
    void ReadMonochrome(std::span<const std::uint8_t> data);
    void ReadRows(std::span<const std::uint8_t> data, std::size_t rowBytes);
    void Read16Color(std::span<const std::uint8_t> data);

    // One scan line, all planes one after the other.
    std::vector<std::uint8_t> LineBuffer;
};

// The class the picture registry creates for .pcx files.
class TPCXBitmap : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override;
};

// Writes the picture, taken over, at the depth the settings hold for PCX.
void SavePCXToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings);

}  // namespace vistrel
