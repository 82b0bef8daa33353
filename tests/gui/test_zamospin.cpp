// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <utility>

#include "controls/zamospin.h"

using namespace vistrel;

namespace {

// Defaults give an integer edit whose MinValue and MaxValue are both 0, which the rows below
// expect to mean no bounds at all (see "no bounds" and "infinity without bounds leaves the text").
// The tables override single fields with designated initialisers, which C++ requires in
// declaration order, so the members must keep this order.
struct TSpinSettings {
    TValueType ValueType = vtInteger;
    int Decimal = 2;
    double MinValue = 0;
    double MaxValue = 0;
    double Increment = 1;
    bool EditorEnabled = true;
    bool ReadOnly = false;
    bool ArrowKeys = true;
};

// Counts the beeps instead of sounding them.
class TTestSpinEdit : public TzamoSpinEdit {
public:
    explicit TTestSpinEdit(const TSpinSettings& settings, QWidget* parent = nullptr) : TzamoSpinEdit(parent) {
        // The type first: an integer edit rounds its increment.
        SetValueType(settings.ValueType);
        // The narrowing cast means Decimal must stay within 0..255.
        SetDecimal(static_cast<std::uint8_t>(settings.Decimal));
        SetMinValue(settings.MinValue);
        SetMaxValue(settings.MaxValue);
        SetIncrement(settings.Increment);
        SetEditorEnabled(settings.EditorEnabled);
        SetReadOnly(settings.ReadOnly);
        SetArrowKeys(settings.ArrowKeys);
    }
    // The text as a user left it: no change event counted, not modified.
    void Start(const QString& text) {
        setText(text);
        // Cleared after setText so that the modified column in keys() and the check in stepButton
        // reflect only what the simulated input did.
        setModified(false);
    }
    // Mutable because the overridden Beep is const; each test reads it after the input to count
    // refused keys, clicks and commits.
    mutable int Beeps = 0;

protected:
    // Each refusal the widget reports through Beep adds one here, so no sound is played during the
    // run.
    void Beep() const override { ++Beeps; }
};

// All defaults: an integer edit with step 1 and no bounds.
const TSpinSettings Integer{};
// One decimal and a step of 0.1, so "2.0" steps up to "2.1".
const TSpinSettings Float1{.ValueType = vtFloat, .Decimal = 1, .Increment = 0.1};
// Two decimals, from the Decimal default, but the step stays 1.
const TSpinSettings Float2{.ValueType = vtFloat};

// One press and release per character of the string, with no modifiers.
QTestEventList Keys(const QString& typed) {
    QTestEventList events;
    events.addKeyClicks(typed);
    return events;
}

// Every key in the list gets the same modifiers, as with SelectAll below.
QTestEventList Keys(std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers modifiers = {}) {
    QTestEventList events;
    for (Qt::Key key : keys) events.addKeyClick(key, modifiers);
    return events;
}

// The lists own their events, so the second one's are copied.
QTestEventList operator+(QTestEventList first, const QTestEventList& second) {
    // first arrives by value, so the list's copy constructor has already cloned its own events;
    // appending second's pointers without clone() would leave two lists deleting the same event.
    for (const QTestEvent* event : second) first.append(event->clone());
    return first;
}

// Ctrl+A, put in front of cut, undo and shiftDelete so that they act on the whole text.
const QTestEventList SelectAll = Keys({Qt::Key_A}, Qt::ControlModifier);

// A dialog of the print-settings kind: "Да" is the default button, "Нет" rejects.
struct TDialog {
    QDialog form;
    // Both buttons are children of form, so the dialog deletes them, along with any edit a test
    // parents to form.
    QPushButton* yes = new QPushButton(QStringLiteral("Да"), &form);
    QPushButton* no = new QPushButton(QStringLiteral("Нет"), &form);
    TDialog() {
        form.resize(240, 120);
        yes->setGeometry(32, 80, 75, 25);
        no->setGeometry(130, 80, 75, 25);
        // As the default button, yes is what a Return or keypad Enter reaching the dialog clicks;
        // enterAndEscapeReachTheDialog counts those clicks.
        yes->setDefault(true);
        QObject::connect(yes, &QPushButton::clicked, &form, &QDialog::accept);
        QObject::connect(no, &QPushButton::clicked, &form, &QDialog::reject);
    }
    // Waits until the window is active before moving the focus, because focus given to a widget in
    // an inactive window may not arrive; TabFocusReason makes a line edit select all its text,
    // which leavingClampsTheText relies on.
    void Show(QWidget* focus) {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        focus->setFocus(Qt::TabFocusReason);
        // Polls, because the focus change can land after the call returns.
        QTRY_VERIFY(focus->hasFocus());
    }
};

// Renders the widget off screen through grab(), so the colour read is what the widget paints, not
// what another window covers on screen.
QColor PixelColor(QWidget& widget, int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

}  // namespace

// Needed for QTest::addColumn<TSpinSettings> and QFETCH to carry the settings through the data
// tables.
Q_DECLARE_METATYPE(TSpinSettings)

class TestZamoSpin : public QObject {
    Q_OBJECT

private slots:
    // Rows switch the process-wide default locale to ru_RU; resetting it before and after each row
    // keeps a Russian comma from leaking into the next one.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void writtenValueShowsInText_data();
    void writtenValueShowsInText();
    void textReadsAsValue_data();
    void textReadsAsValue();
    void keys_data();
    void keys();
    void composedText();
    void clipboard_data();
    void clipboard();
    void leavingClampsTheText_data();
    void leavingClampsTheText();
    void enterAndEscapeReachTheDialog_data();
    void enterAndEscapeReachTheDialog();
    void stepButton();
    void typeAndDecimalKeepTheNumber();
    void geometry_data();
    void geometry();
    void frame_data();
    void frame();
};

void TestZamoSpin::writtenValueShowsInText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<TSpinSettings>("settings");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TSpinSettings bounded1to5{.ValueType = vtFloat, .Decimal = 1, .MinValue = 1, .MaxValue = 5};
    const TSpinSettings float0{.ValueType = vtFloat, .Decimal = 0};
    const TSpinSettings float20{.ValueType = vtFloat, .Decimal = 20};
    const TSpinSettings integer0to5{.MinValue = 0, .MaxValue = 5};

