// SPDX-License-Identifier: MIT
// Save speed in memory on the HiDPI screen grab (ui-2160): JPEG at quality 75, baseline and
// progressive, beside libjpeg-turbo called directly with the same settings on the same rows;
// and the grab as the display delivers it (32 bits) converted to each BMP pixel format and
// written as a BMP file, beside a plain copy of the grab's bytes into newly allocated memory as
// the floor.
//
// libjpeg's jobs carry a "libjpeg_" prefix. Both JPEG writers must make the same file, which is
// checked once before any timing, so that the two measure the same work. bench/run.sh runs this
// with the other benchmarks and Pillow and prints the ratios we watch.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <jpeglib.h>

#include "base/bitmap.h"
#include "base/bmp.h"
#include "base/streams.h"
#include "bench/bench_pictures.h"
#include "codecs/jpeg/jpeg_image.h"

using namespace vistrel;
using namespace vistrel::bench;

namespace {

constexpr const char* GrabPicture = "ui-2160";
constexpr int Quality = 75;
constexpr int BGRComponents = 3;

// ---- JPEG ----

// The file libjpeg writes into memory that it allocates, freed with it.
struct TLibjpegFile {
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    TLibjpegFile() = default;
    TLibjpegFile(const TLibjpegFile&) = delete;
    TLibjpegFile& operator=(const TLibjpegFile&) = delete;
    ~TLibjpegFile() { std::free(memory); }
};

// libjpeg's default error handler ends the program, which is all a benchmark needs.
void LibjpegCompress(const TBitmap& bitmap, bool progressive, TLibjpegFile& file) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &file.memory, &file.size);
    info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    info.input_components = BGRComponents;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, Quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(bitmap.ScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

bool SameFiles(const TJPEGImage& image, const TBitmap& bitmap, bool progressive) {
    TMemoryStream ours;
    image.SaveToStream(ours);
    TLibjpegFile theirs;
    LibjpegCompress(bitmap, progressive, theirs);
    return ours.Size() == theirs.size && std::memcmp(ours.Memory(), theirs.memory, theirs.size) == 0;
}

void OursJPEGEncode(benchmark::State& state, const std::string& name, bool progressive) {
    const TBitmap& bitmap = Picture(name, pf24bit);
    TJPEGImage image;
    image.SetCompressionQuality(Quality);
    image.SetProgressiveEncoding(progressive);
    image.Assign(bitmap);
    if (!SameFiles(image, bitmap, progressive)) {
        state.SkipWithError("our JPEG file differs from libjpeg's");
        return;
    }
    for (auto _ : state) {
        TMemoryStream file;
        image.SaveToStream(file);
        benchmark::DoNotOptimize(file.Memory());
    }
    CountBytes(state, bitmap);
}

void LibjpegEncode(benchmark::State& state, const std::string& name, bool progressive) {
    const TBitmap& bitmap = Picture(name, pf24bit);
    for (auto _ : state) {
        TLibjpegFile file;
        LibjpegCompress(bitmap, progressive, file);
        benchmark::DoNotOptimize(file.memory);
    }
    CountBytes(state, bitmap);
}

// ---- BMP from the grab ----

// The floor: the grab's bytes copied into memory allocated for the copy, as bench_codecs does.
void CopyGrab(benchmark::State& state, const std::string& name) {
    const TBitmap& grab = Picture(name, pfDevice);
    const auto size = static_cast<std::size_t>(PixelBytes(grab));
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
        std::memcpy(copy.get(), grab.ScanLine(0), size);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    CountBytes(state, grab);
}

// The save command's BMP path: the grab, a copy of which each run gets outside the timing, is
// converted in place to the chosen format and written.
template <TPixelFormat Format>
void SaveGrabAsBmp(benchmark::State& state, const std::string& name) {
    const TBitmap& grab = Picture(name, pfDevice);
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = grab;
        state.ResumeTiming();
        bitmap.SetPixelFormat(Format);
        TMemoryStream file;
        WriteBmp(bitmap, file);
        benchmark::DoNotOptimize(file.Memory());
    }
    CountBytes(state, grab);
}

// glibc maps large blocks anew or reuses them, and returns memory to the system or keeps it,
// by thresholds that move with what was freed before; so whether a job's memory costs page
// faults would depend on the jobs run before it and even on the harness's own copies. Large
// blocks are kept on the heap and never returned, so that every job, the floor included,
// writes memory that is already mapped and the ratios compare work, not the allocator's luck.
void KeepFreedMemory() {
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    Register("jpeg_encode", GrabPicture,
             [](benchmark::State& s, const std::string& n) { OursJPEGEncode(s, n, false); });
    Register("jpeg_progressive_encode", GrabPicture,
             [](benchmark::State& s, const std::string& n) { OursJPEGEncode(s, n, true); });
    Register("libjpeg_jpeg_encode", GrabPicture,
             [](benchmark::State& s, const std::string& n) { LibjpegEncode(s, n, false); });
    Register("libjpeg_jpeg_progressive_encode", GrabPicture,
             [](benchmark::State& s, const std::string& n) { LibjpegEncode(s, n, true); });
    Register("device_memcpy", GrabPicture, CopyGrab);
    Register("device_to_bmp1", GrabPicture, SaveGrabAsBmp<pf1bit>);
    Register("device_to_bmp4", GrabPicture, SaveGrabAsBmp<pf4bit>);
    Register("device_to_bmp8", GrabPicture, SaveGrabAsBmp<pf8bit>);
    Register("device_to_bmp15", GrabPicture, SaveGrabAsBmp<pf15bit>);
    Register("device_to_bmp16", GrabPicture, SaveGrabAsBmp<pf16bit>);
    Register("device_to_bmp24", GrabPicture, SaveGrabAsBmp<pf24bit>);
    Register("device_to_bmp32", GrabPicture, SaveGrabAsBmp<pf32bit>);
    return bench::RunBenchmarks(argc, argv, "bench_save");
}
