// SPDX-License-Identifier: MIT
// The programs without Qt (the converter) translate from a table made of the same translation
// files, and choose the language by the same rule as Qt does for the program.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "translations/text_table.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

enum class TLanguage { Designed, English, Russian };

TLanguage Language = TLanguage::Designed;

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// "ru" of "ru_RU.UTF-8".
std::string_view LanguageOf(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@")); }

// A language we have texts for, or nothing.
std::optional<TLanguage> Known(std::string_view locale) {
    const std::string_view language = LanguageOf(locale);
    if (language == "en") return TLanguage::English;
    if (language == "ru") return TLanguage::Russian;
    return std::nullopt;
}

// As gettext and Qt: LC_ALL, LC_MESSAGES or LANG names the locale; under C or POSIX the texts stay
// as designed, else the first language of LANGUAGE, then the locale's, that has texts, else English.
TLanguage Chosen() {
    std::string_view locale = Variable("LC_ALL");
    if (locale.empty()) locale = Variable("LC_MESSAGES");
    if (locale.empty()) locale = Variable("LANG");
    if (locale.empty() || LanguageOf(locale) == "C" || LanguageOf(locale) == "POSIX") return TLanguage::Designed;
    std::string_view list = Variable("LANGUAGE");
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        if (const std::optional<TLanguage> language = Known(list.substr(0, colon))) return *language;
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    if (const std::optional<TLanguage> language = Known(locale)) return *language;
    return TLanguage::English;
}

const TTableEntry* Find(const char* context, const char* source) {
    const auto before = [](const TTableEntry& entry, std::pair<const char*, const char*> key) {
        const int order = std::strcmp(entry.Context, key.first);
        return order < 0 || (order == 0 && std::strcmp(entry.Source, key.second) < 0);
    };
    const auto found =
        std::lower_bound(TextTableEntries.begin(), TextTableEntries.end(), std::pair{context, source}, before);
    if (found == TextTableEntries.end()) return nullptr;
    if (std::strcmp(found->Context, context) != 0 || std::strcmp(found->Source, source) != 0) return nullptr;
    return &*found;
}

}  // namespace

void LoadTranslations() { Language = Chosen(); }

std::string TranslationLanguage() {
    switch (Language) {
    case TLanguage::English: return "en";
    case TLanguage::Russian: return "ru";
    default: return {};
    }
}

std::string Translated(const char* context, const char* source) {
    const TTableEntry* entry = Find(context, source);
    const char* text = nullptr;
    if (entry != nullptr && Language == TLanguage::English) text = entry->English;
    if (entry != nullptr && Language == TLanguage::Russian) text = entry->Russian;
    if (entry != nullptr && Language == TLanguage::Designed && WrittenInEnglish(context)) text = entry->Russian;
    return text != nullptr ? text : source;
}

}  // namespace vistrel
