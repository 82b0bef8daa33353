// SPDX-License-Identifier: MIT
// png_image: PNG files, read through libspng and written by our own chunk writer over libdeflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/messages.h"
#include "base/streams.h"

// Reading keeps what our bitmap can hold exactly: palette pictures and grey pictures of 1, 2, 4
// and 8 bits become 1-, 4- or 8-bit bitmaps (2-bit ones 4-bit) with their colours as the palette,
// transparent entries drawn over white. Everything else becomes 24 bits, alpha drawn over white,
// 16-bit samples cut to their high byte. Writing is the reverse: 1-, 4- and 8-bit bitmaps give
// palette files with their exact palette, all other formats 24-bit truecolour.

namespace vistrel {

// Every refusal of a file and every failure to write one; the message is one of the two
// beginnings below followed by the reason.
class EPNGError : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

inline constexpr const char* SPNGReadError = VISTREL_TRANSLATE_NOOP("Messages", "Cannot read the PNG image: ");
inline constexpr const char* SPNGWriteError = VISTREL_TRANSLATE_NOOP("Messages", "Cannot write the PNG image: ");
inline constexpr const char* SPNGNotPNG = VISTREL_TRANSLATE_NOOP("Messages", "the file is not a PNG file");
inline constexpr const char* SPNGTruncated = VISTREL_TRANSLATE_NOOP("Messages", "the file is cut short");
inline constexpr const char* SPNGBadChecksum =
    VISTREL_TRANSLATE_NOOP("Messages", "the file is damaged (a checksum does not match)");
// Followed by the width, " x " and the height.
inline constexpr const char* SPNGTooLarge = VISTREL_TRANSLATE_NOOP("Messages", "too many pixels: ");
inline constexpr const char* SPNGEmpty = VISTREL_TRANSLATE_NOOP("Messages", "the picture has no pixels");

// How the writer filters rows before compressing them; the benchmarks compare them.
enum class TPNGFilter { None, Sub, Up, Paeth, Adaptive };

struct TPNGWriteOptions {
    TPNGFilter Filter = TPNGFilter::Adaptive;
    int Level = 5;  // libdeflate's, 1 (fastest) to 12 (smallest)
};

// Memory for a whole file or all of a picture's filtered rows, mapped from the system in huge
// pages where it allows them: on a virtual machine every 4 KiB page fault costs microseconds,
// which for a 4K screen's rows added up to more than the compression itself. Pages are taken
// only as they are written.
class TPNGBuffer {
public:
    TPNGBuffer() = default;
    explicit TPNGBuffer(std::size_t size);
    TPNGBuffer(TPNGBuffer&& other) noexcept;
    TPNGBuffer& operator=(TPNGBuffer&& other) noexcept;
    ~TPNGBuffer();

    std::uint8_t* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

// A whole PNG file in memory: its first Size bytes of Data.
struct TPNGFile {
    TPNGBuffer Data;
    std::size_t Size = 0;
};

// Decodes a whole PNG file; EPNGError for anything it cannot read.
TBitmap DecodePNG(const std::uint8_t* data, std::size_t size);
// The same from a stream's position, reading only as far as the file's end chunk.
TBitmap DecodePNG(TStream& stream);
TPNGFile EncodePNG(const TBitmap& bitmap, const TPNGWriteOptions& options = {});
// All or nothing, as every picture file.
void SavePNGToFile(const TBitmap& bitmap, const std::string& fileName);

// The class the picture registry creates for .png files; its streams are PNG.
class TPNGBitmap : public TBitmap {
public:
    // Reads from the stream's position to its end.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
};

}  // namespace vistrel
