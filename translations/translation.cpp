// SPDX-License-Identifier: MIT
#include "translations/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace vistrel {

namespace {

// Where the build puts the compiled translations, inside the program.
const char* const ResourceFolder = ":/i18n";
const char* const ProgramFile = "vistrel";
const char* const QtFile = "qtbase";
// The designed texts are Russian, and so are Qt's own dialogs beside them.
const char* const DesignedLanguage = "ru";

// One set of translators for the whole process, built on first use by Translators().
// LoadTranslations fills it once, and the other functions read only its Found flags to decide what
// to use.
struct TTranslators {
    QTranslator Program;
    QTranslator Qt;
    // Under the C locale, for the contexts written in English.
    QTranslator Designed;
    // Set before any file is tried, so a second LoadTranslations call returns at once, even when
    // every load failed.
    bool Loaded = false;
    bool ProgramFound = false;
    bool QtFound = false;
    bool DesignedFound = false;
};

TTranslators& Translators() {
    static TTranslators translators;
    return translators;
}

// The program's texts come first. Designed is asked only when they give nothing, so under the C
// locale, where Program is never loaded, English contexts take their Russian text. Callers treat
// an empty result as missing.
std::optional<QString> Lookup(const char* context, const QByteArray& source) {
    const TTranslators& translators = Translators();
    QString text = translators.Program.translate(context, source.constData());
    if (text.isEmpty() && translators.DesignedFound && WrittenInEnglish(context))
        text = translators.Designed.translate(context, source.constData());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

void LoadTranslations() {
    TTranslators& translators = Translators();
    if (translators.Loaded) return;
    translators.Loaded = true;
    const QLocale locale;
    QString language = QString::fromLatin1(DesignedLanguage);
    const QString folder = QString::fromLatin1(ResourceFolder);
    const QString file = QString::fromLatin1(ProgramFile);
    const QString prefix = QStringLiteral("_");
    // For the user's locale, a missing file falls back to the English one. Qt's file then follows
    // whatever language actually loaded: a German user without a German file gets the English
    // files for both. If neither loads, Qt keeps the Russian one.
    if (locale.language() != QLocale::C) {
        translators.ProgramFound = translators.Program.load(locale, file, prefix, folder) ||
                                   translators.Program.load(QLocale(QLocale::English), file, prefix, folder);
        if (translators.ProgramFound) language = translators.Program.language();
    } else {
        translators.DesignedFound = translators.Designed.load(QLocale(language), file, prefix, folder);
    }
    // Without their file Qt's own texts stay English.
    translators.QtFound = translators.Qt.load(QLocale(language), QString::fromLatin1(QtFile), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

// Must run after LoadTranslations, or both flags are still false. Designed is never installed; it
// is reached only through Lookup.
void InstallTranslations() {
    TTranslators& translators = Translators();
    if (translators.ProgramFound) QCoreApplication::installTranslator(&translators.Program);
    if (translators.QtFound) QCoreApplication::installTranslator(&translators.Qt);
}

std::string TranslationLanguage() {
    const TTranslators& translators = Translators();
    if (!translators.ProgramFound) return {};
    // Drops the region, so "en_US" gives "en".
    return QLocale(translators.Program.language()).name().section(QLatin1Char('_'), 0, 0).toStdString();
}

std::string Translated(const char* context, const char* source) {
    const std::optional<QString> text = Lookup(context, QByteArray(source));
    // With no translation, the source text itself is shown.
    return text ? text->toStdString() : std::string(source);
}

}  // namespace vistrel
