// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "tests/gui/gui_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include "base/exceptions.h"
#include "controls/zamospin.h"
#include "desktop/commands.h"
#include "desktop/help.h"
#include "desktop/printer.h"
#include "desktop/qt_bitmap.h"
#include "dialogs/print/prew.h"

using namespace vistrel;

Q_DECLARE_METATYPE(vistrel::TPixelRect)

namespace {

// The messages failed commands showed.
QStringList ShownFailures;

// A 600 dpi printer's sheet with a band of 100 pixels on every side, said to be 610 dots per
// inch so that the dialog takes 240 pixels to the centimetre and the numbers come out round.
const TPrinterSheet Sheet240{4960, 7016, 100, 100, 4760, 6816, 610, 610};

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

// Red, with a blue top-left quarter that shows which way up the picture went.
std::unique_ptr<TBitmap> NewPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Red);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixelColor(x, y, Blue);
    return std::make_unique<TBitmap>(FromQImage(image));
}

// Pixels that no compression shrinks, as the worst a print job may have to carry.
std::unique_ptr<TBitmap> NoisePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, random.generate() | 0xff000000u);
    return std::make_unique<TBitmap>(FromQImage(image));
}

void HandOver(int width, int height) {
    prew::PrintBitmap = NewPicture(width, height);
    prew::PrintPixelWidth = static_cast<std::uint16_t>(width);
    prew::PrintPixelHeight = static_cast<std::uint16_t>(height);
}

// Opens the dialog as Print would, but without a modal loop; the sheet is the given one.
void Open(Tpref& pref, const TPrinterSheet& sheet, int width = 200, int height = 150) {
    pref.SheetSource = [sheet] { return sheet; };
    HandOver(width, height);
    pref.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pref));
}

// Sets the printed size as given, with the proportions free.
void SetSize(Tpref& pref, double width, double height) {
    pref.CheckBox1->setChecked(false);
    pref.prse5->SetValue(width);
    pref.prse6->SetValue(height);
}

QString Dec(const char* text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale().decimalPoint()); }

bool IsInk(QColor c) { return c == Red || c == Blue; }
bool IsWhite(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }

// The smallest rectangle holding every pixel that passes, as left, top, right, bottom with the
// right and bottom just outside; empty when none passes.
TPixelRect Bounds(const QImage& image, const std::function<bool(QColor)>& passes) {
    TPixelRect r{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (passes(image.pixelColor(x, y))) {
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
            }
    return r.Empty() ? TPixelRect{} : r;
}

// The contrast of two colours as WCAG measures it, from 1 (the same) to 21 (black and white).
double Contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The black outline of the page in a position button's picture.
QRect PageOutline(const QImage& image) {
    QRect outline;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 60 && c.green() < 60 && c.blue() < 60) outline |= QRect(x, y, 1, 1);
        }
    return outline;
}

QString Text(const TPixelRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Print as the main window runs it, with a picture of the given size; `whileOpen` runs once the
// dialog is up and active. Returns the dialog's result, or -1 when it was still open a few
// seconds later (then "Нет" closes it).
int RunPrint(Tpref& pref, const std::function<void()>& whileOpen, int width = 200, int height = 150) {
    bool stuck = false;
    QTimer::singleShot(0, &pref, [&] {
        if (!QTest::qWaitForWindowActive(&pref)) qWarning("the dialog did not become active");
        whileOpen();
        if (!QTest::qWaitFor([&] { return !pref.isVisible(); }, 3000)) {
            stuck = true;
            pref.BitBtn2Click();
        }
    });
    prew::RunPrint(NewPicture(width, height));
    return stuck ? -1 : pref.result();
}

// Renders part of a PDF page with pdftoppm at dpi: x, y, width, height in those dots.
QImage Render(const QString& pdf, int dpi, const QRect& area = {}) {
    QTemporaryDir folder;
    QStringList arguments{"-r", QString::number(dpi), "-png", "-singlefile"};
    if (!area.isNull())
        arguments << "-x" << QString::number(area.x()) << "-y" << QString::number(area.y()) << "-W"
                  << QString::number(area.width()) << "-H" << QString::number(area.height());
    const QString prefix = folder.filePath(QStringLiteral("page"));
    arguments << pdf << prefix;
    if (QProcess::execute(QStringLiteral("pdftoppm"), arguments) != 0) return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Where the printed picture landed on a PDF page, in printer pixels of dpi, searched within
// around: a pixel counts once it is nearer the picture's colours than white, so that a picture
// edge drawn over part of a pixel counts by half.
TPixelRect PrintedPicture(const QString& pdf, int dpi, const QRect& around) {
    const QImage part = Render(pdf, dpi, around);
    if (part.size() != around.size()) return {};
    const TPixelRect found = Bounds(part, [](QColor c) { return std::min({c.red(), c.green(), c.blue()}) < 128; });
    return {found.Left + around.x(), found.Top + around.y(), found.Right + around.x(), found.Bottom + around.y()};
}

// The program's resident size now, and the most it has been so far, in bytes.
long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

}  // namespace

class TestPrew : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formHasItsControls();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void opensInOnePlace();
    void groupBoxesHoldTheirControls();
    void positionMarkersStandOut_data();
    void positionMarkersStandOut();
    void openingReadsThePrinter();
    void openingSizeIsThePictureOnTheScreen_data();
    void openingSizeIsThePictureOnTheScreen();
    void thePrintedSizeIsProposedNext_data();
    void thePrintedSizeIsProposedNext();
    void marginsStayWithinTheirBounds_data();
    void marginsStayWithinTheirBounds();
    void laterOpeningsReclampTheMargins();
    void proportionsAreKept_data();
    void proportionsAreKept();
    void keptProportionsPrintTrue();
    void sizesFollowTyping_data();
    void sizesFollowTyping();
    void previewDrawsTheLayout_data();
    void previewDrawsTheLayout();
    void changesRedrawAtOnce();
    void nothingToPrint_data();
    void nothingToPrint();
    void escapeCancelsAndFreesThePicture();
    void cancelChangesNothing();
    void withoutPrinterThePageGoesToAPdfFile();
    void aFailedJobStillFreesThePicture();
    void printJobPutsThePictureInPlace_data();
    void printJobPutsThePictureInPlace();
    void printingAWholePageStaysSmall();

private:
    std::unique_ptr<Tpref> pref;
    QTemporaryDir folder;
};

