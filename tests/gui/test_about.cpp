// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include "controls/shellink.h"
#include "desktop/help.h"
#include "dialogs/about/komi.h"
#include "tests/gui/gui_support.h"

using vistrel::Tinf;

namespace {

// Each expected colour is an exact RGB triple compared with QColor equality, so a near shade of
// the right hue still fails.
const QColor Black(0, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Fuchsia(255, 0, 255);
const QColor Aqua(0, 255, 255);
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

}  // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase first. Each test
// builds its own Tinf, so no state is carried from one test to the next except the application
// font.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void form();
    void opensInOnePlace();
    void controls_data();
    void controls();
    void textsFitTheirControlsAndThePanel_data();
    void textsFitTheirControlsAndThePanel();
    void theContactRowKeepsOneLine();
    void texts();
    void linkHoverAndClick();
    void screenshot();

    void okAndEnterClose_data();
    void okAndEnterClose();
    void escapeAndCloseRequestsDoNot();
    void closesWhenAnotherApplicationIsActivated();
    void closesWhenAnotherOwnWindowIsActivated();
};

void TestAbout::initTestCase() {
    // The program's forms are drawn in DejaVu Sans at 11 pixels whatever the desktop's default.
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size rather than a point size keeps text widths the same whatever the screen's DPI,
    // which the fixed geometries below depend on.
    font.setPixelSize(11);
    QApplication::setFont(font);
}

void TestAbout::form() {
    Tinf box;
    QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
    // The size is fixed. Equal minimum and maximum sizes mean the user cannot resize the box.
    QCOMPARE(box.size(), QSize(441, 256));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    // The title bar keeps its system menu but asks for no close, minimise or maximise button.
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(vistrel::HelpContext(&box), vistrel::hcMain);
    QCOMPARE(box.font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(box.font().pixelSize(), 11);
    // As the default button, BitBtn1 is the one QDialog presses on Return and Enter, which
    // okAndEnterClose relies on.
    QVERIFY(box.BitBtn1->isDefault());

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // geometry() is the client area without the frame, so this compares the client centre with the
    // screen centre. The tolerance of 2 in Manhattan length lets an offset of (1,1) pass and (2,1)
    // fail.
    const QPoint offCentre = box.geometry().center() - box.screen()->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

// Every opening puts the box where the first one did, centred on the desktop, however the window
// manager framed it before.
void TestAbout::opensInOnePlace() {
    Tinf box;
    QList<QRect> frames;
    // Three openings of the same object. Each one records the frame and leaves through OK, so the
    // next opening starts from a box the window manager has already framed once.
    for (int opening = 0; opening < 3; ++opening) {
        RunModal(box, [&] {
            const TPlacement placement = PlacementOf(box);
            frames << placement.Frame;
            const QPoint offCentre = OffCentre(box, placement);
            QVERIFY2(offCentre.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
            box.BitBtn1->click();
        });
    }
    QCOMPARE(frames.size(), 3);
    // A frame taller than the client area shows that decorations were counted. Without that, equal
    // frames below would prove nothing about the window manager.
    QVERIFY2(frames[0].height() > box.height(), "not framed");
    QCOMPARE(frames[1], frames[0]);
    QCOMPARE(frames[2], frames[0]);
}

void TestAbout::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // in its parent; a zero size: sized to its text
    QTest::addColumn<QColor>("colour");   // text colour, or the fill of the panel

    // For Panel1 the colour is its fill. An invalid QColor() means the row's colour is not checked
    // at all.
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 441, 217) << Black;
    QTest::newRow("Image1") << "Image1" << QRect(32, 8, 377, 59) << QColor();
    QTest::newRow("Label1") << "Label1" << QRect(112, 72, 230, 39) << Yellow;
    QTest::newRow("Label3") << "Label3" << QRect(304, 160, 0, 0) << Fuchsia;
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(184, 224, 75, 25) << QColor();
}

void TestAbout::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QColor, colour);
    Tinf box;

    auto* control = box.findChild<QWidget*>(name);
    QVERIFY(control);
    // An empty rectangle (Label3's 0×0) marks a control sized to its text, so only its position is
    // compared.
    if (geometry.isEmpty()) {
        QCOMPARE(control->pos(), geometry.topLeft());
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // The panel is checked through its Window role with autoFillBackground on; every other row
    // with a valid colour is checked through its WindowText role.
    if (name == QLatin1String("Panel1")) {
        QVERIFY(control->autoFillBackground());
        QCOMPARE(control->palette().color(QPalette::Window), colour);
    } else if (colour.isValid()) {
        QCOMPARE(control->palette().color(QPalette::WindowText), colour);
    }
}

