#include "codecs/gif_reduce.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/bmp.h"
#include "platform/exceptions.h"
#include "platform/pixel_rows.h"
#include "platform/pixel_buffer.h"

namespace vistrel {

TReductionMethod DefaultReductionMethod = rmPopularity;

namespace {

const char* const SNotImplemented = "Функция не реализована";

constexpr int PaletteSize = 256;
constexpr std::uint8_t FillGrey = 128;  // palette entries no colour was given to

// ---- the output: a BMP file image in memory ----

struct TRGBQuad {
    std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
};
static_assert(sizeof(TRGBQuad) == 4);
using TDIBPalette = std::array<TRGBQuad, PaletteSize>;

constexpr TRGBQuad GreyQuad = {FillGrey, FillGrey, FillGrey, 0};

// The output's headers: no resolution, and room for all 2^bits palette entries.
TBmpHeader DIBHeader(const TBitmap& bitmap, TPixelFormat target) {
    const int bits = BitsPerPixel(target);
    return {bitmap.Width(), bitmap.Height(), bits, false, std::uint32_t{sizeof(TRGBQuad)} << bits, 0, 0};
}

// A new stream holding the headers and the first 2^bits palette entries; the pixel rows follow.
std::unique_ptr<TMemoryStream> BeginDIB(const TBmpHeader& header, const TDIBPalette& palette) {
    auto stream = std::make_unique<TMemoryStream>();
    WriteBmpHeader(header, *stream);
    stream->WriteBuffer(palette.data(), header.ColourTableBytes);
    return stream;
}

// A bitmap already in a palette format, as it is. Its palette is padded to 2^bits entries so
// that a reader (the GIF encoder) can always take the whole colour table from offset 54, and
// colours used is 0 because every one of those entries is there.
std::unique_ptr<TMemoryStream> WritePaletted(const TBitmap& bitmap, const TBmpHeader& header) {
    TDIBPalette palette;
    palette.fill(GreyQuad);
    const TPalette& own = bitmap.Palette();
    for (std::size_t i = 0; i < own.size() && i < palette.size(); ++i)
        palette[i] = {own[i].peBlue, own[i].peGreen, own[i].peRed, 0};
    auto stream = BeginDIB(header, palette);
    const std::size_t used = (static_cast<std::size_t>(header.Width) * header.Bits + 7) / 8;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header.Stride()), 0);
    for (int y = header.Height - 1; y >= 0; --y) {
        std::memcpy(row.data(), bitmap.ScanLine(y), used);
        stream->WriteBuffer(row.data(), row.size());
    }
    stream->SetPosition(0);
    return stream;
}

// ---- the working picture ----

// The picture at 24 bits (blue, green, red), bottom row first, rows padded to 4 bytes. The
// 8-bit result is written over it row by row: 8-bit row y starts at y * Stride8, which is never
// past the 24-bit pixels of row y still to be read, so one buffer holds both.
struct TWorkingPicture {
    explicit TWorkingPicture(const TBitmap& bitmap);

    const std::uint8_t* Row24(int y) const { return Bits.data() + Stride24 * static_cast<std::size_t>(y); }
    std::uint8_t* Row8(int y) { return Bits.data() + Stride8 * static_cast<std::size_t>(y); }

    int Width;
    int Height;
    std::size_t Stride24;
    std::size_t Stride8;
    PixelBuffer Bits;
};

TWorkingPicture::TWorkingPicture(const TBitmap& bitmap)
    : Width(bitmap.Width()),
      Height(bitmap.Height()),
      Stride24(RowStride(Width, 24)),
      Stride8(RowStride(Width, 8)),
      Bits(Stride24 * static_cast<std::size_t>(Height)) {
    const TPixelFormat format = bitmap.PixelFormat();
    std::vector<TRGB> colours(format == pf24bit || format == pf32bit || format == pfDevice ? 0 : Width);
    for (int y = 0; y < Height; ++y) {
        const std::uint8_t* in = bitmap.ScanLine(y);
        std::uint8_t* out = Bits.data() + Stride24 * static_cast<std::size_t>(Height - 1 - y);
        if (format == pf24bit) {
            std::memcpy(out, in, 3 * static_cast<std::size_t>(Width));
        } else if (format == pf32bit || format == pfDevice) {
            // The screen grab's own format: the hot path of a GIF save.
            for (int x = 0; x < Width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        } else {
            UnpackRow(format, bitmap.Palette(), in, Width, colours.data());
            for (const TRGB& c : colours) {
                *out++ = c.Blue;
                *out++ = c.Green;
                *out++ = c.Red;
            }
        }
    }
}

// Replaces each 24-bit pixel by the index map(bgr, x, y) gives, in memory order, and zeroes
// the padding of each 8-bit row.
template <typename Map>
void MapInPlace(TWorkingPicture& picture, Map map) {
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* in = picture.Row24(y);
        std::uint8_t* out = picture.Row8(y);
        for (int x = 0; x < picture.Width; ++x, in += 3) out[x] = map(in, x, y);
        std::memset(out + picture.Width, 0, picture.Stride8 - static_cast<std::size_t>(picture.Width));
    }
}

// ---- popularity: the most frequent colours of the picture ----

// The picture's pixels in memory order, bottom row first, each starting with its blue, green and
// red bytes: read in place from a 24- or 32-bit bitmap, so that a save makes no copy of it.
struct TColourRows {
    const std::uint8_t* Bottom = nullptr;
    std::ptrdiff_t Stride = 0;  // from a row to the one above it
    std::size_t BytesPerPixel = 3;
    int Width = 0;
    int Height = 0;

    const std::uint8_t* Row(std::size_t y) const { return Bottom + static_cast<std::ptrdiff_t>(y) * Stride; }
    std::size_t Pixels() const { return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height); }
};

