// SPDX-License-Identifier: MIT
// The messages of the layers without Qt in the user's language. ctest runs each suite under its
// own locale: English under en_US, Russian under ru_RU, Designed under C, Fallback under de_DE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "codecs/gif/gif_messages.h"
#include "codecs/png/png_image.h"
#include "translations/translation.h"

using namespace vistrel;

namespace {

struct TCase {
    std::string Message;
    std::string Shown;
};

void ExpectShown(const std::vector<TCase>& cases) {
    LoadTranslations();
    for (const TCase& c : cases) EXPECT_EQ(TranslatedMessage(c.Message), c.Shown) << c.Message;
}

const std::string UnknownExtension = std::string(SGIFUnknownExtension) + "0x42";
const std::string PngTooLarge = std::string(SPNGReadError) + SPNGTooLarge + "70000 x 70000";
const std::string FileMissing = "Cannot open file \"/tmp/%2 a.bmp\". No such file or directory";

// The command line's own texts, and Qt's parser's words worded again, in one language.
void ExpectCommandLine(const std::string& help, const std::string& unknownOption) {
    LoadTranslations();
    const char* const parserErrors[] = {"Unknown option '%1'.", "Missing value after '%1'."};
    EXPECT_EQ(Translated("CommandLine", "Show this help."), help);
    EXPECT_EQ(TranslatedByPattern("CommandLine", parserErrors, "Unknown option 'bogus'."), unknownOption);
    EXPECT_EQ(TranslatedByPattern("CommandLine", parserErrors, "Qt's new words"), "Qt's new words");
}

}  // namespace

TEST(Arguments, FillInOnePass) {
    EXPECT_EQ(WithArguments("%1 needs a number, not \"%2\"", {"--bits", "x"}), "--bits needs a number, not \"x\"");
    EXPECT_EQ(WithArguments("%1 and %2", {"%2", "b"}), "%2 and b");
    EXPECT_EQ(WithArguments("%3 stays, so does 100%", {"a"}), "%3 stays, so does 100%");
}

TEST(English, MessagesAreEnglishWholeAndInParts) {
    ExpectShown({
        {SGIFNoData, "No data to write in GIF format"},
        {UnknownExtension, "Undefined GIF extension: 0x42"},
        {SReadError, SReadError},
        {PngTooLarge, PngTooLarge},
        {FileMissing, FileMissing},
    });
    EXPECT_EQ(TranslationLanguage(), "en");
}

TEST(English, CommandLineIsEnglish) { ExpectCommandLine("Show this help.", "Unknown option 'bogus'."); }

TEST(Russian, MessagesAreRussianWholeAndInParts) {
    ExpectShown({
        {SGIFNoData, SGIFNoData},
        {SReadError, "Ошибка чтения потока"},
        {PngTooLarge, "Не удалось прочитать изображение PNG: слишком много точек: 70000 x 70000"},
        {FileMissing, "Не удалось открыть файл «/tmp/%2 a.bmp». No such file or directory"},
        {"Unknown picture file extension (.xyz)", "Неизвестное расширение файла рисунка (.xyz)"},
        {"A message no one knows: really", "A message no one knows: really"},
    });
    EXPECT_EQ(TranslationLanguage(), "ru");
}

TEST(Russian, CommandLineIsRussian) { ExpectCommandLine("Показать эту справку.", "Неизвестный параметр «bogus»."); }

TEST(Designed, MessagesStayAsDesigned) {
    ExpectShown({{SGIFNoData, SGIFNoData}, {SReadError, SReadError}, {PngTooLarge, PngTooLarge}});
    EXPECT_EQ(TranslationLanguage(), "");
}

// As the window's: Russian.
TEST(Designed, CommandLineIsRussian) { ExpectCommandLine("Показать эту справку.", "Неизвестный параметр «bogus»."); }

TEST(Fallback, AnotherLanguageGetsEnglish) {
    ExpectShown({{SGIFNoData, "No data to write in GIF format"}});
    EXPECT_EQ(TranslationLanguage(), "en");
}
