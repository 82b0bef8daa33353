// test_support: what the unit tests share - ExpectError, SolidBitmap.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/bitmap.h"
#include "base/graphics.h"

namespace vistrel {

// Lets GoogleTest print a colour in a failure message.
inline void PrintTo(const TRGB& c, std::ostream* os) {
    *os << "rgb(" << +c.Red << "," << +c.Green << "," << +c.Blue << ")";
}

// Runs action and expects it to throw Error with exactly this message.
template <typename Error, typename Action>
void ExpectError(Action action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// A 24-bit picture of one colour.
inline TBitmap SolidBitmap(int width, int height, TRGB colour) {
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = colour.Blue;
            p[1] = colour.Green;
            p[2] = colour.Red;
        }
    return b;
}

}  // namespace vistrel
