// SPDX-License-Identifier: MIT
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
    // The first and last row and column, whole pixels at any screen scale; a pen's line would
    // straddle them and reach into the pixels inside.
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, 1, FPenColor);
    painter.fillRect(0, h - 1, w, 1, FPenColor);
    painter.fillRect(0, 0, 1, h, FPenColor);
    painter.fillRect(w - 1, 0, 1, h, FPenColor);
}

}  // namespace vistrel
