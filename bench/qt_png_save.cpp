// SPDX-License-Identifier: MIT
// qt_png_save: what the Qt screenshot tools do to save a grab, as one whole process to time
// against vistrel-convert: read a BMP, convert it to the 32-bit layout of a screen grab, and
// write it with QImageWriter's PNG defaults. Usage: qt_png_save INPUT.bmp OUTPUT.png

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: qt_png_save INPUT.bmp OUTPUT.png\n", stderr);
        return 2;
    }
    const QImage grab = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    QImageWriter writer(QString::fromLocal8Bit(argv[2]), "png");
    if (grab.isNull() || !writer.write(grab)) {
        std::fprintf(stderr, "qt_png_save: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
