// SPDX-License-Identifier: MIT
// Without Qt (the fuzz build's converter): every text as designed.
#include "translations/translation.h"

namespace vistrel {

void LoadTranslations() {}

void InstallTranslations() {}

std::string TranslationLanguage() { return {}; }

std::string Translated(const char*, const char* source) { return source; }

std::string TranslatedMessage(const std::string& message) { return message; }

std::string TranslatedByPattern(const char*, std::span<const char* const>, const std::string& message) {
    return message;
}

}  // namespace vistrel
