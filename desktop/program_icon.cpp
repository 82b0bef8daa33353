// SPDX-License-Identifier: MIT
#include "desktop/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped here at global scope and
// called from ProgramIcon.
static void InitProgramIconResources() { Q_INIT_RESOURCE(program_icon); }

namespace vistrel {

namespace {

constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128};

}  // namespace

QIcon ProgramIcon() {
    InitProgramIconResources();
    QSvgRenderer renderer(QStringLiteral(":/vistrel/vistrel.svg"));
    QIcon icon;
    for (const int size : IconSizes) {
        QPixmap pixmap(size, size);
        // Without the fill, pixels the drawing leaves transparent would keep the pixmap's
        // uninitialised contents.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // The painter is ended before the pixmap is added to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vistrel