void TestPrew::init() {
    QLocale::setDefault(QLocale::c());
    pref = std::make_unique<Tpref>();
    prew::pref = pref.get();
    // The printer as it is with nothing installed and nothing chosen.
    Printer().setOutputFileName(QString());
}

void TestPrew::cleanup() {
    if (pref->isVisible()) pref->BitBtn2Click();
    pref.reset();
    prew::pref = nullptr;
    prew::PrintBitmap.reset();
}

void TestPrew::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("GroupBox1") << "pref" << QRect(5, 0, 249, 121);
    QTest::newRow("prse1") << "GroupBox1" << QRect(104, 16, 49, 22);
    QTest::newRow("prse2") << "GroupBox1" << QRect(104, 80, 49, 22);
    QTest::newRow("prse3") << "GroupBox1" << QRect(40, 48, 49, 22);
    QTest::newRow("prse4") << "GroupBox1" << QRect(168, 48, 49, 22);
    QTest::newRow("GroupBox2") << "pref" << QRect(5, 124, 249, 137);
    QTest::newRow("GroupBox3") << "pref" << QRect(5, 264, 249, 89);
    QTest::newRow("prse5") << "GroupBox3" << QRect(64, 32, 49, 22);
    QTest::newRow("prse6") << "GroupBox3" << QRect(184, 32, 49, 22);
    QTest::newRow("GB1") << "pref" << QRect(261, 0, 391, 391);
    QTest::newRow("pw") << "GB1" << QRect(72, 20, 248, 351);
    QTest::newRow("BitBtn1") << "pref" << QRect(32, 364, 75, 25);
    QTest::newRow("BitBtn2") << "pref" << QRect(152, 364, 75, 25);
}

// The row's name is the control's.
void TestPrew::controlsStandWhereDesigned() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto* widget = pref->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
}

void TestPrew::formHasItsControls() {
    QCOMPARE(pref->size(), QSize(656, 394));
    QCOMPARE(pref->windowTitle(), QStringLiteral("Установки печати"));
    QCOMPARE(HelpContext(pref.get()), hcPrint);
    QVERIFY(!(pref->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(pref->CheckBox1->pos(), QPoint(64, 64));
    QCOMPARE(pref->CheckBox2->pos(), QPoint(136, 373));

    for (TzamoSpinEdit* edit : pref->findChildren<TzamoSpinEdit*>()) {
        QCOMPARE(edit->ValueType(), vtFloat);
        QCOMPARE(edit->Decimal(), std::uint8_t{1});
        QCOMPARE(edit->Increment(), 0.1);
        QCOMPARE(edit->Alignment(), taRightJustify);
    }
    for (TzamoSpinEdit* margin : {pref->prse1, pref->prse2, pref->prse3, pref->prse4})
        QCOMPARE(margin->text(), QStringLiteral("2.0"));
    QStringList down;
    for (QToolButton* button : pref->sb) {
        QCOMPARE(button->size(), QSize(30, 30));
        if (button->isChecked()) down << button->objectName();
    }
    QCOMPARE(down, QStringList{"sb2"});
    QVERIFY(pref->CheckBox1->isChecked());
    QVERIFY(!pref->CheckBox2->isChecked());

    QStringList order;
    QWidget* widget = pref->CheckBox2;
    for (int i = 0; i < 10; ++i, widget = widget->nextInFocusChain()) {
        while (widget->focusPolicy() == Qt::NoFocus) widget = widget->nextInFocusChain();
        order << widget->objectName();
    }
    QCOMPARE(order.join(' '),
             QStringLiteral("CheckBox2 BitBtn1 BitBtn2 prse3 prse2 prse4 prse1 prse5 prse6 CheckBox1"));

    // Every text fits its control, and every control its group box.
    Open(*pref, Sheet240);
    for (QLabel* label : pref->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(label->objectName()));
    }
    for (QCheckBox* box : pref->findChildren<QCheckBox*>())
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->objectName()));
    for (QPushButton* button : {pref->BitBtn1, pref->BitBtn2}) {
        const int content = button->iconSize().width() + button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(content + 12 <= button->width(), qPrintable(button->objectName()));
    }
    for (QAbstractButton* button : pref->findChildren<QAbstractButton*>())
        QVERIFY2(button->parentWidget()->rect().contains(button->geometry()), qPrintable(button->objectName()));
    QVERIFY(pref->grab().save(ScreenshotPath(QStringLiteral("vistrel-pref.png"))));
}

