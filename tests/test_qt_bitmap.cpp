// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "desktop/qt_bitmap.h"

using namespace vistrel;

TEST(QtBitmap, RoundTripKeepsEveryPixel) {
    TBitmap b(3, 2, pf24bit);
    // A 24-bit row of 3 pixels is 9 bytes.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x) b.ScanLine(y)[x] = static_cast<std::uint8_t>(y * 100 + x * 7);
    const QImage image = ToQImage(b);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // Bytes 3, 4 and 5 of row 1 are 121, 128 and 135; red comes from the third, so pixels are
    // stored blue, green, red.
    EXPECT_EQ(image.pixel(1, 1), qRgb(100 + 5 * 7, 100 + 4 * 7, 100 + 3 * 7));
    TBitmap back = FromQImage(image);
    EXPECT_EQ(back.PixelFormat(), pfDevice);
    // Converted back to 24 bits so pixels can be compared.
    back.SetPixelFormat(pf24bit);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.Pixel(x, y), b.Pixel(x, y));
}
