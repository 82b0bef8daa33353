// SPDX-License-Identifier: MIT
// exceptions: vistrel::Exception and the failure classes derived from it.
#pragma once

#include <stdexcept>
#include <string>

#include "base/messages.h"

// Every failure in Vistrel is one of these: a class that says what kind of failure it is,
// and a message meant for the user.

namespace vistrel {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

inline constexpr const char* SReadError = VISTREL_TRANSLATE_NOOP("Messages", "Stream read error");
inline constexpr const char* SWriteError = VISTREL_TRANSLATE_NOOP("Messages", "Stream write error");
inline constexpr const char* SInvalidBitmap = VISTREL_TRANSLATE_NOOP("Messages", "Bitmap image is not valid");

class EStreamError : public Exception {
    using Exception::Exception;
};

// A read that found fewer bytes than it needed.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError(SReadError) {}
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError(SWriteError) {}
    using EStreamError::EStreamError;
};

// A file that could not be opened, created or written; the message names the file and the reason.
class EFileError : public EStreamError {
    using EStreamError::EStreamError;
};

class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

class EOutOfResources : public Exception {
    using Exception::Exception;
};

}  // namespace vistrel