// Every opening puts the dialog where the first one did, centred on the desktop, however the
// window manager framed it before.
void TestPrew::opensInOnePlace() {
    pref->SheetSource = [] { return Sheet240; };
    QList<QRect> frames;
    for (int opening = 0; opening < 3; ++opening) {
        RunPrint(*pref, [&] {
            const TPlacement placement = PlacementOf(*pref);
            frames << placement.Frame;
            const QPoint offCentre = OffCentre(*pref, placement);
            QVERIFY2(offCentre.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
            pref->BitBtn2->click();
        });
    }
    QCOMPARE(frames.size(), 3);
    QVERIFY2(frames[0].height() > pref->height(), "not framed");
    QCOMPARE(frames[1], frames[0]);
    QCOMPARE(frames[2], frames[0]);
}

// The margin fields among them: the top one sits just below its box's caption.
void TestPrew::groupBoxesHoldTheirControls() {
    Open(*pref, Sheet240);
    for (QGroupBox* box : {pref->GroupBox1, pref->GroupBox2, pref->GroupBox3, pref->GB1}) {
        CheckGroupBox(box);
        if (QTest::currentTestFailed()) return;
    }
}

void TestPrew::positionMarkersStandOut_data() {
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("up") << false << false;
    QTest::newRow("down") << true << false;
    QTest::newRow("up, mouse over") << false << true;
    QTest::newRow("down, mouse over") << true << true;
}

// The place each position button stands for reads clearly on its white page in every state.
void TestPrew::positionMarkersStandOut() {
    QFETCH(bool, down);
    QFETCH(bool, hovered);
    Open(*pref, Sheet240);
    QVERIFY(QTest::qWaitForWindowActive(pref.get()));
    const int offsets[] = {3, 7, 11};  // the marker's edge in the 24-pixel picture
    for (int i = 0; i < 9; ++i) {
        QToolButton* button = pref->sb[i];
        if (down) button->click();
        if (!down && button->isChecked()) pref->sb[(i + 1) % 9]->click();
        QCOMPARE(button->isChecked(), down);
        if (hovered) {
            QTest::mouseMove(button, button->rect().center());
            QTRY_VERIFY(button->underMouse());
        } else {
            QTest::mouseMove(pref.get(), QPoint(pref->width() - 5, 5));
            QTRY_VERIFY(!button->underMouse());
        }
        const QImage image = button->grab().toImage();
        const QRect outline = PageOutline(image);
        // The outline runs round the picture one pixel in.
        QCOMPARE(outline.size(), QSize(22, 22));
        const QPoint origin = outline.topLeft() - QPoint(1, 1);
        const QColor marker = image.pixelColor(origin + QPoint(offsets[i % 3] + 5, offsets[i / 3] + 5));
        const QColor page = image.pixelColor(origin + QPoint(i % 3 == 2 ? 4 : 20, i / 3 == 2 ? 4 : 20));
        QVERIFY2(Contrast(marker, page) >= 3,
                 qPrintable(QStringLiteral("%1: %2 on %3").arg(button->objectName(), marker.name(), page.name())));
    }
}

void TestPrew::openingReadsThePrinter() {
    Open(*pref, Sheet240);
    const TPageModel& page = pref->Page;
    QCOMPARE(page.PxPerCmX, 240);
    QCOMPARE(page.PreviewScale, 20);
    for (TzamoSpinEdit* margin : {pref->prse1, pref->prse2, pref->prse3, pref->prse4})
        QCOMPARE(margin->MinValue(), 100.0 / 240);
    // After clamping with all margins at 2.0: 27.1333 and 18.5667.
    QVERIFY(qAbs(pref->prse1->MaxValue() - 27.1333333) < 1e-6);
    QVERIFY(qAbs(pref->prse2->MaxValue() - 27.1333333) < 1e-6);
    QVERIFY(qAbs(pref->prse3->MaxValue() - 18.5666667) < 1e-6);
    QVERIFY(qAbs(pref->prse4->MaxValue() - 18.5666667) < 1e-6);
    QCOMPARE(pref->pw->geometry(), QRect(72, 20, 248, 351));
    QCOMPARE(Text(pref->Layout.Margin), QStringLiteral("24,24,224,327"));
}

void TestPrew::openingSizeIsThePictureOnTheScreen_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("printedWidth");
    QTest::addColumn<QString>("printedHeight");
    // At 96 dots per inch: 5.2917 x 3.9688 cm.
    QTest::newRow("200x150") << 200 << 150 << "5.3"
                             << "4.0";
    // 6.72 x 3.36
    QTest::newRow("254x127") << 254 << 127 << "6.7"
                             << "3.4";
    // 50.8 x 28.575 cm is reduced to the 16.6667 cm between the margins: 16.6 x 9.375.
    QTest::newRow("whole screen") << 1920 << 1080 << "16.6"
                                  << "9.4";
}

void TestPrew::openingSizeIsThePictureOnTheScreen() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, printedWidth);
    QFETCH(QString, printedHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->logicalDotsPerInch() * screen->devicePixelRatio(), 96.0);
    Open(*pref, Sheet240, width, height);
    QCOMPARE(pref->prse5->text(), printedWidth);
    QCOMPARE(pref->prse6->text(), printedHeight);
    // The picture's own proportions, not those of the tenths shown.
    QCOMPARE(pref->AspectRatio, static_cast<float>(static_cast<double>(width) / height));
}

void TestPrew::thePrintedSizeIsProposedNext_data() {
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("printedWidth");
    QTest::addColumn<QString>("printedHeight");
    // The next picture is 100x200: with proportions kept, 8 cm wide makes it 16 cm high.
    QTest::newRow("proportions kept") << true << "8.0"
                                      << "16.0";
    QTest::newRow("sizes free") << false << "8.0"
                                << "6.0";
}

