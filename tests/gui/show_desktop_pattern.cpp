// SPDX-License-Identifier: MIT
// Puts the test pattern, or a picture of the screen's size, on the desktop and saves what it put
// there as a PNG for scripts to compare against.
#include <QString>

#include <cstdio>

#include "tests/gui/desktop_pattern.h"

namespace {

QString PictureFile;

QImage Picture(const QSize&) { return QImage(PictureFile).convertToFormat(QImage::Format_RGB32); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: show_desktop_pattern OUTPUT.png [PICTURE]\n");
        return 2;
    }
    if (argc == 2) return ShowDesktopPattern().save(argv[1]) ? 0 : 1;
    PictureFile = QString::fromLocal8Bit(argv[2]);
    return ShowDesktopPattern(Picture).save(argv[1]) ? 0 : 1;
}
