// SPDX-License-Identifier: MIT
#include <libdeflate.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/graphics.h"
#include "codecs/png/png_image.h"

namespace vistrel {
namespace {

constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t ChunkFrame = 12;  // length, type and CRC around the data
constexpr std::size_t IhdrBytes = 13;
constexpr std::size_t PhysBytes = 9;
constexpr std::uint32_t PixelsPerMetre = 3780;  // 96 dpi, as the screen
constexpr std::uint8_t UnitMetre = 1;
constexpr std::uint8_t ColourTruecolour = 2;
constexpr std::uint8_t ColourPalette = 3;
constexpr std::uint64_t MaxChunkData = 0x7FFFFFFF;
// Within the pixel limit all image data fits one chunk, even stored uncompressed: three bytes a
// pixel, a filter byte a row, and deflate's five bytes for each block of at most 64 KiB.
static_assert(4 * MaxPicturePixels + 5 * (3 * MaxPicturePixels / 65535 + 1) + 64 < MaxChunkData);

enum TFilterType : std::uint8_t { FilterNone, FilterSub, FilterUp, FilterAverage, FilterPaeth };

[[noreturn]] void Refuse(TText reason) { throw EPNGError(TMessage{{SPNGWriteError}, std::move(reason)}); }

// Too many pixels, with the picture's size.
[[noreturn]] void RefuseSize(std::int64_t width, std::int64_t height) {
    throw EPNGError(TMessage{
        {SPNGWriteError}, {SPNGTooLarge}, TText::Shown(std::to_string(width) + " x " + std::to_string(height))});
}

void StoreBE(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// Appends chunks to a buffer sized beforehand; a chunk's data may be written in place, between
// Begin and End.
class TChunkWriter {
public:
    explicit TChunkWriter(std::uint8_t* out) : out_(out) {}

    void Raw(const void* data, std::size_t size) {
        std::memcpy(out_ + size_, data, size);
        size_ += size;
    }
    std::uint8_t* Begin(const char (&type)[5]) {
        start_ = size_;
        std::memcpy(out_ + size_ + 4, type, 4);
        size_ += 8;
        return out_ + size_;
    }
    void End(std::size_t dataSize) {
        StoreBE(out_ + start_, static_cast<std::uint32_t>(dataSize));
        size_ += dataSize;
        const std::uint32_t crc = libdeflate_crc32(0, out_ + start_ + 4, dataSize + 4);
        StoreBE(out_ + size_, crc);
        size_ += 4;
    }
    void Chunk(const char (&type)[5], const std::uint8_t* data, std::size_t size) {
        std::uint8_t* at = Begin(type);
        if (size > 0) std::memcpy(at, data, size);
        End(size);
    }
    std::size_t Size() const { return size_; }

private:
    std::uint8_t* out_;
    std::size_t size_ = 0;
    std::size_t start_ = 0;
};

bool IsPaletteFormat(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

// The bitmap's rows as PNG wants them: indices as they are, colours turned into red, green, blue.
class TRowSource {
public:
    explicit TRowSource(const TBitmap& bitmap) : bitmap_(bitmap) {
        const TPixelFormat format = bitmap.PixelFormat();
        if (!IsPaletteFormat(format) && format != pf24bit && format != pf32bit && format != pfDevice) {
            converted_ = bitmap;
            converted_.SetPixelFormat(pf24bit);
        }
        const TBitmap& source = Source();
        depth_ = IsPaletteFormat(source.PixelFormat()) ? BitsPerPixel(source.PixelFormat()) : 8;
        rowBytes_ = IsPaletteFormat(source.PixelFormat()) ? (static_cast<std::size_t>(source.Width()) * depth_ + 7) / 8
                                                          : static_cast<std::size_t>(source.Width()) * 3;
    }

    const TBitmap& Source() const { return converted_.Width() > 0 ? converted_ : bitmap_; }
    int Depth() const { return depth_; }
    bool Palette() const { return IsPaletteFormat(Source().PixelFormat()); }
    std::size_t RowBytes() const { return rowBytes_; }

    void Row(int y, std::uint8_t* out) const {
        const std::uint8_t* in = Source().ScanLine(y);
        const int width = Source().Width();
        switch (Source().PixelFormat()) {
        case pf24bit:
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
        case pf32bit:
        case pfDevice:
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            break;
        default: std::memcpy(out, in, rowBytes_); break;
        }
    }

private:
    const TBitmap& bitmap_;
    TBitmap converted_;
    int depth_ = 8;
    std::size_t rowBytes_ = 0;
};

// The filter loops run in AVX2's wider vectors where the processor has them, chosen once as the
// program loads; elsewhere in SSE2's.
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

constexpr std::size_t Step = 3;  // bytes of one truecolour pixel, the distance Sub and Paeth look back

// Written without branches so that the compiler turns the loops below into vector code.
inline std::uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int nearer = pb <= pc ? b : c;
    const int nearerDistance = pb <= pc ? pb : pc;
    return static_cast<std::uint8_t>(pa <= nearerDistance ? a : nearer);
}

// Filters one truecolour row of n bytes; prev is the row above (zeros for the first).
WIDE_VECTORS void Filter(TFilterType type, const std::uint8_t* __restrict row, const std::uint8_t* __restrict prev,
                         std::size_t n, std::uint8_t* __restrict out) {
    const std::size_t head = std::min(Step, n);
    switch (type) {
    case FilterNone: std::memcpy(out, row, n); break;
    case FilterSub:
        std::memcpy(out, row, head);
        for (std::size_t i = Step; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - Step]);
        break;
    case FilterUp:
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
        break;
    case FilterAverage:
        for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i] / 2);
        for (std::size_t i = Step; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - (row[i - Step] + prev[i]) / 2);
        break;
    case FilterPaeth:
        for (std::size_t i = 0; i < head; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prev[i]);
        for (std::size_t i = Step; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - PaethPredictor(row[i - Step], prev[i], prev[i - Step]));
        break;
    }
}

