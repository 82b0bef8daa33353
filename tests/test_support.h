#pragma once

#include <ostream>

#include "platform/graphics.h"

namespace vistrel {

// Lets GoogleTest print a colour in a failure message.
inline void PrintTo(const TRGB& c, std::ostream* os) {
    *os << "rgb(" << +c.Red << "," << +c.Green << "," << +c.Blue << ")";
}

}  // namespace vistrel
