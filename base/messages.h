// SPDX-License-Identifier: MIT
// messages: a message as data, and the mark for translation of the layers without Qt.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The text stays as written here; lupdate finds it under this name (see translations/), and the
// programs translate it when they show it.
#define VISTREL_TRANSLATE_NOOP(context, text) text

namespace vistrel {

// One piece of a message: a designed text, translated where it is shown, with the values of its
// %1, %2...; or words of the system or of a library, shown as they are.
struct TText {
    // A designed text with the values of its %1, %2...
    TText(std::string source, std::vector<std::string> arguments = {})
        : Source(std::move(source)),
          Arguments(std::move(arguments)) {}
    // Words from elsewhere, shown as they are.
    static TText Shown(std::string words) {
        TText text(std::move(words));
        text.Designed = false;
        return text;
    }

    std::string Source;
    std::vector<std::string> Arguments;
    bool Designed = true;
};

// A message is its pieces in order ("Cannot read the JPEG image: " then the reason).
using TMessage = std::vector<TText>;

// text with %1, %2... replaced by the arguments in turn, in one pass.
std::string WithArguments(const std::string& text, const std::vector<std::string>& arguments);

// The message with each designed text passed through translate (as designed when it is empty).
std::string Composed(const TMessage& message, const std::function<std::string(const std::string&)>& translate = {});

}  // namespace vistrel