TColourRows RowsOf(const TBitmap& bitmap) {
    const std::size_t bytes = bitmap.PixelFormat() == pf24bit ? 3 : 4;
    return {bitmap.ScanLine(bitmap.Height() - 1), -static_cast<std::ptrdiff_t>(bitmap.BytesPerLine()), bytes,
            bitmap.Width(), bitmap.Height()};
}

TColourRows RowsOf(const TWorkingPicture& picture) {
    return {picture.Row24(0), static_cast<std::ptrdiff_t>(picture.Stride24), 3, picture.Width, picture.Height};
}

constexpr std::uint32_t NoColour = 0xFFFFFFFF;  // differs from every 0xRRGGBB

std::uint32_t PackedColour(const std::uint8_t* bgr) { return bgr[0] | bgr[1] << 8 | bgr[2] << 16; }

// ---- runs of one colour ----

// A run of one colour repeats its bytes every pixel, so runs are found a word of eight bytes at a
// time by comparing bytes with those a pixel before. The filler byte of a 4-byte pixel may hold
// anything and is left out.
constexpr std::ptrdiff_t Word = sizeof(std::uint64_t);
constexpr std::uint64_t EveryByte = 0x0101010101010101u;

std::uint64_t ColourBytes(std::size_t bytesPerPixel) {
    static constexpr std::uint8_t FillerLeftOut[8] = {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
    std::uint64_t keep = ~std::uint64_t{0};
    if (bytesPerPixel == 4) std::memcpy(&keep, FillerLeftOut, sizeof keep);
    return keep;
}

// The bytes from at on that differ from those a pixel before, as set bits.
std::uint64_t Differences(const std::uint8_t* at, std::size_t step, std::uint64_t keep) {
    std::uint64_t bytes, before;
    std::memcpy(&bytes, at, sizeof bytes);
    std::memcpy(&before, at - step, sizeof before);
    return (bytes ^ before) & keep;
}

// Whole pixels in bytes; a division by a constant is a multiplication.
std::size_t PixelsIn(std::size_t bytes, std::size_t step) { return step == 3 ? bytes / 3 : bytes / 4; }

// The pixels from in on that have its colour, up to end. Most runs of a screen are short and end
// within the first eight bytes; once a run is longer, it goes on 32 bytes at a time.
std::size_t RunLength(const std::uint8_t* in, const std::uint8_t* end, std::size_t step) {
    constexpr std::ptrdiff_t Block = 4 * Word;
    const std::uint64_t keep = ColourBytes(step);
    const std::uint8_t* at = in + step;
    for (; end - at >= Word; at += Word) {
        if (const std::uint64_t diff = Differences(at, step, keep); diff != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                       : std::countl_zero(diff);
            return PixelsIn(static_cast<std::size_t>(at + bit / 8 - in), step);  // up to the pixel that differs
        }
        while (end - at >= Word + Block &&
               (Differences(at + Word, step, keep) | Differences(at + 2 * Word, step, keep) |
                Differences(at + 3 * Word, step, keep) | Differences(at + 4 * Word, step, keep)) == 0)
            at += Block;
    }
    at = in + step * PixelsIn(static_cast<std::size_t>(at - in), step);  // back to a whole pixel
    while (at != end && PackedColour(at) == PackedColour(in)) at += step;
    return PixelsIn(static_cast<std::size_t>(at - in), step);
}

// Screen rows are mostly runs of one colour, while a photo's rows hardly repeat a pixel: a few
// places of a row tell whether it is worth taking a run at a time.
bool HasRuns(const std::uint8_t* row, const std::uint8_t* end, std::size_t step) {
    constexpr std::size_t Places = 16;
    constexpr std::size_t Enough = Places / 4;
    const std::uint64_t keep = ColourBytes(step);
    const std::size_t pixels = static_cast<std::size_t>(end - row) / step;
    std::size_t found = 0;
    for (std::size_t k = 0; k < Places; ++k) {
        const std::uint8_t* at = row + (pixels * k / Places + 1) * step;  // the pixel after the place
        if (end - at >= Word && Differences(at, step, keep) == 0) ++found;
    }
    return found >= Enough;
}

// Sets length bytes from at to value, a word at a time where there are more: a row buffer has
// room for a word past its end, and the overshoot is overwritten by the next run or the row's
// padding.
void FillRun(std::uint8_t* at, std::uint8_t value, std::size_t length) {
    if (length == 1) {
        *at = value;
        return;
    }
    const std::uint64_t bytes = EveryByte * value;
    for (std::size_t k = 0; k < length; k += Word) std::memcpy(at + k, &bytes, Word);
}

// The runs of the rows that the counting took a run at a time, so that the later passes replay
// them instead of reading those rows again: a screen picture has far fewer runs than pixels.
// Rows are kept while a row's worst case stays within the bound, an eighth of the pixels; the
// rest are read again.
struct TRunRecord {
    struct TRun {
        std::uint32_t Colour;  // 0xRRGGBB
        std::uint32_t Length;
    };
    static constexpr std::size_t NotKept = ~std::size_t{0};
    static constexpr std::size_t PixelsPerRun = 8;

    std::vector<TRun> Runs;             // row after row
    std::vector<std::size_t> RowFirst;  // by row: the first of its runs, or NotKept
    std::size_t Bound = 0;

    bool Kept(std::size_t y) const { return y < RowFirst.size() && RowFirst[y] != NotKept; }
};

// Calls take(colour, length) for each run of one colour of row y from pixel x on (x starts a
// run) until take returns false; then returns false. The runs come from the record where it
// kept the row, else from the row itself, a run at a time where the row has runs and pixel by
// pixel where it has not.
template <typename Take>
bool ForEachRun(const TColourRows& rows, const TRunRecord& record, std::size_t y, std::size_t x, Take take) {
    const auto width = static_cast<std::size_t>(rows.Width);
    if (record.Kept(y)) {
        const TRunRecord::TRun* run = &record.Runs[record.RowFirst[y]];
        for (std::size_t at = 0; at < width; at += run->Length, ++run)
            if (at >= x && !take(run->Colour, run->Length)) return false;
        return true;
    }
    const std::size_t step = rows.BytesPerPixel;
    const std::uint8_t* const row = rows.Row(y);
    const std::uint8_t* const end = row + step * width;
    if (!HasRuns(row, end, step)) {
        for (const std::uint8_t* in = row + step * x; in != end; in += step)
            if (!take(PackedColour(in), 1)) return false;
        return true;
    }
    for (const std::uint8_t* in = row + step * x; in != end;) {
        const std::size_t length = RunLength(in, end, step);
        if (!take(PackedColour(in), length)) return false;
        in += step * length;
    }
    return true;
}

// ---- popularity: the hash table ----

struct TColorHistogram {
    static constexpr int MaxEntries = 2049;
    static constexpr unsigned Slots = 5191;
    static constexpr std::uint16_t EmptySlot = 0xFFFF;
    static constexpr int MemoBits = 12;

    struct TEntry {
        std::uint32_t Colour;  // masked, 0xRRGGBB
        std::uint32_t Pixels;
        std::uint8_t Index;  // palette index
    };

    int Count = 0;
    std::uint8_t RedMask = 0xFF, GreenMask = 0xFF, BlueMask = 0xFF;
    std::array<TEntry, MaxEntries> Entries;
    std::array<std::uint16_t, Slots> HashIndex;
    // The entries of recently met colours, so that most pixels skip the hash and the probing.
    std::array<std::uint32_t, 1 << MemoBits> MemoColour;
    std::array<std::uint16_t, 1 << MemoBits> MemoEntry;

    std::uint32_t Mask() const { return std::uint32_t{RedMask} << 16 | GreenMask << 8 | BlueMask; }
};

TRGBQuad Quad(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour >> 16), 0};
}

