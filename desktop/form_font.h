// SPDX-License-Identifier: MIT
// form_font: the face the forms were laid out for.
#pragma once

#include <QFont>

namespace vistrel {

// The face the program's forms were laid out for: the desktop's sans, 11 pixels high.
inline QFont FormFont() {
    constexpr int FormFontPixels = 11;
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(FormFontPixels);
    return face;
}

}  // namespace vistrel
