// SPDX-License-Identifier: MIT
// gfx_common: EGraphicFormat and the messages of the PCX and TGA readers.
#pragma once

#include <string>

#include "base/exceptions.h"
#include "base/messages.h"

namespace vistrel {

// Why a PCX or TGA file was refused. The message shown is the same for each reason; the reason
// is kept for the tests and whoever debugs.
enum class TRefusal {
    Unknown,
    Version,     // PCX: not version 5
    Layout,      // bits per pixel, planes, image type or depth we do not read
    ColorMap,    // TGA: a colour map entry size we do not read
    Bounds,      // PCX: the picture's window ends before it begins
    TooLarge,    // more pixels than allowed, or a line longer than the line buffer
    ShortLines,  // PCX: fewer bytes per line than the width needs
    Data,        // the file ends early, or its data are broken
};

// The PCX and TGA readers' error: one designed message, and the reason behind it.
class EGraphicFormat : public Exception {
public:
    EGraphicFormat(const char* source, TRefusal reason) : Exception(source), reason_(reason) {}
    using Exception::Exception;
    TRefusal Reason() const { return reason_; }

private:
    TRefusal reason_ = TRefusal::Unknown;
};

inline constexpr const char* SPcxVersion = VISTREL_TRANSLATE_NOOP("Messages", "Invalid PCX Version (Ver.5 needed)");
inline constexpr const char* SPcxError = VISTREL_TRANSLATE_NOOP("Messages", "PCX Error");
inline constexpr const char* STgaInvalid = VISTREL_TRANSLATE_NOOP("Messages", "Not supported or invalid TGA-File");

}  // namespace vistrel
