// SPDX-License-Identifier: MIT
// loupe: TLoupe, the magnifier beside the pointer while a drag is placed to the pixel.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace vistrel {

// The pixels of a picture around one of them, enlarged to a grid of whole pixels with that one
// marked, above a line with its position and colour. It lies beside the pointer, never under
// it, and lets every mouse event through to what lies below.
class TLoupe : public QWidget {
    Q_OBJECT

public:
    // Pixels of the picture across the loupe, and how many screen pixels each one takes.
    static constexpr int Span = 15;
    static constexpr int Zoom = 8;

    explicit TLoupe(QWidget* parent);

    // Shows the pixels around `pixel` of `picture` (its own pixels; outside it, black), labelled
    // with `place` (the desktop's coordinates), beside `pointer` (the parent's coordinates)
    // within the parent.
    void ShowAt(const QImage& picture, const QPoint& pixel, const QPoint& place, const QPoint& pointer);

    // The picture's pixels around the marked one, as the loupe draws them.
    const QImage& Pixels() const { return FPixels; }
    QPoint Place() const { return FPlace; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceBeside(const QPoint& pointer);
    QString Label() const;

    QImage FPixels;
    QPoint FPlace;
};

}  // namespace vistrel
