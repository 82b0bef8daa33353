// group_boxes: checks that a group box's caption and controls sit inside it.
#pragma once

#include <QGroupBox>
#include <QImage>
#include <QtTest>

// The group box drawn alone, without its controls.
inline QImage BoxAlone(QGroupBox* box) {
    QImage image(box->size(), QImage::Format_RGB32);
    image.fill(box->palette().color(QPalette::Window));
    box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The first row, from the top, in which nearly every pixel differs from the background: the
// frame's top edge. -1 when there is none.
inline int FrameTopRow(const QImage& image, QColor background) {
    for (int y = 0; y < image.height(); ++y) {
        int marked = 0;
        for (int x = 0; x < image.width(); ++x) marked += qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 8;
        if (marked > image.width() * 8 / 10) return y;
    }
    return -1;
}

// Where the caption's dark text lies.
inline QRect CaptionInk(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The caption lies inside the frame, and every control inside the box's contents rectangle,
// below the caption.
inline void CheckGroupBox(QGroupBox* box) {
    const QImage alone = BoxAlone(box);
    const QRect caption = CaptionInk(alone);
    QVERIFY2(!caption.isEmpty(), qPrintable(box->objectName()));
    const int frameTop = FrameTopRow(alone, box->palette().color(QPalette::Window));
    QVERIFY2(frameTop >= 0 && frameTop < caption.top(),
             qPrintable(QStringLiteral("%1: frame at %2, caption from %3")
                            .arg(box->objectName())
                            .arg(frameTop)
                            .arg(caption.top())));
    for (const QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden()) continue;
        const QString where = QStringLiteral("%1 %2,%3 %4x%5 in %6, inside %7,%8 %9x%10, caption to %11")
                                  .arg(control->objectName())
                                  .arg(control->x())
                                  .arg(control->y())
                                  .arg(control->width())
                                  .arg(control->height())
                                  .arg(box->objectName())
                                  .arg(box->contentsRect().x())
                                  .arg(box->contentsRect().y())
                                  .arg(box->contentsRect().width())
                                  .arg(box->contentsRect().height())
                                  .arg(caption.bottom());
        QVERIFY2(box->contentsRect().contains(control->geometry()), qPrintable(where));
        QVERIFY2(control->y() > caption.bottom(), qPrintable(where));
    }
}