void TestPrew::thePrintedSizeIsProposedNext() {
    if (PrintersInstalled()) QSKIP("a printer is installed here");
    QFETCH(bool, keep);
    QFETCH(QString, printedWidth);
    QFETCH(QString, printedHeight);
    pref->AskPdfFileName = [&](QWidget*) { return folder.filePath(QStringLiteral("sized.pdf")); };
    QCOMPARE(RunPrint(*pref,
                      [&] {
                          SetSize(*pref, 8, 6);
                          pref->CheckBox1->setChecked(keep);
                          pref->BitBtn1->click();
                      }),
             int(QDialog::Accepted));
    // Giving up proposes nothing new.
    QCOMPARE(RunPrint(*pref,
                      [&] {
                          SetSize(*pref, 3, 3);
                          pref->CheckBox1->setChecked(keep);
                          pref->BitBtn2->click();
                      }),
             int(QDialog::Rejected));
    Open(*pref, Sheet240, 100, 200);
    QCOMPARE(pref->prse5->text(), printedWidth);
    QCOMPARE(pref->prse6->text(), printedHeight);
}

void TestPrew::marginsStayWithinTheirBounds_data() {
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("edge");
    // Bounds 0.4167 to 27.1333 (top and bottom) and to 18.5667 (left and right); the shown
    // tenth may lie a little outside the exact bound, and is the one the preview uses: its
    // margin edge in preview pixels of 20 printer pixels, 12 to the centimetre.
    QTest::newRow("top above") << "prse1"
                               << "30"
                               << "27.1" << 325;  // 325.2
    QTest::newRow("bottom below") << "prse2"
                                  << "0"
                                  << "0.4" << 346;  // (7016 - 96) / 20
    QTest::newRow("left above") << "prse3"
                                << "19"
                                << "18.6" << 223;  // 223.2
    QTest::newRow("right negative") << "prse4"
                                    << "-3"
                                    << "0.4" << 243;  // (4960 - 96) / 20 = 243.2
    QTest::newRow("within") << "prse1"
                            << "5.5"
                            << "5.5" << 66;
    // Typed through a value below the bound on the way: 0, 0. and 0.5.
    QTest::newRow("small") << "prse2"
                           << "0.5"
                           << "0.5" << 345;  // (7016 - 120) / 20 = 344.8
    // An empty margin counts as its lower bound: 100 printer pixels, 5 preview pixels.
    QTest::newRow("empty stays empty") << "prse3"
                                       << ""
                                       << "" << 5;
}

void TestPrew::marginsStayWithinTheirBounds() {
    QFETCH(QString, margin);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, edge);
    Open(*pref, Sheet240);
    QVERIFY(QTest::qWaitForWindowActive(pref.get()));
    auto* edit = pref->findChild<TzamoSpinEdit*>(margin);
    TypeInto(edit, typed);
    // What is being typed stays as typed; the bound applies when the field is left.
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), shown);
    const TPixelRect m = pref->Layout.Margin;
    const QMap<QString, int> edges{{"prse1", m.Top}, {"prse2", m.Bottom}, {"prse3", m.Left}, {"prse4", m.Right}};
    QCOMPARE(edges[margin], edge);
}

void TestPrew::laterOpeningsReclampTheMargins() {
    // Before any opening there is no sheet to lay a change out on.
    pref->prse2->SetValue(3);
    QCOMPARE(pref->Layout.Margin, TPixelRect{});
    // A first opening on a printer whose band is wider than 2 cm: the margins are raised at once,
    // with the preview scale already known.
    const TPrinterSheet wideBand{4960, 7016, 1000, 1000, 2960, 5016, 610, 610};
    Open(*pref, wideBand);
    // 1000 / 240 = 4.1667
    QCOMPARE(pref->prse1->text(), QStringLiteral("4.2"));
    QCOMPARE(pref->prse2->text(), QStringLiteral("4.2"));
    QCOMPARE(Text(pref->Layout.Margin), QStringLiteral("50,50,198,300"));
    pref->prse3->SetValue(6.5);
    // Printed into a file, as the printer dialog's "print to file" leaves the printer.
    QPrinter& printer = Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("reclamp.pdf")));
    pref->BitBtn1Click();

    Open(*pref, Sheet240);
    QCOMPARE(pref->prse1->text(), QStringLiteral("4.2"));
    QCOMPARE(pref->prse3->text(), QStringLiteral("6.5"));
    QVERIFY(qAbs(pref->prse4->MaxValue() - (4960.0 / 240 - 6.5 - 0.1)) < 1e-9);
}

void TestPrew::proportionsAreKept_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("ru") << QLocale(QLocale::Russian, QLocale::Russia);
}

