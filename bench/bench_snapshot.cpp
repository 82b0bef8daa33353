// SPDX-License-Identifier: MIT
// One snapshot of the whole desktop, as the window takes it on every activation: the X11 grab of
// the root window, or in a Wayland session the screenshot portal's round trip with the PNG read.
// bench/latency-wayland.sh runs it in a Wayland session beside the program's start.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "desktop/screen.h"
#include "desktop/screenshot_portal.h"
#include "desktop/session.h"

using namespace vistrel;

namespace {

void BM_Snapshot(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GrabScreen().Image);
    const QImage desktop = GrabScreen().Image;
    state.SetLabel(QStringLiteral("%1 %2x%3")
                       .arg(IsWaylandSession() ? "portal" : "x11")
                       .arg(desktop.width())
                       .arg(desktop.height())
                       .toStdString());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments = QtArguments(argc, argv);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    QApplication application(argumentCount, arguments.data());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
