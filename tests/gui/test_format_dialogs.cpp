// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

#include "tests/gui/gui_support.h"

#include "controls/spinedit.h"
#include "controls/zamospin.h"
#include "desktop/help.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"

using namespace vistrel;

namespace {

// The forms by the name the tables use.
std::unique_ptr<TFormatForm> NewForm(const QString& kind) {
    // These names match the kind column of every table. Any other name stops the run through
    // qFatal.
    if (kind == QLatin1String("bmp")) return std::make_unique<Tbmpus>();
    if (kind == QLatin1String("jpg")) return std::make_unique<Tjpgus>();
    if (kind == QLatin1String("pcx")) return std::make_unique<Tpcxus>();
    if (kind == QLatin1String("tga")) return std::make_unique<Ttgaus>();
    qFatal("no form %s", qPrintable(kind));
}

// The save settings of one form, as one line.
QString Settings(const QString& kind) {
    // Each global is printed as an int, so a bool reads as 0 or 1.
    if (kind == QLatin1String("bmp"))
        return QStringLiteral("BmpPixelFormat=%1 BmpMonochrome=%2")
            .arg(int(bmpust::BmpPixelFormat))
            .arg(int(bmpust::BmpMonochrome));
    if (kind == QLatin1String("jpg"))
        return QStringLiteral("JpegQuality=%1 JpegGrayscale=%2 JpegProgressive=%3")
            .arg(int(jpgust::JpegQuality))
            .arg(int(jpgust::JpegGrayscale))
            .arg(int(jpgust::JpegProgressive));
    if (kind == QLatin1String("pcx")) return QStringLiteral("PcxPixelFormat=%1").arg(int(pcxust::PcxPixelFormat));
    return QStringLiteral("TgaPixelFormat=%1").arg(int(tgaust::TgaPixelFormat));
}

// What the form's controls show: the selected radio buttons and ticked check boxes by name, then
// the quality of the JPEG form.
QString Shown(const TFormatForm& form) {
    QStringList shown;
    // Only checkable, checked buttons are named, so the push buttons never appear. Names follow
    // findChildren order.
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->isCheckable() && button->isChecked()) shown << button->objectName();
    }
    if (const auto* jpeg = qobject_cast<const Tjpgus*>(&form)) {
        // Tjpgus forms also give TB's value and SE's text, for example "rb1 TB=75 SE=75".
        shown << QStringLiteral("TB=%1").arg(jpeg->TB->value()) << QStringLiteral("SE=") + jpeg->SE->text();
    }
    return shown.join(QLatin1Char(' '));
}