void TestPrew::proportionsAreKept() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    pref = std::make_unique<Tpref>();
    prew::pref = pref.get();
    Open(*pref, Sheet240, 254, 127);
    QCOMPARE(pref->AspectRatio, 2.0f);
    pref->prse5->SetValue(10);
    QCOMPARE(pref->prse6->text(), Dec("5.0"));

    // 12 gives 6.0, and shows as 12.0 itself.
    pref->prse5->setText(QStringLiteral("12"));
    QCOMPARE(pref->prse6->text(), Dec("6.0"));
    QCOMPARE(pref->prse5->text(), Dec("12.0"));
    // A step of the height moves the width with it.
    pref->prse6->setFocus();
    QTest::keyClick(pref->prse6, Qt::Key_Up);
    QCOMPARE(pref->prse6->text(), Dec("6.1"));
    QCOMPARE(pref->prse5->text(), Dec("12.2"));

    // Unticked, the sizes go their own ways; ticked again, the size set last stays and the other
    // takes the picture's proportions again. The box takes the focus, as a click on it would.
    pref->CheckBox1->setFocus();
    pref->CheckBox1->setChecked(false);
    pref->prse6->SetValue(3);
    QCOMPARE(pref->prse5->text(), Dec("12.2"));
    pref->CheckBox1->setChecked(true);
    QCOMPARE(pref->AspectRatio, 2.0f);
    QCOMPARE(pref->prse5->text(), Dec("6.0"));

    // A height of 0 divides nothing by zero.
    pref->CheckBox1->setChecked(false);
    pref->prse6->SetValue(0);
    pref->CheckBox1->setChecked(true);
    QCOMPARE(pref->prse5->text(), Dec("0.0"));
    pref->prse5->SetValue(4);
    QCOMPARE(pref->prse6->text(), Dec("2.0"));
}

// The picture's own proportions, not the tenths of a centimetre the fields show, couple the sizes
// and shape the print: to the printer pixel, however small the picture or the last size printed.
void TestPrew::keptProportionsPrintTrue() {
    if (PrintersInstalled()) QSKIP("a printer is installed here");
    QString pdf;
    pref->AskPdfFileName = [&](QWidget*) { return pdf; };
    const struct {
        int width, height;  // the picture's pixels
        const char* typedWidth;
        const char* opened;
        const char* followed;
        int printedWidth;  // at 236 printer pixels to the centimetre
    } prints[] = {
        // 1.005 x 0.820 cm on the screen.
        {38, 31, "", "1.0 x 0.8", "0.8", 236},
        // 1.0 cm wide as the last page printed, 0.53 high; 15 cm wide makes that 7.98.
        {598, 318, "15", "1.0 x 0.5", "8.0", 3540},
    };
    for (const auto& print : prints) {
        const TRowTrace row(QStringLiteral("%1x%2").arg(print.width).arg(print.height));
        pdf = folder.filePath(QStringLiteral("kept-%1x%2.pdf").arg(print.width).arg(print.height));
        QString opened;
        QString followed;
        const int result = RunPrint(
            *pref,
            [&] {
                opened = pref->prse5->text() + " x " + pref->prse6->text();
                if (*print.typedWidth) TypeInto(pref->prse5, QString::fromLatin1(print.typedWidth));
                followed = pref->prse6->text();
                pref->BitBtn1->click();
            },
            print.width, print.height);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(opened, QString::fromLatin1(print.opened));
        QCOMPARE(followed, QString::fromLatin1(print.followed));

        // The page is A4 at 600 dpi; the preview, at 20 printer pixels to its pixel, says where.
        const TPixelRect& shown = pref->Layout.Picture;
        const int room = 60;
        const QRect around = QRect(shown.Left * 20, shown.Top * 20, shown.Width() * 20, shown.Height() * 20)
                                 .adjusted(-room, -room, room, room);
        const TPixelRect ink = PrintedPicture(pdf, 600, around);
        const double wantHeight = ink.Width() * static_cast<double>(print.height) / print.width;
        const QString have = QStringLiteral("%1x%2 printed %3 x %4")
                                 .arg(print.width)
                                 .arg(print.height)
                                 .arg(ink.Width())
                                 .arg(ink.Height());
        QVERIFY2(qAbs(ink.Width() - print.printedWidth) <= 1, qPrintable(have));
        QVERIFY2(qAbs(ink.Height() - wantHeight) <= 1,
                 qPrintable(have + QStringLiteral(", want %1 high").arg(wantHeight)));
    }
}

void TestPrew::sizesFollowTyping_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("keep");  // "Сохранять пропорции"
    QTest::addColumn<QString>("typed");
    // The other field's text after each key.
    QTest::addColumn<QStringList>("following");
    // The typed field's text and the other's once the typed one is left.
    QTest::addColumn<QString>("typedLeft");
    QTest::addColumn<QString>("otherLeft");
    // 200 x 150 pixels open as 5.3 x 4.0 cm; the other size follows the picture's 4:3, not the
    // 1.325 of those tenths. Leaving shows the typed number with its one decimal.
    QTest::newRow("width 15") << "prse5" << true << "15" << QStringList{"0.8", "11.3"} << "15.0"
                              << "11.3";
    QTest::newRow("height 9") << "prse6" << true << "9" << QStringList{"12.0"} << "9.0"
                              << "12.0";
    QTest::newRow("width 12.5") << "prse5" << true << "12.5" << QStringList{"0.8", "9.0", "9.0", "9.4"} << "12.5"
                                << "9.4";
    // 3.25 gives 4.33; left, it shows 3.3, which gives 4.4. The width never leads back.
    QTest::newRow("height 3.25") << "prse6" << true << "3.25" << QStringList{"4.0", "4.0", "4.3", "4.3"} << "3.3"
                                 << "4.4";
    QTest::newRow("width 15, free") << "prse5" << false << "15" << QStringList{"4.0", "4.0"} << "15"
                                    << "4.0";
}