// The usual measure of how well a filtered row will compress: its bytes read as signed numbers,
// summed by size. The size of a byte b is min(b, 256 - b), which vector code finds in one
// step; blocks keep the inner sum in 32 bits.
WIDE_VECTORS std::uint64_t SignedSum(const std::uint8_t* bytes, std::size_t n) {
    constexpr std::size_t Block = 1 << 16;
    std::uint64_t sum = 0;
    for (std::size_t from = 0; from < n; from += Block) {
        std::uint32_t part = 0;
        for (std::size_t i = from; i < std::min(n, from + Block); ++i) {
            const std::uint8_t b = bytes[i];
            part += std::min(b, static_cast<std::uint8_t>(-b));
        }
        sum += part;
    }
    return sum;
}

// Each truecolour row gets the filter with the smallest signed sum; Up goes first, as a row
// equal to the one above, common on screens, needs no other try. Palette rows are left
// unfiltered: indices have no order that differences could use.
class TRowFilter {
public:
    TRowFilter(TPNGFilter choice, std::size_t rowBytes) : choice_(choice), rowBytes_(rowBytes), spare_(rowBytes) {}

    // Writes the filter type byte and the filtered row to out.
    void Apply(const std::uint8_t* row, const std::uint8_t* prev, std::uint8_t* out) {
        if (choice_ != TPNGFilter::Adaptive) {
            const TFilterType type = Fixed(choice_);
            out[0] = type;
            return Filter(type, row, prev, rowBytes_, out + 1);
        }
        // Each try goes where the best so far is not, so the best is copied at most once.
        std::uint8_t* best = nullptr;
        std::uint64_t bestSum = UINT64_MAX;
        for (TFilterType type : {FilterUp, FilterNone, FilterSub, FilterPaeth, FilterAverage}) {
            std::uint8_t* trial = best == out + 1 ? spare_.data() : out + 1;
            Filter(type, row, prev, rowBytes_, trial);
            const std::uint64_t sum = SignedSum(trial, rowBytes_);
            if (sum < bestSum) {
                bestSum = sum;
                out[0] = type;
                best = trial;
            }
            if (bestSum == 0) break;
        }
        if (best != out + 1) std::memcpy(out + 1, best, rowBytes_);
    }

private:
    static TFilterType Fixed(TPNGFilter choice) {
        switch (choice) {
        case TPNGFilter::Sub: return FilterSub;
        case TPNGFilter::Up: return FilterUp;
        case TPNGFilter::Paeth: return FilterPaeth;
        default: return FilterNone;
        }
    }

