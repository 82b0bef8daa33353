// SPDX-License-Identifier: MIT
// translation: every text the programs show, in the user's language.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vistrel {

// Loads the program's texts and Qt's own in the language the user asks for (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, as Qt reads them); once. Under the C locale the texts stay as designed, and
// the command line, written in English, speaks Russian as the window does. A language the program
// has no texts for gets the English ones.
void LoadTranslations();

// Makes the loaded texts the application's, for tr() and Qt's own dialogs; needs the
// application object.
void InstallTranslations();

// The language of the texts loaded ("en"), or nothing for the designed ones.
std::string TranslationLanguage();

// A text of context in the user's language, for code that runs before the application object
// exists or without it.
std::string Translated(const char* context, const char* source);

// text with %1, %2... replaced by the arguments in turn, in one pass.
std::string WithArguments(const std::string& text, const std::vector<std::string>& arguments);

// A message of the layers without Qt in the user's language: whole where it is known as a whole,
// else its known parts (a prefix ending in ": ", a known pattern), the rest as it is.
std::string TranslatedMessage(const std::string& message);

// A message worded by someone else after one of patterns (texts of context with %1, %2...), in
// the user's language; as it is when it follows none.
std::string TranslatedByPattern(const char* context, std::span<const char* const> patterns, const std::string& message);

}  // namespace vistrel