// Clicks where a check box or radio button has its mark.
void ClickMark(QAbstractButton* button) {
    // x 6 lies at the left edge, where the mark is drawn, and halfway down the control.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// One action on an open form: a control's name clicks it; "TB=n" moves the track bar; "SE=text"
// types over the spin edit; "Да" and "Нет" click those buttons; "Enter" and "Escape" go to the
// focused control.
void Act(TFormatForm& form, const QString& action) {
    if (action == QStringLiteral("Да")) return form.BitBtn1->click();
    if (action == QStringLiteral("Нет")) return form.BitBtn2->click();
    if (action == QLatin1String("Enter") || action == QLatin1String("Escape")) {
        // Without a focused widget the key goes to the form itself.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        return QTest::keyClick(focus, action == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    }
    // setValue moves the slider directly, without mouse or keyboard events.
    if (action.startsWith(QLatin1String("TB="))) return form.findChild<QSlider*>("TB")->setValue(action.mid(3).toInt());
    if (action.startsWith(QLatin1String("SE="))) return TypeInto(form.findChild<TSpinEdit*>("SE"), action.mid(3));
    auto* button = form.findChild<QAbstractButton*>(action);
    // A name that matches no button fails the row and names the action.
    QVERIFY2(button, qPrintable(action));
    ClickMark(button);
}

// Opens the form and reads what it shows, then leaves it by "Нет", which must change nothing.
QString ShownAtOpening(TFormatForm& form) {
    QString shown;
    RunModal(form, [&] {
        shown = Shown(form);
        // Leaving by BitBtn2 also tests that this opening changes nothing, since callers compare
        // Settings before and after.
        form.BitBtn2->click();
    });
    return shown;
}

// One designed control: its object name, the object name of its parent, its geometry in that
// parent and its caption.
struct TControl {
    QString Name;
    QString Parent;
    QRect Geometry;  // a zero size: sized to its text
    QString Caption;
};

// Shared by several forms. The runs of spaces are part of the captions and are compared exactly.
const QString Depth24 = QStringLiteral("24 бита (16,7 млн. цветов)");
const QString Depth8 = QStringLiteral("8 бит     (256 цветов)");

// Both buttons sit at the same place on every form; Layout fills in the parent as kind + "us".
const QList<TControl> Buttons = {
    {"BitBtn1", "", {48, 216, 75, 25}, "Да"},
    {"BitBtn2", "", {184, 216, 75, 25}, "Нет"},
};

QList<TControl> Layout(const QString& kind) {
    QList<TControl> controls;
    if (kind == QLatin1String("bmp")) {
        controls = {
            {"GroupBox1", "bmpus", {4, 0, 305, 185}, "Цветность"},
            {"rb1", "GroupBox1", {90, 16, 155, 17}, "32 бита (16,7 млн. цветов)"},
            {"rb2", "GroupBox1", {90, 40, 155, 17}, Depth24},
            {"rb3", "GroupBox1", {90, 64, 155, 17}, "16 бит   (65 536 цветов)"},
            {"rb4", "GroupBox1", {90, 88, 155, 17}, "15 бит   (32 768 цветов)"},
            {"rb5", "GroupBox1", {90, 112, 155, 17}, Depth8},
            {"rb6", "GroupBox1", {90, 136, 155, 17}, "4 бит     (16 цветов)"},
            {"rb7", "GroupBox1", {90, 160, 155, 17}, "1 бит     (2 цвета)"},
            {"cb", "bmpus", {95, 192, 122, 17}, "   Монохромный"},
        };
    } else if (kind == QLatin1String("jpg")) {
        controls = {
            {"GroupBox1", "jpgus", {4, 0, 305, 105}, "Качество"},
            {"Label1", "GroupBox1", {32, 32, 0, 0}, "Лучшее\nсжатие"},
            {"Label2", "GroupBox1", {232, 32, 0, 0}, "Лучшее\nкачество"},
            {"TB", "GroupBox1", {80, 24, 150, 33}, ""},
            {"SE", "GroupBox1", {136, 64, 41, 22}, "75"},
            {"GroupBox2", "jpgus", {4, 104, 305, 65}, "Цветность"},
            {"rb1", "GroupBox2", {90, 16, 155, 17}, Depth24},
            {"rb2", "GroupBox2", {90, 40, 175, 17}, "8 бит     (256 оттенков серого)"},
            {"CB", "jpgus", {104, 184, 113, 17}, "Прогрессивный"},
        };
    } else {
        // pcx and tga share this layout; only the form name differs.
        controls = {
            {"GroupBox1", kind + "us", {4, 0, 305, 113}, "Цветность"},
            {"rb1", "GroupBox1", {90, 40, 155, 17}, Depth24},
            {"rb2", "GroupBox1", {90, 64, 155, 17}, Depth8},
        };
    }
    for (TControl button : Buttons) {
        button.Parent = kind + "us";
        controls << button;
    }
    return controls;
}

QString Caption(const QWidget* control) {
    // The order matters: a button is tried before a label, and an edit's caption is its text, as
    // SE's "75" is in the jpg layout.
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control)) return box->title();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    return {};
}

// The columns, left of `right` and inside a frame of a few pixels, that hold dark text pixels.
QRect InkColumns(const QImage& image, int right) {
    // Columns are scanned left to right. A column counts at its first pixel darker than gray 128,
    // ignoring a 3-pixel border. The rectangle is one pixel high and last − first + 1 wide: ink in
    // columns 5 to 22 gives 18. Without any ink it runs from right to −1.
    const int frame = 3;
    int first = right;
    int last = -1;
    for (int x = frame; x < right; ++x) {
        for (int y = frame; y < image.height() - frame; ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = qMin(first, x);
                last = x;
                break;
            }
        }
    }
    return QRect(QPoint(first, 0), QPoint(last, 0));
}

