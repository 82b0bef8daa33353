// SPDX-License-Identifier: MIT
// A return to the capture window: the user comes back from another program (brought back as a
// task bar does, from minimised), and the window takes a new picture of the desktop and shows it.
// Real time is until the window is back with the new picture; CPU time is the whole process's; the
// label gives the peak memory over the run. Run it on a display with a window manager
// (bench/return-time.sh starts one at 3840x2160).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/komg.h"
#include "controls/glassy.h"
#include "tests/gui/process_memory.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

constexpr int PatienceMs = 10000;

QString WindowId(const char* windowClass) {
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--class", windowClass});
    search.waitForFinished();
    return QString::fromLatin1(search.readAllStandardOutput().split('\n').first());
}

void Activate(const QString& window) { QProcess::execute("xdotool", {"windowactivate", window}); }

void BM_Return(benchmark::State& state) {
    TProgramForms forms;
    Tcool& cool = *forms.cool;
    cool.show();
    if (!QTest::qWaitForWindowActive(&cool)) return state.SkipWithError("the window did not come up");
    QProcess other;
    other.start("xmessage", {"-geometry", "+200+200", "other program"});
    other.waitForStarted();
    const QString otherId = WindowId("Xmessage");
    const QString coolId = QString::number(cool.winId());
    QSignalSpy snapshots(cool.gl, &TGlassy::SnapshotTaken);
    for (auto _ : state) {
        state.PauseTiming();
        Activate(otherId);
        if (!QTest::qWaitFor([&] { return !cool.isActiveWindow(); }, PatienceMs)) state.SkipWithError("not left");
        const qsizetype before = snapshots.size();
        state.ResumeTiming();
        Activate(coolId);
        const bool back = QTest::qWaitFor(
            [&] { return snapshots.size() > before && !cool.gl->HostAway() && cool.isActiveWindow(); }, PatienceMs);
        // The new picture painted on the screen.
        QCoreApplication::processEvents();
        if (!back) state.SkipWithError("no new picture");
    }
    state.SetLabel(QStringLiteral("%1x%2, peak memory %3 kB")
                       .arg(cool.gl->Snapshot().Image.width())
                       .arg(cool.gl->Snapshot().Image.height())
                       .arg(StatusKilobytes("VmHWM:"))
                       .toStdString());
    other.kill();
    other.waitForFinished();
}
BENCHMARK(BM_Return)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(20);

}  // namespace
