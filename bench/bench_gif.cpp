// SPDX-License-Identifier: MIT
// GIF save speed in memory beside giflib, on the pictures of bench_codecs: the colour reduction
// to 256 colours alone, the encoding of the reduced picture alone, and the whole job from a
// 24-bit bitmap to a GIF file. The whole save takes the bitmap over as the save command hands
// over its grab, so each run gets a copy made outside the timing. It also reports the most
// memory it held at once beyond what was held before it (peak_bytes), beside the picture's
// 24-bit size (picture_bytes).
//
// giflib's jobs carry a "giflib_" prefix. Its reduction is GifQuantizeBuffer on the red, green
// and blue planes (split before any timing); ours is the popularity method the GIF writer uses.
// Our "encode" is the LZW image data alone, giflib's the whole file from its indices: the
// headers and the colour table it writes besides are under a kilobyte.

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/streams.h"
#include "bench/bench_pictures.h"
#include "codecs/gif/gif_image.h"
#include "codecs/gif/gif_lzw_encoder.h"
#include "codecs/gif/gif_reduce.h"

extern char** environ;

// ---- allocation counting ----
// This program replaces malloc and friends with glibc's own behind a counter, so that the peak
// of live bytes during one save can be read; that sees the calloc'd bitmap pixels, which an
// operator new hook would miss. The counter runs only around that save; a block freed then that
// was allocated before simply lowers the count.

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

std::int64_t BlockSize(void* block) { return static_cast<std::int64_t>(::malloc_usable_size(block)); }

void CountAllocated(std::int64_t delta) {
    const std::int64_t live = liveBytes.fetch_add(delta, std::memory_order_relaxed) + delta;
    std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
}

void* Counted(void* block) {
    if (block != nullptr && counting.load(std::memory_order_relaxed)) CountAllocated(BlockSize(block));
    return block;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) noexcept { return Counted(__libc_calloc(count, size)); }

void* realloc(void* block, std::size_t size) noexcept {
    if (!counting.load(std::memory_order_relaxed)) return __libc_realloc(block, size);
    const std::int64_t before = BlockSize(block);
    void* moved = __libc_realloc(block, size);
    // A failed realloc keeps the old block; a size of 0 frees it.
    if (moved != nullptr || size == 0) CountAllocated(BlockSize(moved) - before);
    return moved;
}

void free(void* block) noexcept {
    if (block != nullptr && counting.load(std::memory_order_relaxed)) CountAllocated(-BlockSize(block));
    __libc_free(block);
}

}  // extern "C"

using namespace vistrel;
using namespace vistrel::bench;

namespace {

constexpr int GIFColours = 256;
constexpr int GIFColourResolution = 8;  // bits per primary in the screen descriptor

// ---- ours ----

std::unique_ptr<TMemoryStream> Reduce(const TBitmap& bitmap) { return ReduceToDIBStream(bitmap, pf8bit, rmPopularity); }

// The save command's GIF path: the image takes the grab over, and both go when it is written.
void SaveGIF(TBitmap grab) {
    TGIFImage gif;
    gif.Assign(std::move(grab));
    TMemoryStream file;
    gif.SaveToStream(file);
    benchmark::DoNotOptimize(file.Memory());
}

// The most bytes one save held at once beyond what was held before it (the grab included),
// measured once per picture after a first save has paid for anything made only once.
std::int64_t SavePeakBytes(const std::string& name) {
    static std::map<std::string, std::int64_t> peaks;
    auto found = peaks.find(name);
    if (found != peaks.end()) return found->second;
    const TBitmap& bitmap = Picture(name);
    SaveGIF(bitmap);
    TBitmap grab = bitmap;
    liveBytes = 0;
    peakBytes = 0;
    counting = true;
    SaveGIF(std::move(grab));
    counting = false;
    return peaks.emplace(name, peakBytes.load()).first->second;
}

void OursReduce(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name);
    for (auto _ : state) {
        auto dib = Reduce(bitmap);
        benchmark::DoNotOptimize(dib->Memory());
    }
    CountBytes(state, bitmap);
}

void OursEncode(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name);
    TBitmap reduced;
    reduced.LoadFromStream(*Reduce(bitmap));
    const TIndexedRows rows{reduced.Width(), reduced.Height(), 8, reduced.ScanLine(0),
                            static_cast<std::ptrdiff_t>(reduced.BytesPerLine())};
    for (auto _ : state) {
        TMemoryStream data;
        WriteGIFData(data, rows);
        benchmark::DoNotOptimize(data.Memory());
    }
    CountBytes(state, bitmap);
}