    // The locale column goes to QLocale::setDefault; under ru_RU the decimal separator is a comma,
    // so 2.0 shows as "2,0".
    QTest::newRow("one decimal") << "C" << Float1 << 2.0 << "2.0";
    QTest::newRow("one decimal, Russian comma") << "ru_RU" << Float1 << 2.0 << "2,0";
    QTest::newRow("no bounds") << "C" << Float2 << -1234.5 << "-1234.50";
    // Written values are clamped into 1..5 first, then formatted with one decimal: 7 becomes
    // "5.0", -1 becomes "1.0".
    QTest::newRow("above the bounds") << "C" << bounded1to5 << 7.0 << "5.0";
    QTest::newRow("below the bounds") << "C" << bounded1to5 << -1.0 << "1.0";
    // Integer edits round halves to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
    QTest::newRow("integer half down to even") << "C" << Integer << 2.5 << "2";
    QTest::newRow("integer half up to even") << "C" << Integer << 3.5 << "4";
    QTest::newRow("integer negative half") << "C" << Integer << -2.5 << "-2";
    // -0.4 rounds to a negative zero, which is expected to show without a sign, as "0" here and
    // "0.00" in the next row.
    QTest::newRow("integer negative zero") << "C" << Integer << -0.4 << "0";
    QTest::newRow("decimal negative zero") << "C" << Float2 << -0.001 << "0.00";
    // Decimal edits round halves away from zero instead: 0.25 gives 0.3 and -0.25 gives -0.3, and
    // with no decimals 2.5 gives 3.
    QTest::newRow("decimal half away from zero") << "C" << Float1 << 0.25 << "0.3";
    QTest::newRow("decimal negative half") << "C" << Float1 << -0.25 << "-0.3";
    QTest::newRow("no decimals, half away from zero") << "C" << float0 << 2.5 << "3";
    QTest::newRow("2.675 is 2.67499... in binary") << "C" << Float2 << 2.675 << "2.68";
    // 999.96 with one decimal rounds up to 1000.0, one digit longer than the integer part written.
    QTest::newRow("carry into a new digit") << "C" << Float1 << 999.96 << "1000.0";
    QTest::newRow("carry from below one") << "C" << float0 << 0.6 << "1";
    // With 20 decimals the binary error of 0.1 and of 0.1 + 0.2 must not show: only 15 significant
    // digits are kept and the rest are zeros.
    QTest::newRow("15 significant digits, then zeros") << "C" << float20 << 0.1 << "0.10000000000000000000";
    QTest::newRow("sum noise hidden") << "C" << float20 << 0.1 + 0.2 << "0.30000000000000000000";
    QTest::newRow("large integer") << "C" << Integer << 1e20 << "100000000000000000000";
    // Infinity above bounds 0..5 clamps to 5; with no bounds, as with NaN, the text a new edit
    // shows ("0" or "0.00") stays.
    QTest::newRow("infinity clamped") << "C" << integer0to5 << inf << "5";
    QTest::newRow("infinity without bounds leaves the text") << "C" << Integer << inf << "0";
    QTest::newRow("NaN leaves the text") << "C" << Float2 << nan << "0.00";
}

