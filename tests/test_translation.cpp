// SPDX-License-Identifier: MIT
// The messages of the layers without Qt in the user's language. ctest runs each suite under its
// own locale: English under en_US, Russian under ru_RU, Designed under C, Fallback under de_DE.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/picture_registry.h"
#include "codecs/gif/gif_messages.h"
#include "codecs/png/png_image.h"
#include "translations/translation.h"

using namespace vistrel;

namespace {

// The error is held by reference, not copied. The file-scope constants below outlive every check
// that names them.
struct TCase {
    const std::exception& Error;
    std::string Shown;
};

// Translations are loaded here, so the language comes from the locale that ctest gives the suite.
// what() is added to a failure to show which case failed.
void ExpectShown(const std::vector<TCase>& cases) {
    LoadTranslations();
    for (const TCase& c : cases) EXPECT_EQ(TranslatedMessage(c.Error), c.Shown) << c.Error.what();
}

// As the readers and the files throw them.
const EInvalidGraphicOperation NoData(SGIFNoData);
// The message has a designed part and a shown part, "0x42". The shown part is never looked up, so
// only the designed part changes language.
const EInvalidGraphicOperation UnknownExtension(TMessage{{SGIFUnknownExtension}, TText::Shown("0x42")});
const EReadError ReadError;
// The message has two designed parts and one shown part. The Russian case expects each designed
// part translated on its own, with the parts joined by ": ".
const EPNGError PngTooLarge(TMessage{{SPNGReadError}, {SPNGTooLarge}, TText::Shown("70000 x 70000")});
// The "%2" in the file name is there to check that filled-in text is never filled again. The
// Russian case expects it to stay as written.
const EFileError FileMissing(SCannotOpenFile, "/tmp/%2 a.bmp", "No such file or directory");
// A file name that is a designed text stays a file name.
const EFileError OddName(SCannotOpenFile, SReadError, "No such file or directory");
// This is not one of the program's exceptions, so every language shows its what() unchanged.
const std::runtime_error Foreign("A message no one knows: really");

// This is the error as the loader throws it for an extension with no reader. ADD_FAILURE records
// the miss without ending the test, and the empty error lets the case list still be built.
EInvalidGraphic UnknownFileExtension() {
    try {
        LoadPicture("picture.xyz");
    } catch (const EInvalidGraphic& e) {
        return e;
    }
    ADD_FAILURE() << "picture.xyz was loaded";
    return EInvalidGraphic("");
}

// The command line's own texts, and Qt's parser's words worded again, in one language.
void ExpectCommandLine(const std::string& help, const std::string& unknownOption) {
    LoadTranslations();
    const char* const parserErrors[] = {"Unknown option '%1'.", "Missing value after '%1'."};
    EXPECT_EQ(Translated("CommandLine", "Show this help."), help);
    // "Unknown option 'bogus'." fits the first pattern with "bogus" for %1, so the translated
    // pattern is filled with "bogus".
    EXPECT_EQ(TranslatedByPattern("CommandLine", parserErrors, "Unknown option 'bogus'."), unknownOption);
    // A message that fits no pattern comes back unchanged.
    EXPECT_EQ(TranslatedByPattern("CommandLine", parserErrors, "Qt's new words"), "Qt's new words");
}

}  // namespace

// Each %N is filled once, from the argument list. An argument that contains "%2" stays as given, a
// %3 with no argument stays, and a lone % stays.
TEST(Arguments, FillInOnePass) {
    EXPECT_EQ(WithArguments("%1 needs a number, not \"%2\"", {"--bits", "x"}), "--bits needs a number, not \"x\"");
    EXPECT_EQ(WithArguments("%1 and %2", {"%2", "b"}), "%2 and b");
    EXPECT_EQ(WithArguments("%3 stays, so does 100%", {"a"}), "%3 stays, so does 100%");
}

// Under en_US, whole messages take the table's English text. Messages built from parts come out
// the same as their what().
TEST(English, MessagesAreEnglishWholeAndInParts) {
    ExpectShown({
        {NoData, "No data to write in GIF format"},
        {UnknownExtension, "Undefined GIF extension: 0x42"},
        {ReadError, SReadError},
        {PngTooLarge, PngTooLarge.what()},
        {FileMissing, FileMissing.what()},
        {Foreign, Foreign.what()},
    });
    EXPECT_EQ(TranslationLanguage(), "en");
}

TEST(English, CommandLineIsEnglish) { ExpectCommandLine("Show this help.", "Unknown option 'bogus'."); }

// OddName expects its file name kept as written even though the same text is translated when it is
// a message. Arguments are shown text, not looked up.
TEST(Russian, MessagesAreRussianWholeAndInParts) {
    ExpectShown({
        {NoData, SGIFNoData},
        {ReadError, "Ошибка чтения потока"},
        {PngTooLarge, "Не удалось прочитать изображение PNG: слишком много точек: 70000 x 70000"},
        {FileMissing, "Не удалось открыть файл «/tmp/%2 a.bmp». No such file or directory"},
        {OddName, "Не удалось открыть файл «Stream read error». No such file or directory"},
        {UnknownFileExtension(), "Неизвестное расширение файла рисунка (.xyz)"},
        {Foreign, Foreign.what()},
    });
    EXPECT_EQ(TranslationLanguage(), "ru");
}

TEST(Russian, CommandLineIsRussian) { ExpectCommandLine("Показать эту справку.", "Неизвестный параметр «bogus»."); }

// Under C, the texts stay as designed and no language is reported.
TEST(Designed, MessagesStayAsDesigned) {
    ExpectShown({{NoData, SGIFNoData}, {ReadError, SReadError}, {PngTooLarge, PngTooLarge.what()}});
    EXPECT_EQ(TranslationLanguage(), "");
}

// As the window's: Russian.
TEST(Designed, CommandLineIsRussian) { ExpectCommandLine("Показать эту справку.", "Неизвестный параметр «bogus»."); }

// de_DE has no texts, so the language falls back to English.
TEST(Fallback, AnotherLanguageGetsEnglish) {
    ExpectShown({{NoData, "No data to write in GIF format"}});
    EXPECT_EQ(TranslationLanguage(), "en");
}
