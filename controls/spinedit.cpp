// SPDX-License-Identifier: MIT
#include "controls/spinedit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <limits>

#include "controls/zamospin.h"

namespace vistrel {

namespace {

// Narrow enough to leave three digits room in a 41-pixel edit.
const int StepButtonWidth = 13;

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent) {
    // Typed or pasted, anything but ASCII digits is refused: the value is a count, and other text
    // would read silently as the minimum. Text set by the program is not checked.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    FUpDown = new TzamoUpDown(this);
    connect(FUpDown, &TzamoUpDown::OnClick, this, [this](TUDBtnType button) {
        // A click on the button is a click on the control: the focus comes by mouse.
        setFocus(Qt::MouseFocusReason);
        Step(button == btNext ? FIncrement : -FIncrement);
    });
    PlaceStepButton();
    connect(this, &QLineEdit::textChanged, this, &TSpinEdit::OnChange);
}

int TSpinEdit::Value() const {
    bool ok = false;
    const int value = text().toInt(&ok);
    return ok ? value : FMinValue;
}

void TSpinEdit::SetValue(int value) {
    const QString newText = QString::number(CheckValue(value));
    if (newText != text()) setText(newText);
}

int TSpinEdit::CheckValue(long long value) const {
    if (FMinValue != FMaxValue) value = std::clamp<long long>(value, FMinValue, FMaxValue);
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// In 64 bits, so that a step past the int range stops at its end.
void TSpinEdit::Step(int delta) { SetValue(CheckValue(static_cast<long long>(Value()) + delta)); }

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? FIncrement : -FIncrement);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceStepButton();
}

void TSpinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange) PlaceStepButton();
}

// Inside the frame at the right edge; the text stops where the button begins.
void TSpinEdit::PlaceStepButton() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    FUpDown->setGeometry(width() - frame - StepButtonWidth, frame, StepButtonWidth, height() - 2 * frame);
    setTextMargins(0, 0, StepButtonWidth, 0);
}

}  // namespace vistrel
