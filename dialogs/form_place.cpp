#include "dialogs/form_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vistrel {

void CentreOnDesktop(QWidget* form) {
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QPoint topLeft = screen->geometry().center() - QPoint(form->width() / 2, form->height() / 2);
    // For a window, setGeometry() places the client area, while move() places the frame.
    form->setGeometry(QRect(topLeft, form->size()));
}

}  // namespace vistrel
