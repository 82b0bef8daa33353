// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/exceptions.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

// The context under which exception texts are looked up.
const char* const MessageContext = "Messages";
// The command line is written in English: under the C locale it speaks the designed language, as
// the window does.
const char* const EnglishWrittenContexts[] = {"CommandLine", "Capture"};
const std::string Marker = "%1";

// What stands for %1 when message follows pattern.
std::optional<std::string> Filling(const std::string& pattern, const std::string& message) {
    // For pattern "Unknown option '%1'." and message "Unknown option 'bogus'.", the text before %1
    // is "Unknown option '" and the text after is "'.", so the result is "bogus".
    const std::size_t marker = pattern.find(Marker);
    if (marker == std::string::npos) return std::nullopt;
    const std::string_view before(pattern.data(), marker);
    const std::string_view after = std::string_view(pattern).substr(marker + Marker.size());
    // This length check keeps the prefix and suffix from overlapping. With it, pattern "a%1a" does
    // not match the message "a".
    if (message.size() < before.size() + after.size()) return std::nullopt;
    if (!message.starts_with(before) || !message.ends_with(after)) return std::nullopt;
    return message.substr(before.size(), message.size() - before.size() - after.size());
}

}  // namespace

bool WrittenInEnglish(const char* context) {
    return std::ranges::any_of(EnglishWrittenContexts,
                               [context](const char* c) { return std::strcmp(c, context) == 0; });
}

std::string TranslatedMessage(const TMessage& message) {
    return Composed(message, [](const std::string& source) { return Translated(MessageContext, source.c_str()); });
}

// The program's own exceptions are translated part by part. Any other exception keeps its what().
std::string TranslatedMessage(const std::exception& error) {
    if (const auto* ours = dynamic_cast<const Exception*>(&error)) return TranslatedMessage(ours->Texts());
    return error.what();
}

std::string TranslatedByPattern(const char* context, std::span<const char* const> patterns,
                                const std::string& message) {
    // The first pattern that fits wins. Its translation is filled with the same text.
    for (const char* pattern : patterns) {
        if (const std::optional<std::string> filling = Filling(pattern, message))
            return WithArguments(Translated(context, pattern), {*filling});
    }
    return message;
}

}  // namespace vistrel
