#include "controls/shape.h"

#include <QPainter>

namespace vistrel {

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void TShape::SetPenColor(const QColor& colour) {
    FPenColor = colour;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setPen(FPenColor);
    painter.setBrush(Qt::NoBrush);
    // A rectangle of w x h pixels: outline on the first and last row and column.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace vistrel