void TestZamoSpin::writtenValueShowsInText() {
    QFETCH(QString, locale);
    QFETCH(TSpinSettings, settings);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));

    TTestSpinEdit edit(settings);
    // The text a freshly built edit shows, before any value is written.
    const QString before = edit.text();
    QSignalSpy changes(&edit, &TzamoSpinEdit::OnChange);
    edit.SetValue(value);
    QCOMPARE(edit.text(), text);
    // Writing the same number again leaves the text and raises nothing.
    edit.SetValue(value);
    // The first write is counted only when it changed the text, so the infinity and NaN rows,
    // which leave the text as it was, expect no OnChange at all; the second write must add none in
    // any row.
    QCOMPARE(changes.count(), text == before ? 0 : 1);
}

void TestZamoSpin::textReadsAsValue_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<TSpinSettings>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    // Both float bounds and integer bounds here: any text that is not a whole number in the
    // current locale is expected to read as MinValue.
    const TSpinSettings floatMin{.ValueType = vtFloat, .MinValue = 1.5, .MaxValue = 9};
    const TSpinSettings integerMin{.MinValue = 1.7, .MaxValue = 9};
    const TSpinSettings integerNegativeMin{.MinValue = -1.7, .MaxValue = 9};

    QTest::newRow("integer") << "C" << Integer << "42" << 42.0;
    QTest::newRow("integer with signs") << "C" << Integer << "-17" << -17.0;
    QTest::newRow("integer plus") << "C" << Integer << "+5" << 5.0;
    // 99999999999 exceeds a 32-bit int, so the integer reading must not go through one.
    QTest::newRow("integer beyond 32 bits") << "C" << Integer << "99999999999" << 99999999999.0;
    QTest::newRow("decimal") << "C" << floatMin << "2.5" << 2.5;
    QTest::newRow("decimal, Russian comma") << "ru_RU" << floatMin << "2,5" << 2.5;
    // A separator of the wrong locale, a group separator, an empty text, a lone sign, trailing
    // letters, "nan" and "inf" all fall back to MinValue 1.5.
    QTest::newRow("point under Russian") << "ru_RU" << floatMin << "2.5" << 1.5;
    QTest::newRow("comma under C") << "C" << floatMin << "2,5" << 1.5;
    QTest::newRow("group separator") << "C" << floatMin << "1,000" << 1.5;
    QTest::newRow("empty decimal") << "C" << floatMin << "" << 1.5;
    QTest::newRow("lone sign") << "C" << floatMin << "-" << 1.5;
    QTest::newRow("stray letters") << "C" << floatMin << "12abc" << 1.5;
    QTest::newRow("nan") << "C" << floatMin << "nan" << 1.5;
    QTest::newRow("inf") << "C" << floatMin << "inf" << 1.5;
    // For an integer edit the fallback is MinValue truncated toward zero: 1.7 gives 1 and -1.7
    // gives -1, not -2; "2.5" is not an integer text, so it falls back too.
    QTest::newRow("empty integer truncates MinValue") << "C" << integerMin << "" << 1.0;
    QTest::newRow("truncation toward zero") << "C" << integerNegativeMin << "" << -1.0;
    QTest::newRow("decimal text in an integer edit") << "C" << integerMin << "2.5" << 1.0;
}

void TestZamoSpin::textReadsAsValue() {
    QFETCH(QString, locale);
    QFETCH(TSpinSettings, settings);
    QFETCH(QString, text);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));

    TTestSpinEdit edit(settings);
    edit.Start(text);
    // Value() reads the current text each time; the next check proves that reading does not
    // rewrite the text.
    QCOMPARE(edit.Value(), value);
    QCOMPARE(edit.text(), text);
}

