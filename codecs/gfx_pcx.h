#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/streams.h"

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

// One PCX file, version 5, run-length encoded: written from an 8- or 24-bit bitmap, read into
// a bitmap (8 bits with palette, 24 bits, and the common 1-bit and 16-colour layouts).
class TPCXFile {
public:
    enum : std::uint8_t { Kind16Colors = 0, Kind256Colors = 1, KindTrueColor = 2 };

    TPCXFile();
    virtual ~TPCXFile();

    void AssignBitmap(const TBitmap& bitmap);
    void SaveToFile(const std::string& fileName);
    void SaveToStream(TStream& stream);
    void LoadFromStream(TStream& stream);

    TPCXHeader Header{};
    std::uint8_t Kind = Kind16Colors;
    TBitmap Bitmap;
};

// The class the picture registry creates for .pcx files.
class TPCXBitmap : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override;
};

void RegisterPCXFormat();
void UnregisterPCXFormat();

}  // namespace vistrel
