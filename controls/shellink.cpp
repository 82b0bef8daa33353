// SPDX-License-Identifier: MIT
#include "controls/shellink.h"

#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

namespace vistrel {

TShellLink::TShellLink(QWidget* parent) : QLabel(parent) {
    FFocusFont = Font();
    FNormalFont = Font();
}

TFont TShellLink::Font() const { return {font(), palette().color(QPalette::WindowText)}; }

void TShellLink::SetFont(const TFont& font) {
    setFont(font.Font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, font.Color);
    setPalette(colours);
}

void TShellLink::enterEvent(QEnterEvent* event) {
    FNormalFont = Font();
    SetFont(FFocusFont);
    if (OnMouseEnter) OnMouseEnter();
    QLabel::enterEvent(event);
}

void TShellLink::leaveEvent(QEvent* event) {
    SetFont(FNormalFont);
    if (OnMouseLeave) OnMouseLeave();
    QLabel::leaveEvent(event);
}

void TShellLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FPressed = true;
    QLabel::mousePressEvent(event);
}

// A click is a left press and release on the label, as for a button.
void TShellLink::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) FPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (clicked) OpenLink();
}

// Like the shell's "open": a URL goes to its handler, anything else is taken for a file,
// relative to the current folder. A link nobody can open fails silently.
void TShellLink::OpenLink() {
    if (FLink.isEmpty()) return;
    QDesktopServices::openUrl(QUrl::fromUserInput(FLink, QDir::currentPath(), QUrl::AssumeLocalFile));
}

}  // namespace vistrel
