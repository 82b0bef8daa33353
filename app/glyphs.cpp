// SPDX-License-Identifier: MIT
#include "app/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vistrel {

namespace {

// Each glyph is 16 by 16 pixels, so the drawings use coordinates 0 to 15.
constexpr int GlyphSize = 16;

using TDrawing = std::function<void(QPainter&, const QColor& ink, const QColor& fill)>;

QPixmap Draw(const TDrawing& drawing, const QColor& ink, const QColor& fill) {
    QPixmap pixmap(GlyphSize, GlyphSize);
    // Only the pixels that are drawn show; the rest stays transparent on any button background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Without antialiasing, one-pixel lines stay on whole pixels instead of blurring across two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawing(painter, ink, fill);
    return pixmap;
}

// The disabled image is the same drawing in greys, as the platform's buttons show it.
QIcon Glyph(const TDrawing& drawing, const QColor& ink, const QColor& fill) {
    QIcon icon;
    icon.addPixmap(Draw(drawing, ink, fill), QIcon::Normal);
    // The disabled image uses a fixed mid-grey ink and light-grey fill, whatever colors the normal
    // image has.
    icon.addPixmap(Draw(drawing, QColor(128, 128, 128), QColor(212, 212, 212)), QIcon::Disabled);
    return icon;
}

void Floppy(QPainter& p, const QColor& ink, const QColor& fill) {
    p.setPen(ink);
    p.setBrush(fill);
    // With a one-pixel pen, drawRect covers width + 1 pixels: (1, 1, 13, 13) outlines pixels 1 to
    // 14, inside the 16-pixel square.
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.fillRect(8, 2, 2, 3, ink);
    p.drawRect(3, 9, 9, 5);
}

void Sheets(QPainter& p, const QColor& ink, const QColor& fill) {
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 8, 10);
    p.setBrush(fill);
    p.drawRect(6, 4, 8, 11);
    // This draws three text lines on the front sheet, at y 7, 9 and 11.
    for (int y = 7; y <= 12; y += 2) p.drawLine(8, y, 12, y);
}

void PrinterShape(QPainter& p, const QColor& ink, const QColor& fill) {
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(fill);
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);
    p.fillRect(11, 8, 2, 1, ink);
}

void Door(QPainter& p, const QColor& ink, const QColor& fill) {
    p.setPen(ink);
    p.setBrush(fill);
    p.drawRect(2, 1, 7, 13);
    // The arrow points right, with its tip at (15, 8) and a shaft running from x 6 to 11, over the
    // door's edge.
    QPainterPath arrow;
    arrow.moveTo(15, 8);
    arrow.lineTo(11, 4);
    arrow.lineTo(11, 6);
    arrow.lineTo(6, 6);
    arrow.lineTo(6, 10);
    arrow.lineTo(11, 10);
    arrow.lineTo(11, 12);
    arrow.closeSubpath();
    p.setBrush(ink);
    p.drawPath(arrow);
}

}  // namespace

// Each glyph pairs a drawing with its own ink and fill; only the disabled image is shared grey.
QIcon SaveGlyph() { return Glyph(Floppy, QColor(0, 0, 128), QColor(64, 96, 200)); }
QIcon CopyGlyph() { return Glyph(Sheets, QColor(0, 0, 0), QColor(255, 255, 192)); }
QIcon PrintGlyph() { return Glyph(PrinterShape, QColor(0, 0, 0), QColor(192, 192, 192)); }
QIcon ExitGlyph() { return Glyph(Door, QColor(128, 0, 0), QColor(200, 160, 96)); }

}  // namespace vistrel
