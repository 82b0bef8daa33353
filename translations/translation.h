// SPDX-License-Identifier: MIT
// translation: every text the programs show, in the user's language.
#pragma once

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "base/messages.h"

namespace vistrel {

// Loads the program's texts (and, with Qt, Qt's own) in the language the user asks for
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); once. Under the C locale the texts stay as designed, and
// the command line, written in English, speaks Russian as the window does. A language the program
// has no texts for gets the English ones.
void LoadTranslations();

// Makes the loaded texts the application's, for tr() and Qt's own dialogs; needs the
// application object. The program's only.
void InstallTranslations();

// The language of the texts loaded ("en"), or nothing for the designed ones.
std::string TranslationLanguage();

// A text of context in the user's language, for code that runs before the application object
// exists or without it.
std::string Translated(const char* context, const char* source);

// Whether context is one of those written in English (the command line's), which under the C
// locale speak the designed language, Russian, as the window does.
bool WrittenInEnglish(const char* context);

// A message of the layers without Qt in the user's language: each designed piece translated,
// then its values filled in.
std::string TranslatedMessage(const TMessage& message);

// What went wrong, for the user: a Vistrel exception's message translated, another's as it is.
std::string TranslatedMessage(const std::exception& error);

// A message worded by someone else (Qt's command-line parser) after one of patterns, texts of
// context with one %1, in the user's language; as it is when it follows none. The program's only.
std::string TranslatedByPattern(const char* context, std::span<const char* const> patterns, const std::string& message);

}  // namespace vistrel
