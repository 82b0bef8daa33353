// SPDX-License-Identifier: MIT
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "codecs/gif/gif_reduce_methods.h"

// Median cut over a histogram of 4 bits per channel: the box of colours with the widest extent
// is split at the median of its pixels until there are 256 boxes or none can be split, and each
// box gives one palette entry.

namespace vistrel::gif_reduce {
namespace {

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

}  // namespace

int Quantize(TWorkingPicture& picture, TDIBPalette& palette) {
    const auto cut = std::make_unique<TMedianCut>();
    for (int c = 0; c < CellCount; ++c)
        cut->Cells[c] = {{static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 4 & 15),
                          static_cast<std::uint8_t>(c & 15)},
                         0,
                         0,
                         NoCell};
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

}  // namespace vistrel::gif_reduce
