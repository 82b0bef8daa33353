// SPDX-License-Identifier: MIT
// shellink: TShellLink, a label that opens its link when clicked (ShellLink1).
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>

namespace vistrel {

// A label's font in the original sense: the face and its colour together.
struct TFont {
    QFont Font;
    QColor Color;
    bool operator==(const TFont&) const = default;
};

// A label that shows another font while the mouse is over it and opens its Link when clicked
// (a web address, a mailto: address or a file), through the desktop's handler for it.
class TShellLink : public QLabel {
    Q_OBJECT

public:
    explicit TShellLink(QWidget* parent = nullptr);

    // The label's own font and colour.
    TFont Font() const;
    void SetFont(const TFont& font);

    // Shown while the mouse is over the label; setting it copies the given font. The getter is
    // kept for the design: nothing in the program calls it.
    const TFont& FocusFont() const { return FFocusFont; }
    void SetFocusFont(const TFont& font) { FFocusFont = font; }

    // Empty: a click opens nothing. The getter is kept for the design: nothing in the program
    // calls it.
    const QString& Link() const { return FLink; }
    void SetLink(const QString& link) { FLink = link; }

    // Called after the font has changed to FocusFont, and after it has changed back.
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OpenLink();

    TFont FFocusFont;
    TFont FNormalFont;  // the label's font as it was when the mouse came in
    QString FLink;
    bool FPressed = false;
};

}  // namespace vistrel