// The field being typed into is never rewritten under the user's hands; the other one follows
// each key.
void TestPrew::sizesFollowTyping() {
    QFETCH(QString, field);
    QFETCH(bool, keep);
    QFETCH(QString, typed);
    QFETCH(QStringList, following);
    QFETCH(QString, typedLeft);
    QFETCH(QString, otherLeft);
    Open(*pref, Sheet240);
    QVERIFY(QTest::qWaitForWindowActive(pref.get()));
    QCOMPARE(pref->prse5->text(), QStringLiteral("5.3"));
    QCOMPARE(pref->prse6->text(), QStringLiteral("4.0"));
    pref->CheckBox1->setChecked(keep);
    auto* edit = pref->findChild<TzamoSpinEdit*>(field);
    TzamoSpinEdit* other = edit == pref->prse5 ? pref->prse6 : pref->prse5;

    edit->setFocus(Qt::TabFocusReason);
    QVERIFY(edit->hasFocus());
    QStringList followed;
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClicks(edit, typed.mid(i, 1));
        QCOMPARE(edit->text(), typed.left(i + 1));
        followed << other->text();
    }
    QCOMPARE(followed, following);
    // The preview shows the size typed, 12 preview pixels to the centimetre.
    const auto typedSide = [&] {
        return edit == pref->prse5 ? pref->Layout.Picture.Width() : pref->Layout.Picture.Height();
    };
    QCOMPARE(typedSide(), qRound(edit->Value() * 12));

    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), typedLeft);
    QCOMPARE(other->text(), otherLeft);
    QCOMPARE(typedSide(), qRound(edit->Value() * 12));
    // ... and, with proportions kept, the picture's 4:3 within a preview pixel.
    const TPixelRect& picture = pref->Layout.Picture;
    if (keep) QVERIFY2(qAbs(picture.Width() * 3 - picture.Height() * 4) <= 4, qPrintable(Text(picture)));
}

void TestPrew::previewDrawsTheLayout_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<TPixelRect>("picture");
    // 8.4 x 6.3 cm is 101 x 76 preview pixels; the margins are 24, 24, 224, 327.
    const int lefts[] = {24, 74, 123};
    const int tops[] = {24, 138, 251};
    for (int i = 0; i < 9; ++i) {
        for (bool showAll : {false, true}) {
            const TPixelRect picture{lefts[i % 3], tops[i / 3], lefts[i % 3] + 101, tops[i / 3] + 76};
            QTest::addRow("sb%d%s", i + 1, showAll ? " show all" : "") << i << 8.4 << 6.3 << showAll << picture;
        }
    }
    // 30 x 20 cm from the top-left margin corner runs past the right margin and the sheet.
    QTest::newRow("large") << 0 << 30.0 << 20.0 << false << TPixelRect{24, 24, 384, 264};
    QTest::newRow("large show all") << 0 << 30.0 << 20.0 << true << TPixelRect{24, 24, 384, 264};
}

void TestPrew::previewDrawsTheLayout() {
    QFETCH(int, button);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, showAll);
    QFETCH(TPixelRect, picture);
    Open(*pref, Sheet240);
    SetSize(*pref, width, height);
    pref->sb[button]->click();
    pref->CheckBox2->setChecked(showAll);
    QCOMPARE(Text(pref->Layout.Picture), Text(picture));

    const QImage preview = pref->pw->grab().toImage();
    QCOMPARE(preview.size(), QSize(248, 351));
    const TPixelRect margin{24, 24, 224, 327};
    const TPixelRect inside{1, 1, 247, 350};  // within the sheet's outline
    const TPixelRect shown = Intersection(showAll ? picture : Intersection(picture, margin), inside);
    QCOMPARE(Text(Bounds(preview, IsInk)), Text(shown));
    // The right way up: the top-left quarter is blue.
    QCOMPARE(preview.pixelColor(picture.Left + 5, picture.Top + 5), Blue);
    // The sheet's outline is solid; the margins' is dashed.
    for (QPoint p : {QPoint(0, 0), QPoint(247, 350), QPoint(0, 175), QPoint(124, 350)})
        QCOMPARE(preview.pixelColor(p), QColor(Qt::black));
    int dashes = 0;
    for (int y = margin.Top; y < margin.Bottom; ++y) dashes += preview.pixelColor(margin.Left, y) == Qt::black;
    QVERIFY2(dashes > margin.Height() / 3 && dashes < margin.Height() * 9 / 10, qPrintable(QString::number(dashes)));
    // Beyond the margins the picture is blanked, unless everything is shown.
    if (picture.Right > margin.Right) {
        const QColor beyond = preview.pixelColor(margin.Right + 5, picture.Top + 50);
        QVERIFY(showAll ? IsInk(beyond) : IsWhite(beyond));
    }
}

void TestPrew::changesRedrawAtOnce() {
    Open(*pref, Sheet240);
    int paints = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*count;
            return false;
        }
    } counter(&paints);
    pref->pw->installEventFilter(&counter);
    const std::function<void()> changes[] = {
        [&] { pref->prse1->SetValue(3); }, [&] { pref->prse4->SetValue(2.5); }, [&] { pref->sb[8]->click(); },
        [&] { pref->CheckBox2->click(); }, [&] { pref->prse5->SetValue(9); },   [&] { pref->prse6->SetValue(4); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        const int before = paints;
        changes[i]();
        // No event loop has run: the paint happened during the change.
        QVERIFY2(paints > before, qPrintable(QStringLiteral("change %1").arg(i)));
    }
    pref->pw->removeEventFilter(&counter);
}

void TestPrew::nothingToPrint_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("zero width") << 0.0 << 5.0;
    QTest::newRow("zero height") << 5.0 << 0.0;
    QTest::newRow("negative") << -4.0 << 3.0;
    QTest::newRow("beyond 100 m") << 10000.1 << 3.0;
}

