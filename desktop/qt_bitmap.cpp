// SPDX-License-Identifier: MIT
#include "desktop/qt_bitmap.h"

namespace vistrel {

QImage ToQImage(const TBitmap& bitmap) {
    // A copy is converted to pfDevice so that every row reads as four bytes per pixel (blue,
    // green, red, filler), whatever the source format; the caller's bitmap is left unchanged.
    TBitmap device = bitmap;
    device.SetPixelFormat(pfDevice);
    QImage image(device.Width(), device.Height(), QImage::Format_RGB32);
    // Format_RGB32 is 0xffRRGGBB in native order: blue, green, red, filler on little-endian x86.
    for (int y = 0; y < device.Height(); ++y) {
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        const std::uint8_t* in = device.ScanLine(y);
        // qRgb always sets alpha to 0xff, so the filler byte is ignored.
        for (int x = 0; x < device.Width(); ++x) out[x] = qRgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
    }
    return image;
}

TBitmap FromQImage(const QImage& image) {
    // Converting first gives one quint32 per pixel for any source format, and any alpha is
    // dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TBitmap bitmap(rgb.width(), rgb.height(), pfDevice);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(rgb.constScanLine(y));
        std::uint8_t* out = bitmap.ScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            out[4 * x] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[4 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[4 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
            // The filler byte is always written as zero.
            out[4 * x + 3] = 0;
        }
    }
    return bitmap;
}

}  // namespace vistrel