void TestZamoSpin::keys_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<TSpinSettings>("settings");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("text");
    // changes counts OnChange signals, beeps counts refused input, and modified is the line edit's
    // flag after the events.
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("modified");

    const TSpinSettings noEditor{.EditorEnabled = false};
    const TSpinSettings readOnly{.ReadOnly = true};
    const TSpinSettings noArrows{.ArrowKeys = false};
    const TSpinSettings upTo2{.ValueType = vtFloat, .Decimal = 1, .MinValue = 0, .MaxValue = 2, .Increment = 0.1};
    const TSpinSettings from05{.ValueType = vtFloat, .Decimal = 1, .MinValue = 0.5, .MaxValue = 5};
    const TSpinSettings to100{.MinValue = 0, .MaxValue = 100};
    const TSpinSettings from10{.MinValue = 10, .MaxValue = 20};
    const QTestEventList up = Keys({Qt::Key_Up});
    const QTestEventList down = Keys({Qt::Key_Down});
    const QTestEventList undo = Keys({Qt::Key_Backspace}, Qt::AltModifier);

    // Neither the place nor the number of signs is checked.
    QTest::newRow("digits and signs") << "C" << Integer << "" << Keys("+12-") << "+12-" << 4 << 0 << true;
    // "a" and the space are refused with one beep each, and only "2" gets through: one change, two
    // beeps.
    QTest::newRow("letters and space refused") << "C" << Integer << "1" << Keys("a 2") << "12" << 1 << 2 << true;
    QTest::newRow("point in a decimal edit") << "C" << Float2 << "2" << Keys(".5") << "2.5" << 2 << 0 << true;
    // A refused key changes nothing and leaves the edit unmodified.
    QTest::newRow("comma refused under C") << "C" << Float2 << "2" << Keys(",") << "2" << 0 << 1 << false;
    QTest::newRow("comma under Russian") << "ru_RU" << Float2 << "2" << Keys(",5") << "2,5" << 2 << 0 << true;
    QTest::newRow("point refused under Russian") << "ru_RU" << Float2 << "2" << Keys(".") << "2" << 0 << 1 << false;
    QTest::newRow("no separator in an integer") << "C" << Integer << "2" << Keys(".") << "2" << 0 << 1 << false;
    // Bounds are not applied while typing: "150" goes in over a maximum of 100, one change per
    // digit.
    QTest::newRow("out of bounds while typing") << "C" << to100 << "" << Keys("150") << "150" << 3 << 0 << true;
    QTest::newRow("Backspace") << "C" << Integer << "12" << Keys({Qt::Key_Backspace}) << "1" << 1 << 0 << true;
    // Without the editor the digit and Backspace each beep (two beeps); Home moves the cursor and
    // Delete there removes nothing, with no beep either.
    QTest::newRow("no editor: digit and Backspace refused, Delete does nothing")
        << "C" << noEditor << "12" << Keys("3") + Keys({Qt::Key_Backspace, Qt::Key_Home, Qt::Key_Delete}) << "12" << 0
        << 2 << false;
    // With the editor off, stepping still changes the text and marks it modified.
    QTest::newRow("no editor: the steps work") << "C" << noEditor << "1" << up << "2" << 1 << 0 << true;
    // A read-only edit beeps once for each refused step; with arrow keys off the keys are ignored
    // silently.
    QTest::newRow("read-only: steps refused") << "C" << readOnly << "1" << up + down << "1" << 0 << 2 << false;
    QTest::newRow("arrow keys off") << "C" << noArrows << "1" << up + down << "1" << 0 << 0 << false;
    QTest::newRow("Up by 0.1") << "C" << Float1 << "2.0" << up << "2.1" << 1 << 0 << true;
    QTest::newRow("Up by 0,1 under Russian") << "ru_RU" << Float1 << "2,0" << up << "2,1" << 1 << 0 << true;
    // Ten steps of 0.1 from 0.0 give "1.0" with ten changes, so the tenth step does not fall short
    // to 0.9.
    QTest::newRow("ten steps add up") << "C" << Float1 << "0.0" << up + up + up + up + up + up + up + up + up + up
                                      << "1.0" << 10 << 0 << true;
    // A step that would pass the bound leaves "2.0" as it is: no change, no beep, not modified.
    QTest::newRow("Up at the bound") << "C" << upTo2 << "2.0" << up << "2.0" << 0 << 0 << false;
    // From 1.0 one step of 1 would give 0.0, which clamps to 0.5; the second Down then changes
    // nothing, so only one change is counted.
    QTest::newRow("Down stops at the bound") << "C" << from05 << "1.0" << down + down << "0.5" << 1 << 0 << true;
    // A typed 150 above a maximum of 100 comes back inside the bounds on the next step: Down gives
    // "100".
    QTest::newRow("step clamps a typed number") << "C" << to100 << "150" << down << "100" << 1 << 0 << true;
    // Empty text reads as MinValue 10, so Up gives 11.
    QTest::newRow("step from empty text starts at MinValue") << "C" << from10 << "" << up << "11" << 1 << 0 << true;
    // The stepped value is formatted with the edit's decimals: "2" plus 0.1 shows "2.1".
    QTest::newRow("step re-formats") << "C" << Float1 << "2" << up << "2.1" << 1 << 0 << true;
    // Selecting all and typing 7 is one change, the undo back to "5" is another, and after the
    // undo the edit is no longer modified.
    QTest::newRow("Alt+Backspace undoes")
        << "C" << Integer << "5" << SelectAll + Keys("7") + undo << "5" << 2 << 0 << false;
    QTest::newRow("Enter and Escape leave the text")
        << "C" << Integer << "5" << Keys({Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) << "5" << 0 << 0 << false;
}

