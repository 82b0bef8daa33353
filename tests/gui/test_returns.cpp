// SPDX-License-Identifier: MIT
// Coming back to the capture window again and again, as a user does between captures: the
// window minimises itself when the user leaves and takes a new picture each time it is brought
// back, while its memory stays flat. Run it on a large screen too (a 3840x2160 display).
#include <QtTest>

#include <QFile>
#include <QSignalSpy>

#include "app/application.h"
#include "app/komg.h"
#include "controls/glassy.h"
#include "desktop/screen.h"
#include "dialogs/about/komi.h"
#include "tests/gui/desktop_pattern.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/process_memory.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

#ifdef __SANITIZE_ADDRESS__
// The sanitizers look for faults in the code of a return, not for growth over many: a few dozen
// keep their run short.
constexpr int Returns = 40;
#else
constexpr int Returns = 300;
#endif
// The peak may rise above the first return's by the pictures a return holds at once: the old
// picture, the new one and the server's copy on its way.
constexpr int PicturesInFlight = 3;
// The other program's window stands elsewhere every few rounds, to see that each picture is new.
constexpr int MarkedRounds = 4;
constexpr QPoint UsualPlace(200, 200);
constexpr QPoint MarkedPlace(600, 400);
// A point inside the other window, from its corner.
constexpr QPoint InOther(30, 30);

// From now on the peak counts afresh.
void ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

QString WindowId(const char* windowClass) {
    QByteArray ids;
    RunPeer("xdotool", {"search", "--sync", "--class", windowClass}, &ids);
    return QString::fromLatin1(ids.split('\n').first());
}

}  // namespace

class TestReturns : public QObject {
    Q_OBJECT

    QImage pattern;

private slots:
    void initTestCase() {
        pattern = ShowDesktopPattern();
        TApplication::OnException = [](const QString& message) { qWarning("%s", qPrintable(message)); };
    }

    void everyReturnTakesANewPictureAndMemoryStaysFlat() {
        TProgramForms forms;
        Tcool& cool = *forms.cool;
        cool.show();
        QVERIFY(QTest::qWaitForWindowActive(&cool));
        QProcess other;
        other.start("xmessage",
                    {"-geometry", QStringLiteral("+%1+%2").arg(UsualPlace.x()).arg(UsualPlace.y()), "other program"});
        QVERIFY(other.waitForStarted());
        const QString otherId = WindowId("Xmessage");
        const QString coolId = QString::number(cool.winId());
        QSignalSpy snapshots(cool.gl, &TGlassy::SnapshotTaken);
        qint64 idle = 0;
        for (int round = 1; round <= Returns; ++round) {
            // Every few rounds the other window stands elsewhere, where the picture must show it.
            const bool marked = round % MarkedRounds == 0;
            const QPoint otherAt = marked ? MarkedPlace : UsualPlace;
            RunPeer("xdotool", {"windowmove", otherId, QString::number(otherAt.x()), QString::number(otherAt.y())});
            RunPeer("xdotool", {"windowactivate", otherId});
            QTRY_VERIFY2(!cool.isActiveWindow(), qPrintable(QStringLiteral("round %1").arg(round)));
            // Brought back as a task bar does, also from minimised.
            RunPeer("xdotool", {"windowactivate", coolId});
            QTRY_COMPARE_WITH_TIMEOUT(snapshots.size(), round, 10000);
            QTRY_VERIFY(!cool.gl->HostAway() && cool.isActiveWindow());
            const QImage& picture = cool.gl->Snapshot().Image;
            auto showsOther = [&](QPoint at) { return picture.pixel(at) != pattern.pixel(at); };
            const QString where = QStringLiteral("round %1").arg(round);
            QVERIFY2(showsOther(MarkedPlace + InOther) == marked && showsOther(UsualPlace + InOther) != marked,
                     qPrintable(where + ": the picture is not the desktop of now"));
            QTRY_COMPARE(PlacementOf(cool).Frame, cool.screen()->geometry());
            if (round == 1) {
                ResetPeakMemory();
                idle = StatusKilobytes("VmRSS:");
            }
        }
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer holds freed memory back for a while: the peak says nothing then.
        Q_UNUSED(idle);
#else
        const qint64 picture = qint64(pattern.sizeInBytes()) / 1024;
        const qint64 peak = StatusKilobytes("VmHWM:");
        QVERIFY2(peak <= idle + PicturesInFlight * picture,
                 qPrintable(QStringLiteral("peak %1 kB, %2 kB after the first return, a picture is %3 kB")
                                .arg(peak)
                                .arg(idle)
                                .arg(picture)));
#endif
        other.kill();
        other.waitForFinished();
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestReturns test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_returns.moc"
