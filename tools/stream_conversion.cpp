// SPDX-License-Identifier: MIT
#include "tools/stream_conversion.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/bmp.h"
#include "base/exceptions.h"
#include "base/files.h"
#include "base/picture_registry.h"
#include "base/streams.h"
#include "codecs/pcx/gfx_pcx.h"
#include "codecs/tga/gfx_tga.h"

namespace vistrel {

namespace {

// Rows are read and written this many bytes at a time, or one row where one is longer.
constexpr std::uint64_t BandBytes = 256 * 1024;
constexpr std::uint64_t BytesPerPixel = 3;
constexpr std::int64_t MaxTgaSide = 65535;
constexpr std::int64_t MaxPcxWidth = 21845;  // three planes of a line in 64 KiB
constexpr std::int64_t MaxPcxHeight = 65535;

// The headers of an input that the BMP reader would read whole as 24 bits, or nothing.
std::optional<TBmpInfo> StreamableInput(TFileStream& file) {
    try {
        const TBmpInfo info = ReadBmpInfo(file);
        if (info.bits != 24 || info.compression != bmp_format::BiRgb) return std::nullopt;
        // The last row may lack its padding; the reader wants the rest of the pixels there.
        const std::uint64_t pixelBytes = info.Stride() * (info.Rows() - 1) + info.RowBytes();
        if (file.Size() < info.pixelOffset || file.Size() - info.pixelOffset < pixelBytes) return std::nullopt;
        return info;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The output's rows in the order the file keeps them: bottom first in BMP, top first in TGA.
struct TLayout {
    std::uint64_t RowBytes;  // with the row's padding
    bool BottomFirst;
};

// Hands the input's rows to write a band at a time, in the output's order and layout; rows the
// output puts in the other order than the input are read backwards, band by band.
void CopyRows(TFileStream& input, const TBmpInfo& info, TLayout layout,
              const std::function<void(const std::uint8_t* band, std::int64_t rows)>& write) {
    const std::int64_t rows = info.Rows();
    const std::int64_t band = std::max<std::int64_t>(1, static_cast<std::int64_t>(BandBytes / layout.RowBytes));
    // The padding stays zero: the reader reads only the pixels of each row.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(band * layout.RowBytes));
    std::vector<std::uint8_t*> pointers(static_cast<std::size_t>(band));
    const bool sameOrder = info.TopDown() != layout.BottomFirst;
    for (std::int64_t first = 0; first < rows; first += band) {
        const std::int64_t count = std::min(band, rows - first);
        // The file rows of output rows first... first + count - 1.
        const std::int64_t fileFirst = sameOrder ? first : rows - first - count;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t outRow = sameOrder ? i : count - 1 - i;
            pointers[static_cast<std::size_t>(i)] = buffer.data() + outRow * layout.RowBytes;
        }
        input.SetPosition(info.pixelOffset + static_cast<std::uint64_t>(fileFirst) * info.Stride());
        input.ReadRows(pointers.data(), static_cast<std::size_t>(count), info.RowBytes(), info.Stride());
        write(buffer.data(), count);
    }
}

}  // namespace

bool StreamConversion(const std::string& input, const std::string& output, TStreamTarget target) {
    if (FileExtension(input) != "bmp") return false;
    std::optional<TFileStream> file;
    try {
        file.emplace(input);
    } catch (const Exception&) {
        return false;
    }
    const std::optional<TBmpInfo> info = StreamableInput(*file);
    if (!info) return false;
    const int width = static_cast<int>(info->width);
    const int height = static_cast<int>(info->Rows());
    // Sizes the writers refuse, with their messages.
    if (target == TStreamTarget::Tga24 && (width > MaxTgaSide || height > MaxTgaSide)) return false;
    if (target == TStreamTarget::Pcx24 && (width > MaxPcxWidth || height > MaxPcxHeight)) return false;
    TAtomicFileStream out(output);
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * BytesPerPixel;
    const auto writeBand = [&out](std::uint64_t bytes) {
        return [&out, bytes](const std::uint8_t* band, std::int64_t rows) {
            out.WriteBuffer(band, static_cast<std::size_t>(bytes * static_cast<std::uint64_t>(rows)));
        };
    };
    if (target == TStreamTarget::Bmp24) {
        const TBmpHeader header{width, height, 24, false, 0, 0, bmp_format::PixelsPerMetre};
        WriteBmpHeader(header, out);
        CopyRows(*file, *info, {header.Stride(), true}, writeBand(header.Stride()));
    } else if (target == TStreamTarget::Tga24) {
        WriteTGATrueColorHeader(width, height, out);
        CopyRows(*file, *info, {rowBytes, false}, writeBand(rowBytes));
    } else {
        TPCXTrueColorWriter pcx(width, height, out);
        CopyRows(*file, *info, {rowBytes, false}, [&](const std::uint8_t* band, std::int64_t rows) {
            for (std::int64_t row = 0; row < rows; ++row) pcx.WriteRow(band + row * rowBytes);
        });
        pcx.Finish();
    }
    out.Commit();
    return true;
}

}  // namespace vistrel