void TestAbout::textsFitTheirControlsAndThePanel_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"Label1", "Label3", "Label2", "ShellLink1"}) QTest::newRow(name) << name;
}

void TestAbout::textsFitTheirControlsAndThePanel() {
    QFETCH(QString, name);
    Tinf box;
    const QRect inside = box.Panel1->contentsRect();
    const QLabel* label = box.findChild<QLabel*>(name);
    QVERIFY(label);
    // Measuring against an empty QRect with AlignLeft lays out every '\n'-separated line. For
    // Label1 the height therefore counts all three lines, not just the first.
    const QSize needed = label->fontMetrics().boundingRect(QRect(), Qt::AlignLeft, label->text()).size();
    QVERIFY(needed.width() <= label->width() && needed.height() <= label->height());
    // contentsRect leaves out Panel1's frame, so a label touching the frame edge fails.
    QVERIFY(inside.contains(label->geometry()));
}

// The wider face of this desktop does not fit the designed contact row, so the row ends where
// the link ended in the design and keeps one line with the label before it.
void TestAbout::theContactRowKeepsOneLine() {
    Tinf box;
    QCOMPARE(box.Label2->y(), 184);
    QCOMPARE(box.ShellLink1->y(), 184);
    // right() is inclusive, so adding 1 gives the exclusive right edge: the design's link starting
    // at 349 and 76 wide ends at 425.
    QCOMPARE(box.ShellLink1->geometry().right() + 1, 349 + 76);
    // The label must end strictly left of the link, so the two never overlap on the shared row at
    // y 184.
    QVERIFY(box.Label2->geometry().right() < box.ShellLink1->x());
    QCOMPARE(box.Image1->pixmap().size(), QSize(393, 58));
    QCOMPARE(QImage(QStringLiteral(":/vistrel/logo.png")).format(), QImage::Format_Indexed8);
}

