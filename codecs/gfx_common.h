// gfx_common: EGraphicFormat and the messages of the PCX and TGA readers.
#pragma once

#include <string>

#include "base/exceptions.h"

namespace vistrel {

// The PCX and TGA readers' error; it carries only its message.
class EGraphicFormat : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* SPcxVersion = "Invalid PCX Version (Ver.5 needed)";
inline constexpr const char* SPcxError = "PCX Error";
inline constexpr const char* STgaInvalid = "Not supported or invalid TGA-File";

}  // namespace vistrel
