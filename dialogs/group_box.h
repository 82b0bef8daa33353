// SPDX-License-Identifier: MIT
// group_box: the forms' group boxes, caption inside the frame.
#pragma once

#include <QPoint>
#include <QProxyStyle>

class QGroupBox;
class QRect;
class QString;
class QWidget;

namespace vistrel {

// Group boxes as the forms were drawn: a frame round the whole box with the caption inside it at
// the top, and the controls below the caption. Everything else, and checkable boxes, are drawn
// by the application's style; Fusion's own boxes put the caption above the frame, which then
// runs through controls placed as designed.
class TGroupBoxStyle : public QProxyStyle {
    Q_OBJECT

public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
};

// A group box of a form, drawn by TGroupBoxStyle.
QGroupBox* NewGroupBox(QWidget* form, const QString& name, const QString& caption, const QRect& geometry);

// Where a control designed at `position` in `parent` goes. In a group box the design counts from
// the box's inside, below its caption, and so does the result, from the box's contents rectangle;
// elsewhere the position stays as it is.
QPoint FromDesign(const QWidget* parent, QPoint position);

}  // namespace vistrel
