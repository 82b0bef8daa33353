// SPDX-License-Identifier: MIT
// The window's save of a full-screen 4K grab, from the dialog's OK to the file complete: the
// save function the window calls (SavePicture) on the picture as the grab delivers it, 32 bits
// per pixel, for BMP, TGA, PCX and JPEG at their default settings (24 bits; quality 75), into a
// file on disk. Prints for each type the median time of the save and the most memory it took
// beyond the picture (the peak resident size above the size before the save), against the limit
// of one and a half times the picture's 24-bit size.
//
// Usage: bench_save_window [OUTPUT_FOLDER] [RUNS]; bench/save-path.sh runs it. The picture is
// ui-2160 of make-inputs.py, from $VISTREL_BENCH_DATA as for the other benchmarks.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "bench/bench_pictures.h"
#include "codecs/save_picture.h"

using namespace vistrel;

namespace {

constexpr const char* GrabPicture = "ui-2160";
constexpr int DefaultRuns = 10;
constexpr double MemoryLimit = 1.5;  // times the picture's 24-bit size
constexpr double Megabyte = 1024.0 * 1024.0;

struct TWindowSave {
    const char* name;
    int type;
    const char* extension;
};

constexpr TWindowSave Saves[] = {
    {"BMP 24", stBMP, "bmp"}, {"TGA 24", stTGA, "tga"}, {"PCX 24", stPCX, "pcx"}, {"JPEG q75", stJPEG, "jpg"}};

// A field of /proc/self/status in kilobytes, such as "VmRSS" or "VmHWM".
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// From here on VmHWM is the peak since now (Linux 4.0 and later).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct TRun {
    double milliseconds;
    double extraBytes;
};

TRun Measure(const TBitmap& grab, const TWindowSave& type, const std::string& fileName) {
    TBitmap picture = grab;  // the window saves the grab it holds, and frees it afterwards
    const TSaveSettings settings;
    ResetPeak();
    const long before = StatusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    SavePicture(picture, type.type, fileName, settings);
    const auto end = std::chrono::steady_clock::now();
    const long peak = StatusKilobytes("VmHWM");
    return {std::chrono::duration<double, std::milli>(end - start).count(), (peak - before) * 1024.0};
}

// Each save in a process of its own, forked from one that has loaded the picture and saved
// nothing: memory freed by an earlier save and kept by the allocator would hide what a save
// takes.
TRun SaveOnce(const TBitmap& grab, const TWindowSave& type, const std::string& fileName) {
    int channel[2];
    if (::pipe(channel) != 0) std::exit(2);
    const pid_t child = ::fork();
    if (child == 0) {
        const TRun run = Measure(grab, type, fileName);
        const bool sent = ::write(channel[1], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
        ::_exit(sent ? 0 : 2);
    }
    ::close(channel[1]);
    TRun run{};
    const bool received = ::read(channel[0], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_save_window: the %s save failed\n", type.name);
        std::exit(2);
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int runs = argc > 2 ? std::atoi(argv[2]) : DefaultRuns;
    const TBitmap& grab = bench::Picture(GrabPicture, pfDevice);
    const double pictureBytes = 3.0 * grab.Width() * grab.Height();
    std::printf("Window save of a %dx%d grab (32 bits), %d runs; limit of extra memory %.1f MB (%.1f x %.1f MB)\n",
                grab.Width(), grab.Height(), runs, MemoryLimit * pictureBytes / Megabyte, MemoryLimit,
                pictureBytes / Megabyte);
    std::printf("%-10s %12s %16s %8s\n", "type", "median ms", "extra MB (max)", "limit");
    bool withinLimit = true;
    for (const TWindowSave& type : Saves) {
        const std::string fileName = folder + "/window-save." + type.extension;
        std::vector<double> times;
        double extra = 0;
        for (int i = 0; i < runs; ++i) {
            const TRun run = SaveOnce(grab, type, fileName);
            times.push_back(run.milliseconds);
            extra = std::max(extra, run.extraBytes);
        }
        std::sort(times.begin(), times.end());
        const bool ok = extra <= MemoryLimit * pictureBytes;
        withinLimit = withinLimit && ok;
        std::printf("%-10s %12.1f %16.1f %8s\n", type.name, times[times.size() / 2], extra / Megabyte,
                    ok ? "met" : "OVER");
        std::remove(fileName.c_str());
    }
    return withinLimit ? 0 : 1;
}
