// SPDX-License-Identifier: MIT
// Codec speed in memory on screen-grab-like pictures: PCX, TGA and BMP encode and decode, beside
// a plain copy of the same 24-bit bytes into fresh memory as the floor to compare with.
//
// The pictures come from make-inputs.py, which this program runs when they are missing, into
// $VISTREL_BENCH_DATA (default: bench-data in the build folder). bench/run.sh runs this and
// the same jobs in Pillow side by side and prints the ratios we watch.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/bitmap.h"
#include "base/bmp.h"
#include "base/exceptions.h"
#include "base/streams.h"
#include "bench/bench_pictures.h"
#include "codecs/pcx/gfx_pcx.h"
#include "codecs/tga/gfx_tga.h"

using namespace vistrel;
using namespace vistrel::bench;

namespace {

void CopyBaseline(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name, pf24bit);
    const auto size = static_cast<std::size_t>(PixelBytes(bitmap));
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
        std::memcpy(copy.get(), bitmap.ScanLine(0), size);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    CountBytes(state, bitmap);
}

template <typename Codec, TPixelFormat Format>
void Encode(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name, Format);
    Codec codec;
    codec.AssignBitmap(bitmap);
    for (auto _ : state) {
        TMemoryStream file;
        codec.SaveToStream(file);
        benchmark::DoNotOptimize(file.Memory());
    }
    CountBytes(state, bitmap);
}

template <typename Codec, TPixelFormat Format>
void Decode(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name, Format);
    TMemoryStream file;
    Codec writer;
    writer.AssignBitmap(bitmap);
    writer.SaveToStream(file);
    for (auto _ : state) {
        Codec codec;
        codec.LoadFromStream(file);
        benchmark::DoNotOptimize(codec.Bitmap.ScanLine(0));
    }
    CountBytes(state, bitmap);
}

void EncodeBmp(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name, pf24bit);
    for (auto _ : state) {
        TMemoryStream file;
        WriteBmp(bitmap, file);
        benchmark::DoNotOptimize(file.Memory());
    }
    CountBytes(state, bitmap);
}

void DecodeBmp(benchmark::State& state, const std::string& name) {
    const TBitmap& bitmap = Picture(name, pf24bit);
    TMemoryStream file;
    WriteBmp(bitmap, file);
    for (auto _ : state) {
        file.SetPosition(0);
        TBitmap decoded = ReadBmp(file);
        benchmark::DoNotOptimize(decoded.ScanLine(0));
    }
    CountBytes(state, bitmap);
}

template <typename Codec, TPixelFormat Format>
void RegisterCodec(const std::string& job, const std::string& picture) {
    Register(job + "_encode", picture, Encode<Codec, Format>);
    Register(job + "_decode", picture, Decode<Codec, Format>);
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* picture : PictureNames) {
        Register("memcpy", picture, CopyBaseline);
        RegisterCodec<TPCXFile, pf24bit>("pcx24", picture);
        RegisterCodec<TPCXFile, pf8bit>("pcx8", picture);
        RegisterCodec<TTGAFile, pf24bit>("tga24", picture);
        RegisterCodec<TTGAFile, pf8bit>("tga8", picture);
        Register("bmp24_encode", picture, EncodeBmp);
        Register("bmp24_decode", picture, DecodeBmp);
    }
    return bench::RunBenchmarks(argc, argv, "bench_codecs");
}
