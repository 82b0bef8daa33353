// SPDX-License-Identifier: MIT
// The capture window on a desktop of several monitors (scripts/with-monitors): the grab covers the
// whole root, and the window covers whichever monitor it is on, with the frozen picture lying over
// the desktop there and its dialogs opening there.
#include <QtTest>

#include <QAction>
#include <QDialog>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

#include <functional>
#include <memory>

#include "app/application.h"
#include "app/komg.h"
#include "app/remembered.h"
#include "base/exceptions.h"
#include "controls/glassy.h"
#include "desktop/commands.h"
#include "desktop/qt_bitmap.h"
#include "desktop/save_picture_dialog.h"
#include "desktop/screen.h"
#include "tests/gui/desktop_pattern.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

// The monitors as RandR has them, in root pixels, in RandR's order (scripts/with-monitors puts
// them in the order it was given them).
QList<QRect> Monitors() {
    QByteArray listing;
    if (!RunPeer("xrandr", {"--listmonitors"}, &listing).isEmpty()) return {};
    // " 1: +DUMMY1 1024/271x768/203+1280+0  DUMMY1"
    static const QRegularExpression monitor(QStringLiteral(R"(^\s*\d+: \S+ (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))"),
                                            QRegularExpression::MultilineOption);
    QList<QRect> monitors;
    for (const QRegularExpressionMatch& match : monitor.globalMatch(QString::fromUtf8(listing)))
        monitors << QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                          match.captured(2).toInt());
    return monitors;
}

// The root window's pixels in a rectangle as X has them, black outside the root: what another
// program sees on the screen, taken without the code under test.
QImage RootPixels(const QRect& rect) {
    QImage pixels(rect.size(), QImage::Format_RGB32);
    pixels.fill(Qt::black);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return pixels;
    const int screen = DefaultScreen(display);
    const QRect onRoot = rect & QRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
    XImage* image = onRoot.isEmpty() ? nullptr
                                     : XGetImage(display, RootWindow(display, screen), onRoot.x(), onRoot.y(),
                                                 onRoot.width(), onRoot.height(), AllPlanes, ZPixmap);
    // A 24-bit root comes as 32 bits a pixel, blue first, as RGB32 has it.
    if (image && image->bits_per_pixel == 32) {
        const QImage got(reinterpret_cast<const uchar*>(image->data), onRoot.width(), onRoot.height(),
                         image->bytes_per_line, QImage::Format_RGB32);
        QPainter(&pixels).drawImage(onRoot.topLeft() - rect.topLeft(), got);
    }
    if (image) XDestroyImage(image);
    XCloseDisplay(display);
    return pixels;
}

QRect RootRect(const QImage& pattern) { return pattern.rect(); }