const QStringList Kinds = {"bmp", "jpg", "pcx", "tga"};

}  // namespace

class TestFormatDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void creationSetsTheSettings_data();
    void creationSetsTheSettings();
    void form_data();
    void form();
    void opensInOnePlace_data();
    void opensInOnePlace();
    void layout_data();
    void layout();
    void textsFit_data();
    void textsFit();
    void groupBoxesHoldTheirControls_data();
    void groupBoxesHoldTheirControls();
    void screenshots_data();
    void screenshots();

    void choices_data();
    void choices();
    void closeRequestsAreRefused_data();
    void closeRequestsAreRefused();

    void qualityControlsFollowEachOther_data();
    void qualityControlsFollowEachOther();

    void spinEditValue_data();
    void spinEditValue();
    void spinEditSetValue_data();
    void spinEditSetValue();
    void spinEditOnChange();
    void spinEditTakesDigitsOnly_data();
    void spinEditTakesDigitsOnly();
};

void TestFormatDialogs::initTestCase() {
    // The same font as the program's forms, set before any form is made so the fixed geometries
    // hold.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

void TestFormatDialogs::creationSetsTheSettings_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bmp") << "bmp"
                         << "BmpPixelFormat=6 BmpMonochrome=0"
                         << "rb2";
    QTest::newRow("jpg") << "jpg"
                         << "JpegQuality=75 JpegGrayscale=0 JpegProgressive=0"
                         << "rb1 TB=75 SE=75";
    QTest::newRow("pcx") << "pcx"
                         << "PcxPixelFormat=6"
                         << "rb1";
    QTest::newRow("tga") << "tga"
                         << "TgaPixelFormat=6"
                         << "rb1";
}

// Whatever the settings held before, creating the form gives them their starting values.
void TestFormatDialogs::creationSetsTheSettings() {
    QFETCH(QString, kind);
    QFETCH(QString, settings);
    QFETCH(QString, shown);
    // The settings are first given values other than their starting ones, so the checks below
    // prove that constructing the form resets them.
    bmpust::BmpPixelFormat = pf1bit;
    bmpust::BmpMonochrome = true;
    jpgust::JpegQuality = 3;
    jpgust::JpegProgressive = true;
    jpgust::JpegGrayscale = true;
    pcxust::PcxPixelFormat = pf8bit;
    tgaust::TgaPixelFormat = pf8bit;
    auto form = NewForm(kind);
    QCOMPARE(Settings(kind), settings);
    QCOMPARE(Shown(*form), shown);
}

void TestFormatDialogs::form_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("bmp") << "bmp"
                         << "Свойства BMP";
    QTest::newRow("jpg") << "jpg"
                         << "Свойства JPG";
    QTest::newRow("pcx") << "pcx"
                         << "Свойства PCX";
    QTest::newRow("tga") << "tga"
                         << "Свойства TGA";
}

