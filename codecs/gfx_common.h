// SPDX-License-Identifier: MIT
// gfx_common: EGraphicFormat and the messages of the PCX and TGA readers.
#pragma once

#include <string>

#include "base/exceptions.h"
#include "base/messages.h"

namespace vistrel {

// The PCX and TGA readers' error; it carries only its message.
class EGraphicFormat : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* SPcxVersion = VISTREL_TRANSLATE_NOOP("Messages", "Invalid PCX Version (Ver.5 needed)");
inline constexpr const char* SPcxError = VISTREL_TRANSLATE_NOOP("Messages", "PCX Error");
inline constexpr const char* STgaInvalid = VISTREL_TRANSLATE_NOOP("Messages", "Not supported or invalid TGA-File");

}  // namespace vistrel