void ClearHistogram(TColorHistogram& histogram) {
    histogram.Count = 0;
    histogram.HashIndex.fill(TColorHistogram::EmptySlot);
    histogram.MemoColour.fill(NoColour);
}

std::unique_ptr<TColorHistogram> CreateHistogram() {
    auto histogram = std::make_unique<TColorHistogram>();
    ClearHistogram(*histogram);
    return histogram;
}

unsigned Hash(std::uint32_t colour) {
    const unsigned r = colour >> 16, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return (r + g) * (g + b) * (b + r) % TColorHistogram::Slots;
}

// The slot that holds colour, or the empty slot where it belongs. There are more slots than
// entries, so an empty one is always found.
unsigned Probe(const TColorHistogram& histogram, std::uint32_t colour) {
    unsigned slot = Hash(colour);
    for (;;) {
        const std::uint16_t entry = histogram.HashIndex[slot];
        if (entry == TColorHistogram::EmptySlot || histogram.Entries[entry].Colour == colour) return slot;
        if (++slot == TColorHistogram::Slots) slot = 0;
    }
}

// The entry of a masked colour, added with no pixels when new; -1 when it is new and every
// entry is taken.
int EntryOf(TColorHistogram& histogram, std::uint32_t colour) {
    const unsigned memo = colour * 0x9E3779B1u >> (32 - TColorHistogram::MemoBits);
    if (histogram.MemoColour[memo] == colour) return histogram.MemoEntry[memo];
    const unsigned slot = Probe(histogram, colour);
    if (histogram.HashIndex[slot] == TColorHistogram::EmptySlot) {
        if (histogram.Count == TColorHistogram::MaxEntries) return -1;
        histogram.Entries[histogram.Count] = {colour, 0, 0};
        histogram.HashIndex[slot] = static_cast<std::uint16_t>(histogram.Count++);
    }
    histogram.MemoColour[memo] = colour;
    histogram.MemoEntry[memo] = histogram.HashIndex[slot];
    return histogram.HashIndex[slot];
}

// Counts the pixels from position on (in memory order), a run at a time. Returns the position of
// the pixel whose colour found every entry taken, or the pixel count when all are counted.
std::size_t AddToHistogram(TColorHistogram& histogram, const TRunRecord& record, const TColourRows& rows,
                           std::size_t position) {
    const std::uint32_t mask = histogram.Mask();
    std::uint32_t last = NoColour;
    std::uint32_t pending = 0;  // pixels of colour last not yet added to its entry
    TColorHistogram::TEntry* entry = nullptr;
    const auto width = static_cast<std::size_t>(rows.Width);
    for (std::size_t y = position / width, x = position % width; y < static_cast<std::size_t>(rows.Height); ++y, x = 0) {
        const bool counted = ForEachRun(rows, record, y, x, [&](std::uint32_t colour, std::size_t length) {
            colour &= mask;
            if (colour != last) {
                if (pending > 0) entry->Pixels += pending;
                const int found = EntryOf(histogram, colour);
                if (found < 0) return false;
                entry = &histogram.Entries[found];
                last = colour;
                pending = 0;
            }
            pending += static_cast<std::uint32_t>(length);
            x += length;  // so that an overflow knows its pixel
            return true;
        });
        if (!counted) return y * width + x;
    }
    if (pending > 0) entry->Pixels += pending;
    return rows.Pixels();
}

// Takes one more bit off one mask: blue, red, green in turn from three full masks.
void NarrowMasks(TColorHistogram& histogram) {
    const auto shifted = [](std::uint8_t mask) { return static_cast<std::uint8_t>(mask << 1); };
    if (histogram.RedMask < histogram.GreenMask)
        histogram.GreenMask = shifted(histogram.GreenMask);
    else if (histogram.RedMask > histogram.BlueMask)
        histogram.RedMask = shifted(histogram.RedMask);
    else
        histogram.BlueMask = shifted(histogram.BlueMask);
}

