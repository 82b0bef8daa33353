// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "codecs/gif/gif_reduce_methods.h"

// Popularity: the up to 256 most frequent colours of the picture, counted in a hash table whose
// masks narrow a bit at a time while the colours overflow it; every other colour takes the
// nearest of them.

namespace vistrel::gif_reduce {
namespace {

// ---- the picture's colours ----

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
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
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

// ---- the hash table ----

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
    for (std::size_t y = position / width, x = position % width; y < static_cast<std::size_t>(rows.Height);
         ++y, x = 0) {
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

// ---- 6 bits or less per channel ----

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
void CountRuns(TFineCounts& counts, TRunRecord& record, std::size_t y, const std::uint8_t* in, const std::uint8_t* end,
               std::size_t step) {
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

// ---- palette and pixels ----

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

// The 8-bit rows of the output, one after the other: each row is made in a buffer with room for
// FillRun past its end, and written with its padding zero.
class TIndexRows {
public:
    explicit TIndexRows(TReducedPicture& picture)
        : out_(picture.Rows.data()),
          width_(static_cast<std::size_t>(picture.Width)),
          stride_(picture.Stride()),
          row_(stride_ + Word) {}

    std::uint8_t* Row() { return row_.data(); }
    void Write() {
        std::memset(row_.data() + width_, 0, stride_ - width_);
        std::memcpy(out_, row_.data(), stride_);
        out_ += stride_;
    }

private:
    std::uint8_t* out_;
    std::size_t width_;
    std::size_t stride_;
    std::vector<std::uint8_t> row_;
};

// Appends the output rows, each pixel's index from its colour under the fine masks. The
// pixel-by-pixel loop of a photo's rows is the hottest, so it has its own.
void MapFine(const TColorHistogram& histogram, const TRunRecord& record, const TColourRows& rows,
             TReducedPicture& picture) {
    std::vector<std::uint8_t> indexOf(FineKeys);
    for (int e = 0; e < histogram.Count; ++e)
        indexOf[FineKey(histogram.Entries[e].Colour)] = histogram.Entries[e].Index;
    const std::uint32_t red = histogram.RedMask, green = histogram.GreenMask, blue = histogram.BlueMask;
    const std::uint32_t mask = histogram.Mask();
    const std::size_t step = rows.BytesPerPixel;
    TIndexRows out(picture);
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
void MapHashed(TColorHistogram& histogram, const TRunRecord& record, const TColourRows& rows,
               TReducedPicture& picture) {
    const std::uint32_t mask = histogram.Mask();
    std::uint32_t last = NoColour;
    std::uint8_t index = 0;
    TIndexRows out(picture);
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
TReducedPicture Histogram(const TColourRows& rows) {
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
    TReducedPicture picture;
    picture.Width = rows.Width;
    picture.Height = rows.Height;
    PalHistogram(*histogram, picture.Palette);
    picture.Rows = PixelBuffer(picture.Stride() * static_cast<std::size_t>(rows.Height), PixelBuffer::TStart::Unset);
    if (Fine(*histogram))
        MapFine(*histogram, runs, rows, picture);
    else
        MapHashed(*histogram, runs, rows, picture);
    return picture;
}

}  // namespace

// The GIF save's method reads a 24- or 32-bit bitmap where it is; other formats are converted
// to 24 bits first.
TReducedPicture Popularity(const TBitmap& bitmap) {
    const TPixelFormat format = bitmap.PixelFormat();
    if (format == pf24bit || format == pf32bit || format == pfDevice) return Histogram(RowsOf(bitmap));
    const TWorkingPicture picture(bitmap);
    return Histogram(RowsOf(picture));
}

}  // namespace vistrel::gif_reduce
