// SPDX-License-Identifier: MIT
// PNG in memory on the three pictures: our encoder (its default, and the filter and level
// choices it was picked from) beside Qt's QImageWriter with its PNG defaults on the 32-bit
// layout of a screen grab, and our decoder beside libspng's own decode of our file into RGB.
// Every encode job reports the file's size as the counter "bytes"; "peak_extra" is the memory a
// save of ui-2160 takes at its peak beyond the picture, over the picture's 24-bit size.
// bench/png_compare.py runs this beside Pillow and whole processes and prints the ratios.

#include <malloc.h>
#include <spng.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "bench/bench_pictures.h"
#include "codecs/png/png_image.h"

using namespace vistrel;
using namespace vistrel::bench;

namespace {

constexpr const char* MemoryPicture = "ui-2160";

void Encode(benchmark::State& state, const std::string& name, TPNGWriteOptions options) {
    const TBitmap& bitmap = Picture(name);
    std::size_t size = 0;
    for (auto _ : state) {
        const TPNGFile file = EncodePNG(bitmap, options);
        size = file.Size;
        benchmark::DoNotOptimize(file.Data.data());
    }
    CountBytes(state, bitmap);
    state.counters["bytes"] = static_cast<double>(size);
}

template <TPNGFilter Filter, int Level>
void EncodeWith(benchmark::State& state, const std::string& name) {
    Encode(state, name, {Filter, Level});
}

void EncodeDefault(benchmark::State& state, const std::string& name) { Encode(state, name, {}); }

// A screen grab as Qt's screenshot tools hold it: 32 bits a pixel, blue, green, red, filler.
QImage GrabImage(const TBitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* in = bitmap.ScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

void QtEncode(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name);
    const QImage image = GrabImage(bitmap);
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) state.SkipWithError("QImageWriter failed");
        size = buffer.size();
    }
    CountBytes(state, bitmap);
    state.counters["bytes"] = static_cast<double>(size);
}

const TPNGFile& OurFile(const std::string& name) {
    static std::map<std::string, TPNGFile> files;
    auto found = files.find(name);
    if (found == files.end()) found = files.emplace(name, EncodePNG(Picture(name))).first;
    return found->second;
}

void Decode(benchmark::State& state, const std::string& name) {
    const TPNGFile& file = OurFile(name);
    for (auto _ : state) {
        const TBitmap bitmap = DecodePNG(file.Data.data(), file.Size);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    CountBytes(state, Picture(name));
}

void SpngDecode(benchmark::State& state, const std::string& name) {
    const TPNGFile& file = OurFile(name);
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.Data.data(), file.Size);
        std::size_t size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size);
        std::vector<std::uint8_t> out(size);
        if (spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGB8, 0) != SPNG_OK)
            state.SkipWithError("libspng failed");
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    CountBytes(state, Picture(name));
}

// Resident memory at its peak since the last reset, and the reset (Linux 4.0 and later).
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

long ResetPeakKiB() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakKiB();
}

void SavePeak(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name);
    // Large blocks straight from the system and back, as in a program's first save; otherwise
    // malloc keeps freed blocks, whose pages count as resident before the save starts.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const double pictureKiB = 3.0 * bitmap.Width() * bitmap.Height() / 1024;
    double ratio = 0;
    for (auto _ : state) {
        const long before = ResetPeakKiB();
        {
            const TPNGFile file = EncodePNG(bitmap);
            benchmark::DoNotOptimize(file.Data.data());
        }
        ratio = static_cast<double>(PeakKiB() - before) / pictureKiB;
    }
    state.counters["peak_extra"] = ratio;
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* picture : PictureNames) {
        Register("png_encode", picture, EncodeDefault);
        Register("png_encode_none_l5", picture, EncodeWith<TPNGFilter::None, 5>);
        Register("png_encode_sub_l5", picture, EncodeWith<TPNGFilter::Sub, 5>);
        Register("png_encode_up_l5", picture, EncodeWith<TPNGFilter::Up, 5>);
        Register("png_encode_paeth_l5", picture, EncodeWith<TPNGFilter::Paeth, 5>);
        Register("png_encode_adaptive_l2", picture, EncodeWith<TPNGFilter::Adaptive, 2>);
        Register("png_encode_adaptive_l3", picture, EncodeWith<TPNGFilter::Adaptive, 3>);
        Register("png_encode_adaptive_l4", picture, EncodeWith<TPNGFilter::Adaptive, 4>);
        Register("png_encode_adaptive_l6", picture, EncodeWith<TPNGFilter::Adaptive, 6>);
        Register("qt_png_encode", picture, QtEncode);
        Register("png_decode", picture, Decode);
        Register("libspng_png_decode", picture, SpngDecode);
    }
    Register("png_save_peak", MemoryPicture, SavePeak);
    return RunBenchmarks(argc, argv, "bench_png");
}