// After narrowing, the table a pass started afresh would hold on reaching the pixel that
// overflowed: narrower masks only merge colours, so each merged colour takes the place of its
// first member with the members' pixels summed. The pass goes on from that pixel instead of
// counting the picture again from the start.
void MergeEntries(TColorHistogram& histogram) {
    const std::uint32_t mask = histogram.Mask();
    const int count = histogram.Count;
    ClearHistogram(histogram);
    for (int e = 0; e < count; ++e) {
        const TColorHistogram::TEntry old = histogram.Entries[e];  // the merged entry may land on it
        histogram.Entries[EntryOf(histogram, old.Colour & mask)].Pixels += old.Pixels;
    }
}

// ---- popularity with 6 bits or less per channel ----

// Six narrowings from full masks (blue, red, green, twice) leave 6 bits per channel. A colour then
// fits 18 bits and has a counter of its own: one look-up per pixel, no hashing, no limit of
// entries. A picture with more colours than entries at 6 bits per channel narrows that far anyway,
// so it is counted that way in one pass, and the table is brought down to the limit afterwards by
// the same narrowing and merging.
constexpr std::uint8_t FineMask = 0xFC;
constexpr std::size_t FineKeys = std::size_t{1} << 18;

bool Fine(const TColorHistogram& histogram) {
    return histogram.RedMask <= FineMask && histogram.GreenMask <= FineMask && histogram.BlueMask <= FineMask;
}

// The 18 bits of a colour whose channels keep at most their top 6 bits.
std::uint32_t FineKey(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return red << 10 | green << 4 | blue >> 2;
}
std::uint32_t FineKey(std::uint32_t colour) { return FineKey(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF); }
std::uint32_t FineColour(std::uint32_t key) { return (key >> 12) << 18 | (key >> 6 & 0x3F) << 10 | (key & 0x3F) << 2; }

struct TFineCounts {
    std::vector<std::uint32_t> Pixels;  // by key, FineKeys of them once in use
    std::vector<std::uint32_t> Order;   // the keys met, first met first

    void Add(std::uint32_t key, std::uint32_t pixels) {
        if (Pixels[key] == 0) Order.push_back(key);
        Pixels[key] += pixels;
    }
};

// Counts the pixels of one row under fine masks, one at a time.
void CountPixels(TFineCounts& counts, const std::uint8_t* in, const std::uint8_t* end, std::size_t step) {
    std::uint32_t* const pixels = counts.Pixels.data();
    for (; in != end; in += step) {
        const std::uint32_t key = FineKey(in[2] & FineMask, in[1] & FineMask, in[0] & FineMask);
        if (pixels[key]++ == 0) counts.Order.push_back(key);
    }
}

// The same a run of one colour at a time, keeping the runs in the record where the bound allows.
void CountRuns(TFineCounts& counts, TRunRecord& record, std::size_t y, const std::uint8_t* in,
               const std::uint8_t* end, std::size_t step) {
    const bool kept = record.Runs.size() + static_cast<std::size_t>(end - in) / step <= record.Bound;
    if (kept) record.RowFirst[y] = record.Runs.size();
    std::uint32_t* const pixels = counts.Pixels.data();
    while (in != end) {
        const std::size_t run = RunLength(in, end, step);
        const std::uint32_t key = FineKey(in[2] & FineMask, in[1] & FineMask, in[0] & FineMask);
        if (pixels[key] == 0) counts.Order.push_back(key);
        pixels[key] += static_cast<std::uint32_t>(run);
        if (kept) record.Runs.push_back({PackedColour(in), static_cast<std::uint32_t>(run)});
        in += step * run;
    }
}

// Counts every pixel under fine masks.
void CountFine(TFineCounts& counts, TRunRecord& record, const TColourRows& rows) {
    counts.Pixels.assign(FineKeys, 0);
    record.RowFirst.assign(static_cast<std::size_t>(rows.Height), TRunRecord::NotKept);
    record.Bound = rows.Pixels() / TRunRecord::PixelsPerRun;
    const std::size_t step = rows.BytesPerPixel;
    for (std::size_t y = 0; y < static_cast<std::size_t>(rows.Height); ++y) {
        const std::uint8_t* const row = rows.Row(y);
        const std::uint8_t* const end = row + step * static_cast<std::size_t>(rows.Width);
        if (HasRuns(row, end, step))
            CountRuns(counts, record, y, row, end, step);
        else
            CountPixels(counts, row, end, step);
    }
}

// Merges the colours of counts under the histogram's masks, first met first; spare is an empty
// table that the emptied old one then replaces.
void MergeFine(TFineCounts& counts, TFineCounts& spare, const TColorHistogram& histogram) {
    const std::uint32_t mask = FineKey(histogram.Mask());
    for (const std::uint32_t key : counts.Order) {
        spare.Add(key & mask, counts.Pixels[key]);
        counts.Pixels[key] = 0;
    }
    counts.Order.clear();
    std::swap(counts, spare);
}

// Narrows the fine counts of the whole picture until they fit, and leaves them in the histogram.
void FitFineCounts(TColorHistogram& histogram, TFineCounts& counts) {
    histogram.RedMask = histogram.GreenMask = histogram.BlueMask = FineMask;
    if (counts.Order.size() > TColorHistogram::MaxEntries) {
        TFineCounts spare;
        spare.Pixels.assign(FineKeys, 0);
        do {
            NarrowMasks(histogram);
            MergeFine(counts, spare, histogram);
        } while (counts.Order.size() > TColorHistogram::MaxEntries);
    }
    histogram.Count = 0;
    for (const std::uint32_t key : counts.Order)
        histogram.Entries[histogram.Count++] = {FineColour(key), counts.Pixels[key], 0};
}

