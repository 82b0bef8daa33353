// SPDX-License-Identifier: MIT
#include "bench/bench_pictures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "base/exceptions.h"

extern char** environ;

namespace vistrel::bench {
namespace {

// An unset or empty VISTREL_BENCH_DATA falls back to the built-in default folder.
std::string DataFolder() {
    const char* folder = std::getenv("VISTREL_BENCH_DATA");
    return folder && *folder ? folder : VISTREL_BENCH_DEFAULT_DATA;
}

// Runs the generator directly, without a shell, so that no folder name is ever parsed as a
// command.
void GenerateInputs(const std::string& folder) {
    // posix_spawn does not search PATH, so the interpreter is named by its full path.
    const std::string python = "/usr/bin/python3";
    const std::string script = VISTREL_BENCH_SOURCE_DIR "/make-inputs.py";
    char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                    const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    int status = 0;
    // A failed spawn or wait, a signal, or any non-zero exit status all throw.
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0 || ::waitpid(child, &status, 0) != child ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Exception("Cannot generate the benchmark pictures with " + script);
}

std::string PicturePath(const std::string& name) {
    const std::string folder = DataFolder();
    const std::string path = folder + "/" + name + ".bmp";
    // Any unreadable picture runs the generator over the whole folder; the path is returned
    // without checking again.
    if (::access(path.c_str(), R_OK) != 0) GenerateInputs(folder);
    return path;
}

}  // namespace

const TBitmap& Picture(const std::string& name, TPixelFormat format) {
    // Keyed by name and format, so "ui-2160" as pf24bit and as pfDevice are separate entries; map
    // nodes never move, so returned references stay valid.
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
    // Widened before multiplying: 11520 bytes a line times 2160 rows gives 24883200.
    return static_cast<std::int64_t>(bitmap.BytesPerLine()) * bitmap.Height();
}

void CountBytes(benchmark::State& state, const TBitmap& bitmap) {
    state.SetBytesProcessed(state.iterations() * PixelBytes(bitmap));
}

void Register(const std::string& job, const std::string& picture, TJob run) {
    // The job is named "job/picture", such as "png_encode/ui-1080"; the lambda holds its own copy
    // of the picture name.
    benchmark::RegisterBenchmark((job + "/" + picture).c_str(),
                                 [run, picture](benchmark::State& state) { run(state, picture); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

int RunBenchmarks(int argc, char** argv, const char* program) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace vistrel::bench
