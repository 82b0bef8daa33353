// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

#include "base/exceptions.h"
#include "codecs/save_picture.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

// The four comma-separated parts of --region, in the order X, Y, WIDTH, HEIGHT, which ParseRegion
// requires exactly.
constexpr int RegionParts = 4;
// The inclusive upper bound of --delay, the same 3600 the error message names.
constexpr double MaxDelaySeconds = 3600;
constexpr double MsPerSecond = 1000;

// The command line is read before the application object exists: its texts translate through
// Translated(), not tr().
const char* const Description = QT_TRANSLATE_NOOP(
    "CommandLine",
    "Without options, covers the screen with a frozen picture of the desktop to cut a rectangle from.\n"
    "\n"
    "With --capture, takes a picture of the whole desktop (every monitor), or of a region of it in\n"
    "screen pixels, without showing any window, and writes it to FILE in the format its extension\n"
    "names (bmp, gif, jpg or jpeg, pcx, tga, png) with the format settings last chosen in the window, or\n"
    "puts it on the clipboard, which it keeps serving in the background until another program takes\n"
    "the clipboard over.\n"
    "\n"
    "Exit status: 0 on success, 1 when the capture fails or a value is wrong (nothing is written),\n"
    "2 for a wrong command line.");

// Qt's parser words its errors in English, whatever the language: they are worded again in ours.
const char* const ParserErrors[] = {
    QT_TRANSLATE_NOOP("CommandLine", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("CommandLine", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("CommandLine", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("CommandLine", "Unexpected value after '%1'."),
};

// A wrong command line, as opposed to a wrong value in a right one.
class EUsageError : public Exception {
    using Exception::Exception;
};

// Converts to the local 8-bit encoding, in which messages are printed to the terminal and in which
// the output name goes to SaveTypeOfFileName.
std::string Text(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Translates in the "CommandLine" context and hands the text back as a QString for the parser's
// descriptions.
QString Described(const char* text) { return QString::fromStdString(Translated("CommandLine", text)); }

// "10, 20,300,200" gives QRect(10, 20, 300, 200), because each part is trimmed. Negative X and Y
// pass here; whether the region lies on the desktop is checked only when it is grabbed.
QRect ParseRegion(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    int numbers[RegionParts] = {};
    bool ok = parts.size() == RegionParts;
    // The loop stops at the first part that is not a whole number, since toInt clears ok. With
    // three parts ok is already false and the loop does not run at all.
    for (int i = 0; ok && i < RegionParts; ++i) numbers[i] = parts[i].trimmed().toInt(&ok);
    if (!ok)
        throw Exception(WithArguments(
            Translated("CommandLine", "--region needs X,Y,WIDTH,HEIGHT in whole pixels, not \"%1\""), {Text(text)}));
    // A region of "0,0,0,10" fails here: a width or height of zero or below has no pixels to take.
    if (numbers[2] <= 0 || numbers[3] <= 0)
        throw Exception(WithArguments(
            Translated("CommandLine", "--region needs a width and height above zero, not \"%1\""), {Text(text)}));
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

int ParseDelay(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // The range test is written negated so that a NaN, which fails both comparisons, is rejected
    // too; an infinity fails the upper bound.
    if (!ok || !(seconds >= 0 && seconds <= MaxDelaySeconds))
        throw Exception(
            WithArguments(Translated("CommandLine", "--delay needs seconds from 0 to 3600, not \"%1\""), {Text(text)}));
    // Truncates to whole milliseconds: "1.5" gives 1500, and "0.0015" gives 1.
    return static_cast<int>(seconds * MsPerSecond);
}

// All options of one parse. The constructor hides Platform and ServeClipboard from --help, while
// the parser still accepts both.
struct TOptions {
    QCommandLineOption Capture{QStringLiteral("capture"),
                               Described(QT_TRANSLATE_NOOP("CommandLine", "Capture without showing a window."))};
    QCommandLineOption Region{
        QStringLiteral("region"),
        Described(QT_TRANSLATE_NOOP("CommandLine", "Only the region at X,Y of WIDTH by HEIGHT screen pixels.")),
        QStringLiteral("X,Y,WIDTH,HEIGHT")};
    QCommandLineOption LastRegion{
        QStringLiteral("last-region"),
        Described(QT_TRANSLATE_NOOP("CommandLine", "The region last grabbed in the window."))};
    QCommandLineOption Delay{QStringLiteral("delay"),
                             Described(QT_TRANSLATE_NOOP("CommandLine", "Wait SECONDS before the capture.")),
                             QStringLiteral("SECONDS")};
    QCommandLineOption Output{QStringLiteral("output"),
                              Described(QT_TRANSLATE_NOOP("CommandLine", "Write the picture to FILE.")),
                              QStringLiteral("FILE")};
    QCommandLineOption Clipboard{QStringLiteral("clipboard"),
                                 Described(QT_TRANSLATE_NOOP("CommandLine", "Put the picture on the clipboard."))};
    // Qt's own choice of platform, which the application object reads.
    QCommandLineOption Platform{QStringLiteral("platform"), QString(), QStringLiteral("NAME")};
    // Takes no value; its name is the shared constant that the window passes when it starts the
    // clipboard server.
    QCommandLineOption ServeClipboard{QString::fromLatin1(ServeClipboardOption)};
    TOptions() {
        Platform.setFlags(QCommandLineOption::HiddenFromHelp);
        ServeClipboard.setFlags(QCommandLineOption::HiddenFromHelp);
    }
};

// Every failure here is a usage error, so it exits with 2. --serve-clipboard is not in the list,
// so it passes without --capture and returns early below.
void CheckCombination(const QCommandLineParser& parser, const TOptions& options) {
    if (!parser.positionalArguments().isEmpty())
        throw EUsageError(WithArguments(Translated("CommandLine", "Unexpected argument \"%1\""),
                                        {Text(parser.positionalArguments().first())}));
    const bool capture = parser.isSet(options.Capture);
    for (const QCommandLineOption* option :
         {&options.Region, &options.LastRegion, &options.Delay, &options.Output, &options.Clipboard})
        if (!capture && parser.isSet(*option))
            throw EUsageError(
                WithArguments(Translated("CommandLine", "--%1 needs --capture"), {Text(option->names().first())}));
    if (!capture) return;
    if (parser.isSet(options.Region) && parser.isSet(options.LastRegion))
        throw EUsageError(Translated("CommandLine", "Give either --region or --last-region"));
    // The equality rejects both together and neither: --capture alone has both false, which fails.
    if (parser.isSet(options.Output) == parser.isSet(options.Clipboard))
        throw EUsageError(Translated("CommandLine", "--capture needs either --output FILE or --clipboard"));
}

// Wrong values throw a plain Exception, which exits with 1, unlike the usage errors of
// CheckCombination.
TCaptureRequest CaptureRequest(const QCommandLineParser& parser, const TOptions& options) {
    TCaptureRequest request;
    if (parser.isSet(options.Region)) request.Region = ParseRegion(parser.value(options.Region));
    request.LastRegion = parser.isSet(options.LastRegion);
    if (parser.isSet(options.Delay)) request.DelayMs = ParseDelay(parser.value(options.Delay));
    if (parser.isSet(options.Output)) {
        request.Output = parser.value(options.Output);
        // "--output=" gives an empty name, which is refused because an empty Output means the
        // clipboard.
        if (request.Output.isEmpty()) throw Exception(Translated("CommandLine", "--output needs a file name"));
        // Zero means no known extension: "shot.txt" fails here, before anything is captured.
        if (SaveTypeOfFileName(Text(request.Output)) == 0)
            throw Exception(
                WithArguments(Translated("CommandLine",
                                         "Cannot write pictures with the extension of \"%1\": use bmp, gif, jpg, jpeg, "
                                         "pcx, tga or png"),
                              {Text(request.Output)}));
    }
    return request;
}

QString ParserError(const QCommandLineParser& parser) {
    const std::string text = parser.errorText().toStdString();
    // Qt's English error text goes with the ParserErrors patterns to TranslatedByPattern, which
    // gives it in the user's language.
    return QString::fromStdString(TranslatedByPattern("CommandLine", ParserErrors, text));
}

// Qt's sentence goes inside ours.
QString WithoutFullStop(QString text) {
    // "Unknown option 'x'." becomes "Unknown option 'x'" before it goes into "%1; see vistrel
    // --help".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

// Qt's parser translates its own headings only once the application object exists, which comes
// after the command line: they translate here.
QString HelpText(const QCommandLineParser& parser) {
    // The replacements below match Qt's headings exactly, newlines included; a heading worded
    // otherwise stays in English.
    QString text = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("vistrel"));
    text.replace(QStringLiteral("Usage: vistrel [options]\n"),
                 Described(QT_TRANSLATE_NOOP("CommandLine", "Usage: vistrel [options]")) + QLatin1Char('\n'));
    text.replace(QStringLiteral("\nOptions:\n"),
                 QLatin1Char('\n') + Described(QT_TRANSLATE_NOOP("CommandLine", "Options:")) + QLatin1Char('\n'));
    return text;
}

// A result that ends the program after parsing, with no capture.
TCommandLine Finish(int code) { return TCommandLine{code, std::nullopt}; }

TCaptureRequest ServeClipboardRequest() {
    // The picture comes from standard input, and there is no region, delay or output. The empty
    // Output sends RunCapture down the clipboard path.
    TCaptureRequest request;
    request.FromInput = true;
    return request;
}

}  // namespace

TCommandLine ParseCommandLine(int argc, char** argv) {
    // Comes first, because every description and message below goes through Translated.
    LoadTranslations();
    QStringList arguments;
    // argv[0] is kept, because the parser takes the first argument as the program's name.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // "-capture" is read as "--capture", and "-h" still matches the short name "h".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(Described(Description));
    // Our own help and version: Qt's need the application object, which needs a display.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  Described(QT_TRANSLATE_NOOP("CommandLine", "Show this help.")));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     Described(QT_TRANSLATE_NOOP("CommandLine", "Show the program's version.")));
    parser.addOptions({help, version});
    const TOptions options;
    parser.addOptions({options.Capture, options.Region, options.LastRegion, options.Delay, options.Output,
                       options.Clipboard, options.Platform, options.ServeClipboard});
    try {
        if (!parser.parse(arguments)) throw EUsageError(Text(WithoutFullStop(ParserError(parser))));
        if (parser.isSet(help)) {
            std::fputs(Text(HelpText(parser)).c_str(), stdout);
            return Finish(ecSuccess);
        }
        if (parser.isSet(version)) {
            std::printf("vistrel %s\n", VISTREL_VERSION);
            return Finish(ecSuccess);
        }
        CheckCombination(parser, options);
        // Checked after CheckCombination: the hidden server request needs no other option.
        if (parser.isSet(options.ServeClipboard)) return TCommandLine{std::nullopt, ServeClipboardRequest()};
        // Neither Exit nor Capture is set, which means the window.
        if (!parser.isSet(options.Capture)) return {};
        return TCommandLine{std::nullopt, CaptureRequest(parser, options)};
    } catch (const EUsageError& error) {
        std::fprintf(stderr, "vistrel: %s\n",
                     WithArguments(Translated("CommandLine", "%1; see vistrel --help"), {error.what()}).c_str());
        return Finish(ecUsage);
    } catch (const std::exception& error) {
        // Value errors are printed as they are, already translated, with no pointer to --help.
        std::fprintf(stderr, "vistrel: %s\n", error.what());
        return Finish(ecFailure);
    }
}

}  // namespace vistrel