void TestPrew::nothingToPrint() {
    QFETCH(double, width);
    QFETCH(double, height);
    Open(*pref, Sheet240);
    QString asked;
    pref->AskPdfFileName = [&](QWidget*) { return asked = folder.filePath("nothing.pdf"); };
    pref->CheckBox1->setChecked(false);
    pref->prse5->SetValue(width);
    pref->prse6->SetValue(height);
    QVERIFY(pref->Layout.Picture.Empty());
    QCOMPARE(Bounds(pref->pw->grab().toImage(), IsInk), TPixelRect{});
    try {
        pref->BitBtn1Click();
        QFAIL("printed");
    } catch (const EInvalidGraphicOperation& e) {
        QCOMPARE(QString::fromStdString(e.Message()),
                 QStringLiteral("Нечего печатать: ширина и высота рисунка должны быть больше нуля "
                                "и не больше 10000 см."));
    }
    // Through the button the message is shown and the exception goes no further.
    ShownFailures.clear();
    const auto show = std::exchange(OnCommandFailure, [](const QString& message) { ShownFailures << message; });
    pref->BitBtn1->click();
    OnCommandFailure = show;
    QCOMPARE(ShownFailures.size(), 1);
    QVERIFY(ShownFailures.front().startsWith(QStringLiteral("Нечего печатать")));
    // Nothing was asked or printed, and the dialog is still there to mend the size.
    QVERIFY(asked.isEmpty());
    QVERIFY(pref->isVisible());
    QVERIFY(prew::PrintBitmap);
}

void TestPrew::escapeCancelsAndFreesThePicture() {
    pref->SheetSource = [] { return Sheet240; };
    bool refused = false;
    const int result = RunPrint(
        *pref,
        [&] {
            refused = !pref->close();
            QVERIFY(prew::PrintBitmap);
            pref->prse5->setFocus();
            QTest::keyClick(pref->prse5, Qt::Key_Escape);
        },
        254, 127);
    QVERIFY(refused);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!prew::PrintBitmap);
    QCOMPARE(pref->AspectRatio, 0.0f);
    QCOMPARE(prew::PrintPixelWidth, std::uint16_t{254});
    QCOMPARE(prew::PrintPixelHeight, std::uint16_t{127});
}

// Whatever was changed, typed or fitted to the printer at the opening, "Нет" leaves every choice
// as it was before, for this opening and the next.
void TestPrew::cancelChangesNothing() {
    const TPrinterSheet wideBand{4960, 7016, 1000, 1000, 2960, 5016, 610, 610};
    Open(*pref, wideBand);
    QCOMPARE(pref->prse1->text(), QStringLiteral("4.2"));
    pref->prse4->SetValue(5);
    pref->sb[8]->click();
    pref->CheckBox1->setChecked(false);
    pref->CheckBox2->setChecked(true);
    QVERIFY(QTest::qWaitForWindowActive(pref.get()));
    TypeInto(pref->prse3, QStringLiteral("7"));
    QTest::keyClick(pref->prse3, Qt::Key_Escape);
    QVERIFY(!pref->isVisible());
    QVERIFY(pref->Cancelled());

    const auto choices = [&] {
        QStringList shown;
        for (const TzamoSpinEdit* margin : {pref->prse1, pref->prse2, pref->prse3, pref->prse4})
            shown << margin->text();
        shown << QString::number(std::ranges::find_if(pref->sb, &QToolButton::isChecked) - pref->sb.begin())
              << QString::number(pref->CheckBox1->isChecked()) << QString::number(pref->CheckBox2->isChecked());
        return shown.join(' ');
    };
    const QString designed = QStringLiteral("2.0 2.0 2.0 2.0 1 1 0");
    QCOMPARE(choices(), designed);
    Open(*pref, Sheet240);
    QCOMPARE(choices(), designed);
    QCOMPARE(Text(pref->Layout.Margin), QStringLiteral("24,24,224,327"));
    QVERIFY(!pref->Cancelled());
}

