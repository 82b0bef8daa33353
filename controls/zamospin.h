// SPDX-License-Identifier: MIT
// zamospin: TzamoSpinEdit, the decimal spin edit, and its step button TzamoUpDown.
#pragma once

#include <QLineEdit>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace vistrel {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TValueType { vtInteger, vtFloat };
// The arrows of the step button: btNext is the upper one, btPrev the lower one.
enum TUDBtnType { btNext, btPrev };

// The step button: an upper and a lower arrow in one narrow column. Each press is one click;
// holding an arrow repeats the click at the style's spin-box rate.
class TzamoUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TzamoUpDown(QWidget* parent = nullptr);

signals:
    void OnClick(vistrel::TUDBtnType Button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect ArrowRect(TUDBtnType button) const;
    std::optional<TUDBtnType> ArrowAt(QPoint point) const;
    bool PressedArrowUnderMouse() const;
    void Click(TUDBtnType button);
    void Repeat();
    void Release();

    // Guards against a click whose handler ends up clicking again (a nested event loop).
    bool InScroll = false;
    std::optional<TUDBtnType> Pressed;
    QPoint MousePos;
    QTimer RepeatTimer;
};

// A one-line edit for an integer or decimal number with a step button inside its right edge,
// optional bounds and a flat two-pixel frame that darkens while the mouse is over the control
// or it has the focus. The number lives in the text: reading Value parses the text, writing
// Value formats it, with the decimal separator of QLocale().
class TzamoSpinEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TzamoSpinEdit(QWidget* parent = nullptr);

    // The edit's properties. Kept for the design: nothing in the program calls Alignment,
    // ArrowKeys, SetArrowKeys, Decimal, EditorEnabled, SetEditorEnabled, Increment, ValueType,
    // ReadOnly, SetReadOnly or UpDown.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    // The Up and Down keys step the value.
    bool ArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool arrowKeys) { FArrowKeys = arrowKeys; }
    // Digits after the decimal separator of a vtFloat text; a change re-formats the text.
    std::uint8_t Decimal() const { return FDecimal; }
    void SetDecimal(std::uint8_t decimal);
    // When false the user may not type, delete, cut or paste: only the steps change the text.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool editorEnabled);
    double Increment() const { return FIncrement; }
    void SetIncrement(double increment) { FIncrement = increment; }
    // Equal bounds (both 0 at first) mean no bounds. A new bound leaves the text alone.
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double maxValue) { FMaxValue = maxValue; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double minValue) { FMinValue = minValue; }
    TValueType ValueType() const { return FValueType; }
    // Keeps the number: "2.50" becomes "2" as an integer, "5" becomes "5.00" as a decimal.
    // An integer edit rounds its Increment, and takes 1 for an Increment of 0.
    void SetValueType(TValueType valueType);
    // Text that is not a number (empty, a lone sign, stray characters) reads as MinValue, or
    // MinValue truncated toward zero for vtInteger; the text is left as it is.
    double Value() const;
    // Clamps, formats and replaces the text if it differs, which raises OnChange. A value that
    // is not a finite number leaves the text alone.
    void SetValue(double value);
    // A read-only edit refuses the steps with a beep; an edit whose editor is disabled does not.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    double ClampValue(double value) const;
    // The least height the font allows; a smaller height is raised to it.
    int MinEditHeight() const;
    TzamoUpDown* UpDown() const { return FUpDown; }

    // '+', '-', the digits, the decimal separator for vtFloat, and control characters; with the
    // editor disabled only control characters other than Backspace.
    virtual bool AcceptsChar(QChar key) const;
    // A step at a bound leaves the text as it is and raises no OnChange.
    virtual void StepUp();
    virtual void StepDown();

signals:
    // The text changed: once per step, once per keystroke or paste, once per Value that
    // changed the text.
    void OnChange();
    // The focus left the control for another control of its window, after the text shows any
    // clamped number. Focus going to another window or a popup is no leaving.
    void OnExit();

protected:
    // Refused keys and refused steps; a seam for tests.
    virtual void Beep() const;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Editing goes through SetReadOnly and SetEditorEnabled, which together decide it.
    using QLineEdit::setReadOnly;

    QString FormatValue(double value) const;
    void Step(double delta);
    void Change();
    void UpdateEditing();
    void CreateStepButton();
    void StepButtonClick(TUDBtnType button);
    void PlaceStepButton();
    int StepButtonWidth() const;
    void SetTextRect();
    bool Hot() const;
    void PaintFrame(QPainter& painter) const;

    TAlignment FAlignment = taLeftJustify;
    double FMinValue = 0;
    double FMaxValue = 0;
    double FIncrement = 1;
    std::uint8_t FDecimal = 2;
    // True while a step writes the text, so that the step raises one OnChange of its own.
    bool Stepping = false;
    bool FEditorEnabled = true;
    TValueType FValueType = vtInteger;
    bool FArrowKeys = true;
    bool FReadOnly = false;
    TzamoUpDown* FUpDown = nullptr;
    bool MouseInside = false;
};

}  // namespace vistrel
