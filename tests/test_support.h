#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/graphics.h"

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

}  // namespace vistrel