void TestZamoSpin::keys() {
    QFETCH(QString, locale);
    QFETCH(TSpinSettings, settings);
    QFETCH(QString, start);
    QFETCH(QTestEventList, events);
    QFETCH(QString, text);
    QFETCH(int, changes);
    QFETCH(int, beeps);
    QFETCH(bool, modified);
    QLocale::setDefault(QLocale(locale));

    TTestSpinEdit edit(settings);
    edit.Start(start);
    // Made after Start so that the starting setText is not counted.
    QSignalSpy changeSpy(&edit, &TzamoSpinEdit::OnChange);
    // The events are sent straight to the edit, so the widget needs neither a window nor the
    // focus.
    events.simulate(&edit);
    QCOMPARE(edit.text(), text);
    QCOMPARE(changeSpy.count(), changes);
    QCOMPARE(edit.Beeps, beeps);
    QCOMPARE(edit.isModified(), modified);
}

// Text from an input method or a compose sequence passes the same filter as typed keys.
void TestZamoSpin::composedText() {
    // An integer edit: the accented letter must be refused with one beep, while the committed "23"
    // is accepted whole after "1".
    TTestSpinEdit edit(Integer);
    edit.Start(QStringLiteral("1"));
    QInputMethodEvent letter;
    letter.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(&edit, &letter);
    QCOMPARE(edit.text(), QStringLiteral("1"));
    QCOMPARE(edit.Beeps, 1);

    QInputMethodEvent digits;
    digits.setCommitString(QStringLiteral("23"));
    QApplication::sendEvent(&edit, &digits);
    QCOMPARE(edit.text(), QStringLiteral("123"));
    QCOMPARE(edit.Beeps, 1);
}

void TestZamoSpin::clipboard_data() {
    QTest::addColumn<TSpinSettings>("settings");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<double>("value");

    // All three settings share bounds 3..9; the editor and read-only flags decide whether paste
    // and cut do anything.
    const TSpinSettings bounded{.MinValue = 3, .MaxValue = 9};
    const TSpinSettings noEditor{.MinValue = 3, .MaxValue = 9, .EditorEnabled = false};
    const TSpinSettings readOnly{.MinValue = 3, .MaxValue = 9, .ReadOnly = true};
    const QTestEventList paste = Keys({Qt::Key_V}, Qt::ControlModifier);
    const QTestEventList shiftInsert = Keys({Qt::Key_Insert}, Qt::ShiftModifier);
    const QTestEventList cut = SelectAll + Keys({Qt::Key_X}, Qt::ControlModifier);
    const QTestEventList shiftDelete = SelectAll + Keys({Qt::Key_Delete}, Qt::ShiftModifier);

    // The clipboard holds "abc" at the start, the edit "12" bounded by 3 and 9.
    QTest::newRow("paste letters") << bounded << paste << "12abc"
                                   << "abc" << 3.0;
    QTest::newRow("paste by Shift+Insert") << bounded << shiftInsert << "12abc"
                                           << "abc" << 3.0;
    // With the editor off or read-only, neither paste nor cut touches the text or the clipboard,
    // which keeps "abc".
    QTest::newRow("no editor: no paste") << noEditor << paste + shiftInsert << "12"
                                         << "abc" << 12.0;
    QTest::newRow("read-only: no paste") << readOnly << paste << "12"
                                         << "abc" << 12.0;
    // Cutting the selected "12" puts it on the clipboard and leaves an empty text, which reads as
    // 3.
    QTest::newRow("cut") << bounded << cut << ""
                         << "12" << 3.0;
    QTest::newRow("cut by Shift+Delete") << bounded << shiftDelete << ""
                                         << "12" << 3.0;
    QTest::newRow("no editor: no cut") << noEditor << cut + shiftDelete << "12"
                                       << "abc" << 12.0;
    QTest::newRow("read-only: no cut") << readOnly << cut << "12"
                                       << "abc" << 12.0;
}