void TestFormatDialogs::form() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    auto form = NewForm(kind);
    QCOMPARE(form->objectName(), kind + "us");
    QCOMPARE(form->windowTitle(), caption);
    // Every format form is 312×250 and fixed.
    QCOMPARE(form->size(), QSize(312, 250));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(HelpContext(form.get()), hcSave);
    QCOMPARE(form->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(form->font().pixelSize(), 11);
    QVERIFY(form->BitBtn1->isDefault());
    // Both buttons carry icons, which Room-like width checks elsewhere have to allow for.
    QVERIFY(!form->BitBtn1->icon().isNull());
    QVERIFY(!form->BitBtn2->icon().isNull());

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QPoint offCentre = form->geometry().center() - form->screen()->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

// The same one-row-per-kind table serves several tests.
void TestFormatDialogs::opensInOnePlace_data() { textsFit_data(); }

// Every opening puts the form where the first one did, centred on the desktop, however the
// window manager framed it before.
void TestFormatDialogs::opensInOnePlace() {
    QFETCH(QString, kind);
    auto form = NewForm(kind);
    QList<QRect> frames;
    for (int opening = 0; opening < 3; ++opening) {
        RunModal(*form, [&] {
            const TPlacement placement = PlacementOf(*form);
            frames << placement.Frame;
            const QPoint offCentre = OffCentre(*form, placement);
            QVERIFY2(offCentre.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
            // Leaving by BitBtn2 keeps the settings as they were across the three openings.
            form->BitBtn2->click();
        });
    }
    QCOMPARE(frames.size(), 3);
    QVERIFY2(frames[0].height() > form->height(), "not framed");
    QCOMPARE(frames[1], frames[0]);
    QCOMPARE(frames[2], frames[0]);
}

void TestFormatDialogs::layout_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    for (const QString& kind : Kinds) {
        for (const TControl& control : Layout(kind)) {
            // Rows are named "kind name", for example "bmp rb3".
            QTest::addRow("%s %s", qPrintable(kind), qPrintable(control.Name))
                << kind << control.Name << control.Parent << control.Geometry << control.Caption;
        }
    }
}

void TestFormatDialogs::layout() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    auto form = NewForm(kind);
    const auto controls = form->findChildren<QWidget*>(name);
    // The name must be unique within the form, so a duplicate or missing control fails here.
    QCOMPARE(controls.size(), 1);
    QWidget* control = controls[0];
    QCOMPARE(control->parentWidget()->objectName(), parent);
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (geometry.isEmpty()) {
        QCOMPARE(control->pos(), geometry.topLeft());
    } else if (button && button->isCheckable()) {
        // Grown to the right where this face needs more than the designed width.
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->height(), geometry.height());
        // A designed width of 155 with a size hint of 170 expects 170; with a hint of 140 it
        // expects 155.
        QCOMPARE(control->width(), qMax(geometry.width(), control->sizeHint().width()));
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // Even a grown button must still fit inside its parent.
    QVERIFY(control->parentWidget()->rect().contains(control->geometry()));
    QCOMPARE(Caption(control), caption);
}

void TestFormatDialogs::textsFit_data() {
    QTest::addColumn<QString>("kind");
    for (const QString& kind : Kinds) QTest::newRow(qPrintable(kind)) << kind;
}

// The captions keep their runs of spaces and are not cut by their controls; the quality labels
// keep clear of the track bar and inside their group.
void TestFormatDialogs::textsFit() {
    QFETCH(QString, kind);
    auto form = NewForm(kind);
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        // The push buttons ask for a style's minimum width, not for their text's.
        if (!button->isCheckable()) continue;
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QStringLiteral("%1 needs %2").arg(button->objectName()).arg(button->sizeHint().width())));
        // Height gets 2 pixels of slack; width gets none.
        QVERIFY2(button->sizeHint().height() <= button->height() + 2, qPrintable(button->objectName()));
    }
    for (const QGroupBox* box : form->findChildren<QGroupBox*>()) {
        // A 305-wide box needs a title narrower than 152 pixels.
        QVERIFY(box->fontMetrics().horizontalAdvance(box->title()) < box->width() / 2);
    }
    if (auto* jpeg = dynamic_cast<Tjpgus*>(form.get())) {
        for (const QLabel* label : {jpeg->Label1, jpeg->Label2}) {
            QVERIFY2(!label->geometry().intersects(jpeg->TB->geometry()), qPrintable(label->objectName()));
            QVERIFY2(jpeg->GroupBox1->contentsRect().contains(label->geometry()), qPrintable(label->objectName()));
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
        // The widest value is drawn whole, left of the step button.
        jpeg->SE->setText(QStringLiteral("100"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Only columns left of the step button's x are scanned, so the button's own drawing is
        // never counted as text.
        const QRect ink = InkColumns(jpeg->SE->grab().toImage(), jpeg->SE->UpDown()->x());
        const int inkWidth = jpeg->SE->fontMetrics().boundingRect(QStringLiteral("100")).width();
        // The measured ink may differ from the font's bounding width of "100" by at most one
        // pixel.
        QVERIFY2(qAbs(ink.width() - inkWidth) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(ink.width()).arg(inkWidth)));
    }
}

void TestFormatDialogs::groupBoxesHoldTheirControls_data() { textsFit_data(); }

void TestFormatDialogs::groupBoxesHoldTheirControls() {
    QFETCH(QString, kind);
    auto form = NewForm(kind);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const auto boxes = form->findChildren<QGroupBox*>();
    QVERIFY(!boxes.isEmpty());
    for (QGroupBox* box : boxes) {
        CheckGroupBox(box);
        // The loop stops at the first box that fails, so the log holds one failure per form.
        if (QTest::currentTestFailed()) return;
    }
}

void TestFormatDialogs::screenshots_data() { textsFit_data(); }

void TestFormatDialogs::screenshots() {
    QFETCH(QString, kind);
    auto form = NewForm(kind);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->grab().save(ScreenshotPath(QStringLiteral("vistrel-%1us.png").arg(kind))));
}

