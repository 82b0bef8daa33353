// SPDX-License-Identifier: MIT
#include "dialogs/group_box.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGroupBox>

namespace vistrel {

namespace {

// The frame is drawn with a one-pixel pen, and the caption and contents are measured inside it.
const int FrameWidth = 1;
// Between the frame and the caption or the contents.
const int Padding = 1;
// The caption starts this far in from the left edge. visualRect mirrors it for right-to-left
// layouts.
const int CaptionIndent = 8;
// The inside of a group box as the forms were drawn: below a caption 13 pixels high, within a
// two-pixel frame.
const QPoint DesignedInside(2, 15);

// Returns the option only for a group box without a check box. Anything else gets null, so callers
// hand it to the base style unchanged.
const QStyleOptionGroupBox* PlainGroupBox(QStyle::ComplexControl control, const QStyleOptionComplex* option) {
    if (control != QStyle::CC_GroupBox) return nullptr;
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (!box || (box->subControls & QStyle::SC_GroupBoxCheckBox)) return nullptr;
    return box;
}

// A box with no caption gets no caption band, so its contents start just under the frame.
int CaptionHeight(const QStyleOptionGroupBox& box) { return box.text.isEmpty() ? 0 : box.fontMetrics.height(); }

// One style for every box, freed with the application.
TGroupBoxStyle* GroupBoxStyle() {
    // QPointer turns null if the style is destroyed, and the next call then makes a new one.
    static QPointer<TGroupBoxStyle> style;
    if (!style) {
        style = new TGroupBoxStyle;
        // With qApp as its parent, the style is deleted together with the application.
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

QRect TGroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                     const QWidget* widget) const {
    const QStyleOptionGroupBox* box = PlainGroupBox(control, option);
    if (!box) return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect& r = option->rect;
    switch (subControl) {
    case SC_GroupBoxFrame: return r;
    // For a box of rect (0,0,305,105), the caption is placed at (8,1), as wide as its text and one
    // font line high.
    case SC_GroupBoxLabel: {
        const int width = box->fontMetrics.horizontalAdvance(box->text);
        const QRect caption(r.left() + CaptionIndent, r.top() + FrameWidth, width, CaptionHeight(*box));
        return visualRect(option->direction, r, caption);
    }
    case SC_GroupBoxContents: {
        const int inset = FrameWidth + Padding;
        // With a 13-pixel caption, the contents start at (2, 1+13+1) = (2,15), which is exactly
        // DesignedInside.
        return r.adjusted(inset, FrameWidth + CaptionHeight(*box) + Padding, -inset, -inset);
    }
    default: return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void TGroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const QStyleOptionGroupBox* box = PlainGroupBox(control, option);
    if (!box) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->save();
    if (box->subControls & SC_GroupBoxFrame) {
        painter->setPen(box->palette.color(QPalette::Dark));
        painter->setBrush(Qt::NoBrush);
        // The one-pixel adjustment keeps the outline inside the rect, since a rectangle outlined
        // with a one-pixel pen covers one pixel more than the rect's width and height.
        painter->drawRect(subControlRect(control, option, SC_GroupBoxFrame, widget).adjusted(0, 0, -1, -1));
    }
    if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()) {
        int alignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        // Mnemonic underlines are hidden unless the style asks to show shortcuts.
        if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget)) alignment |= Qt::TextHideMnemonic;
        // The text uses the WindowText colour and is greyed when the box is disabled.
        proxy()->drawItemText(painter, subControlRect(control, option, SC_GroupBoxLabel, widget), alignment,
                              box->palette, box->state & State_Enabled, box->text, QPalette::WindowText);
    }
    painter->restore();
}

QGroupBox* NewGroupBox(QWidget* form, const QString& name, const QString& caption, const QRect& geometry) {
    auto* box = new QGroupBox(caption, form);
    box->setObjectName(name);
    // Every box shares the single style from GroupBoxStyle.
    box->setStyle(GroupBoxStyle());
    box->setGeometry(geometry);
    return box;
}

// Shifts a position designed against DesignedInside onto the box's real contents. For example, if
// the contents start at (2,16), the designed point (90,16) becomes (90,17). Parents that are not
// group boxes get the position unchanged.
QPoint FromDesign(const QWidget* parent, QPoint position) {
    const auto* box = qobject_cast<const QGroupBox*>(parent);
    if (!box) return position;
    return box->contentsRect().topLeft() + position - DesignedInside;
}

}  // namespace vistrel