// ---- popularity: palette and pixels ----

// The palette by channel, so that the distances to all 256 entries are one plain loop; 16-bit
// channels, in which the differences fit, let it work on twice as many entries at a time.
struct TPaletteChannels {
    std::array<std::int16_t, PaletteSize> Red, Green, Blue;
};

// Index of the palette entry nearest to colour; a tie goes to the lower index. Each distance
// carries its index in the low bits, so the smallest of them names the entry.
std::uint8_t NearestColour(const TPaletteChannels& palette, std::uint32_t colour) {
    const auto red = static_cast<std::int16_t>(colour >> 16), green = static_cast<std::int16_t>(colour >> 8 & 0xFF),
               blue = static_cast<std::int16_t>(colour & 0xFF);
    std::uint32_t best = 0xFFFFFFFF;  // above any real distance (at most 3 * 255^2) and index
    for (int i = 0; i < PaletteSize; ++i) {
        const std::int32_t dr = static_cast<std::int16_t>(palette.Red[i] - red),
                           dg = static_cast<std::int16_t>(palette.Green[i] - green),
                           db = static_cast<std::int16_t>(palette.Blue[i] - blue);
        const auto distance = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
        best = std::min(best, distance << 8 | static_cast<std::uint32_t>(i));
    }
    return static_cast<std::uint8_t>(best);
}

// The most frequent colours become the palette, most frequent first, the earlier entry first
// among equal counts (a stable sort gives the order of picking the largest count again and
// again); every other colour takes the index of the nearest of them.
void PalHistogram(TColorHistogram& histogram, TDIBPalette& palette) {
    const auto entries = std::span(histogram.Entries.data(), static_cast<std::size_t>(histogram.Count));
    std::array<TColorHistogram::TEntry*, TColorHistogram::MaxEntries> byCount;
    for (std::size_t e = 0; e < entries.size(); ++e) byCount[e] = &entries[e];
    std::stable_sort(byCount.begin(), byCount.begin() + histogram.Count,
                     [](const auto* a, const auto* b) { return a->Pixels > b->Pixels; });
    const int chosen = std::min(PaletteSize, histogram.Count);
    for (int i = 0; i < chosen; ++i) {
        byCount[i]->Index = static_cast<std::uint8_t>(i);
        byCount[i]->Pixels = 0;  // taken
        palette[i] = Quad(byCount[i]->Colour);
    }
    for (int i = chosen; i < PaletteSize; ++i) palette[i] = GreyQuad;
    TPaletteChannels channels;
    for (int i = 0; i < PaletteSize; ++i) {
        channels.Red[i] = palette[i].Red;
        channels.Green[i] = palette[i].Green;
        channels.Blue[i] = palette[i].Blue;
    }
    for (TColorHistogram::TEntry& entry : entries)
        if (entry.Pixels > 0) entry.Index = NearestColour(channels, entry.Colour);
}

// The 8-bit rows of the output, appended to a stream: each row is made in a buffer with room for
// FillRun past its end, and written with its padding zero.
class TIndexRows {
public:
    TIndexRows(TMemoryStream& stream, int width)
        : stream_(stream),
          width_(static_cast<std::size_t>(width)),
          stride_(RowStride(width, 8)),
          row_(stride_ + Word) {}

    std::uint8_t* Row() { return row_.data(); }
    void Write() {
        std::memset(row_.data() + width_, 0, stride_ - width_);
        stream_.WriteBuffer(row_.data(), stride_);
    }

private:
    TMemoryStream& stream_;
    std::size_t width_;
    std::size_t stride_;
    std::vector<std::uint8_t> row_;
};

// Appends the output rows, each pixel's index from its colour under the fine masks. The
// pixel-by-pixel loop of a photo's rows is the hottest, so it has its own.
void MapFine(const TColorHistogram& histogram, const TRunRecord& record, const TColourRows& rows,
             TMemoryStream& stream) {
    std::vector<std::uint8_t> indexOf(FineKeys);
    for (int e = 0; e < histogram.Count; ++e)
        indexOf[FineKey(histogram.Entries[e].Colour)] = histogram.Entries[e].Index;
    const std::uint32_t red = histogram.RedMask, green = histogram.GreenMask, blue = histogram.BlueMask;
    const std::uint32_t mask = histogram.Mask();
    const std::size_t step = rows.BytesPerPixel;
    TIndexRows out(stream, rows.Width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(rows.Height); ++y) {
        const std::uint8_t* in = rows.Row(y);
        const std::uint8_t* const end = in + step * static_cast<std::size_t>(rows.Width);
        std::uint8_t* at = out.Row();
        if (!record.Kept(y) && !HasRuns(in, end, step)) {
            for (; in != end; in += step) *at++ = indexOf[FineKey(in[2] & red, in[1] & green, in[0] & blue)];
        } else {
            ForEachRun(rows, record, y, 0, [&](std::uint32_t colour, std::size_t length) {
                FillRun(at, indexOf[FineKey(colour & mask)], length);
                at += length;
                return true;
            });
        }
        out.Write();
    }
}

// The same for wider masks, where a picture's colours are few.
void MapHashed(TColorHistogram& histogram, const TRunRecord& record, const TColourRows& rows, TMemoryStream& stream) {
    const std::uint32_t mask = histogram.Mask();
    std::uint32_t last = NoColour;
    std::uint8_t index = 0;
    TIndexRows out(stream, rows.Width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(rows.Height); ++y) {
        std::uint8_t* at = out.Row();
        ForEachRun(rows, record, y, 0, [&](std::uint32_t colour, std::size_t length) {
            colour &= mask;
            if (colour != last) {
                index = histogram.Entries[EntryOf(histogram, colour)].Index;  // every colour is there
                last = colour;
            }
            FillRun(at, index, length);
            at += length;
            return true;
        });
        out.Write();
    }
}