void TestFormatDialogs::choices_data() {
    QTest::addColumn<QString>("kind");
    // The openings, separated by "|", each a list of actions ending with the way out.
    QTest::addColumn<QString>("openings");
    QTest::addColumn<QString>("settings");
    // What the next opening shows.
    QTest::addColumn<QString>("shown");
    const auto row = [](const QString& kind, const QString& openings, const QString& settings, const QString& shown) {
        QTest::addRow("%s: %s", qPrintable(kind), qPrintable(openings)) << kind << openings << settings << shown;
    };

    const QString bmp = QStringLiteral("BmpPixelFormat=%1 BmpMonochrome=%2");
    // rb1 to rb7 pair with codes 7 down to 1 in the same order; the monochrome flag stays 0 in
    // these rows.
    const char* const bmpRadios[] = {"rb1", "rb2", "rb3", "rb4", "rb5", "rb6", "rb7"};
    const int bmpCodes[] = {7, 6, 5, 4, 3, 2, 1};
    for (int i = 0; i < 7; ++i) {
        row("bmp", QStringLiteral("%1 Да").arg(bmpRadios[i]), bmp.arg(bmpCodes[i]).arg(0), bmpRadios[i]);
    }
    // A refused opening keeps the starting values: code 6 with rb2 selected.
    row("bmp", "rb5 Нет", bmp.arg(6).arg(0), "rb2");
    row("bmp", "cb Да", bmp.arg(6).arg(1), "rb2 cb");
    row("bmp", "cb Нет", bmp.arg(6).arg(0), "rb2");
    // The first opening stores code 1 and the monochrome flag. The second picks rb4, clears cb and
    // is refused, so code 1 and cb remain and the next opening shows "rb7 cb".
    row("bmp", "rb7 cb Да | rb4 cb Нет", bmp.arg(1).arg(1), "rb7 cb");
    row("bmp", "rb3 Enter", bmp.arg(5).arg(0), "rb3");
    // Escape refuses, so the clicks on rb3 and cb are dropped.
    row("bmp", "rb3 cb Escape", bmp.arg(6).arg(0), "rb2");

    const QString jpg = QStringLiteral("JpegQuality=%1 JpegGrayscale=%2 JpegProgressive=%3");
    row("jpg", "Да", jpg.arg(75).arg(0).arg(0), "rb1 TB=75 SE=75");
    row("jpg", "rb2 CB TB=40 Да", jpg.arg(40).arg(1).arg(1), "rb2 CB TB=40 SE=40");
    row("jpg", "rb2 CB TB=40 Нет", jpg.arg(75).arg(0).arg(0), "rb1 TB=75 SE=75");
    // Typing in SE moves TB. The second opening's choices are refused, so 40 and both ticks from
    // the first remain.
    row("jpg", "rb2 CB SE=40 Да | rb1 CB SE=90 Нет", jpg.arg(40).arg(1).arg(1), "rb2 CB TB=40 SE=40");
    row("jpg", "rb2 Enter", jpg.arg(75).arg(1).arg(0), "rb2 TB=75 SE=75");
    // Enter and Escape in the spin edit still reach the buttons.
    row("jpg", "SE=20 Enter", jpg.arg(20).arg(0).arg(0), "rb1 TB=20 SE=20");
    row("jpg", "SE=20 Escape", jpg.arg(75).arg(0).arg(0), "rb1 TB=75 SE=75");

    for (const QString kind : {"pcx", "tga"}) {
        const QString depth =
            kind == QLatin1String("pcx") ? QStringLiteral("PcxPixelFormat=%1") : QStringLiteral("TgaPixelFormat=%1");
        row(kind, "Да", depth.arg(6), "rb1");
        // For pcx and tga, rb2 stores code 3 and rb1 code 6.
        row(kind, "rb2 Да", depth.arg(3), "rb2");
        row(kind, "rb2 Нет", depth.arg(6), "rb1");
        row(kind, "rb2 Да | rb1 Да", depth.arg(6), "rb1");
        row(kind, "rb2 Да | rb1 Нет", depth.arg(3), "rb2");
        row(kind, "rb2 Enter", depth.arg(3), "rb2");
        row(kind, "rb2 Escape", depth.arg(6), "rb1");
    }
}