void TestPrew::withoutPrinterThePageGoesToAPdfFile() {
    if (PrintersInstalled()) QSKIP("a printer is installed here");
    QVERIFY(PrintsToPdfFile());
    const QString pdf = folder.filePath(QStringLiteral("fallback.pdf"));
    // Cancelling the file's name prints nothing and leaves the dialog open; Enter then prints.
    QStringList answers{QString(), pdf};
    pref->AskPdfFileName = [&](QWidget*) { return answers.takeFirst(); };
    const int result = RunPrint(*pref, [&] {
        QVERIFY(pref->PdfNote->isVisible());
        // A4 at 600 dpi with nothing unprintable.
        QCOMPARE(pref->Page.PhysWidth, 4958);
        QCOMPARE(pref->Page.PhysHeight, 7017);
        QCOMPARE(pref->prse1->MinValue(), 0.0);
        pref->BitBtn1->click();
        QVERIFY(pref->isVisible());
        QVERIFY(!QFile::exists(pdf));
        pref->prse5->setFocus();
        QTest::keyClick(pref->prse5, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(QFile::exists(pdf));
    QVERIFY(!prew::PrintBitmap);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished());
    QVERIFY(info.readAllStandardOutput().contains("595 x 842 pts (A4)"));
}

void TestPrew::aFailedJobStillFreesThePicture() {
    if (PrintersInstalled()) QSKIP("a printer is installed here");
    Open(*pref, Sheet240);
    const QString pdf = folder.filePath(QStringLiteral("no such folder/page.pdf"));
    pref->AskPdfFileName = [&](QWidget*) { return pdf; };
    QVERIFY_THROWS_EXCEPTION(EFileError, pref->BitBtn1Click());
    QVERIFY(!pref->isVisible());
    QVERIFY(!prew::PrintBitmap);
    QCOMPARE(pref->AspectRatio, 0.0f);
    QVERIFY(!QFile::exists(pdf));
}

void TestPrew::printJobPutsThePictureInPlace_data() {
    QTest::addColumn<bool>("pdfFile");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<TPixelRect>("printed");
    QTest::addColumn<TPixelRect>("margins");
    // A4 at 300 dpi is 2479 x 3508 printer pixels: 118 to the centimetre, preview scale 10.
    // Margins of 2 cm: 23.6 preview pixels, so 24, 24, round(224.3), round(327.2).
    // 8.4 x 6.3 cm: 99.12 x 74.34, at top centre round(124 - 49.56) = 74: 74, 24, 173, 98.
    QTest::newRow("printer top centre") << false << 300 << 1 << 8.4 << 6.3 << TPixelRect{740, 240, 1730, 980}
                                        << TPixelRect{240, 240, 2240, 3270};
    // 30 x 20 cm: 354 x 236 from 24, 24, cut at the right margin 224.
    QTest::newRow("printer cut at the margin")
        << false << 300 << 0 << 30.0 << 20.0 << TPixelRect{240, 240, 2240, 2600} << TPixelRect{240, 240, 2240, 3270};
    // A4 at 600 dpi is 4958 x 7017: 236 to the centimetre, scale round(19.99) = 20; margins 24,
    // 24, round(224.3), round(327.25). In the middle: round(138.33) = 138, so 74, 138, 173, 212.
    QTest::newRow("pdf file centre") << true << 600 << 4 << 8.4 << 6.3 << TPixelRect{1480, 2760, 3460, 4240}
                                     << TPixelRect{480, 480, 4480, 6540};
}

void TestPrew::printJobPutsThePictureInPlace() {
    QFETCH(bool, pdfFile);
    QFETCH(int, dpi);
    QFETCH(int, button);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(TPixelRect, printed);
    QFETCH(TPixelRect, margins);
    const QString pdf = folder.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    if (pdfFile) {
        if (PrintersInstalled()) QSKIP("a printer is installed here");
        pref->AskPdfFileName = [&](QWidget*) { return pdf; };
    } else {
        // A printer that writes PDF, as the printer dialog's "print to file" leaves it.
        QPrinter& printer = Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        // Page margins the printer dialog may leave behind shift nothing: the dialog's margins
        // are measured from the sheet's edges.
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    }
    const int result = RunPrint(*pref, [&] {
        QCOMPARE(pref->PdfNote->isVisible(), pdfFile);
        SetSize(*pref, width, height);
        pref->sb[button]->click();
        pref->BitBtn1->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));

    // Where the picture landed, at the printer's own resolution.
    const int room = 40;
    const QRect around =
        QRect(printed.Left, printed.Top, printed.Width(), printed.Height()).adjusted(-room, -room, room, room);
    const QImage part = Render(pdf, dpi, around);
    QCOMPARE(part.size(), around.size());
    TPixelRect found = Bounds(part, [](QColor c) { return !IsWhite(c); });
    found = {found.Left + around.x(), found.Top + around.y(), found.Right + around.x(), found.Bottom + around.y()};
    const auto near = [](int have, int want) { return qAbs(have - want) <= 2; };
    QVERIFY2(near(found.Left, printed.Left) && near(found.Top, printed.Top) && near(found.Right, printed.Right) &&
                 near(found.Bottom, printed.Bottom),
             qPrintable(Text(found) + " wanted " + Text(printed)));
    const QColor topLeft = part.pixelColor(printed.Left - around.x() + 20, printed.Top - around.y() + 20);
    QVERIFY2(topLeft.blue() > 200 && topLeft.red() < 60, qPrintable(topLeft.name()));

    // Nothing outside the margins: the whole page at a tenth of the resolution.
    const QImage page = Render(pdf, dpi / 10);
    QVERIFY(!page.isNull());
    const TPixelRect ink = Bounds(page, [](QColor c) { return !IsWhite(c); });
    QVERIFY2(ink.Left >= margins.Left / 10 - 1 && ink.Top >= margins.Top / 10 - 1 &&
                 ink.Right <= margins.Right / 10 + 1 && ink.Bottom <= margins.Bottom / 10 + 1,
             qPrintable(Text(ink)));
}

// A picture over the whole sheet at 1200 dpi would be some 400 MB as one bitmap of the page.
void TestPrew::printingAWholePageStaysSmall() {
    const QString pdf = folder.filePath(QStringLiteral("whole.pdf"));
    QPrinter& printer = Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(1200);
    printer.setPageSize(QPageSize(QPageSize::A4));
    long idle = 0;
    long peak = 0;
    QTimer::singleShot(0, pref.get(), [&] {
        QVERIFY(QTest::qWaitForWindowActive(pref.get()));
        for (TzamoSpinEdit* margin : {pref->prse1, pref->prse2, pref->prse3, pref->prse4}) margin->SetValue(0);
        SetSize(*pref, 21.0, 29.7);
        idle = ResidentBytes();
        pref->BitBtn1->click();
        peak = PeakResidentBytes();
    });
    prew::RunPrint(NoisePicture(1920, 1080));
    QVERIFY(QFile::exists(pdf));
    QVERIFY(idle > 0);
    qInfo("resident before printing %ld MB, peak %ld MB", idle >> 20, peak >> 20);
    QVERIFY2(peak - idle < 100L << 20, qPrintable(QString::number((peak - idle) >> 20)));
}

QTEST_MAIN(TestPrew)
#include "test_prew.moc"
