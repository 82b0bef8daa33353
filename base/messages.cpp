// SPDX-License-Identifier: MIT
#include "base/messages.h"

namespace vistrel {

// One pass, so that an argument holding "%2" stays as it is.
std::string WithArguments(const std::string& text, const std::vector<std::string>& arguments) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A marker is a % and a digit from 1 to 9, so %0 stays as written and %12 is the first
        // argument followed by 2.
        const bool marker = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
        // Anything else, and a marker beyond the arguments, gets an index past the end and is
        // copied: with one argument, %2 stays %2.
        const std::size_t index = marker ? static_cast<std::size_t>(text[i + 1] - '1') : arguments.size();
        if (index < arguments.size()) {
            result += arguments[index];
            // Steps over the marker's digit.
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string Composed(const TMessage& message, const std::function<std::string(const std::string&)>& translate) {
    std::string result;
    for (const TText& text : message) {
        if (!text.Designed)
            result += text.Source;
        else
            result += WithArguments(translate ? translate(text.Source) : text.Source, text.Arguments);
    }
    return result;
}

}  // namespace vistrel