void TestFormatDialogs::choices() {
    QFETCH(QString, kind);
    QFETCH(QString, openings);
    QFETCH(QString, settings);
    QFETCH(QString, shown);
    auto form = NewForm(kind);
    for (const QString& opening : openings.split(QLatin1Char('|'))) {
        // Skipping empty parts drops the spaces around "|".
        const QStringList actions = opening.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An opening counts as accepted when its last action is "Да" or "Enter"; any other ending
        // expects Rejected.
        const bool yes = actions.last() == QStringLiteral("Да") || actions.last() == QLatin1String("Enter");
        const int result = RunModal(*form, [&] {
            for (const QString& action : actions) Act(*form, action);
        });
        QCOMPARE(result, int(yes ? QDialog::Accepted : QDialog::Rejected));
    }
    QCOMPARE(Settings(kind), settings);
    // A further opening left by "Нет" must show the stored choices and leave Settings as they
    // were, which the next line checks.
    QCOMPARE(ShownAtOpening(*form), shown);
    QCOMPARE(Settings(kind), settings);
}

void TestFormatDialogs::closeRequestsAreRefused_data() { textsFit_data(); }

// Closing from outside neither stores nor restores: the form stays as the user left it.
void TestFormatDialogs::closeRequestsAreRefused() {
    QFETCH(QString, kind);
    auto form = NewForm(kind);
    const QString before = Settings(kind);
    bool stayed = false;
    QString shown;
    RunModal(*form, [&] {
        // rb2 is clicked first so that the shown state differs from a fresh opening where a form
        // starts on rb1.
        Act(*form, QStringLiteral("rb2"));
        const bool refused = !form->close();
        form->windowHandle()->close();
        // openbox keeps its close button whatever the hints say, and closes on Alt+F4: both ask
        // the window to close, which it refuses.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTest::qWait(200);
        // Visibility is read inside the modal run, before BitBtn2 ends it.
        stayed = refused && form->isVisible();
        shown = Shown(*form);
        form->BitBtn2->click();
    });
    QVERIFY(stayed);
    // The click on rb2 survives all three close requests.
    QVERIFY2(shown.startsWith(QLatin1String("rb2")), qPrintable(shown));
    // Leaving by BitBtn2 after the refused closes stores nothing.
    QCOMPARE(Settings(kind), before);
}