// When the colours overflow the table, narrow the masks by a bit and go on, until they fit.
// Returns the BMP image.
std::unique_ptr<TMemoryStream> Histogram(const TColourRows& rows, const TBmpHeader& header) {
    const auto histogram = CreateHistogram();
    // The fine counts, and the runs of the rows a screen picture is mostly made of. A picture of no
    // more pixels than entries never narrows and needs neither.
    TFineCounts fine;
    TRunRecord runs;
    if (rows.Pixels() > TColorHistogram::MaxEntries) CountFine(fine, runs, rows);
    // With few colours at 6 bits per channel, the masks may stop narrowing before: count the
    // colours exactly. Should the masks reach 6 bits all the same, the fine counts are the table.
    bool useFine = fine.Order.size() > TColorHistogram::MaxEntries;
    for (std::size_t position = 0; !useFine;) {
        position = AddToHistogram(*histogram, runs, rows, position);
        if (position == rows.Pixels()) break;
        NarrowMasks(*histogram);
        useFine = Fine(*histogram);
        if (!useFine) MergeEntries(*histogram);
    }
    if (useFine) FitFineCounts(*histogram, fine);
    TDIBPalette palette;
    PalHistogram(*histogram, palette);
    auto stream = BeginDIB(header, palette);
    if (Fine(*histogram))
        MapFine(*histogram, runs, rows, *stream);
    else
        MapHashed(*histogram, runs, rows, *stream);
    stream->SetPosition(0);
    return stream;
}

// ---- median cut over 4 bits per channel ----

constexpr int CellCount = 4096;
constexpr std::int16_t NoCell = -1;
constexpr int InsertionSortBelow = 8;
constexpr int BlackBelow = 16;  // a box whose channels are all at most this is black

struct TColorCell {
    std::uint8_t Component[3];  // red, green, blue, 4 bits each
    std::uint8_t Index;
    std::uint32_t Pixels;
    std::int16_t Next;
};

struct TColorBox {
    std::uint8_t Corner[3];  // red, green, blue on the 0..255 scale
    std::uint8_t Extent[3];
    int Cells;
    std::uint32_t Pixels;
    std::int16_t First;
};

struct TMedianCut {
    std::array<TColorCell, CellCount> Cells;
    std::array<TColorBox, PaletteSize> Boxes;
    int BoxCount = 0;
};

std::uint16_t CellNumber(const std::uint8_t* bgr) {
    return static_cast<std::uint16_t>((bgr[2] >> 4) << 8 | (bgr[1] >> 4) << 4 | bgr[0] >> 4);
}

template <typename Key>
void InsertionSort(std::uint16_t* cells, int count, Key key) {
    for (int i = 1; i < count; ++i) {
        const std::uint16_t cell = cells[i];
        int j = i;
        for (; j > 0 && key(cells[j - 1]) > key(cell); --j) cells[j] = cells[j - 1];
        cells[j] = cell;
    }
}

// Quicksort of cells[lo..hi] with the middle element as pivot; short ranges by insertion.
template <typename Key>
void PSort(std::uint16_t* cells, int lo, int hi, Key key) {
    if (hi - lo + 1 < InsertionSortBelow) {
        InsertionSort(cells + lo, hi - lo + 1, key);
        return;
    }
    const int pivot = key(cells[(lo + hi) / 2]);
    int i = lo, j = hi;
    do {
        while (key(cells[i]) < pivot) ++i;
        while (key(cells[j]) > pivot) --j;
        if (i <= j) std::swap(cells[i++], cells[j--]);
    } while (i <= j);
    if (lo < j) PSort(cells, lo, j, key);
    if (i < hi) PSort(cells, i, hi, key);
}

void Link(TMedianCut& cut, const std::uint16_t* cells, int count) {
    for (int i = 0; i < count; ++i) cut.Cells[cells[i]].Next = i + 1 < count ? cells[i + 1] : NoCell;
}

// Splits a box whose cells are sorted along axis so that the first part holds about half the
// pixels; the second part becomes a new box.
void SplitBox(TMedianCut& cut, int b, int axis, const std::uint16_t* cells, int count) {
    TColorBox& old = cut.Boxes[b];
    const std::uint32_t half = old.Pixels / 2;
    int last = 0;  // last cell of the first part
    std::uint32_t pixels = cut.Cells[cells[0]].Pixels;
    while (last + 2 < count && pixels + cut.Cells[cells[last + 1]].Pixels <= half)
        pixels += cut.Cells[cells[++last]].Pixels;

    TColorBox& added = cut.Boxes[cut.BoxCount++];
    added = old;
    added.First = static_cast<std::int16_t>(cells[last + 1]);
    added.Cells = count - last - 1;
    added.Pixels = old.Pixels - pixels;
    const auto lower = static_cast<std::uint8_t>(16 * cut.Cells[cells[last + 1]].Component[axis]);
    added.Corner[axis] = lower;
    added.Extent[axis] = static_cast<std::uint8_t>(old.Corner[axis] + old.Extent[axis] - lower);

    old.First = static_cast<std::int16_t>(cells[0]);
    old.Cells = last + 1;
    old.Pixels = pixels;
    old.Extent[axis] = static_cast<std::uint8_t>(16 * cut.Cells[cells[last]].Component[axis] - old.Corner[axis]);

    Link(cut, cells, last + 1);
    Link(cut, cells + last + 1, count - last - 1);
}