void TestZamoSpin::clipboard() {
    QFETCH(TSpinSettings, settings);
    QFETCH(QTestEventList, events);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(double, value);

    // The clipboard belongs to the whole system, so each row sets it again before anything is
    // pasted or cut.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    TTestSpinEdit edit(settings);
    edit.Start(QStringLiteral("12"));
    events.simulate(&edit);
    QCOMPARE(edit.text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // Pasted letters and an empty text read as MinValue.
    QCOMPARE(edit.Value(), value);
}

void TestZamoSpin::leavingClampsTheText_data() {
    QTest::addColumn<TSpinSettings>("settings");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");

    const TSpinSettings to100{.MinValue = 0, .MaxValue = 100};
    const TSpinSettings float1to5{.ValueType = vtFloat, .Decimal = 1, .MinValue = 1, .MaxValue = 5};

    // Leaving brings a typed number back inside the bounds: 150 becomes 100 and -5 becomes 0.
    QTest::newRow("above") << to100 << "150"
                           << "100";
    QTest::newRow("below") << to100 << "-5"
                           << "0";
    // An empty text is left empty, and a number already inside the bounds keeps its own form:
    // "1.50" is not cut to one decimal.
    QTest::newRow("empty stays empty") << to100 << ""
                                       << "";
    QTest::newRow("inside is not re-formatted") << float1to5 << "1.50"
                                                << "1.50";
    // A clamped decimal number is formatted: 7 becomes "5.0"; with no bounds 150 stays as typed.
    QTest::newRow("decimal above") << float1to5 << "7"
                                   << "5.0";
    QTest::newRow("no bounds") << Integer << "150"
                               << "150";
}

void TestZamoSpin::leavingClampsTheText() {
    QFETCH(TSpinSettings, settings);
    QFETCH(QString, typed);
    QFETCH(QString, left);

    TDialog dialog;
    // Parented to the dialog's form, which deletes it; as the first child in tab order, Tab moves
    // the focus from it to the buttons.
    auto* edit = new TTestSpinEdit(settings, &dialog.form);
    edit->setGeometry(10, 10, 60, 22);
    dialog.Show(edit);
    QTest::keyClick(edit, Qt::Key_Delete);  // entering by Tab selected everything
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    QStringList textsOnExit;
    // Connected only after the typing, so just the leaving is recorded, together with the text the
    // edit holds at that moment.
    QObject::connect(edit, &TzamoSpinEdit::OnExit, edit, [&] { textsOnExit << edit->text(); });

    // Another window taking the focus is no leaving.
    QWidget other;
    // Showing and activating a second window takes away the active window but not the form's focus
    // widget, so nothing must be clamped yet.
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(dialog.form.focusWidget(), edit);
    QCOMPARE(textsOnExit, QStringList());

    // Back in the dialog, Tab is the real leaving that must clamp.
    dialog.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog.form));
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), left);
    // Leaving is reported once, with the clamped text already in place.
    QCOMPARE(textsOnExit, QStringList{left});
}

void TestZamoSpin::enterAndEscapeReachTheDialog_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("yesClicks");

    // The key column is an int because the data table stores a Qt::Key as a number; keypad Enter
    // is sent with KeypadModifier.
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted) << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted) << 1;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected) << 0;
}