void TestFormatDialogs::qualityControlsFollowEachOther_data() {
    QTest::addColumn<int>("start");
    // "type TEXT" types over the spin edit's text, "clear" empties it, "append TEXT" types at its
    // end, "key K" / "tb K" press Up, Down, Home, End or Left in the spin edit / the track bar,
    // "up" and "down" click the step button.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    const auto row = [](int start, const QString& action, const QString& text, int position) {
        QTest::addRow("%s from %d", qPrintable(action), start) << start << action << text << position;
    };

    // 150 is clamped to 100, and 0 is raised to 1.
    row(75, "type 150", "100", 100);
    row(75, "type 0", "1", 1);
    row(75, "type 42", "42", 42);
    // An empty text reads as the minimum.
    row(75, "clear", "1", 1);
    // Anything but digits is refused.
    row(75, "type q", "75", 75);
    row(75, "type abc", "75", 75);
    row(75, "append x", "75", 75);
    // Non-digits are dropped as typed: "4x2" leaves "42", and "-5" leaves "5".
    row(75, "type 4x2", "42", 42);
    row(75, "type -5", "5", 5);
    row(75, "key Up", "76", 76);
    row(1, "key Down", "1", 1);
    row(100, "up", "100", 100);
    row(75, "down", "74", 74);
    row(75, "tb End", "100", 100);
    row(75, "tb Home", "1", 1);
    row(75, "tb Left", "74", 74);
}

void TestFormatDialogs::qualityControlsFollowEachOther() {
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(int, position);
    Tjpgus form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Moving TB must already rewrite SE's text, which the next check confirms before any action.
    form.TB->setValue(start);
    QCOMPARE(form.SE->text(), QString::number(start));

    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString argument = action.section(QLatin1Char(' '), 1);
    // An argument missing from this table gives Qt::Key's default value of 0.
    const QHash<QString, Qt::Key> keys = {{"Up", Qt::Key_Up},
                                          {"Down", Qt::Key_Down},
                                          {"Home", Qt::Key_Home},
                                          {"End", Qt::Key_End},
                                          {"Left", Qt::Key_Left}};
    const QRect button = form.SE->UpDown()->rect();
    if (verb == QLatin1String("type")) {
        TypeInto(form.SE, argument);
    } else if (verb == QLatin1String("clear")) {
        TypeInto(form.SE, QString());
    } else if (verb == QLatin1String("append")) {
        form.SE->end(false);
        QTest::keyClicks(form.SE, argument);
    } else if (verb == QLatin1String("key")) {
        QTest::keyClick(form.SE, keys.value(argument));
    } else if (verb == QLatin1String("tb")) {
        QTest::keyClick(form.TB, keys.value(argument));
    } else {
        // The upper quarter of the step button steps up and the lower quarter steps down. A button
        // 20 high is clicked at y 5 or y 15.
        const QPoint half(button.center().x(),
                          verb == QLatin1String("up") ? button.height() / 4 : button.height() * 3 / 4);
        QTest::mouseClick(form.SE->UpDown(), Qt::LeftButton, {}, half);
    }
    QCOMPARE(form.SE->text(), text);
    QCOMPARE(form.SE->Value(), position);
    QCOMPARE(form.TB->value(), position);
}

void TestFormatDialogs::spinEditValue_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << 1 << 100 << "42" << 42;
    // Value() reads the text without clamping. Text that is not a whole int, including one beyond
    // the int range, reads as the minimum.
    QTest::newRow("out of bounds is not clamped") << 1 << 100 << "150" << 150;
    QTest::newRow("signed") << 1 << 100 << "-7" << -7;
    QTest::newRow("empty") << 1 << 100 << "" << 1;
    QTest::newRow("letters") << 1 << 100 << "abc" << 1;
    QTest::newRow("lone sign") << 5 << 10 << "-" << 5;
    QTest::newRow("digits then letters") << 1 << 100 << "12a" << 1;
    QTest::newRow("beyond int") << 1 << 100 << "99999999999" << 1;
    // Minimum and maximum both 0 count as no bounds, and unreadable text then reads as 0.
    QTest::newRow("no bounds") << 0 << 0 << "x" << 0;
}

void TestFormatDialogs::spinEditValue() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, text);
    QFETCH(int, value);
    TSpinEdit edit;
    edit.SetMinValue(min);
    edit.SetMaxValue(max);
    edit.setText(text);
    QCOMPARE(edit.Value(), value);
    QCOMPARE(edit.text(), text);
}