// Splits the box with the widest extent (the first box and axis win a tie) until there are
// enough boxes or every box is a single cell.
void DivideMap(TMedianCut& cut) {
    std::array<std::uint16_t, CellCount> cells;
    while (cut.BoxCount < PaletteSize) {
        int box = -1, axis = 0, widest = -1;
        for (int b = 0; b < cut.BoxCount; ++b) {
            if (cut.Boxes[b].Cells <= 1) continue;
            for (int a = 0; a < 3; ++a) {
                if (cut.Boxes[b].Extent[a] > widest) {
                    box = b;
                    axis = a;
                    widest = cut.Boxes[b].Extent[a];
                }
            }
        }
        if (box < 0) return;
        int count = 0;
        for (int c = cut.Boxes[box].First; c != NoCell; c = cut.Cells[c].Next)
            cells[count++] = static_cast<std::uint16_t>(c);
        PSort(cells.data(), 0, count - 1, [&](std::uint16_t c) { return int{cut.Cells[c].Component[axis]}; });
        SplitBox(cut, box, axis, cells.data(), count);
    }
}

// Box 0 holds every colour of the picture, its cells linked in cell-number order.
void FirstBox(TMedianCut& cut, std::uint32_t pixels) {
    TColorBox& box = cut.Boxes[0];
    box = {{0, 0, 0}, {255, 255, 255}, 0, pixels, NoCell};
    std::int16_t* link = &box.First;
    for (int c = 0; c < CellCount; ++c) {
        if (cut.Cells[c].Pixels == 0) continue;
        *link = static_cast<std::int16_t>(c);
        link = &cut.Cells[c].Next;
        ++box.Cells;
    }
    *link = NoCell;
    cut.BoxCount = 1;
}

// Each box's colour is the unweighted mean of its cells, scaled to 8 bits.
void BoxColours(TMedianCut& cut, TDIBPalette& palette) {
    for (int k = 0; k < cut.BoxCount; ++k) {
        const TColorBox& box = cut.Boxes[k];
        int sum[3] = {};
        for (int c = box.First; c != NoCell; c = cut.Cells[c].Next) {
            for (int a = 0; a < 3; ++a) sum[a] += cut.Cells[c].Component[a];
            cut.Cells[c].Index = static_cast<std::uint8_t>(k);
        }
        int channel[3];
        for (int a = 0; a < 3; ++a) channel[a] = (16 * sum[a] + 15) / box.Cells;
        if (channel[0] <= BlackBelow && channel[1] <= BlackBelow && channel[2] <= BlackBelow)
            palette[k] = {};
        else
            palette[k] = {static_cast<std::uint8_t>(channel[2]), static_cast<std::uint8_t>(channel[1]),
                          static_cast<std::uint8_t>(channel[0]), 0};
    }
}

// Returns the number of boxes, which is the number of palette entries used.
int Quantize(TWorkingPicture& picture, TDIBPalette& palette) {
    const auto cut = std::make_unique<TMedianCut>();
    for (int c = 0; c < CellCount; ++c)
        cut->Cells[c] = {{static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 4 & 15),
                          static_cast<std::uint8_t>(c & 15)},
                         0, 0, NoCell};
    // The cell of every pixel, top row first.
    std::vector<std::uint16_t> cellOf(static_cast<std::size_t>(picture.Width) * picture.Height);
    std::size_t i = 0;
    for (int y = picture.Height - 1; y >= 0; --y) {
        const std::uint8_t* in = picture.Row24(y);
        for (int x = 0; x < picture.Width; ++x, in += 3) {
            cellOf[i] = CellNumber(in);
            ++cut->Cells[cellOf[i++]].Pixels;
        }
    }
    FirstBox(*cut, static_cast<std::uint32_t>(cellOf.size()));
    DivideMap(*cut);
    BoxColours(*cut, palette);

    std::memset(picture.Bits.data(), 0, picture.Stride8 * static_cast<std::size_t>(picture.Height));
    i = 0;
    for (int y = picture.Height - 1; y >= 0; --y) {
        std::uint8_t* out = picture.Row8(y);
        for (int x = 0; x < picture.Width; ++x) out[x] = cut->Cells[cellOf[i++]].Index;
    }
    return cut->BoxCount;
}

// ---- fixed palettes ----

constexpr std::array<std::uint8_t, 4> Levels4 = {0, 85, 170, 255};
constexpr std::array<std::uint8_t, 6> Levels6 = {0, 51, 102, 153, 204, 255};
constexpr std::array<std::uint8_t, 7> Levels7 = {0, 43, 85, 128, 170, 213, 255};
constexpr std::array<std::uint8_t, 8> Levels8 = {0, 36, 73, 109, 146, 182, 219, 255};
constexpr std::uint32_t Uniform784Colours = 7 * 8 * 4;
constexpr std::uint32_t Uniform666Colours = 6 * 6 * 6;

// Index of the level nearest to value; a tie goes to the lower index.
template <std::size_t N>
constexpr std::uint8_t NearestIndex(const std::array<std::uint8_t, N>& levels, int value) {
    const auto distance = [&](std::size_t i) { return levels[i] > value ? levels[i] - value : value - levels[i]; };
    std::size_t best = 0;
    for (std::size_t i = 1; i < N; ++i)
        if (distance(i) < distance(best)) best = i;
    return static_cast<std::uint8_t>(best);
}

// Channel value -> index of its nearest level, computed at compile time.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> TruncTable(const std::array<std::uint8_t, N>& levels) {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[v] = NearestIndex(levels, v);
    return table;
}

constexpr auto Trunc4 = TruncTable(Levels4);
constexpr auto Trunc6 = TruncTable(Levels6);
constexpr auto Trunc7 = TruncTable(Levels7);
constexpr auto Trunc8 = TruncTable(Levels8);