    TPNGFilter choice_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> spare_;
};

// Filters rows [first, last) into their places in out; each band starts from the row above it,
// so bands are independent and give the same bytes however the rows are split.
void FilterBand(const TRowSource& source, TPNGFilter choice, int first, int last, std::uint8_t* out) {
    const std::size_t rowBytes = source.RowBytes();
    std::vector<std::uint8_t> row(rowBytes), prev(rowBytes, 0);
    if (first > 0) source.Row(first - 1, prev.data());
    TRowFilter filter(choice, rowBytes);
    for (int y = first; y < last; ++y) {
        source.Row(y, row.data());
        filter.Apply(row.data(), prev.data(), out + (rowBytes + 1) * static_cast<std::size_t>(y));
        row.swap(prev);
    }
}

// Below a band of this size a thread costs more than it saves.
constexpr std::size_t MinBandBytes = std::size_t{1} << 20;
constexpr unsigned MaxBands = 4;

unsigned BandCount(std::size_t size) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(size / MinBandBytes, 1, std::min(cores, MaxBands)));
}

// Runs work(first, last) on even slices of the rows [0, height), the last slice on this thread and
// the others on threads of their own. A slice's failure (out of memory) comes back to the caller
// instead of ending the process.
template <class TWork>
void InBands(int height, unsigned bands, const TWork& work) {
    std::vector<std::exception_ptr> failures(bands);
    std::vector<std::jthread> helpers;
    for (unsigned band = 0; band < bands; ++band) {
        const int first = static_cast<int>(std::int64_t{height} * band / bands);
        const int last = static_cast<int>(std::int64_t{height} * (band + 1) / bands);
        const auto slice = [&work, first, last, &failure = failures[band]] {
            try {
                work(first, last);
            } catch (...) {
                failure = std::current_exception();
            }
        };
        try {
            if (band + 1 < bands)
                helpers.emplace_back(slice);
            else
                slice();
        } catch (const std::system_error&) {
            slice();  // no thread to be had: this one does the slice
        }
    }
    helpers.clear();  // joins them
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// Every row with its filter byte, ready for compression. Filtering takes as long as the
// compression itself, so large pictures are filtered in bands on all cores.
TPNGBuffer FilteredRows(const TRowSource& source, const TPNGWriteOptions& options, std::size_t& size) {
    const int height = source.Source().Height();
    size = (source.RowBytes() + 1) * static_cast<std::size_t>(height);
    TPNGBuffer filtered(size);
    const TPNGFilter choice = source.Palette() ? TPNGFilter::None : options.Filter;
    InBands(height, std::min<unsigned>(BandCount(size), static_cast<unsigned>(height)),
            [&](int first, int last) { FilterBand(source, choice, first, last, filtered.data()); });
    return filtered;
}

// The bitmap's palette, lengthened with black to cover the highest index its pixels use:
// indices past the palette show black in the bitmap, and PNG readers refuse them.
std::vector<std::uint8_t> PaletteBytes(const TBitmap& bitmap) {
    std::size_t entries = bitmap.Palette().size();
    const int depth = BitsPerPixel(bitmap.PixelFormat());
    const int perByte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const unsigned shift = (perByte - 1 - x % perByte) * depth;
            entries = std::max<std::size_t>(entries, (row[x / perByte] >> shift & mask) + 1u);
        }
    }
    std::vector<std::uint8_t> bytes(3 * std::min<std::size_t>(entries, std::size_t{1} << depth), 0);
    for (std::size_t i = 0; i < std::min(bitmap.Palette().size(), bytes.size() / 3); ++i) {
        bytes[3 * i] = bitmap.Palette()[i].peRed;
        bytes[3 * i + 1] = bitmap.Palette()[i].peGreen;
        bytes[3 * i + 2] = bitmap.Palette()[i].peBlue;
    }
    return bytes;
}

