// SPDX-License-Identifier: MIT
// shape: TShape, an outline over what lies below (the selection sh).
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>

namespace vistrel {

// An outline drawn over whatever lies below it: a one-pixel pen, no fill, so the pixels inside
// stay visible. The control covers the outlined area and takes the mouse there, but draws
// nothing itself: its four sides are thin controls beside it. Moving a control repaints all it
// covered and all it comes to cover, which for a rectangle of a 4K screen is most of the screen
// at every pointer move; moving the sides repaints only the old and new edges.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent);

    void SetPenColor(const QColor& colour);
    // Puts the control and its outline around `area`, in the parent's pixels.
    void SetBounds(const QRect& area);
    // Moves the outline alone; the control stays where it is. While a button holds the mouse, the
    // control that took the press gets every move wherever it lies: it need not follow until the
    // button is released.
    void SetOutline(const QRect& area);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    void PlaceSides();
    void ShowSides();

    QRect FOutline;
    // Top, bottom, left, right.
    std::array<QWidget*, 4> FSides{};
};

}  // namespace vistrel
