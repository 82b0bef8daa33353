// SPDX-License-Identifier: MIT
// The entry of the window benchmarks: the program's own application object, on the display that
// the command line or DISPLAY names, then the benchmarks.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/application.h"
#include "desktop/session.h"

int main(int argc, char** argv) {
    std::vector<char*> arguments = vistrel::QtArguments(argc, argv);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    vistrel::TApplication application(argumentCount, arguments.data());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
