// SPDX-License-Identifier: MIT
#include "controls/shape.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vistrel {

namespace {

// One side of the outline: a strip of the pen's colour that the mouse passes through.
class TSide : public QWidget {
public:
    explicit TSide(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // It fills every pixel it covers: nothing below needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

    void SetColor(const QColor& colour) {
        FColor = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), FColor); }

private:
    QColor FColor = Qt::black;
};

}  // namespace

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    for (QWidget*& side : FSides) side = new TSide(parent);
}

void TShape::SetPenColor(const QColor& colour) {
    for (QWidget* side : FSides) static_cast<TSide*>(side)->SetColor(colour);
}

void TShape::SetBounds(const QRect& area) {
    setGeometry(area);
    SetOutline(area);
}

void TShape::SetOutline(const QRect& area) {
    if (area == FOutline) return;
    FOutline = area;
    PlaceSides();
}

// The first and last row and column, whole pixels at any screen scale.
void TShape::PlaceSides() {
    const QRect& a = FOutline;
    FSides[0]->setGeometry(a.left(), a.top(), a.width(), 1);
    FSides[1]->setGeometry(a.left(), a.bottom(), a.width(), 1);
    FSides[2]->setGeometry(a.left(), a.top(), 1, a.height());
    FSides[3]->setGeometry(a.right(), a.top(), 1, a.height());
    ShowSides();
}

void TShape::ShowSides() {
    const bool shown = isVisibleTo(parentWidget()) && !FOutline.isEmpty();
    for (QWidget* side : FSides) side->setVisible(shown);
}

void TShape::setVisible(bool visible) {
    QWidget::setVisible(visible);
    ShowSides();
}

bool TShape::event(QEvent* event) {
    // The sides lie just under the control, wherever it is put among its siblings.
    if (event->type() == QEvent::ZOrderChange)
        for (QWidget* side : FSides) side->stackUnder(this);
    return QWidget::event(event);
}

}  // namespace vistrel
