// SPDX-License-Identifier: MIT
// exceptions: vistrel::Exception and the failure classes derived from it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/messages.h"

// Every failure in Vistrel is one of these: a class that says what kind of failure it is,
// and a message meant for the user. The message is kept as data, its designed texts apart from
// their values, so that it is translated whole where it is shown; what() is it as designed.

namespace vistrel {

class Exception : public std::runtime_error {
public:
    // A designed text with the values of its %1, %2...
    explicit Exception(const char* source, std::vector<std::string> arguments = {})
        : Exception(TMessage{{source, std::move(arguments)}}) {}
    explicit Exception(TMessage message) : std::runtime_error(Composed(message)), message_(std::move(message)) {}
    // Words already as they are to be shown (translated, or from elsewhere).
    explicit Exception(const std::string& shown) : Exception(TMessage{TText::Shown(shown)}) {}

    // Kept for the design: nothing in the program calls it.
    std::string Message() const { return what(); }
    const TMessage& Texts() const { return message_; }
    // The designed text the message begins with, which says which error it is.
    const std::string& Source() const { return message_.front().Source; }

private:
    TMessage message_;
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

inline constexpr const char* SCannotOpenFile = VISTREL_TRANSLATE_NOOP("Messages", "Cannot open file \"%1\". %2");
inline constexpr const char* SCannotCreateFile = VISTREL_TRANSLATE_NOOP("Messages", "Cannot create file \"%1\". %2");
inline constexpr const char* SCannotReadFile = VISTREL_TRANSLATE_NOOP("Messages", "Cannot read file \"%1\". %2");
inline constexpr const char* SCannotWriteFile = VISTREL_TRANSLATE_NOOP("Messages", "Cannot write file \"%1\". %2");

// A file that could not be opened, created or written; the message names the file and the
// system's reason.
class EFileError : public EStreamError {
public:
    EFileError(const char* source, const std::string& fileName, const std::string& reason)
        : EStreamError(TMessage{{source, {fileName, reason}}}) {}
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