QString Text(const QRect& rect) {
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A widget's rectangle in root pixels: where X has put the window, and the scale of the window's
// screen. Whole numbers only at whole scales, which is what the tests use.
QRect DeviceRect(const QWidget* widget, const QRect& logical) {
    const QWidget* window = widget->window();
    const qreal ratio = window->devicePixelRatio();
    const QPoint inWindow = widget->mapTo(window, logical.topLeft());
    return QRect(PlacementOf(*window).Client.topLeft() + (QPointF(inWindow) * ratio).toPoint(),
                 (QSizeF(logical.size()) * ratio).toSize());
}

// What `difference` says once it says nothing, or at the end of a few seconds.
QString Eventually(const std::function<QString()>& difference) {
    QString said;
    const bool agreed = QTest::qWaitFor([&] { return (said = difference()).isEmpty(); });
    return agreed ? QString() : said;
}

// A left drag on the picture from one point to another (picture coordinates).
void Band(Tcool& cool, QPoint from, QPoint to) {
    SendMouse(cool.gl, QEvent::MouseButtonPress, Qt::LeftButton, from);
    SendMouse(cool.gl, QEvent::MouseMove, Qt::NoButton, to);
    SendMouse(cool.gl, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// Who moves the window onto another monitor, if anyone.
enum TMover { mvNobody, mvWindowManager, mvProgram };

// The dialogs the window opens.
enum TDialog { dlgPrintSettings, dlgFormatSettings, dlgAbout, dlgSave, dlgMessage };

// How far a dialog's own area may lie from the middle of the monitor, in device pixels: dialogs
// centred over the window are off by half its frame's caption, at a scale of up to 2.
constexpr int CentreSlack = 32;

}  // namespace

class TestMonitors : public QObject {
    Q_OBJECT

    QImage pattern;
    QList<QRect> monitors;
    std::unique_ptr<TProgramForms> forms;
    Tcool* cool = nullptr;

    // The picture's part on the root, as it lies there, against the desktop under it. A window
    // whose size in device pixels the scale does not divide ends inside its last logical pixel.
    QString PictureAgainstDesktop() const {
        const QRect shown = DeviceRect(cool->gl, cool->gl->rect()) & PlacementOf(*cool).Client & RootRect(pattern);
        return Difference(RootPixels(shown), pattern.copy(shown));
    }

    // Moves the window to the monitor's top left corner (the program's move puts the frame there,
    // xdotool's the window's own area) and waits until X has the window there; empty then, else
    // where the window is.
    QString MoveOnto(int monitor, TMover mover) {
        const QRect& target = monitors[monitor];
        if (mover == mvWindowManager) {
            // As a user's drag does: the window manager moves the frame and tells the window after.
            RunPeer("xdotool", {"windowmove", QString::number(cool->winId()), QString::number(target.x()),
                                QString::number(target.y())});
        } else if (mover == mvProgram) {
            // Qt keeps a screen's own corner where it is in device pixels, whatever the scale.
            cool->move(target.topLeft());
        }
        if (QTest::qWaitFor([&] { return Where(monitor).isEmpty(); })) return {};
        return Where(monitor);
    }

    // Empty when X has the window's own area starting on the monitor, else where it is.
    QString Where(int monitor) const {
        const QRect client = PlacementOf(*cool).Client;
        return monitors[monitor].contains(client.topLeft()) ? QString() : "client " + Text(client);
    }

    // Empty when the window with its frame covers the monitor, else where it is. Qt has the frame
    // exactly on the monitor, and X too but for a frame border of no whole number of logical
    // pixels: Qt puts windows at whole logical pixels, so such a frame may lie a device pixel off.
    QString Covering(int monitor) const {
        const QRect frame = PlacementOf(*cool).Frame;
        const QRect& want = monitors[monitor];
        const int slack = qCeil(cool->devicePixelRatio()) - 1;
        const bool close = qAbs(frame.left() - want.left()) <= slack && qAbs(frame.top() - want.top()) <= slack &&
                           qAbs(frame.right() - want.right()) <= slack && qAbs(frame.bottom() - want.bottom()) <= slack;
        const QRect logical = cool->screen()->geometry();
        if (close && cool->frameGeometry() == logical) return {};
        return "frame " + Text(frame) + ", for Qt " + Text(cool->frameGeometry()) + " on " + Text(logical);
    }

    // Opens a dialog as the user does and closes it once it is up; where X had the dialog's own
    // area then.
    QRect OpenedDialog(TDialog dialog) {
        QRect opened;
        QTimer::singleShot(0, cool, [&] {
            QWidget* modal = nullptr;
            const bool up = QTest::qWaitFor(
                [&] {
                    modal = QApplication::activeModalWidget();
                    return modal && modal->isActiveWindow() && PlacementOf(*modal).Frame != PlacementOf(*modal).Client;
                },
                5000);
            if (!modal) return;
            if (up) opened = PlacementOf(*modal).Client;
            qobject_cast<QDialog*>(modal)->reject();
        });
        switch (dialog) {
        case dlgPrintSettings: cool->prib->click(); break;
        case dlgFormatSettings:
            cool->spd->SetFilterIndex(stBMP);
            cool->PropertiesButtonClick();
            break;
        case dlgAbout: cool->N13->trigger(); break;
        case dlgSave: cool->savb->click(); break;
        case dlgMessage: RunCommand([] { throw EFileError(SCannotCreateFile, "x", "No space"); }); break;
        }
        return opened;
    }

private slots:
    void initTestCase() {
        pattern = ShowDesktopPattern();
        monitors = Monitors();
        QCOMPARE(monitors.size(), 2);
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(!monitors[0].intersects(monitors[1]));
        QVERIFY(monitors[0].size() != monitors[1].size());
    }

    void init() {
        // The window manager takes the frames of earlier tests' windows away in its own time.
        QCOMPARE(Eventually([&] { return Difference(RootPixels(RootRect(pattern)), pattern); }), QString());
        komg::MinimizeOnDeactivate = 0;
        forms = std::make_unique<TProgramForms>();
        cool = forms->cool.get();
        cool->show();
        cool->activateWindow();
        // The window with its frame covers the first monitor. Until the window manager frames
        // it, the window alone may lie there.
        const bool settled = QTest::qWaitFor(
            [&] {
                const TPlacement placement = PlacementOf(*cool);
                // Qt's own view too: a move asked with a size Qt has not yet learned resizes.
                return placement.Frame == monitors[0] && placement.Frame != placement.Client &&
                       cool->frameGeometry() == monitors[0] && cool->isActiveWindow();
            },
            5000);
        QVERIFY2(settled, qPrintable("frame " + Text(PlacementOf(*cool).Frame)));
    }

    void cleanup() {
        forms.reset();
        cool = nullptr;
    }

    void grabScreenIsTheWholeRoot() {
        // The desktop alone, once the window manager has taken the window's frame away.
        cleanup();
        QCOMPARE(Eventually([&] { return Difference(GrabScreen().Image, pattern); }), QString());
    }

    void snapshotIsTheWholeRoot() { QCOMPARE(Difference(cool->gl->Snapshot().Image, pattern), QString()); }

    void pictureLiesOverTheDesktop_data() {
        QTest::addColumn<int>("monitor");
        QTest::addColumn<int>("mover");
        QTest::addColumn<bool>("fromTheOther");
        QTest::newRow("first monitor, where it starts") << 0 << int(mvNobody) << false;
        QTest::newRow("first monitor, moved within it") << 0 << int(mvWindowManager) << false;
        QTest::newRow("second monitor, moved by the window manager") << 1 << int(mvWindowManager) << false;
        QTest::newRow("second monitor, moved by the program") << 1 << int(mvProgram) << false;
        QTest::newRow("back to the first monitor") << 0 << int(mvWindowManager) << true;
    }

    // Wherever the window is moved, it then covers that monitor, whatever the monitor's size.
    void pictureLiesOverTheDesktop() {
        QFETCH(int, monitor);
        QFETCH(int, mover);
        QFETCH(bool, fromTheOther);
        if (fromTheOther) {
            QCOMPARE(MoveOnto(1 - monitor, mvWindowManager), QString());
            QCOMPARE(Eventually([&] { return Covering(1 - monitor); }), QString());
        }
        QCOMPARE(MoveOnto(monitor, static_cast<TMover>(mover)), QString());
        QCOMPARE(Eventually([&] { return Covering(monitor); }), QString());
        QCOMPARE(Eventually([&] { return PictureAgainstDesktop(); }), QString());
        // Not a picture of a window that went back where it came from.
        QCOMPARE(Where(monitor), QString());
    }

    void startsOnTheRememberedMonitor_data() {
        QTest::addColumn<int>("monitor");
        QTest::newRow("first monitor") << 0;
        QTest::newRow("second monitor") << 1;
    }

    // As the program starts: the window goes where it was when the program last closed.
    void startsOnTheRememberedMonitor() {
        QFETCH(int, monitor);
        cleanup();
        RememberWindowGeometry(QGuiApplication::screens()[monitor]->geometry().adjusted(1, 24, -1, -1));
        forms = std::make_unique<TProgramForms>();
        cool = forms->cool.get();
        cool->RestoreWindowChoices();
        cool->RestoreDialogChoices();
        cool->show();
        QCOMPARE(Eventually([&] { return Covering(monitor); }), QString());
        QCOMPARE(Eventually([&] { return PictureAgainstDesktop(); }), QString());
    }

    void dialogsOpenOnTheWindowsMonitor_data() {
        QTest::addColumn<int>("monitor");
        QTest::addColumn<int>("dialog");
        const std::pair<TDialog, const char*> dialogs[] = {{dlgPrintSettings, "print settings"},
                                                           {dlgFormatSettings, "format settings"},
                                                           {dlgAbout, "about box"},
                                                           {dlgSave, "save dialog"},
                                                           {dlgMessage, "message box"}};
        for (int monitor : {0, 1})
            for (const auto& [dialog, name] : dialogs)
                QTest::addRow("%s on monitor %d", name, monitor + 1) << monitor << int(dialog);
    }

    // Centred on the monitor the window is on, or over the window, which covers that monitor.
    void dialogsOpenOnTheWindowsMonitor() {
        QFETCH(int, monitor);
        QFETCH(int, dialog);
        QCOMPARE(MoveOnto(monitor, monitor == 0 ? mvNobody : mvWindowManager), QString());
        QCOMPARE(Eventually([&] { return Covering(monitor); }), QString());
        QVERIFY(QTest::qWaitForWindowActive(cool));
        Band(*cool, {100, 100}, {161, 141});
        const QRect opened = OpenedDialog(static_cast<TDialog>(dialog));
        QVERIFY2(!opened.isEmpty(), "the dialog did not come up");
        // A dialog larger than the monitor (at a scale of 2) is where the window manager keeps it.
        const QRect& on = monitors[monitor];
        const QPoint offCentre = opened.center() - on.center();
        const bool fits = opened.width() <= on.width() && opened.height() <= on.height();
        const bool centred = qAbs(offCentre.x()) <= CentreSlack && qAbs(offCentre.y()) <= CentreSlack;
        QVERIFY2(on.contains(opened.center()) && (centred || !fits),
                 qPrintable("dialog " + Text(opened) + " on monitor " + Text(on)));
    }

    void grabTakesTheDesktopOnEachMonitor_data() {
        QTest::addColumn<int>("monitor");
        QTest::newRow("first monitor") << 0;
        QTest::newRow("second monitor") << 1;
    }

    // The screen's own pixels one for one, whatever the scale of the monitor the window is on.
    void grabTakesTheDesktopOnEachMonitor() {
        QFETCH(int, monitor);
        QCOMPARE(MoveOnto(monitor, mvWindowManager), QString());
        QCOMPARE(Eventually([&] { return PictureAgainstDesktop(); }), QString());
        QCOMPARE(Where(monitor), QString());
        Band(*cool, {100, 100}, {161, 141});
        const TRect& shape = cool->Selection.Shape();
        const QRect inside = DeviceRect(cool->Client, QRect(shape.Left + 1, shape.Top + 1, 59, 39));
        QVERIFY2(monitors[monitor].contains(inside), qPrintable("inside " + Text(inside)));
        QCOMPARE(inside.size(), QSize(59, 39) * cool->devicePixelRatio());
        const QImage grabbed = ToQImage(cool->GrabSelection()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(Difference(grabbed, pattern.copy(inside)), QString());
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestMonitors test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_monitors.moc"