void OursSave(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name);
    const std::int64_t peak = SavePeakBytes(name);
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap grab = bitmap;
        state.ResumeTiming();
        SaveGIF(std::move(grab));
    }
    CountBytes(state, bitmap);
    // Their quotient is the memory multiple we watch.
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["picture_bytes"] = static_cast<double>(PixelBytes(bitmap));
}

// ---- giflib ----

struct TPlanes {
    int Width = 0;
    int Height = 0;
    std::vector<GifByteType> Red, Green, Blue;
};

struct TQuantized {
    std::unique_ptr<GifByteType[]> Indices;
    std::array<GifColorType, GIFColours> Colours{};
};

// The planes of each picture, split once; giflib takes them by non-const pointer but only reads.
TPlanes& Planes(const std::string& name) {
    static std::map<std::string, TPlanes> cache;
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    const TBitmap& bitmap = Picture(name);
    TPlanes planes{bitmap.Width(), bitmap.Height(), {}, {}, {}};
    const std::size_t count = static_cast<std::size_t>(planes.Width) * planes.Height;
    planes.Red.reserve(count);
    planes.Green.reserve(count);
    planes.Blue.reserve(count);
    for (int y = 0; y < planes.Height; ++y) {
        const std::uint8_t* pixel = bitmap.ScanLine(y);
        for (int x = 0; x < planes.Width; ++x, pixel += 3) {
            planes.Blue.push_back(pixel[0]);
            planes.Green.push_back(pixel[1]);
            planes.Red.push_back(pixel[2]);
        }
    }
    return cache.emplace(name, std::move(planes)).first->second;
}

TQuantized GiflibQuantize(TPlanes& planes) {
    TQuantized result;
    result.Indices.reset(new GifByteType[static_cast<std::size_t>(planes.Width) * planes.Height]);
    int colours = GIFColours;
    if (GifQuantizeBuffer(planes.Width, planes.Height, &colours, planes.Red.data(), planes.Green.data(),
                          planes.Blue.data(), result.Indices.get(), result.Colours.data()) != GIF_OK)
        throw Exception("GifQuantizeBuffer failed");
    return result;
}

int AppendToVector(GifFileType* gif, const GifByteType* bytes, int count) {
    auto& file = *static_cast<std::vector<GifByteType>*>(gif->UserData);
    file.insert(file.end(), bytes, bytes + count);
    return count;
}

std::vector<GifByteType> GiflibWrite(const TQuantized& picture, int width, int height) {
    std::vector<GifByteType> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, AppendToVector, &error);
    if (gif == nullptr) throw Exception(std::string("EGifOpen: ") + GifErrorString(error));
    ColorMapObject* map = GifMakeMapObject(GIFColours, picture.Colours.data());
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, GIFColourResolution, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, picture.Indices.get() + static_cast<std::size_t>(y) * width, width) == GIF_OK;
    GifFreeMapObject(map);
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok) throw Exception("giflib could not write the picture");
    return file;
}

void GiflibReduce(benchmark::State& state, const std::string& name) {
    TPlanes& planes = Planes(name);
    for (auto _ : state) {
        TQuantized picture = GiflibQuantize(planes);
        benchmark::DoNotOptimize(picture.Indices.get());
    }
    CountBytes(state, Picture(name));
}

void GiflibEncode(benchmark::State& state, const std::string& name) {
    TPlanes& planes = Planes(name);
    const TQuantized picture = GiflibQuantize(planes);
    for (auto _ : state) {
        auto file = GiflibWrite(picture, planes.Width, planes.Height);
        benchmark::DoNotOptimize(file.data());
    }
    CountBytes(state, Picture(name));
}

void GiflibSave(benchmark::State& state, const std::string& name) {
    TPlanes& planes = Planes(name);
    for (auto _ : state) {
        auto file = GiflibWrite(GiflibQuantize(planes), planes.Width, planes.Height);
        benchmark::DoNotOptimize(file.data());
    }
    CountBytes(state, Picture(name));
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* picture : PictureNames) {
        Register("gif_reduce", picture, OursReduce);
        Register("gif_encode", picture, OursEncode);
        Register("gif_save", picture, OursSave);
        Register("giflib_gif_reduce", picture, GiflibReduce);
        Register("giflib_gif_encode", picture, GiflibEncode);
        Register("giflib_gif_save", picture, GiflibSave);
    }
    return bench::RunBenchmarks(argc, argv, "bench_gif");
}
