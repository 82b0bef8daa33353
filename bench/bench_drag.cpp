// SPDX-License-Identifier: MIT
// Moving the rectangle over the frozen picture: each pointer move of a drag, until the window is
// painted anew. Real and process CPU time per move; the label gives the picture's size and the
// program's peak memory above what it held before the window came. Run it on a display with a
// window manager, or in a Wayland session of scaled outputs (bench/drag-time.sh does both).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "app/komg.h"
#include "controls/glassy.h"
#include "controls/shape.h"
#include "tests/gui/process_memory.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

constexpr int PatienceMs = 20000;
// The rectangle's body goes to and fro by this much, as a quick hand moves it.
constexpr int Step = 9;
constexpr int Steps = 20;

// A pointer move, as the window system delivers it.
void Move(QWidget* widget, const QPoint& at, Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void BM_Drag(benchmark::State& state) {
    const qint64 idle = StatusKilobytes("VmRSS:");
    TProgramForms forms;
    Tcool& cool = *forms.cool;
    cool.show();
    if (!QTest::qWaitForWindowActive(&cool, PatienceMs)) return state.SkipWithError("the window did not come up");
    if (!QTest::qWaitFor([&] { return !cool.gl->HostAway(); }, PatienceMs)) return state.SkipWithError("no picture");
    // A rectangle of a third of the window each way, then held by its body.
    const QSize size = cool.gl->size();
    const QPoint from(size.width() / 3, size.height() / 3);
    QTest::mousePress(cool.gl, Qt::LeftButton, {}, from);
    Move(cool.gl, from * 2);
    QTest::mouseRelease(cool.gl, Qt::LeftButton, {}, from * 2);
    const QPoint body = cool.sh->rect().center();
    // The pointer comes over the body first: that chooses what a drag takes.
    Move(cool.sh, body, Qt::NoButton);
    QTest::mousePress(cool.sh, Qt::LeftButton, {}, body);
    QCoreApplication::processEvents();
    const TRect start = cool.Selection.Shape();
    // Where the pointer is in the window: the control that took the press may stay behind.
    QPoint pointer = cool.sh->mapTo(cool.Client, body);
    int move = 0;
    for (auto _ : state) {
        const int offset = (move++ % (2 * Steps) < Steps ? 1 : -1) * Step;
        pointer += QPoint(offset, offset / 3);
        Move(cool.sh, cool.sh->mapFrom(cool.Client, pointer));
        QCoreApplication::processEvents();
    }
    if (cool.Selection.Shape() == start && move % (2 * Steps) != 0) state.SkipWithError("the rectangle did not move");
    QTest::mouseRelease(cool.sh, Qt::LeftButton, {}, cool.sh->mapFrom(cool.Client, pointer));
    const QImage& picture = cool.gl->Snapshot().Image;
    const qint64 pictureKilobytes = qint64(picture.sizeInBytes()) / 1024;
    state.SetLabel(QStringLiteral("%1x%2 (%3 MB), peak %4 MB above idle")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(pictureKilobytes / 1024)
                       .arg((StatusKilobytes("VmHWM:") - idle) / 1024)
                       .toStdString());
}
BENCHMARK(BM_Drag)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(400);

}  // namespace
