// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "app/application.h"
#include "app/capture.h"
#include "app/komg.h"
#include "app/remembered.h"
#include "base/exceptions.h"
#include "controls/glassy.h"
#include "controls/loupe.h"
#include "controls/shape.h"
#include "desktop/commands.h"
#include "desktop/help.h"
#include "desktop/printer.h"
#include "desktop/qt_bitmap.h"
#include "desktop/save_picture_dialog.h"
#include "desktop/screen.h"
#include "dialogs/about/komi.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/print/prew.h"
#include "tests/gui/desktop_pattern.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

// A left drag on the picture from one point to another (picture coordinates).
void Band(Tcool& cool, QPoint from, QPoint to) {
    SendMouse(cool.gl, QEvent::MouseButtonPress, Qt::LeftButton, from);
    SendMouse(cool.gl, QEvent::MouseMove, Qt::NoButton, to);
    SendMouse(cool.gl, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// A mouse event of a drag with the left button held, with Shift or without.
void SendDrag(QWidget* widget, QEvent::Type type, QPoint pos, bool shift) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, held,
                      shift ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The screen's pixels in a widget's rectangle, as another program would see them.
QImage OnScreen(const QWidget* widget, const QRect& rect) { return GrabScreenRect(WidgetRectToDevice(widget, rect)); }

QImage PatternAt(const QImage& pattern, const QRect& deviceRect) { return pattern.copy(deviceRect); }

// Waits until the window is back from a snapshot or a new decoration, the window manager has framed
// it, the frame fits the screen and, when asked, the window is active.
bool Settled(Tcool& cool, bool active = true) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const bool settled = QTest::qWaitFor(
        [&] { return !cool.gl->HostAway() && cool.frameGeometry() == screen && (!active || cool.isActiveWindow()); },
        5000);
    if (!settled) qWarning() << "frame" << cool.frameGeometry() << "active" << cool.isActiveWindow();
    return settled;
}

// The picture as the window must show it: the desktop behind it, and the red outline around
// the rectangle (its geometry in client pixels, whichever way an edge drag turned it).
QImage ExpectedPicture(const Tcool& cool, const QImage& pattern) {
    const QRect picture = WidgetRectToDevice(cool.gl, cool.gl->rect());
    QImage want = PatternAt(pattern, picture);
    const TRect& shape = cool.Selection.Shape();
    const QRect area = QRect(shape.Left, shape.Top, shape.Width, shape.Height).normalized();
    QPainter painter(&want);
    for (const QRect& side :
         {QRect(area.left(), area.top(), area.width(), 1), QRect(area.left(), area.bottom(), area.width(), 1),
          QRect(area.left(), area.top(), 1, area.height()), QRect(area.right(), area.top(), 1, area.height())})
        painter.fillRect(WidgetRectToDevice(cool.Client, side).translated(-picture.topLeft()), Qt::red);
    return want;
}

// Waits for the window to show the desktop with the outline where the rectangle is; what still
// differs, after the step named.
QString PictureDifference(const Tcool& cool, const QImage& pattern, const char* step) {
    QString difference;
    const bool shown = QTest::qWaitFor(
        [&] {
            difference = Difference(OnScreen(cool.gl, cool.gl->rect()), ExpectedPicture(cool, pattern));
            return difference.isEmpty();
        },
        5000);
    return shown ? QString() : QString("after %1: %2").arg(step, difference);
}

// A mouse event for the rectangle at a point of the client area: the control that took a press
// keeps the mouse wherever it lies.
void SendToShape(Tcool& cool, QEvent::Type type, QPoint client) {
    SendMouse(cool.sh, type, Qt::LeftButton, cool.sh->mapFrom(cool.Client, client));
}

// Stands for the picture's width or height in rows that the picture's size decides.
constexpr int FarEdge = 100000;
// For the window to cover the screen at start.
constexpr int StartPatienceMs = 15000;

QStringList ShownMessages;
void RecordMessage(const QString& message) { ShownMessages << message; }

// The window with the window manager's frame, as X has it (device pixels).
QRect OuterGeometry(WId window) {
    Display* display = XOpenDisplay(nullptr);
    Window outer = window;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, outer, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root) break;
        outer = parent;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, outer, &attributes);
    XCloseDisplay(display);
    const int border = attributes.border_width;
    return QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
}

