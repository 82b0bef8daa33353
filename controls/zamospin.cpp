// SPDX-License-Identifier: MIT
#include "controls/zamospin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vistrel {

namespace {

// A decimal text shows at most this many significant digits; later ones are zeros.
const int SignificantDigits = 15;

const char16_t BackspaceChar = 8;
const char16_t EnterChar = 13;
const char16_t EscapeChar = 27;
const char16_t DeleteChar = 127;

// The frame takes three pixels on every side: a sunken edge, the hot line and a ring in the
// window colour. The step button sits inside the edge and the hot line, the text inside all
// three.
const int BorderHeight = 1;
const int ButtonTop = 2;
const int ButtonOuterGap = 3;
const int TextLeft = 4;
const int TextTop = 3;
const int TextBottom = 2;
// Keeps the last digit and the text cursor off the step button.
const int TextButtonGap = 1;
// QLineEdit adds these inside its text margins.
const int LineEditHMargin = 2;
const int LineEditVMargin = 1;

// Rounds a digit string, whose first digit stands for 10^(integerDigits - 1), half away from
// zero to its first `kept` digits.
void RoundDigits(std::string& digits, int& integerDigits, int kept) {
    if (kept < 0) {
        // Even the first digit lies below half the last kept place.
        digits.clear();
        return;
    }
    const bool up = digits[kept] >= '5';
    digits.resize(kept);
    if (!up) return;
    int i = kept - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {
        digits.insert(digits.begin(), '1');
        ++integerDigits;
    }
}

// The value in fixed-point notation with `decimals` digits after `separator`: first to 15
// significant digits, then rounded half away from zero to the decimals. Going through 15 digits
// keeps binary noise out of the text: 2.675 is stored as 2.67499999..., and shows as 2.68.
QString FixedText(double value, int decimals, const QString& separator) {
    // "d.dddddddddddddde+XX": the significant digits and the power of ten of the first one.
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.*e", SignificantDigits - 1, std::fabs(value));
    std::string digits = scientific[0] + std::string(scientific + 2, SignificantDigits - 1);
    int integerDigits = std::atoi(scientific + SignificantDigits + 2) + 1;

    const int kept = integerDigits + decimals;
    if (kept < SignificantDigits) RoundDigits(digits, integerDigits, kept);

    auto digitAt = [&](int i) { return i >= 0 && i < int(digits.size()) ? digits[i] : '0'; };
    std::string integerPart = integerDigits > 0 ? std::string() : std::string("0");
    for (int i = 0; i < integerDigits; ++i) integerPart += digitAt(i);
    std::string fraction;
    for (int i = 0; i < decimals; ++i) fraction += digitAt(integerDigits + i);

    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    QString text = QString::fromLatin1((value < 0 && !zero ? "-" : "") + integerPart);
    if (decimals > 0) text += separator + QString::fromLatin1(fraction);
    return text;
}

// The characters a key gives an edit: Backspace, Enter and Escape as their control characters;
// otherwise the key's printable text, none when Ctrl makes the key a shortcut.
QString KeyChars(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace: return QString(QChar(BackspaceChar));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(EnterChar));
    case Qt::Key_Escape: return QString(QChar(EscapeChar));
    }
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return {};
    const QString text = event.text();
    if (text.isEmpty() || text[0].unicode() < u' ' || text[0].unicode() == DeleteChar) return {};
    return text;
}

// Focus that moves to another window or into a popup comes back to the same control: it is
// neither entering nor leaving it.
bool EntersOrLeaves(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Right-to-left reading exchanges left and right; the result is absolute, since a line edit
// would otherwise mirror by the direction of its text.
Qt::Alignment QtAlignment(TAlignment alignment, bool rightToLeft) {
    if (alignment == taCenter) return Qt::AlignHCenter;
    const bool left = (alignment == taLeftJustify) != rightToLeft;
    return (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
}

}  // namespace

TzamoUpDown::TzamoUpDown(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Not the edit's text cursor: these are buttons.
    setCursor(Qt::ArrowCursor);
    RepeatTimer.setSingleShot(true);
    connect(&RepeatTimer, &QTimer::timeout, this, &TzamoUpDown::Repeat);
}

QRect TzamoUpDown::ArrowRect(TUDBtnType button) const {
    const int half = height() / 2;
    return button == btNext ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
}

std::optional<TUDBtnType> TzamoUpDown::ArrowAt(QPoint point) const {
    if (ArrowRect(btNext).contains(point)) return btNext;
    if (ArrowRect(btPrev).contains(point)) return btPrev;
    return std::nullopt;
}

bool TzamoUpDown::PressedArrowUnderMouse() const { return Pressed && ArrowAt(MousePos) == Pressed; }

void TzamoUpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (TUDBtnType button : {btNext, btPrev}) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = ArrowRect(button);
        const bool down = Pressed == button && PressedArrowUnderMouse();
        option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        const auto arrow = button == btNext ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown;
        style()->drawPrimitive(arrow, &option, &painter, this);
    }
}

void TzamoUpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    MousePos = event->position().toPoint();
    Pressed = ArrowAt(MousePos);
    if (!Pressed) return;
    update();
    Click(*Pressed);
    RepeatTimer.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
}

void TzamoUpDown::mouseMoveEvent(QMouseEvent* event) {
    MousePos = event->position().toPoint();
    update();
}

void TzamoUpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Release();
}

void TzamoUpDown::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) Release();
}

void TzamoUpDown::Click(TUDBtnType button) {
    if (InScroll) return;
    const QScopedValueRollback<bool> guard(InScroll, true);
    emit OnClick(button);
}

void TzamoUpDown::Repeat() {
    if (!Pressed) return;
    if (PressedArrowUnderMouse()) Click(*Pressed);
    RepeatTimer.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
}

void TzamoUpDown::Release() {
    Pressed.reset();
    RepeatTimer.stop();
    update();
}

TzamoSpinEdit::TzamoSpinEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setText(QStringLiteral("0"));
    SetAlignment(taLeftJustify);
    setMinimumHeight(MinEditHeight());
    CreateStepButton();
    SetTextRect();
    connect(this, &QLineEdit::textChanged, this, &TzamoSpinEdit::Change);
}

void TzamoSpinEdit::SetAlignment(TAlignment alignment) {
    FAlignment = alignment;
    setAlignment(QtAlignment(alignment, isRightToLeft()) | Qt::AlignVCenter);
}

void TzamoSpinEdit::SetDecimal(std::uint8_t decimal) {
    if (decimal == FDecimal) return;
    FDecimal = decimal;
    SetValue(Value());
}

void TzamoSpinEdit::SetEditorEnabled(bool editorEnabled) {
    FEditorEnabled = editorEnabled;
    UpdateEditing();
}

void TzamoSpinEdit::SetReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    UpdateEditing();
}

// Without the editor the line edit is read-only to the user, which refuses every edit
// (Delete, cut, paste, undo, drops, input methods) while the steps still write the text.
void TzamoSpinEdit::UpdateEditing() { setReadOnly(FReadOnly || !FEditorEnabled); }

void TzamoSpinEdit::SetValueType(TValueType valueType) {
    if (valueType == FValueType) return;
    // Read with the old type: "2.50" is no integer text, yet its number is kept.
    const double value = Value();
    FValueType = valueType;
    SetValue(value);
    if (valueType == vtInteger) {
        FIncrement = std::nearbyint(FIncrement);
        if (FIncrement == 0) FIncrement = 1;
    }
}

double TzamoSpinEdit::Value() const {
    bool ok = false;
    double value = 0;
    if (FValueType == vtFloat) {
        QLocale locale;
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(text(), &ok);
        // The parser also takes "inf" and "nan", which are no numbers for this edit.
        ok = ok && std::isfinite(value);
    } else {
        value = double(text().toLongLong(&ok));
    }
    if (ok) return value;
    return FValueType == vtFloat ? FMinValue : std::trunc(FMinValue);
}

void TzamoSpinEdit::SetValue(double value) {
    value = ClampValue(value);
    if (!std::isfinite(value)) return;
    const QString newText = FormatValue(value);
    if (newText != text()) setText(newText);
}

QString TzamoSpinEdit::FormatValue(double value) const {
    if (FValueType == vtFloat) return FixedText(value, FDecimal, QLocale().decimalPoint());
    // Halves go to the even neighbour.
    return FixedText(std::nearbyint(value), 0, QString());
}

double TzamoSpinEdit::ClampValue(double value) const {
    if (FMaxValue == FMinValue) return value;
    if (value < FMinValue) return FMinValue;
    if (value > FMaxValue) return FMaxValue;
    return value;
}

int TzamoSpinEdit::MinEditHeight() const { return fontMetrics().height() + 4 * BorderHeight + 1; }

bool TzamoSpinEdit::AcceptsChar(QChar key) const {
    const bool control = key.unicode() < u' ';
    const QString separator = QLocale().decimalPoint();
    const bool inSet = key == u'+' || key == u'-' || (key >= u'0' && key <= u'9') ||
                       (FValueType == vtFloat && separator == QString(key));
    if (!inSet && !control) return false;
    return FEditorEnabled || (control && key != QChar(BackspaceChar));
}

void TzamoSpinEdit::StepUp() { Step(FIncrement); }

void TzamoSpinEdit::StepDown() { Step(-FIncrement); }

void TzamoSpinEdit::Step(double delta) {
    if (FReadOnly) {
        Beep();
        return;
    }
    const QString before = text();
    {
        const QScopedValueRollback<bool> stepping(Stepping, true);
        SetValue(Value() + delta);
    }
    if (text().compare(before, Qt::CaseInsensitive) != 0) {
        setModified(true);
        Change();
    }
}

void TzamoSpinEdit::Change() {
    if (!Stepping) emit OnChange();
}

void TzamoSpinEdit::Beep() const { QApplication::beep(); }

void TzamoSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (FArrowKeys && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        key == Qt::Key_Up ? StepUp() : StepDown();
        return;
    }
    if (key == Qt::Key_Backspace && (event->modifiers() & Qt::AltModifier)) {
        undo();
        return;
    }
    const QString chars = KeyChars(*event);
    if (!std::all_of(chars.begin(), chars.end(), [this](QChar c) { return AcceptsChar(c); })) {
        Beep();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Up to the form, whose default or cancel button acts; the edit itself keeps no newline.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TzamoSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (std::all_of(commit.begin(), commit.end(), [this](QChar c) { return AcceptsChar(c); }))
        return QLineEdit::inputMethodEvent(event);
    Beep();
    // Keep the composition on screen, drop the refused text.
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&withoutCommit);
}

void TzamoSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entering by keyboard or from code selects the whole number; a click places the cursor.
    if (EntersOrLeaves(event->reason()) && event->reason() != Qt::MouseFocusReason) selectAll();
    update();
}

void TzamoSpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // While typing, a number out of bounds is kept; on leaving, the text shows the bound.
    if (EntersOrLeaves(event->reason())) {
        const double value = Value();
        if (ClampValue(value) != value) SetValue(value);
        emit OnExit();
    }
    update();
}

void TzamoSpinEdit::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    MouseInside = true;
    update();
}

void TzamoSpinEdit::leaveEvent(QEvent* event) {
    QLineEdit::leaveEvent(event);
    MouseInside = false;
    update();
}

void TzamoSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceStepButton();
    SetTextRect();
}

void TzamoSpinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange: setMinimumHeight(MinEditHeight()); break;
    case QEvent::LayoutDirectionChange:
        SetAlignment(FAlignment);
        PlaceStepButton();
        SetTextRect();
        break;
    case QEvent::StyleChange:
        PlaceStepButton();
        SetTextRect();
        break;
    default: break;
    }
}

void TzamoSpinEdit::CreateStepButton() {
    delete FUpDown;
    FUpDown = new TzamoUpDown(this);
    connect(FUpDown, &TzamoUpDown::OnClick, this, &TzamoSpinEdit::StepButtonClick);
    PlaceStepButton();
}

void TzamoSpinEdit::StepButtonClick(TUDBtnType button) {
    // A click on the button is a click on the control: the focus comes by mouse.
    if ((focusPolicy() & Qt::TabFocus) && isEnabled()) setFocus(Qt::MouseFocusReason);
    button == btNext ? StepUp() : StepDown();
}

void TzamoSpinEdit::PlaceStepButton() {
    if (!FUpDown) return;
    const int buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int left = isRightToLeft() ? ButtonOuterGap : width() - ButtonOuterGap - buttonWidth;
    FUpDown->setGeometry(left, ButtonTop, buttonWidth, height() - 2 * ButtonTop);
    update();
}

int TzamoSpinEdit::StepButtonWidth() const { return FUpDown ? FUpDown->width() : 0; }

void TzamoSpinEdit::SetTextRect() {
    const int nearSide = TextLeft - LineEditHMargin;
    const int buttonSide = StepButtonWidth() + ButtonOuterGap + TextButtonGap - LineEditHMargin;
    const int top = TextTop - LineEditVMargin;
    const int bottom = TextBottom - LineEditVMargin;
    if (isRightToLeft())
        setTextMargins(buttonSide, top, nearSide, bottom);
    else
        setTextMargins(nearSide, top, buttonSide, bottom);
}

bool TzamoSpinEdit::Hot() const { return hasFocus() || MouseInside; }

void TzamoSpinEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    PaintFrame(painter);
}

// A flat frame: a sunken outer edge; inside it the top and left lines black when hot and
// button-coloured at rest, the bottom and right lines of a sunken inner edge; then a ring in
// the window colour between frame and text.
void TzamoSpinEdit::PaintFrame(QPainter& painter) const {
    const QPalette& colors = palette();
    const int w = width();
    const int h = height();
    const QColor shadow = colors.color(QPalette::Dark);
    const QColor highlight = colors.color(QPalette::Light);
    painter.fillRect(0, 0, w - 1, 1, shadow);
    painter.fillRect(0, 0, 1, h - 1, shadow);
    painter.fillRect(0, h - 1, w, 1, highlight);
    painter.fillRect(w - 1, 0, 1, h, highlight);

    const QColor hot = Hot() ? QColor(Qt::black) : colors.color(QPalette::Button);
    painter.fillRect(1, 1, 1, h - 3, hot);
    painter.fillRect(1, 1, w - 3, 1, hot);
    const QColor light = colors.color(QPalette::Midlight);
    painter.fillRect(1, h - 2, w - 2, 1, light);
    painter.fillRect(w - 2, 1, 1, h - 2, light);

    painter.setPen(isEnabled() ? colors.color(QPalette::Base) : colors.color(QPalette::Button));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(2, 2, w - 5, h - 5);
}

}  // namespace vistrel
