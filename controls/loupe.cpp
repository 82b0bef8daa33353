// SPDX-License-Identifier: MIT
#include "controls/loupe.h"

#include <QPainter>

#include <algorithm>

namespace vistrel {

namespace {

constexpr int Magnified = TLoupe::Span * TLoupe::Zoom;
constexpr int LabelHeight = 16;
constexpr int Border = 1;
// Room between the pointer and the loupe, so that the cursor's shape stays clear of it too.
constexpr int PointerGap = 24;
const QColor GridColour(128, 128, 128, 96);

// A mark that shows on any colour: black on light pixels, white on dark ones.
QColor MarkColour(QRgb pixel) { return qGray(pixel) >= 128 ? Qt::black : Qt::white; }

}  // namespace

TLoupe::TLoupe(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(Magnified + 2 * Border, Magnified + LabelHeight + 2 * Border);
    hide();
}

void TLoupe::ShowAt(const QImage& picture, const QPoint& pixel, const QPoint& place, const QPoint& pointer) {
    const int half = Span / 2;
    FPlace = place;
    FPixels = QImage(Span, Span, QImage::Format_RGB32);
    FPixels.fill(Qt::black);
    QPainter copy(&FPixels);
    copy.drawImage(QPoint(0, 0), picture, QRect(pixel - QPoint(half, half), QSize(Span, Span)));
    copy.end();
    PlaceBeside(pointer);
    raise();
    show();
    update();
}

// Below and right of the pointer; on the other side of it where the parent ends.
void TLoupe::PlaceBeside(const QPoint& pointer) {
    const QSize room = parentWidget()->size();
    int x = pointer.x() + PointerGap;
    int y = pointer.y() + PointerGap;
    if (x + width() > room.width()) x = pointer.x() - PointerGap - width();
    if (y + height() > room.height()) y = pointer.y() - PointerGap - height();
    move(std::max(x, 0), std::max(y, 0));
}

QString TLoupe::Label() const {
    const QRgb pixel = FPixels.pixel(Span / 2, Span / 2);
    return QStringLiteral("%1,%2  #%3").arg(FPlace.x()).arg(FPlace.y()).arg(pixel & 0xffffff, 6, 16, QLatin1Char('0'));
}

void TLoupe::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    canvas.fillRect(rect(), palette().color(QPalette::Window));
    canvas.setPen(palette().color(QPalette::WindowText));
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect cells(Border, Border, Magnified, Magnified);
    canvas.drawImage(cells, FPixels);
    canvas.setPen(GridColour);
    for (int i = 1; i < Span; ++i) {
        canvas.drawLine(cells.left() + i * Zoom, cells.top(), cells.left() + i * Zoom, cells.bottom());
        canvas.drawLine(cells.left(), cells.top() + i * Zoom, cells.right(), cells.top() + i * Zoom);
    }
    const int half = Span / 2;
    canvas.setPen(MarkColour(FPixels.pixel(half, half)));
    canvas.drawRect(cells.left() + half * Zoom, cells.top() + half * Zoom, Zoom - 1, Zoom - 1);
    canvas.setPen(palette().color(QPalette::WindowText));
    canvas.drawText(QRect(Border, cells.bottom() + 1, Magnified, LabelHeight), Qt::AlignCenter, Label());
}

}  // namespace vistrel
