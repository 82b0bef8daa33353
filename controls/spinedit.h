// SPDX-License-Identifier: MIT
// spinedit: TSpinEdit, the integer spin edit (SE of the JPEG settings).
#pragma once

#include <QLineEdit>

namespace vistrel {

class TzamoUpDown;

// A plain integer spin edit: a one-line edit with a step button inside its right edge. The
// number lives in the text, in which the user may type or paste digits only; Value reads it
// back. The step button and the Up and Down keys move the value by Increment within the bounds.
class TSpinEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // Equal bounds (both 0 at first) mean no bounds. A new bound leaves the text alone.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int minValue) { FMinValue = minValue; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int maxValue) { FMaxValue = maxValue; }
    // Kept for the design: nothing in the program calls Increment or SetIncrement.
    int Increment() const { return FIncrement; }
    void SetIncrement(int increment) { FIncrement = increment; }

    // The text as a decimal integer; text that is not one (empty, letters, a lone sign, out of
    // the int range) reads as MinValue. The text is not clamped.
    int Value() const;
    // Clamps to the bounds and writes the text only when it differs, so that a handler of
    // OnChange that sets the value it just read raises no further OnChange.
    void SetValue(int value);

    // Kept for the design: nothing in the program calls it.
    TzamoUpDown* UpDown() const { return FUpDown; }

signals:
    // The text changed, whoever changed it.
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int CheckValue(long long value) const;
    void Step(int delta);
    void PlaceStepButton();

    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    TzamoUpDown* FUpDown = nullptr;
};

}  // namespace vistrel
