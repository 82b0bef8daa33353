// SPDX-License-Identifier: MIT
#include "translations/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vistrel {

namespace {

const char* const MessageContext = "Messages";
// Where the build puts the compiled translations, inside the program.
const char* const ResourceFolder = ":/i18n";
const char* const ProgramFile = "vistrel";
const char* const QtFile = "qtbase";
// The designed texts are Russian, and so are Qt's own dialogs beside them.
const char* const DesignedLanguage = "ru";
// The command line is written in English: under the C locale it speaks the designed language, as
// the window does.
const char* const EnglishWrittenContexts[] = {"CommandLine", "Capture"};

// Messages that the layers without Qt put together around a file name or a value: known here as
// patterns, so that they translate whole.
const char* const Patterns[] = {
    QT_TRANSLATE_NOOP("Messages", "Cannot open file \"%1\". %2"),
    QT_TRANSLATE_NOOP("Messages", "Cannot create file \"%1\". %2"),
    QT_TRANSLATE_NOOP("Messages", "Cannot read file \"%1\". %2"),
    QT_TRANSLATE_NOOP("Messages", "Cannot write file \"%1\". %2"),
    QT_TRANSLATE_NOOP("Messages", "Unknown picture file extension (.%1)"),
};

struct TTranslators {
    QTranslator Program;
    QTranslator Qt;
    // Under the C locale, for the contexts written in English.
    QTranslator Designed;
    bool Loaded = false;
    bool ProgramFound = false;
    bool QtFound = false;
    bool DesignedFound = false;
};

TTranslators& Translators() {
    static TTranslators translators;
    return translators;
}

bool WrittenInEnglish(const char* context) {
    return std::ranges::any_of(EnglishWrittenContexts,
                               [context](const char* c) { return std::strcmp(c, context) == 0; });
}

std::optional<QString> Lookup(const char* context, const QByteArray& source) {
    const TTranslators& translators = Translators();
    QString text = translators.Program.translate(context, source.constData());
    if (text.isEmpty() && translators.DesignedFound && WrittenInEnglish(context))
        text = translators.Designed.translate(context, source.constData());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The parts of message that stand for %1, %2...; nothing when it does not follow pattern.
std::optional<std::vector<std::string>> Match(const char* pattern, const QString& message) {
    QString expression = QRegularExpression::escape(QString::fromUtf8(pattern));
    expression.replace(QRegularExpression(QStringLiteral("\\\\%\\d")), QStringLiteral("(.*)"));
    const QRegularExpressionMatch match =
        QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(message);
    if (!match.hasMatch()) return std::nullopt;
    std::vector<std::string> parts;
    for (int i = 1; i <= match.lastCapturedIndex(); ++i) parts.push_back(match.captured(i).toStdString());
    return parts;
}

std::optional<QString> ByPattern(const char* context, std::span<const char* const> patterns, const QString& message) {
    for (const char* pattern : patterns) {
        if (std::optional<std::vector<std::string>> parts = Match(pattern, message))
            return QString::fromStdString(WithArguments(Translated(context, pattern), *parts));
    }
    return std::nullopt;
}

QString Piecewise(const QString& message) {
    if (std::optional<QString> whole = Lookup(MessageContext, message.toUtf8())) return *whole;
    if (std::optional<QString> patterned = ByPattern(MessageContext, Patterns, message)) return *patterned;
    const qsizetype joint = message.indexOf(QStringLiteral(": "));
    if (joint < 0) return message;
    const qsizetype rest = joint + 2;
    if (std::optional<QString> head = Lookup(MessageContext, message.left(rest).toUtf8()))
        return *head + Piecewise(message.mid(rest));
    return message;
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

void InstallTranslations() {
    TTranslators& translators = Translators();
    if (translators.ProgramFound) QCoreApplication::installTranslator(&translators.Program);
    if (translators.QtFound) QCoreApplication::installTranslator(&translators.Qt);
}

std::string TranslationLanguage() {
    const TTranslators& translators = Translators();
    if (!translators.ProgramFound) return {};
    return QLocale(translators.Program.language()).name().section(QLatin1Char('_'), 0, 0).toStdString();
}

std::string Translated(const char* context, const char* source) {
    const std::optional<QString> text = Lookup(context, QByteArray(source));
    return text ? text->toStdString() : std::string(source);
}

std::string TranslatedMessage(const std::string& message) {
    return Piecewise(QString::fromStdString(message)).toStdString();
}

std::string TranslatedByPattern(const char* context, std::span<const char* const> patterns,
                                const std::string& message) {
    const QString text = QString::fromStdString(message);
    return ByPattern(context, patterns, text).value_or(text).toStdString();
}

}  // namespace vistrel