// Every level combination, red outermost and blue innermost; the entries past them are 128 in
// every byte, reserved included.
template <std::size_t R, std::size_t G, std::size_t B>
void UniformPal(TDIBPalette& palette, const std::array<std::uint8_t, R>& red,
                const std::array<std::uint8_t, G>& green, const std::array<std::uint8_t, B>& blue) {
    palette.fill({FillGrey, FillGrey, FillGrey, FillGrey});
    for (std::size_t r = 0; r < R; ++r)
        for (std::size_t g = 0; g < G; ++g)
            for (std::size_t b = 0; b < B; ++b) palette[(r * G + g) * B + b] = {blue[b], green[g], red[r], 0};
}

void UniformMap(TWorkingPicture& picture, const std::array<std::uint8_t, 256>& red,
                const std::array<std::uint8_t, 256>& green, const std::array<std::uint8_t, 256>& blue,
                int greenLevels, int blueLevels) {
    MapInPlace(picture, [&](const std::uint8_t* bgr, int, int) {
        return static_cast<std::uint8_t>((red[bgr[2]] * greenLevels + green[bgr[1]]) * blueLevels + blue[bgr[0]]);
    });
}

void TruncPal7R8G4B(TDIBPalette& palette) { UniformPal(palette, Levels7, Levels8, Levels4); }
void Trunc7R8G4B(TWorkingPicture& picture) { UniformMap(picture, Trunc7, Trunc8, Trunc4, 8, 4); }
void TruncPal6R6G6B(TDIBPalette& palette) { UniformPal(palette, Levels6, Levels6, Levels6); }
void Trunc6R6G6B(TWorkingPicture& picture) { UniformMap(picture, Trunc6, Trunc6, Trunc6, 6, 6); }

constexpr int TripelShades = 64;
constexpr std::uint8_t GreenRamp = 64, BlueRamp = 128;

// Red, green and blue ramps of 64 shades each; the last 64 entries stay black.
void TripelPal(TDIBPalette& palette) {
    for (int i = 0; i < TripelShades; ++i) {
        const auto v = static_cast<std::uint8_t>(4 * i);
        palette[i] = {0, 0, v, 0};
        palette[GreenRamp + i] = {0, v, 0, 0};
        palette[BlueRamp + i] = {v, 0, 0, 0};
    }
}

// Each pixel keeps one channel, chosen by its place so that neighbours show all three.
void Tripel(TWorkingPicture& picture) {
    MapInPlace(picture, [](const std::uint8_t* bgr, int x, int y) {
        switch ((x + y) % 3) {
            case 0: return static_cast<std::uint8_t>(bgr[2] >> 2);
            case 1: return static_cast<std::uint8_t>(bgr[1] >> 2 | GreenRamp);
            default: return static_cast<std::uint8_t>(bgr[0] >> 2 | BlueRamp);
        }
    });
}

void GrayPal(TDIBPalette& palette) {
    for (int i = 0; i < PaletteSize; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette[i] = {v, v, v, 0};
    }
}

void Grayscale(TWorkingPicture& picture) {
    MapInPlace(picture, [](const std::uint8_t* bgr, int, int) {
        return static_cast<std::uint8_t>((77 * bgr[2] + 150 * bgr[1] + 29 * bgr[0]) >> 8);
    });
}

// ---- 8 bits ----

// The GIF save's method reads a 24- or 32-bit bitmap where it is; other formats are converted
// to 24 bits first.
std::unique_ptr<TMemoryStream> Popularity(const TBitmap& bitmap, const TBmpHeader& header) {
    const TPixelFormat format = bitmap.PixelFormat();
    if (format == pf24bit || format == pf32bit || format == pfDevice) return Histogram(RowsOf(bitmap), header);
    const TWorkingPicture picture(bitmap);
    return Histogram(RowsOf(picture), header);
}

std::unique_ptr<TMemoryStream> Reduce(const TBitmap& bitmap, TReductionMethod method, TBmpHeader header) {
    if (method > rmGrayscale) throw EInvalidGraphicOperation(SNotImplemented);
    if (method == rmPopularity) return Popularity(bitmap, header);
    TWorkingPicture picture(bitmap);
    TDIBPalette palette{};
    switch (method) {
        case rmPopularity: break;  // above
        case rmMedianCut: header.ColoursUsed = static_cast<std::uint32_t>(Quantize(picture, palette)); break;
        case rmUniform784:
            TruncPal7R8G4B(palette);
            Trunc7R8G4B(picture);
            header.ColoursUsed = Uniform784Colours;
            break;
        case rmUniform666:
            TruncPal6R6G6B(palette);
            Trunc6R6G6B(picture);
            header.ColoursUsed = Uniform666Colours;
            break;
        case rmTripel:
            TripelPal(palette);
            Tripel(picture);
            break;
        case rmGrayscale:
            GrayPal(palette);
            Grayscale(picture);
            break;
    }
    auto stream = BeginDIB(header, palette);
    stream->WriteBuffer(picture.Bits.data(), static_cast<std::size_t>(header.ImageSize()));
    stream->SetPosition(0);
    return stream;
}

}  // namespace

std::unique_ptr<TMemoryStream> ReduceToDIBStream(const TBitmap& bitmap, TPixelFormat target,
                                                 TReductionMethod method) {
    if (bitmap.Empty()) throw EInvalidGraphic(SInvalidBitmap);
    // A 24-bit target has no palette to reduce to, so it is refused like any other.
    if (target != pf1bit && target != pf4bit && target != pf8bit) throw EInvalidGraphicOperation(SNotImplemented);
    const TBmpHeader header = DIBHeader(bitmap, target);
    CheckBmpSize(header);

    if (bitmap.PixelFormat() == target && method != rmGrayscale) return WritePaletted(bitmap, header);
    if (target != pf8bit) {
        TBitmap converted = bitmap;
        converted.SetPixelFormat(target);
        return WritePaletted(converted, header);
    }
    return Reduce(bitmap, method, header);
}

}  // namespace vistrel
