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

#include "codecs/gfx_pcx.h"
#include "codecs/gfx_tga.h"
#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

extern char** environ;

using namespace vistrel;

namespace {

const char* const PictureNames[] = {"ui-1080", "ui-2160", "photo-1080"};

std::string DataFolder() {
    const char* folder = std::getenv("VISTREL_BENCH_DATA");
    return folder && *folder ? folder : VISTREL_BENCH_DEFAULT_DATA;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// Runs the generator directly, without a shell, so that no folder name is ever parsed as a
// command.
void GenerateInputs(const std::string& folder) {
    const std::string python = "/usr/bin/python3";
    const std::string script = VISTREL_BENCH_SOURCE_DIR "/make-inputs.py";
    char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                    const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    int status = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Exception("Cannot generate the benchmark pictures with " + script);
}

std::string PicturePath(const std::string& name) {
    const std::string folder = DataFolder();
    const std::string path = folder + "/" + name + ".bmp";
    if (!Exists(path)) GenerateInputs(folder);
    return path;
}

// Each picture is loaded, and converted to 8 bits, once, before any timing.
const TBitmap& Picture(const std::string& name, TPixelFormat format) {
    static std::map<std::pair<std::string, TPixelFormat>, TBitmap> cache;
    const auto key = std::make_pair(name, format);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    TBitmap bitmap;
    bitmap.LoadFromFile(PicturePath(name));
    bitmap.SetPixelFormat(format);
    return cache.emplace(key, std::move(bitmap)).first->second;
}

std::int64_t PixelBytes(const TBitmap& bitmap) {
    return static_cast<std::int64_t>(bitmap.BytesPerLine()) * bitmap.Height();
}

void CountBytes(benchmark::State& state, const TBitmap& bitmap) {
    state.SetBytesProcessed(state.iterations() * PixelBytes(bitmap));
}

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

using TJob = void (*)(benchmark::State&, const std::string&);

// Wall-clock time, so that the page faults of fresh output memory count as they do in use.
void Register(const std::string& job, const std::string& picture, TJob run) {
    benchmark::RegisterBenchmark((job + "/" + picture).c_str(), [run, picture](benchmark::State& state) {
        run(state, picture);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_codecs: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
