// SPDX-License-Identifier: MIT
// bench_pictures: the benchmarks' shared pictures and job registration.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/bitmap.h"

// What every codec benchmark shares: the pictures of make-inputs.py, generated on first use into
// $VISTREL_BENCH_DATA (default: bench-data in the build folder), and the registration of one job
// per picture.

namespace vistrel::bench {

inline const char* const PictureNames[] = {"ui-1080", "ui-2160", "photo-1080"};

// Each picture is loaded, and converted to the format, once, before any timing.
const TBitmap& Picture(const std::string& name, TPixelFormat format = pf24bit);

std::int64_t PixelBytes(const TBitmap& bitmap);

// Reports the bitmap's pixel bytes per iteration as the throughput.
void CountBytes(benchmark::State& state, const TBitmap& bitmap);

using TJob = void (*)(benchmark::State&, const std::string&);

// Wall-clock time, so that the page faults of fresh output memory count as they do in use.
void Register(const std::string& job, const std::string& picture, TJob run);

// Runs the registered jobs; the exit status of the program.
int RunBenchmarks(int argc, char** argv, const char* program);

}  // namespace vistrel::bench