// A property of a window as X has it: 32-bit items (atoms, cardinals), empty when it is not set.
QList<unsigned long> Property(WId window, const char* name) {
    Display* display = XOpenDisplay(nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> items;
    const bool read = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 20, False,
                                         AnyPropertyType, &type, &format, &count, &after, &data) == Success;
    if (read && data && format == 32) {
        const auto* first = reinterpret_cast<const unsigned long*>(data);
        items = QList<unsigned long>(first, first + count);
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return items;
}

QStringList AtomNames(const QList<unsigned long>& atoms) {
    Display* display = XOpenDisplay(nullptr);
    QStringList names;
    for (unsigned long atom : atoms) {
        char* name = XGetAtomName(display, atom);
        names << QString::fromLatin1(name);
        XFree(name);
    }
    XCloseDisplay(display);
    return names;
}

// The image of the given size in a _NET_WM_ICON property (width, height, then ARGB pixels).
QImage IconOfSize(const QList<unsigned long>& icon, int size) {
    for (qsizetype at = 0; at + 2 <= icon.size();) {
        const int width = int(icon[at]), height = int(icon[at + 1]);
        if (width == size && height == size && at + 2 + size * size <= icon.size()) {
            QImage image(size, size, QImage::Format_ARGB32);
            for (int i = 0; i < size * size; ++i) image.setPixel(i % size, i / size, QRgb(icon[at + 2 + i]));
            return image;
        }
        at += 2 + qsizetype(width) * height;
    }
    return {};
}

// The program's windows whose caption buttons the design fixes.
enum TWindowKind { wkMain, wkAbout, wkPrintSettings, wkFormatSettings };

std::unique_ptr<QWidget> NewWindow(TWindowKind kind) {
    switch (kind) {
    case wkMain: return std::make_unique<Tcool>();
    case wkAbout: return std::make_unique<Tinf>();
    case wkPrintSettings: return std::make_unique<Tpref>();
    case wkFormatSettings: return std::make_unique<Tbmpus>();
    }
    return {};
}

// The dialogs after which the main window is activated again and takes a new snapshot.
enum TDialog { dlgAbout, dlgSaveOk, dlgSaveCancel, dlgPrintSettings, dlgHelpViewer, dlgPrinterSetup };

// Answers the modal dialog that `open` brings up once it is up and active, as a user does: `answer`
// closes it.
void AnswerModal(const std::function<QWidget*()>& dialog, const std::function<void()>& answer,
                 const std::function<void()>& open) {
    QTimer::singleShot(0, [=] {
        if (!QTest::qWaitFor([&] { return dialog() && dialog()->isActiveWindow(); }, 5000)) return;
        answer();
    });
    open();
}

// Opens a dialog from the main window and closes it as a user does; Save writes a new file.
void RunDialog(Tcool& cool, TDialog dialog, const QString& file) {
    switch (dialog) {
    case dlgAbout:
        AnswerModal([] { return komi::inf; }, [] { komi::inf->BitBtn1->click(); }, [&] { cool.N13->trigger(); });
        break;
    case dlgSaveOk:
    case dlgSaveCancel:
        AnswerModal([&] { return cool.spd; },
                    [&, dialog] {
                        QFileDialog& chooser = *cool.spd->Chooser();
                        if (dialog == dlgSaveCancel) return chooser.reject();
                        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
                        QMetaObject::invokeMethod(&chooser, "accept");
                    },
                    [&] { QTest::mouseClick(cool.savb, Qt::LeftButton); });
        break;
    case dlgPrintSettings:
        AnswerModal([] { return prew::pref; }, [] { prew::pref->BitBtn2->click(); },
                    [&] { QTest::mouseClick(cool.prib, Qt::LeftButton); });
        break;
    case dlgHelpViewer:
        cool.N12->trigger();
        QVERIFY(QTest::qWaitFor([] { return HelpViewer() && HelpViewer()->isActiveWindow(); }, 5000));
        HelpViewer()->close();
        break;
    case dlgPrinterSetup:
        if (PrintersInstalled()) QSKIP("this machine has printers: the system's dialog would open");
        AnswerModal([] { return QApplication::activeModalWidget(); },
                    [] { QApplication::activeModalWidget()->close(); }, [&] { cool.N20->trigger(); });
        break;
    }
}

// How a rectangle is taken towards a corner of the picture and past it.
enum TReach { rcDrawn, rcMoved, rcKeysMove, rcKeysResize, rcCornerDragged };

// Makes a rectangle near the given corner of the picture (the far one when `far`) and takes it
// as far past that corner as the pointer or the keys go. Events go straight to the window: no
// event loop runs meanwhile, so the window stays where it is.
void Reach(Tcool& cool, TReach reach, bool far) {
    const QPoint corner = far ? QPoint(cool.gl->width(), cool.gl->height()) : QPoint(0, 0);
    const QPoint inwards = far ? QPoint(-1, -1) : QPoint(1, 1);
    const QPoint beyond = corner - inwards * 150;
    const QPoint start = corner + inwards * 200;
    const QPoint end = corner + inwards * 100;
    if (reach == rcDrawn) return Band(cool, start, beyond);
    Band(cool, QRect(start, end).normalized().topLeft(), QRect(start, end).normalized().bottomRight());
    const TRect& shape = cool.Selection.Shape();
    switch (reach) {
    case rcMoved:
    case rcCornerDragged: {
        // The body's middle, or the grip of the corner in question.
        const QPoint grip = reach == rcMoved ? QPoint(shape.Width / 2, shape.Height / 2)
                            : far            ? QPoint(shape.Width - 1, shape.Height - 1)
                                             : QPoint(1, 1);
        SendMouse(cool.sh, QEvent::MouseMove, Qt::NoButton, grip);
        SendMouse(cool.sh, QEvent::MouseButtonPress, Qt::LeftButton, grip);
        SendMouse(cool.sh, QEvent::MouseMove, Qt::NoButton, grip - inwards * 300);
        SendMouse(cool.sh, QEvent::MouseButtonRelease, Qt::LeftButton, grip - inwards * 300);
        break;
    }
    case rcKeysMove:
    case rcKeysResize: {
        const Qt::KeyboardModifiers modifiers =
            reach == rcKeysMove ? Qt::ShiftModifier : Qt::ShiftModifier | Qt::ControlModifier;
        for (int step = 0; step < 30; ++step) {
            QTest::keyClick(&cool, far ? Qt::Key_Right : Qt::Key_Left, modifiers);
            QTest::keyClick(&cool, far ? Qt::Key_Down : Qt::Key_Up, modifiers);
        }
        break;
    }
    case rcDrawn: break;
    }
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QImage pattern;
    std::unique_ptr<Tcool> cool;

private slots:
    void initTestCase() {
        pattern = ShowDesktopPattern();
        TApplication::OnException = RecordMessage;
    }

    void init() {
        // The window manager takes the frames of earlier tests' windows away in its own time.
        QTRY_VERIFY(GrabScreen().Image == pattern);
        komg::MinimizeOnDeactivate = 0;
        cool = std::make_unique<Tcool>();
        komg::cool = cool.get();
        prew::pref = new Tpref(cool.get());
        komi::inf = new Tinf(cool.get());
        cool->show();
        cool->activateWindow();
        QVERIFY(Settled(*cool));
    }

    void cleanup() {
        cool.reset();
        komg::cool = nullptr;
        komi::inf = nullptr;
        prew::pref = nullptr;
    }

    void snapshotIsTheDesktop() { QCOMPARE(cool->gl->Snapshot().Image, pattern); }

    void pictureLiesOverTheDesktop_data() {
        QTest::addColumn<bool>("caption");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("caption and buttons") << true << true;
        QTest::newRow("no caption") << false << true;
        QTest::newRow("no buttons") << true << false;
        QTest::newRow("neither") << false << false;
    }

    void pictureLiesOverTheDesktop() {
        QFETCH(bool, caption);
        QFETCH(bool, buttons);
        if (!caption) cool->N9->trigger();
        if (!buttons) cool->N10->trigger();
        QVERIFY(Settled(*cool, false));
        QTRY_COMPARE(cool->frameGeometry().height(), QGuiApplication::primaryScreen()->geometry().height());
        const QRect picture = cool->gl->rect();
        QTRY_COMPARE(OnScreen(cool->gl, picture), PatternAt(pattern, WidgetRectToDevice(cool->gl, picture)));
        QCOMPARE(cool->gl->y(), buttons ? 25 : 0);
        QCOMPARE(cool->N14->isEnabled(), caption);
    }

    void startsCoveringTheScreen_data() {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("first start") << false;
        QTest::newRow("remembered place") << true;
    }

    // As the program starts: the forms, the remembered choices, then the window. Its frame covers
    // the screen, as a plain window's, and the picture lies over the desktop.
    void startsCoveringTheScreen() {
        QFETCH(bool, remembered);
        cool.reset();
        QTRY_VERIFY(GrabScreen().Image == pattern);
        RememberWindowGeometry(remembered ? QRect(1, 24, 1278, 999) : QRect());
        TProgramForms program;
        program.cool->RestoreWindowChoices();
        program.cool->RestoreDialogChoices();
        program.cool->show();
        Tcool& window = *program.cool;
        // The window rests a moment before it is fitted; a busy machine (the 4K test beside this
        // one) stretches that.
        QTRY_COMPARE_WITH_TIMEOUT(OuterGeometry(window.winId()), pattern.rect(), StartPatienceMs);
        QVERIFY(Settled(window));
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        const QRect picture = window.gl->rect();
        const QImage desktop = PatternAt(pattern, WidgetRectToDevice(window.gl, picture));
        QTRY_COMPARE(Difference(OnScreen(window.gl, picture), desktop), QString());
    }

    void rectangleStaysOnTheDesktop_data() {
        QTest::addColumn<QPoint>("shift");  // of the window, beyond the screen's edges
        QTest::addColumn<int>("reach");
        const QPoint downRight(40, 30);
        const QPoint upLeft(-40, -30);
        QTest::newRow("drawn past the bottom right") << downRight << int(rcDrawn);
        QTest::newRow("moved past the bottom right") << downRight << int(rcMoved);
        QTest::newRow("moved by keys past the bottom right") << downRight << int(rcKeysMove);
        QTest::newRow("grown by keys past the bottom right") << downRight << int(rcKeysResize);
        QTest::newRow("corner dragged past the bottom right") << downRight << int(rcCornerDragged);
        QTest::newRow("drawn past the top left") << upLeft << int(rcDrawn);
        QTest::newRow("moved past the top left") << upLeft << int(rcMoved);
        QTest::newRow("moved by keys past the top left") << upLeft << int(rcKeysMove);
        QTest::newRow("corner dragged past the top left") << upLeft << int(rcCornerDragged);
    }

    // A window that reaches beyond the screen, as a window manager may leave it: however a
    // rectangle is made, it holds pixels of the desktop only, never the black beyond it.
    void rectangleStaysOnTheDesktop() {
        QFETCH(QPoint, shift);
        QFETCH(int, reach);
        const QRect shifted = cool->geometry().translated(shift);
        const QPoint origin = PlacementOf(*cool).Client.topLeft() + shift * cool->devicePixelRatio();
        cool->setGeometry(shifted);
        QTRY_VERIFY(PlacementOf(*cool).Client.topLeft() == origin && cool->geometry() == shifted);
        Reach(*cool, static_cast<TReach>(reach), shift.x() > 0);
        const TRect& shape = cool->Selection.Shape();
        QVERIFY(cool->Selection.HasPixels());
        const QRect inside =
            WidgetRectToDevice(cool->Client, QRect(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2));
        QVERIFY2(pattern.rect().contains(inside), qPrintable(QString("inside %1,%2 %3x%4")
                                                                 .arg(inside.x())
                                                                 .arg(inside.y())
                                                                 .arg(inside.width())
                                                                 .arg(inside.height())));
    }

    void grabTakesThePixelsInsideTheOutline() {
        Band(*cool, {100, 100}, {110, 108});
        QCOMPARE(cool->Selection.Shape(), (TRect{100, 125, 10, 8}));
        QVERIFY(cool->sh->isVisible());
        const std::uint64_t before = GrabPixelsRead();
        const TBitmap grabbed = cool->GrabSelection();
        // The screen's own pixels, one for one, also where Qt scales the widgets; only those are read.
        const QRect inside = WidgetRectToDevice(cool->Client, QRect(101, 126, 8, 6));
        QCOMPARE(GrabPixelsRead() - before, std::uint64_t(inside.width() * inside.height()));
        QCOMPARE(inside.size(), QSize(8, 6) * ScreenPixelRatio());
        QCOMPARE(grabbed.Width(), inside.width());
        QCOMPARE(grabbed.Height(), inside.height());
        QCOMPARE(ToQImage(grabbed).convertToFormat(QImage::Format_RGB32), PatternAt(pattern, inside));
    }

    // The command line's capture of a region reads that region from the server, not the desktop;
    // here it lies in the window's picture, over the same pixels of the desktop.
    void captureOfARegionReadsOnlyTheRegion() {
        const QRect region(30, 600, 3, 2);
        const std::uint64_t before = GrabPixelsRead();
        const TBitmap captured = CaptureGrab(region);
        QCOMPARE(GrabPixelsRead() - before, std::uint64_t{6});
        QCOMPARE(ToQImage(captured).convertToFormat(QImage::Format_RGB32), PatternAt(pattern, region));
        QVERIFY_THROWS_EXCEPTION(Exception, CaptureGrab(QRect(pattern.width() - 2, 0, 3, 2)));
        QCOMPARE(GrabPixelsRead() - before, std::uint64_t{6});
    }

    void copyPutsThePictureOnTheClipboard() {
        Band(*cool, {300, 200}, {341, 231});
        QVERIFY(cool->bufb->isEnabled());
        cool->bufb->click();
        const QRect inside = WidgetRectToDevice(cool->Client, QRect(301, 226, 39, 29));
        QByteArray targets;
        QCOMPARE(RunPeer("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets), QString());
        QVERIFY2(targets.contains("image/png") && targets.contains("image/bmp"), targets.constData());
        for (const char* type : {"image/png", "image/bmp"}) {
            const TRowTrace row(QString::fromLatin1(type));
            QByteArray bytes;
            QCOMPARE(RunPeer("xclip", {"-selection", "clipboard", "-t", type, "-o"}, &bytes), QString());
            const QImage pasted = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(pasted.size(), inside.size());
            QCOMPARE(pasted, PatternAt(pattern, inside));
        }
    }

    void keysMoveAndResizeTheRectangle_data() {
        QTest::addColumn<QRect>("band");  // picture coordinates, corner to corner
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QRect>("shape");  // client coordinates, outer size
        // Rows at the far edges count from the picture's right and bottom, which init() makes.
        const int right = FarEdge;
        const int bottom = FarEdge;
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        const QRect band(QPoint(300, 200), QPoint(341, 231));
        QTest::newRow("right") << band << int(Qt::Key_Right) << none << QRect(301, 225, 41, 31);
        QTest::newRow("shift+down") << band << int(Qt::Key_Down) << shift << QRect(300, 235, 41, 31);
        QTest::newRow("ctrl+right") << band << int(Qt::Key_Right) << ctrl << QRect(300, 225, 42, 31);
        QTest::newRow("ctrl+shift+up") << band << int(Qt::Key_Up) << ctrlShift << QRect(300, 225, 41, 21);
        QTest::newRow("left edge") << QRect(QPoint(3, 100), QPoint(43, 130)) << int(Qt::Key_Left) << shift
                                   << QRect(0, 125, 40, 30);
        QTest::newRow("top edge") << QRect(QPoint(100, 0), QPoint(140, 30)) << int(Qt::Key_Up) << none
                                  << QRect(100, 25, 40, 30);
        QTest::newRow("right edge") << QRect(QPoint(right - 45, 100), QPoint(right - 5, 130)) << int(Qt::Key_Right)
                                    << shift << QRect(right - 40, 125, 40, 30);
        QTest::newRow("bottom edge grows") << QRect(QPoint(100, bottom - 36), QPoint(140, bottom - 6))
                                           << int(Qt::Key_Down) << ctrlShift << QRect(100, bottom - 11, 40, 36);
        QTest::newRow("minimum") << QRect(QPoint(300, 200), QPoint(305, 230)) << int(Qt::Key_Left) << ctrlShift
                                 << QRect(300, 225, 3, 30);
    }

    // The keys reach the window as the user's do, and Copy then takes exactly the moved region.
    void keysMoveAndResizeTheRectangle() {
        QFETCH(QRect, band);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QRect, shape);
        const QPoint farEdge(cool->gl->width() - FarEdge, cool->gl->height() - FarEdge);
        band.translate(band.x() >= FarEdge / 2 ? farEdge.x() : 0, band.y() >= FarEdge / 2 ? farEdge.y() : 0);
        shape.translate(shape.x() >= FarEdge / 2 ? farEdge.x() : 0, shape.y() >= FarEdge / 2 ? farEdge.y() : 0);
        Band(*cool, band.topLeft(), band.bottomRight());
        QTest::keyClick(cool->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const TRect& have = cool->Selection.Shape();
        QCOMPARE(QRect(have.Left, have.Top, have.Width, have.Height), shape);
        QCOMPARE(cool->sh->geometry(), shape);
        cool->bufb->click();
        const QRect inside = WidgetRectToDevice(cool->Client, shape.adjusted(1, 1, -1, -1));
        QByteArray bytes;
        QCOMPARE(RunPeer("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &bytes), QString());
        QCOMPARE(QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32), PatternAt(pattern, inside));
    }

    // Each step paints the outline somewhere else: no pixel of an earlier outline may stay, and the
    // picture inside and around it must be the desktop's.
    void movingTheRectangleLeavesNoTrace() {
        Band(*cool, {300, 200}, {501, 352});
        const TRect& shape = cool->Selection.Shape();
        QCOMPARE(PictureDifference(*cool, pattern, "drawing"), QString());
        // By the body, in steps that each leave the earlier outline partly inside the new one.
        const QPoint body(shape.Left + shape.Width / 2, shape.Top + shape.Height / 2);
        SendToShape(*cool, QEvent::MouseMove, body);
        SendToShape(*cool, QEvent::MouseButtonPress, body);
        for (const QPoint step : {QPoint(9, 3), QPoint(40, -25), QPoint(-120, 60), QPoint(1, 1)}) {
            SendToShape(*cool, QEvent::MouseMove, body + step);
            QCOMPARE(PictureDifference(*cool, pattern, "a move by the body"), QString());
        }
        SendToShape(*cool, QEvent::MouseButtonRelease, body + QPoint(1, 1));
        QCOMPARE(PictureDifference(*cool, pattern, "the release"), QString());
        // By the bottom right corner, out and then back past the top left one.
        const QPoint corner(shape.Left + shape.Width - 1, shape.Top + shape.Height - 1);
        SendToShape(*cool, QEvent::MouseMove, corner);
        SendToShape(*cool, QEvent::MouseButtonPress, corner);
        for (const QPoint step : {QPoint(30, 17), QPoint(-60, -40), QPoint(-260, -190)}) {
            SendToShape(*cool, QEvent::MouseMove, corner + step);
            QCOMPARE(PictureDifference(*cool, pattern, "a corner dragged"), QString());
        }
        SendToShape(*cool, QEvent::MouseButtonRelease, corner + QPoint(-260, -190));
        QCOMPARE(PictureDifference(*cool, pattern, "the corner's release"), QString());
        // The keys.
        const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
            {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_Down, Qt::ShiftModifier},
            {Qt::Key_Left, Qt::ControlModifier},
            {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier}};
        for (const auto& [key, modifiers] : keys) {
            QTest::keyClick(cool->windowHandle(), key, modifiers);
            QCOMPARE(PictureDifference(*cool, pattern, "a key"), QString());
        }
    }

    void keysWithoutARectangleDoNothing() {
        QTest::keyClick(cool->windowHandle(), Qt::Key_Right);
        QTest::keyClick(cool->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(!cool->sh->isVisible());
        QCOMPARE(cool->Selection.Shape(), (TRect{256, 152, 65, 65}));
    }

    void loupeOnlyWithShiftDuringADrag() {
        TLoupe* loupe = cool->Loupe;
        SendDrag(cool->gl, QEvent::MouseMove, {200, 200}, true);
        QVERIFY2(!loupe->isVisible(), "Shift without a drag");
        SendDrag(cool->gl, QEvent::MouseButtonPress, {200, 200}, false);
        SendDrag(cool->gl, QEvent::MouseMove, {260, 240}, false);
        QVERIFY2(!loupe->isVisible(), "a drag without Shift");
        SendDrag(cool->gl, QEvent::MouseMove, {270, 250}, true);
        QVERIFY2(loupe->isVisible(), "a drag with Shift");
        QTest::keyRelease(cool->windowHandle(), Qt::Key_Shift);
        QVERIFY2(!loupe->isVisible(), "Shift let go during the drag");
        QTest::keyPress(cool->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY2(loupe->isVisible(), "Shift pressed again during the drag");
        SendDrag(cool->gl, QEvent::MouseButtonRelease, {270, 250}, true);
        QVERIFY2(!loupe->isVisible(), "the drag is over");
        QTest::keyRelease(cool->windowHandle(), Qt::Key_Shift);
        // Moving and resizing the rectangle count as drags too.
        SendDrag(cool->sh, QEvent::MouseMove, {20, 20}, false);
        SendDrag(cool->sh, QEvent::MouseButtonPress, {20, 20}, true);
        SendDrag(cool->sh, QEvent::MouseMove, {25, 22}, true);
        QVERIFY2(loupe->isVisible(), "moving the rectangle with Shift");
        SendDrag(cool->sh, QEvent::MouseButtonRelease, {25, 22}, true);
        QVERIFY(!loupe->isVisible());
    }

    void loupeShowsThePixelsBesideThePointer_data() {
        QTest::addColumn<QPoint>("pointer");  // picture coordinates; negative counts from the far edge
        QTest::newRow("middle") << QPoint(400, 300);
        QTest::newRow("top left corner") << QPoint(2, 1);
        QTest::newRow("right edge") << QPoint(-3, 300);
        QTest::newRow("bottom edge") << QPoint(400, -2);
        QTest::newRow("bottom right corner") << QPoint(-1, -1);
    }

    void loupeShowsThePixelsBesideThePointer() {
        QFETCH(QPoint, pointer);
        if (pointer.x() < 0) pointer.rx() += cool->gl->width();
        if (pointer.y() < 0) pointer.ry() += cool->gl->height();
        SendDrag(cool->gl, QEvent::MouseButtonPress, pointer - QPoint(1, 1), false);
        SendDrag(cool->gl, QEvent::MouseMove, pointer, true);
        TLoupe* loupe = cool->Loupe;
        QVERIFY(loupe->isVisible());
        const QPoint client = cool->gl->mapTo(cool->Client, pointer);
        QVERIFY2(!loupe->geometry().contains(client), "the loupe covers the pointer");
        QVERIFY(cool->Client->rect().contains(loupe->geometry()));
        const QPoint device = WidgetToDevice(cool->gl, pointer);
        QCOMPARE(loupe->Place(), device);
        const int half = TLoupe::Span / 2;
        QImage want(TLoupe::Span, TLoupe::Span, QImage::Format_RGB32);
        want.fill(Qt::black);
        QPainter(&want).drawImage(0, 0, pattern, device.x() - half, device.y() - half, TLoupe::Span, TLoupe::Span);
        QCOMPARE(loupe->Pixels(), want);
        // Each pixel is a cell of whole screen pixels; the cell's middle shows its colour.
        const QImage drawn = loupe->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QPoint cell : {QPoint(half, half), QPoint(half + 1, half), QPoint(half, half - 1), QPoint(0, 0)}) {
            const TRowTrace row(QStringLiteral("cell %1,%2").arg(cell.x()).arg(cell.y()));
            const QPoint middle(1 + cell.x() * TLoupe::Zoom + TLoupe::Zoom / 2, 1 + cell.y() * TLoupe::Zoom + 3);
            QCOMPARE(QColor(drawn.pixel(middle)), QColor(want.pixel(cell)));
        }
        SendDrag(cool->gl, QEvent::MouseButtonRelease, pointer, true);
    }

    // The loupe lies inside the rectangle that a Shift drag moves; the grab takes the desktop.
    void loupeNeverReachesAGrab() {
        Band(*cool, {300, 200}, {560, 460});
        SendDrag(cool->sh, QEvent::MouseMove, {40, 40}, false);
        SendDrag(cool->sh, QEvent::MouseButtonPress, {40, 40}, true);
        SendDrag(cool->sh, QEvent::MouseMove, {50, 45}, true);
        const QRect loupe = cool->Loupe->geometry();
        const TRect& shape = cool->Selection.Shape();
        const QRect inside(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2);
        QVERIFY(inside.contains(loupe));
        QTRY_VERIFY(OnScreen(cool->Client, loupe) != PatternAt(pattern, WidgetRectToDevice(cool->Client, loupe)));
        const TBitmap grabbed = cool->GrabSelection();
        QCOMPARE(ToQImage(grabbed).convertToFormat(QImage::Format_RGB32),
                 PatternAt(pattern, WidgetRectToDevice(cool->Client, inside)));
        SendDrag(cool->sh, QEvent::MouseButtonRelease, {50, 45}, true);
    }

    void commandsOnARectangleWithoutPixelsDoNothing() {
        QGuiApplication::clipboard()->setText("before");
        Band(*cool, {50, 50}, {52, 80});  // 2 pixels wide: nothing inside the outline
        QVERIFY(cool->bufb->isEnabled());
        ShownMessages.clear();
        for (QToolButton* command : {cool->savb, cool->bufb, cool->prib}) command->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QVERIFY(ShownMessages.isEmpty());
    }

    void popupOpensAtThePointer() {
        Band(*cool, {200, 200}, {300, 300});
        const QPoint inShape(40, 30);
        SendMouse(cool->sh, QEvent::MouseButtonPress, Qt::RightButton, inShape);
        QTRY_VERIFY(cool->PM1->isVisible());
        QCOMPARE(cool->PM1->pos(), cool->sh->mapToGlobal(inShape));
        QCOMPARE(cool->Selection.Shape(), (TRect{200, 225, 100, 100}));
        cool->PM1->hide();
    }

    void failingCommandShowsItsMessage() {
        // Any command of the window that throws, chosen by its shortcut as a user would.
        QAction failing(QStringLiteral("failing"), cool.get());
        failing.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        connect(&failing, &QAction::triggered,
                [] { RunCommand([] { throw EFileError(SCannotCreateFile, "x", "No space"); }); });
        cool->addAction(&failing);
        ShownMessages.clear();
        QTest::keyClick(cool.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ShownMessages, QStringList{"Cannot create file \"x\". No space"});
        QVERIFY(cool->isVisible());
    }

    // A handler that forgot to run as a command: its exception is logged where it leaves the
    // event handling, never shown as if the program were sound.
    void exceptionThroughTheEventLoopIsOnlyLogged() {
        struct TFailing : QObject {
            bool event(QEvent*) override { throw EFileError("lost"); }
        } failing;
        ShownMessages.clear();
        QTest::ignoreMessage(QtCriticalMsg, "Unhandled exception in an event handler: lost");
        QEvent event(QEvent::User);
        QVERIFY(!QCoreApplication::sendEvent(&failing, &event));
        QVERIFY(ShownMessages.isEmpty());
        QVERIFY(cool->isVisible());
    }

    void minimisesOnEverySecondDeactivation() {
        QProcess other;
        other.start("xmessage", {"-geometry", "+400+400", "other program"});
        QVERIFY(other.waitForStarted());
        auto activateOther = [&] {
            QByteArray id;
            RunPeer("xdotool", {"search", "--sync", "--class", "Xmessage"}, &id);
            RunPeer("xdotool", {"windowactivate", QString::fromLatin1(id.split('\n').first())});
        };
        activateOther();
        QTRY_COMPARE(komg::MinimizeOnDeactivate, 1);
        QVERIFY(!cool->isMinimized());
        RunPeer("xdotool", {"windowactivate", QString::number(cool->winId())});
        QVERIFY(Settled(*cool));
        activateOther();
        QTRY_VERIFY(cool->isMinimized());
        other.kill();
        other.waitForFinished();
    }

    void printHandsTheGrabToThePrintSettings() {
        Band(*cool, {100, 100}, {130, 120});
        komg::MinimizeOnDeactivate = 1;
        QSize handedOver;
        int flag = -1;
        QTimer::singleShot(0, [&] {
            QVERIFY(QTest::qWaitFor([] { return prew::pref->isVisible(); }, 5000));
            handedOver = QSize(prew::PrintPixelWidth, prew::PrintPixelHeight);
            flag = komg::MinimizeOnDeactivate;
            prew::pref->reject();
        });
        QTest::mouseClick(cool->prib, Qt::LeftButton);
        QCOMPARE(handedOver, QSize(28, 18) * ScreenPixelRatio());
        QCOMPARE(flag, 0);
        QVERIFY(!prew::PrintBitmap);
    }

    void aboutClearsTheMinimiseFlag() {
        komg::MinimizeOnDeactivate = 1;
        QTimer::singleShot(200, [] {
            QCOMPARE(komg::MinimizeOnDeactivate, 0);
            komi::inf->accept();
        });
        cool->N13->trigger();
        QVERIFY(!cool->isMinimized());
    }

    void helpKeyOpensTheWindowsTopic() {
        QTest::keyClick(cool.get(), Qt::Key_F1);
        QTRY_VERIFY(HelpViewer() && HelpViewer()->isVisible());
        QCOMPARE(HelpViewerContext(), hcMain);
        HelpViewer()->close();
    }

    void togglesKeepTheWindowOnTheScreen() {
        cool->N14->trigger();
        Band(*cool, {100, 100}, {300, 250});
        QCOMPARE(cool->windowTitle(), QString("Vistrel  (100,100,300,250) [200,150]"));
        cool->N10->trigger();  // the button bar goes: the picture rises under the rectangle
        QVERIFY(!cool->Panel->isVisible());
        QCOMPARE(cool->windowTitle(), QString("Vistrel  (100,125,300,275) [200,150]"));
        cool->N9->trigger();
        QVERIFY(Settled(*cool, false));
        QVERIFY(!cool->N14->isEnabled());
        QVERIFY(cool->N14->isChecked());
        cool->N9->trigger();
        cool->N10->trigger();
        QVERIFY(Settled(*cool, false));
        QVERIFY(cool->N14->isEnabled());
        QCOMPARE(cool->windowTitle(), QString("Vistrel  (100,100,300,250) [200,150]"));
        cool->N14->trigger();
        QCOMPARE(cool->windowTitle(), QString("Malvorine"));
    }

    void togglesKeepTheRectangleOnItsPixels_data() {
        QTest::addColumn<QString>("toggles");  // in order: c the caption, b the button bar
        for (const char* toggles : {"c", "b", "cb", "bc", "cc", "bb", "cbcb", "cbbc"})
            QTest::newRow(toggles) << toggles;
    }

    // The picture stays over the desktop through the toggles, and so does the rectangle on it:
    // Ctrl+C then copies the pixels the user marked.
    void togglesKeepTheRectangleOnItsPixels() {
        QFETCH(QString, toggles);
        Band(*cool, {100, 300}, {700, 620});
        auto marked = [&] {
            const TRect& shape = cool->Selection.Shape();
            return WidgetRectToDevice(cool->Client,
                                      QRect(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2));
        };
        const QRect before = marked();
        for (const QChar toggle : toggles) {
            const TRowTrace row(QStringLiteral("toggle %1").arg(toggle));
            (toggle == 'c' ? cool->N9 : cool->N10)->trigger();
            QVERIFY(Settled(*cool));
        }
        QTRY_COMPARE(marked(), before);
        QTest::keyClick(cool.get(), Qt::Key_C, Qt::ControlModifier);
        QByteArray bytes;
        QCOMPARE(RunPeer("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &bytes), QString());
        QCOMPARE(Difference(QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32), PatternAt(pattern, before)),
                 QString());
    }

    void snapshotAfterADialogIsTheDesktop_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("flag");  // the minimise flag the dialog leaves
        QTest::newRow("about") << int(dlgAbout) << 0;
        QTest::newRow("save") << int(dlgSaveOk) << 0;
        QTest::newRow("save cancelled") << int(dlgSaveCancel) << 0;
        QTest::newRow("print settings") << int(dlgPrintSettings) << 0;
        QTest::newRow("help viewer") << int(dlgHelpViewer) << 1;
        QTest::newRow("printer setup") << int(dlgPrinterSetup) << 1;
    }

    // The picture taken when the window comes back holds nothing of the program's own windows,
    // and hiding the window for it is no deactivation that counts.
    void snapshotAfterADialogIsTheDesktop() {
        QFETCH(int, dialog);
        QFETCH(int, flag);
        QTemporaryDir folder;
        for (int round = 0; round < 3; ++round) {
            // A rectangle up to the right edge of the screen, where a window pushed off it stays.
            const int right = cool->gl->width() - 10;
            Band(*cool, {right - 150, 300}, {right, 420});
            komg::MinimizeOnDeactivate = 1;
            QSignalSpy snapshots(cool->gl, &TGlassy::SnapshotTaken);
            RunDialog(*cool, static_cast<TDialog>(dialog), folder.filePath(QString("picture%1.bmp").arg(round)));
            QTRY_VERIFY(snapshots.size() > 0);
            QVERIFY(Settled(*cool));
            QVERIFY(!cool->isMinimized());
            QCOMPARE(komg::MinimizeOnDeactivate, flag);
            QCOMPARE(Difference(cool->gl->Snapshot().Image, pattern), QString());
            const TRect& shape = cool->Selection.Shape();
            const QRect inside = WidgetRectToDevice(
                cool->Client, QRect(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2));
            const QImage grabbed = ToQImage(cool->GrabSelection()).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(Difference(grabbed, PatternAt(pattern, inside)), QString());
        }
    }

    void captionToggleKeepsTheScreenCovered_data() {
        QTest::addColumn<int>("flag");
        QTest::newRow("minimise flag set") << 1;
        QTest::newRow("minimise flag clear") << 0;
    }

    // Hiding and showing the caption is no deactivation by the user, and the window with its
    // frame covers the whole screen after each toggle.
    void captionToggleKeepsTheScreenCovered() {
        QFETCH(int, flag);
        for (bool caption : {false, true}) {
            komg::MinimizeOnDeactivate = flag;
            cool->N9->trigger();
            QCOMPARE(cool->N9->isChecked(), caption);
            QVERIFY(Settled(*cool));
            QTRY_COMPARE(OuterGeometry(cool->winId()), pattern.rect());
            QVERIFY(!cool->isMinimized());
            QCOMPARE(komg::MinimizeOnDeactivate, flag);
            const QRect picture = cool->gl->rect();
            const QImage desktop = PatternAt(pattern, WidgetRectToDevice(cool->gl, picture));
            QTRY_COMPARE(Difference(OnScreen(cool->gl, picture), desktop), QString());
        }
    }

    void windowsAskForTheirButtons_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("close");
        QTest::newRow("main window") << int(wkMain) << true << true;
        QTest::newRow("about box") << int(wkAbout) << false << false;
        QTest::newRow("print settings") << int(wkPrintSettings) << false << false;
        QTest::newRow("format settings") << int(wkFormatSettings) << false << false;
    }

    // No window has a maximise button; the dialogs have no close or minimise button either. Both
    // the Motif hints and the allowed actions say so, also after the caption was toggled, and
    // every window carries the program's icon.
    void windowsAskForTheirButtons() {
        QFETCH(int, kind);
        QFETCH(bool, minimise);
        QFETCH(bool, close);
        constexpr unsigned long FunctionsAndDecorations = 3, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
        constexpr unsigned long DecorTitle = 8, DecorMinimize = 32, DecorMaximize = 64;
        const std::unique_ptr<QWidget> window = NewWindow(static_cast<TWindowKind>(kind));
        // Before the window manager takes the window, the list is the window's own request.
        const QStringList actions = AtomNames(Property(window->winId(), "_NET_WM_ALLOWED_ACTIONS"));
        QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), qPrintable(actions.join(' ')));
        QCOMPARE(actions.contains("_NET_WM_ACTION_MINIMIZE"), minimise);
        QCOMPARE(actions.contains("_NET_WM_ACTION_CLOSE"), close);
        QVERIFY(!actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ") && !actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (auto* main = qobject_cast<Tcool*>(window.get())) {
            main->N9->trigger();
            main->N9->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        const QList<unsigned long> motif = Property(window->winId(), "_MOTIF_WM_HINTS");
        QCOMPARE(motif.size(), 5);
        QCOMPARE(motif[0], FunctionsAndDecorations);
        QCOMPARE(bool(motif[1] & FuncMinimize), minimise);
        QCOMPARE(bool(motif[1] & FuncClose), close);
        QCOMPARE(motif[1] & FuncMaximize, 0UL);
        QCOMPARE(motif[2] & DecorTitle, DecorTitle);
        QCOMPARE(bool(motif[2] & DecorMinimize), minimise);
        QCOMPARE(motif[2] & DecorMaximize, 0UL);
        // The icon's red frame, in the 64-pixel image that is drawn one to one.
        const QImage icon = IconOfSize(Property(window->winId(), "_NET_WM_ICON"), 64);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixel(15, 25), qRgba(255, 0, 0, 255));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    }

    void printerSetupWithoutPrintersSaysSoAndKeepsTheFlag() {
        if (PrintersInstalled()) QSKIP("this machine has printers: the system's dialog would open");
        komg::MinimizeOnDeactivate = 1;
        QString shown;
        QTimer::singleShot(200, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        cool->N20->trigger();
        QVERIFY2(shown.contains("принтер"), qPrintable(shown));
        QCOMPARE(komg::MinimizeOnDeactivate, 1);
    }

    void helpKeyOnAMenuItemOpensItsTopic() {
        QMenu* settings = nullptr;
        for (QObject* owner : cool->N9->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner)) settings = menu;
        QVERIFY(settings);
        settings->popup(cool->mapToGlobal(QPoint(200, 200)));
        QTRY_VERIFY(settings->isVisible());
        settings->setActiveAction(cool->N10);
        QTest::keyClick(settings, Qt::Key_F1);
        QTRY_VERIFY(HelpViewer() && HelpViewer()->isVisible());
        QCOMPARE(HelpViewerContext(), hcSettings);
        HelpViewer()->close();
    }

    void exitClosesTheWindow() {
        cool->SpeedButton4->click();
        QVERIFY(!cool->isVisible());
    }

    void menusAreAsDesigned() {
        QStringList captions;
        for (QAction* menu : cool->menuBar()->actions()) {
            captions << menu->text();
            for (QAction* item : menu->menu()->actions()) captions << (item->isSeparator() ? "-" : item->text());
        }
        QCOMPARE(captions, QStringList({"Файл", "Сохранить...", "-", "Печать...", "Установки принтера...", "-", "Выход",
                                        "Редактирование", "Копировать", "Настройка", "Заголовок", "Кнопки",
                                        "Координаты", "Помощь", "Справка", "О программе"}));
        QCOMPARE(cool->N2->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(cool->N3->shortcut(), QKeySequence("Ctrl+P"));
        QCOMPARE(cool->N6->shortcut(), QKeySequence("Ctrl+C"));
        QVERIFY(!(cool->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(cool->savb->toolTip(), QString("Сохранить"));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    InstallHelpKey();
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_komg.moc"
