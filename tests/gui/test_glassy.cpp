// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QPainter>
#include <QSignalSpy>

#include "controls/glassy.h"
#include "desktop/screen.h"
#include "tests/gui/desktop_pattern.h"

using namespace vistrel;

namespace {

struct Host {
    QWidget form;
    TGlassy* gl;
    explicit Host(bool moveable = false) : gl(new TGlassy(&form)) {
        gl->SetMoveable(moveable);
        form.setGeometry(100, 100, 300, 200);
        gl->setGeometry(0, 0, 300, 200);
    }
};

std::uint8_t Blend(int tint, int pixel, int transparency) {
    return static_cast<std::uint8_t>((tint * (100 - transparency) + pixel * transparency) / 100);
}

}  // namespace

class TestGlassy : public QObject {
    Q_OBJECT

    QImage pattern;

private slots:
    void initTestCase() { pattern = ShowDesktopPattern(); }

    // The window manager takes the frames of earlier tests' windows away in its own time.
    void init() { QTRY_VERIFY(GrabScreen().Image == pattern); }

    void tintBlendsEveryPixel_data() {
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("colour");
        QTest::newRow("100 keeps the desktop") << 100 << 0x0000FF;
        QTest::newRow("0 gives the tint") << 0 << 0x336699;
        QTest::newRow("60 with black darkens") << 60 << 0;
        QTest::newRow("25 with a colour") << 25 << 0x10E080;
    }

    void tintBlendsEveryPixel() {
        QFETCH(int, transparency);
        QFETCH(int, colour);
        Host host;
        host.gl->SetTransparency(static_cast<THoundred>(transparency));
        host.gl->SetTranspColor(colour);
        host.gl->Loaded();
        const QImage& snapshot = host.gl->Snapshot().Image;
        QCOMPARE(snapshot.size(), pattern.size());
        const int red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
        for (int y = 0; y < pattern.height(); y += 7)
            for (int x = 0; x < pattern.width(); x += 5) {
                const QRgb want = pattern.pixel(x, y);
                const QRgb have = snapshot.pixel(x, y);
                QCOMPARE(qRed(have), Blend(red, qRed(want), transparency));
                QCOMPARE(qGreen(have), Blend(green, qGreen(want), transparency));
                QCOMPARE(qBlue(have), Blend(blue, qBlue(want), transparency));
            }
    }

    void propertyChangeTakesASnapshotOnlyWhenTheValueChanges() {
        Host host;
        host.gl->Loaded();
        QSignalSpy snapshots(host.gl, &TGlassy::SnapshotTaken);
        host.gl->SetTransparency(60);
        host.gl->SetTranspColor(0);
        QCOMPARE(snapshots.size(), 0);
        host.gl->SetTransparency(100);
        QCOMPARE(snapshots.size(), 1);
        host.gl->SetTranspColor(0xFF);
        QCOMPARE(snapshots.size(), 2);
    }

    // Each return after the user left takes one snapshot, however soon the user leaves again;
    // activations without leaving take none, and the program answers while the host is away.
    void everyReturnAfterLeavingTakesOneSnapshot() {
        Host host;
        host.gl->SetTransparency(100);
        host.gl->Loaded();
        host.form.show();
        QVERIFY(QTest::qWaitForWindowActive(&host.form));
        QSignalSpy snapshots(host.gl, &TGlassy::SnapshotTaken);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&host.form, &activate);
        QCOMPARE(snapshots.size(), 0);
        QWidget other;
        other.setGeometry(500, 500, 100, 100);
        for (int round = 1; round <= 3; ++round) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(host.gl->SnapshotArmed());
            host.form.activateWindow();
            // Seen only if the activation returned to the event loop with the host still away.
            QTRY_VERIFY(host.gl->HostAway());
            QTRY_COMPARE(snapshots.size(), round);
            QVERIFY(!host.gl->HostAway());
            QVERIFY(host.form.isActiveWindow());
            QApplication::sendEvent(&host.form, &activate);
            QCOMPARE(snapshots.size(), round);
        }
        // Our own window was hidden while the screen was taken: the picture is the desktop
        // and the other window.
        const QImage& snapshot = host.gl->Snapshot().Image;
        QCOMPARE(snapshot.pixel(150, 150), pattern.pixel(150, 150));
    }

    // A part of the desktop costs what the part costs: only its pixels come from the server,
    // however large the screen; where it reaches past the desktop it is black.
    void grabReadsOnlyThePart_data() {
        QTest::addColumn<QRect>("part");
        QTest::addColumn<qint64>("pixelsRead");
        QTest::newRow("800x600") << QRect(100, 100, 800, 600) << qint64{800 * 600};
        QTest::newRow("3x3") << QRect(7, 5, 3, 3) << qint64{9};
        QTest::newRow("past the right edge") << QRect(pattern.width() - 10, 20, 30, 4) << qint64{10 * 4};
        QTest::newRow("off the desktop") << QRect(-50, -50, 20, 20) << qint64{0};
        QTest::newRow("the whole desktop") << pattern.rect() << qint64{pattern.width()} * pattern.height();
    }

    void grabReadsOnlyThePart() {
        QFETCH(QRect, part);
        QFETCH(qint64, pixelsRead);
        const std::uint64_t before = GrabPixelsRead();
        const QImage grabbed = GrabScreenRect(part);
        QCOMPARE(qint64(GrabPixelsRead() - before), pixelsRead);
        QImage expected(part.size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter(&expected).drawImage(QPoint(0, 0), pattern, part);
        QCOMPARE(grabbed, expected);
    }

    void pictureStaysFixedToTheScreenWhenTheHostMoves() {
        Host host;
        host.gl->SetTransparency(100);
        host.gl->Loaded();
        host.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.form));
        host.form.move(237, 151);
        QTRY_COMPARE(host.form.pos(), QPoint(237, 151));
        const QRect all = host.gl->rect();
        QTRY_COMPARE(GrabScreenRect(WidgetRectToDevice(host.gl, all)), pattern.copy(WidgetRectToDevice(host.gl, all)));
    }
};

QTEST_MAIN(TestGlassy)
#include "test_glassy.moc"