std::array<std::uint8_t, IhdrBytes> HeaderBytes(const TRowSource& source, bool palette) {
    std::array<std::uint8_t, IhdrBytes> ihdr{};
    StoreBE(&ihdr[0], static_cast<std::uint32_t>(source.Source().Width()));
    StoreBE(&ihdr[4], static_cast<std::uint32_t>(source.Source().Height()));
    ihdr[8] = static_cast<std::uint8_t>(source.Depth());
    ihdr[9] = palette ? ColourPalette : ColourTruecolour;
    // compression, filter method and interlace stay 0: deflate, adaptive filters, no interlace
    return ihdr;
}

std::array<std::uint8_t, PhysBytes> PhysicalBytes() {
    std::array<std::uint8_t, PhysBytes> phys{};
    StoreBE(&phys[0], PixelsPerMetre);
    StoreBE(&phys[4], PixelsPerMetre);
    phys[8] = UnitMetre;
    return phys;
}

struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

TPNGBuffer::TPNGBuffer(std::size_t size) : capacity_(size) {
    if (size == 0) return;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    ::madvise(memory, size, MADV_HUGEPAGE);  // a request only: without it, ordinary pages
    data_ = static_cast<std::uint8_t*>(memory);
}

TPNGBuffer::TPNGBuffer(TPNGBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TPNGBuffer& TPNGBuffer::operator=(TPNGBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    return *this;
}

TPNGBuffer::~TPNGBuffer() {
    if (data_) ::munmap(data_, capacity_);
}

TPNGFile EncodePNG(const TBitmap& bitmap, const TPNGWriteOptions& options) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) Refuse({SPNGEmpty});
    // Our own reader takes no more, and it keeps the image data to one chunk.
    if (std::int64_t{bitmap.Width()} * bitmap.Height() > MaxPicturePixels) RefuseSize(bitmap.Width(), bitmap.Height());
    const TRowSource source(bitmap);
    const bool palette = source.Palette();
    const std::vector<std::uint8_t> plte = palette ? PaletteBytes(source.Source()) : std::vector<std::uint8_t>{};

    std::size_t rawSize = 0;
    auto raw = FilteredRows(source, options, rawSize);
    const std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor(
        libdeflate_alloc_compressor(options.Level));
    if (!compressor) throw std::bad_alloc();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);

    const std::size_t fixed = Signature.size() + 4 * ChunkFrame + IhdrBytes + PhysBytes + plte.size();
    TPNGFile file{TPNGBuffer(fixed + bound), 0};
    TChunkWriter out(file.Data.data());
    out.Raw(Signature.data(), Signature.size());
    out.Chunk("IHDR", HeaderBytes(source, palette).data(), IhdrBytes);
    if (palette) out.Chunk("PLTE", plte.data(), plte.size());
    out.Chunk("pHYs", PhysicalBytes().data(), PhysBytes);
    std::uint8_t* idat = out.Begin("IDAT");
    // Room for the bound never runs out, which is the only way this fails.
    out.End(libdeflate_zlib_compress(compressor.get(), raw.data(), rawSize, idat, bound));
    out.Chunk("IEND", nullptr, 0);
    file.Size = out.Size();
    return file;
}

void SavePNGToFile(const TBitmap& bitmap, const std::string& fileName) {
    const TPNGFile file = EncodePNG(bitmap);
    WriteFileAtomically(fileName, file.Data.data(), file.Size);
}

void TPNGBitmap::SaveToStream(TStream& stream) const {
    const TPNGFile file = EncodePNG(*this);
    stream.Write(file.Data.data(), file.Size);
}

}  // namespace vistrel