void TestAbout::texts() {
    Tinf box;
    // Label1 holds exactly three '\n'-separated lines. The first must be the program name and a
    // three-part version, for example "Vistrel 1.2.3"; the second must not be empty.
    const QStringList lines = box.Label1->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(QRegularExpression(QStringLiteral("^Vistrel \\d+\\.\\d+\\.\\d+$")).match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY(!lines[1].isEmpty());
    QCOMPARE(lines[2], QStringLiteral("2026"));
    QCOMPARE(box.Label3->text(), QStringLiteral("Разработчики Vistrel"));
    QCOMPARE(box.Label2->text(), QStringLiteral("Contact E-mail:"));
    QCOMPARE(box.Label2->palette().color(QPalette::WindowText), Aqua);
    QCOMPARE(box.ShellLink1->text(), QStringLiteral("vistrel@example.org"));
    // The shown text and the link target differ: the target carries the mailto: scheme.
    QCOMPARE(box.ShellLink1->Link(), QStringLiteral("mailto:vistrel@example.org"));
    QCOMPARE(box.BitBtn1->text(), QStringLiteral("OK"));
}

void TestAbout::linkHoverAndClick() {
    Tinf box;
    QCOMPARE(box.ShellLink1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(box.ShellLink1->Font().Color, Lime);
    QCOMPARE(box.ShellLink1->FocusFont().Color, Red);

    UrlCatcher catcher;
    // While set, QDesktopServices routes mailto URLs to catcher's Open slot instead of a mail
    // client. It is unset right after the modal run, before catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "Open");
    const int result = RunModal(box, [&] {
        QTest::mouseMove(box.ShellLink1, box.ShellLink1->rect().center());
        // QTRY_COMPARE polls because the hover colour only changes once the enter event has been
        // processed.
        QTRY_COMPARE(box.ShellLink1->palette().color(QPalette::WindowText), Red);
        // (5, 230) is below the 217-pixel panel and left of OK at x 184, so the pointer leaves the
        // link without hovering anything else that reacts.
        QTest::mouseMove(&box, QPoint(5, 230));
        QTRY_COMPARE(box.ShellLink1->palette().color(QPalette::WindowText), Lime);
        QTest::mouseClick(box.ShellLink1, Qt::LeftButton, Qt::NoModifier, box.ShellLink1->rect().center());
        box.BitBtn1->click();
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // Exactly one URL is recorded: hovering opens nothing, and the one click opens the link once.
    QCOMPARE(catcher.Opened, QList<QUrl>{QUrl(QStringLiteral("mailto:vistrel@example.org"))});
    QCOMPARE(result, int(QDialog::Accepted));
}

void TestAbout::screenshot() {
    Tinf box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.grab().save(ScreenshotPath(QStringLiteral("vistrel-about.png"))));
}

void TestAbout::okAndEnterClose_data() {
    QTest::addColumn<int>("key");  // 0: click the button
    QTest::newRow("OK button") << 0;
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestAbout::okAndEnterClose() {
    QFETCH(int, key);
    Tinf box;
    const int result = RunModal(box, [&] {
        if (key == 0) {
            QTest::mouseClick(box.BitBtn1, Qt::LeftButton);
        } else {
            // The key goes to the box itself, where QDialog hands Return and Enter to the default
            // button.
            QTest::keyClick(&box, Qt::Key(key));
        }
    });
    QCOMPARE(result, int(QDialog::Accepted));
}

void TestAbout::escapeAndCloseRequestsDoNot() {
    Tinf box;
    bool stayed = false;
    RunModal(box, [&] {
        QTest::keyClick(&box, Qt::Key_Escape);
        // QWidget::close() returns false when the close event is ignored, which is what "refused"
        // records.
        const bool refused = !box.close();
        box.windowHandle()->close();
        // openbox keeps its close button whatever the hints say, and closes on Alt+F4: both ask
        // the window to close, which it refuses.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
        // The wait gives the window manager time to deliver Alt+F4 before visibility is read.
        QTest::qWait(200);
        stayed = refused && box.isVisible();
    });
    QVERIFY(stayed);
}

void TestAbout::closesWhenAnotherApplicationIsActivated() {
    QProcess other;
    Tinf box;
    const int result = RunModal(box, [&] {
        // xmessage is started from inside the modal run, so the box is already open when the other
        // program's window appears.
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-center"), QStringLiteral("another application")});
        QVERIFY(other.waitForStarted());
        // openbox gives a new window the focus; make sure of it all the same.
        QTest::qWait(500);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                      QStringLiteral("^xmessage$"), QStringLiteral("windowactivate")});
    });
    // The peer is killed only after the run returns. waitForFinished then reaps it before QProcess
    // is destroyed.
    other.kill();
    other.waitForFinished();
    QCOMPARE(result, int(QDialog::Rejected));
}

void TestAbout::closesWhenAnotherOwnWindowIsActivated() {
    Tinf box;
    box.show();
    // The box must first be the active window itself, or activating another window would change
    // nothing.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // QTRY_VERIFY polls, since the box hides only after the activation change is processed.
    QTRY_VERIFY(!box.isVisible());
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"