void TestZamoSpin::enterAndEscapeReachTheDialog() {
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(int, yesClicks);

    TDialog dialog;
    auto* edit = new TTestSpinEdit(Float1, &dialog.form);
    edit->setGeometry(10, 10, 49, 22);
    edit->Start(QStringLiteral("2.0"));
    QSignalSpy changes(edit, &TzamoSpinEdit::OnChange);
    QSignalSpy yes(dialog.yes, &QPushButton::clicked);
    // -1 matches neither Accepted nor Rejected, so the check on result proves the key actually
    // closed the dialog.
    dialog.form.setResult(-1);
    dialog.Show(edit);

    // Enter and Escape must pass through the edit to the dialog: Enter clicks the default yes
    // button and accepts, Escape rejects without a click.
    QTest::keyClick(edit, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Polled, because the dialog hides after the key has been handled.
    QTRY_VERIFY(!dialog.form.isVisible());
    QCOMPARE(dialog.form.result(), result);
    QCOMPARE(yes.count(), yesClicks);
    // The edit itself must not react: the text stays, with no change and no beep.
    QCOMPARE(edit->text(), QStringLiteral("2.0"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(edit->Beeps, 0);
}

void TestZamoSpin::stepButton() {
    TDialog dialog;
    auto* edit = new TTestSpinEdit(Float1, &dialog.form);
    edit->setGeometry(10, 10, 49, 22);
    edit->Start(QStringLiteral("2.0"));
    QSignalSpy changes(edit, &TzamoSpinEdit::OnChange);
    // The focus starts on yes, so the next checks can prove that the click moves the focus to the
    // edit.
    dialog.Show(dialog.yes);

    TzamoUpDown* button = edit->UpDown();
    // 2 px below the top and 3 px above the bottom, so the clicks fall into the upper and lower
    // halves of the step button.
    const QPoint upper(button->width() / 2, 2);
    const QPoint lower(button->width() / 2, button->height() - 3);
    QTest::mouseClick(button, Qt::LeftButton, {}, upper);
    QCOMPARE(edit->text(), QStringLiteral("2.1"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(edit->isModified());
    // The click brings the focus, and does not select the text as Tab does.
    QVERIFY(edit->hasFocus());
    QVERIFY(!edit->hasSelectedText());

    // Two steps down from 2.1 give 1.9, making three changes in all.
    QTest::mouseClick(button, Qt::LeftButton, {}, lower);
    QTest::mouseClick(button, Qt::LeftButton, {}, lower);
    QCOMPARE(edit->text(), QStringLiteral("1.9"));
    QCOMPARE(changes.count(), 3);

    // A click that comes while the last one is still handled (a message box's event loop,
    // the button's repeat) is dropped.
    bool nested = false;
    // std::exchange sets nested on the first call and returns false only then, so only the first
    // OnChange clicks again, from inside the handler.
    const auto connection = QObject::connect(edit, &TzamoSpinEdit::OnChange, [&] {
        if (std::exchange(nested, true)) return;
        QTest::mouseClick(button, Qt::LeftButton, {}, upper);
    });
    // From 1.9 the outer click gives 2.0; the click made inside the handler must be dropped, so
    // the count rises by one only, to 4.
    QTest::mouseClick(button, Qt::LeftButton, {}, upper);
    QObject::disconnect(connection);
    QCOMPARE(edit->text(), QStringLiteral("2.0"));
    QCOMPARE(changes.count(), 4);

    // Read-only stops the step button too, with one beep for the click.
    edit->SetReadOnly(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, upper);
    QCOMPARE(edit->text(), QStringLiteral("2.0"));
    QCOMPARE(edit->Beeps, 1);

    // Disabling the edit must disable its step button, and enabling it must enable the button
    // again.
    edit->setEnabled(false);
    QVERIFY(!button->isEnabled());
    edit->setEnabled(true);
    QVERIFY(button->isEnabled());
}

void TestZamoSpin::typeAndDecimalKeepTheNumber() {
    TTestSpinEdit edit(Float2);
    // 0.4 is set while the edit is still decimal, so it is kept until the type changes.
    edit.SetIncrement(0.4);
    edit.Start(QStringLiteral("2.50"));
    edit.SetValueType(vtInteger);
    // Turning "2.50" into an integer edit rewrites the text as "2".
    QCOMPARE(edit.text(), QStringLiteral("2"));
    QCOMPARE(edit.Increment(), 1.0);  // 0.4 rounds to 0, which would never step

    // 2.5 is given while the edit is already integer, and the type then goes to decimal and back;
    // either way 2 is expected, not the 1 used when the step rounds to 0.
    edit.SetIncrement(2.5);
    edit.SetValueType(vtFloat);
    edit.SetValueType(vtInteger);
    QCOMPARE(edit.Increment(), 2.0);

    // The number became 2 when the type turned integer, so back at two decimals the text shows
    // "2.00", not "2.50"; SetDecimal(3) then re-formats it as "2.000".
    edit.SetValueType(vtFloat);
    QCOMPARE(edit.text(), QStringLiteral("2.00"));
    edit.SetDecimal(3);
    QCOMPARE(edit.text(), QStringLiteral("2.000"));
}

void TestZamoSpin::geometry_data() {
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
}

void TestZamoSpin::geometry() {
    QFETCH(bool, rightToLeft);
    QWidget form;
    form.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    TzamoSpinEdit edit(&form);
    edit.setGeometry(10, 10, 49, 22);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The button keeps clear of the frame on its side, the text keeps clear of the button.
    const QRect button = edit.UpDown()->geometry();
    // QRect::bottom() is top + height - 1, so height - 3 leaves a 2 px gap at the bottom, like the
    // 2 px at the top; the side gap, 3 px, is measured from the right edge, or from the left one
    // in right-to-left layouts.
    QCOMPARE(button.top(), 2);
    QCOMPARE(button.bottom(), edit.height() - 3);
    QCOMPARE(rightToLeft ? button.left() : edit.width() - 1 - button.right(), 3);
    const QMargins text = edit.textMargins();
    // The text margin on the button's side must be at least the button's width, so text never runs
    // under it.
    QVERIFY((rightToLeft ? text.left() : text.right()) >= button.width());

    const int minHeight = edit.MinEditHeight();
    QVERIFY(minHeight > edit.fontMetrics().height());
    // A height of 5 is raised to MinEditHeight, and the button keeps its 2 px gaps: minHeight - 4.
    // Heights above the minimum, such as 30, are kept.
    edit.resize(49, 5);
    QCOMPARE(edit.height(), minHeight);
    QCOMPARE(edit.UpDown()->height(), minHeight - 4);
    edit.resize(49, 30);
    QCOMPARE(edit.height(), 30);
}

void TestZamoSpin::frame_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("hot");
    // hot is expected both when the mouse is over the edit and when it has the focus.
    QTest::newRow("normal") << "normal" << false;
    QTest::newRow("mouse over") << "hot" << true;
    QTest::newRow("focused") << "focused" << true;
    QTest::newRow("disabled") << "disabled" << false;
}

// Looks at the inner top-left line (black when hot) and the window-coloured ring. With
// VISTREL_SCREENSHOTS set to a folder, the dialog is saved there as zamospin-STATE.png.
void TestZamoSpin::frame() {
    QFETCH(QString, state);
    QFETCH(bool, hot);

    TDialog dialog;
    // A fixed font at a fixed pixel size keeps the layout and the saved screenshots the same
    // between machines.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    dialog.form.setFont(font);
    auto* label = new QLabel(QStringLiteral("Ширина"), &dialog.form);
    label->setGeometry(10, 34, 60, 13);
    auto* edit = new TTestSpinEdit(Float1, &dialog.form);
    edit->setGeometry(10, 10, 49, 22);
    edit->SetAlignment(taRightJustify);
    edit->SetValue(15.7);
    auto* second = new TTestSpinEdit(Float1, &dialog.form);
    second->setGeometry(80, 10, 49, 22);
    // A second edit that is never hot, focused or disabled, kept as the resting reference for the
    // last pixel check.
    second->SetValue(2);
    // Only the "focused" row gives the edit the focus; the other rows put it on yes, so the edit
    // is not hot from focus.
    dialog.Show(state == QLatin1String("focused") ? static_cast<QWidget*>(edit) : dialog.yes);
    if (state == QLatin1String("hot")) {
        // The enter event is sent straight to the edit, giving the hover state without moving a
        // real mouse; the three points are local, scene and global positions.
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(115, 115));
        QApplication::sendEvent(edit, &enter);
    }
    // Disabled only after the dialog is shown, so the edit got its state as an enabled widget
    // first.
    if (state == QLatin1String("disabled")) edit->setEnabled(false);

    const QPalette colors = edit->palette();
    const QColor restColor = colors.color(QPalette::Button);
    // (1, 10) lies on the inner left line and (20, 1) on the inner top line: black when hot, the
    // Button colour at rest.
    QCOMPARE(PixelColor(*edit, 1, 10), hot ? QColor(Qt::black) : restColor);
    QCOMPARE(PixelColor(*edit, 20, 1), hot ? QColor(Qt::black) : restColor);
    // (2, 10) lies on the ring just inside the lines: the Base colour while enabled, the Button
    // colour when disabled.
    QCOMPARE(PixelColor(*edit, 2, 10), edit->isEnabled() ? colors.color(QPalette::Base) : restColor);
    QCOMPARE(PixelColor(*second, 1, 10), restColor);

    // Saved only when the variable names a folder; the checks above do not depend on it.
    if (const QByteArray folder = qgetenv("VISTREL_SCREENSHOTS"); !folder.isEmpty())
        dialog.form.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/zamospin-%1.png").arg(state));
}

// Creates the QApplication the widget tests need and runs every private slot, each data row in
// turn.
QTEST_MAIN(TestZamoSpin)
#include "test_zamospin.moc"