void TestFormatDialogs::spinEditSetValue_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("step");  // 0: SetValue(value), else keys Up (+1) or Down (-1)
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside") << 1 << 100 << "75" << 0 << 40 << "40";
    // SetValue clamps to the bounds: 150 becomes 100 and −3 becomes 1.
    QTest::newRow("above") << 1 << 100 << "75" << 0 << 150 << "100";
    QTest::newRow("below") << 1 << 100 << "75" << 0 << -3 << "1";
    QTest::newRow("no bounds") << 0 << 0 << "75" << 0 << 150 << "150";
    QTest::newRow("Up at the maximum") << 1 << 100 << "100" << 1 << 0 << "100";
    // The letters read as the minimum 1, and Up adds 1, giving 2.
    QTest::newRow("Up from letters") << 1 << 100 << "abc" << 1 << 0 << "2";
    // With no bounds, Up at the int maximum and Down at the int minimum leave the text as it is.
    QTest::newRow("Up at the int maximum") << 0 << 0 << "2147483647" << 1 << 0 << "2147483647";
    QTest::newRow("Down at the int minimum") << 0 << 0 << "-2147483648" << -1 << 0 << "-2147483648";
}

void TestFormatDialogs::spinEditSetValue() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, start);
    QFETCH(int, step);
    QFETCH(int, value);
    QFETCH(QString, text);
    TSpinEdit edit;
    edit.SetMinValue(min);
    edit.SetMaxValue(max);
    edit.setText(start);
    if (step == 0) {
        edit.SetValue(value);
    } else {
        QTest::keyClick(&edit, step > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    QCOMPARE(edit.text(), text);
}

// Every change of the text is reported once; writing the value the text already shows is not a
// change, which is what ends the spin edit and track bar updating each other.
void TestFormatDialogs::spinEditOnChange() {
    TSpinEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(100);
    edit.SetValue(75);
    QSignalSpy changes(&edit, &TSpinEdit::OnChange);
    // Writing the value already shown reports nothing.
    edit.SetValue(75);
    QCOMPARE(changes.size(), 0);
    edit.SetValue(76);
    QCOMPARE(changes.size(), 1);
    QTest::keyClicks(&edit, QStringLiteral("12"));
    // Typing "12" changes the text twice, once per character, so the count goes from 1 to 3.
    QCOMPARE(changes.size(), 3);
    edit.setText(QStringLiteral("x"));
    // Text that is not a number is still a change and is reported.
    QCOMPARE(changes.size(), 4);
}

void TestFormatDialogs::spinEditTakesDigitsOnly_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");   // typed at the end of the text
    QTest::addColumn<QString>("pasted");  // then pasted at the end
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << ""
                             << "abc"
                             << ""
                             << "";
    QTest::newRow("digits among letters") << ""
                                          << "a1b2"
                                          << ""
                                          << "12";
    QTest::newRow("minus") << ""
                           << "-5"
                           << ""
                           << "5";
    QTest::newRow("plus") << ""
                          << "+5"
                          << ""
                          << "5";
    QTest::newRow("decimal point") << ""
                                   << "1.5"
                                   << ""
                                   << "15";
    QTest::newRow("space") << ""
                           << "1 2"
                           << ""
                           << "12";
    // A digit from another script is refused, and the text stays "7".
    QTest::newRow("other scripts' digits pasted") << "7"
                                                  << "" << QStringLiteral("\u0663") << "7";
    QTest::newRow("digits pasted") << "7"
                                   << ""
                                   << "42"
                                   << "742";
    QTest::newRow("letters pasted") << "7"
                                    << ""
                                    << "abc"
                                    << "7";
    // A paste with any non-digit is refused whole, while typed text loses only its non-digits.
    QTest::newRow("digits and letters pasted") << "7"
                                               << ""
                                               << "4a"
                                               << "7";
}

// Whatever reaches the edit from the keyboard or the clipboard, its text holds digits only.
void TestFormatDialogs::spinEditTakesDigitsOnly() {
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    TSpinEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(100);
    edit.setText(start);
    // The cursor goes to the end without selecting, so typing and pasting append rather than
    // replace.
    edit.end(false);
    QTest::keyClicks(&edit, typed);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        edit.paste();
    }
    QCOMPARE(edit.text(), text);
}

QTEST_MAIN(TestFormatDialogs)
#include "test_format_dialogs.moc"
