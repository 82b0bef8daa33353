// SPDX-License-Identifier: MIT
// shape: TShape, an outline over what lies below (the selection sh).
#pragma once

#include <QColor>
#include <QWidget>

namespace vistrel {

// An outline drawn over whatever lies below it: a one-pixel pen, no fill, so the pixels inside
// stay visible.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    void SetPenColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FPenColor = Qt::black;
};

}  // namespace vistrel
