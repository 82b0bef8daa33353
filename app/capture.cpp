// SPDX-License-Identifier: MIT
#include "app/capture.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/application.h"
#include "app/picture_clipboard.h"
#include "app/remembered.h"
#include "base/bmp.h"
#include "base/exceptions.h"
#include "base/files.h"
#include "base/streams.h"
#include "codecs/save_picture.h"
#include "desktop/qt_bitmap.h"
#include "desktop/screen.h"
#include "desktop/session.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

std::string Region(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The region to take, known before any delay, so that a wrong one fails at once.
std::optional<QRect> ChosenRegion(const TCaptureRequest& request) {
    if (!request.LastRegion) return request.Region;
    std::optional<QRect> region = RememberedRegion();
    if (!region) throw Exception(Translated("Capture", "--last-region: no region has been grabbed in the window yet"));
    return region;
}

TBitmap Grab(const std::optional<QRect>& region, int delayMs) {
    QThread::msleep(static_cast<unsigned long>(delayMs));
    return CaptureGrab(region);
}

int Fail(const std::exception& error) {
    std::fprintf(stderr, "vistrel: %s\n", TranslatedMessage(error).c_str());
    return ecFailure;
}

const char* const SNoDisplay =
    QT_TRANSLATE_NOOP("Capture", "Cannot capture: no X display to connect to (is DISPLAY set?)");

std::vector<char*> CheckedQtArguments(int argc, char** argv) {
    if (!XDisplayReachable()) throw Exception(Translated("Capture", SNoDisplay));
    return QtArguments(argc, argv);
}

// The message comes translated from the one handler of failed commands.
void PrintException(const QString& message) { std::fprintf(stderr, "vistrel: %s\n", message.toUtf8().constData()); }

// The application object without any window, on an X display that is known to be there. A
// failure while it runs is printed: a capture shows no message box.
class TQtApplication {
public:
    TQtApplication(int argc, char** argv)
        : FArguments(CheckedQtArguments(argc, argv)),
          FCount(static_cast<int>(FArguments.size()) - 1),
          FApplication(FCount, FArguments.data()) {
        TApplication::OnException = PrintException;
    }
    int Exec() { return FApplication.exec(); }

private:
    std::vector<char*> FArguments;
    int FCount;
    TApplication FApplication;
};

int CaptureToFile(const TCaptureRequest& request, int argc, char** argv) {
    try {
        const std::optional<QRect> region = ChosenRegion(request);
        TQtApplication application(argc, argv);
        TBitmap picture = Grab(region, request.DelayMs);
        const std::string fileName = QFile::encodeName(request.Output).toStdString();
        SavePicture(picture, SaveTypeOfFileName(fileName), fileName, RememberedSaveSettings());
        return ecSuccess;
    } catch (const std::exception& error) {
        return Fail(error);
    }
}

// The child tells the waiting parent its exit code through a pipe, then leaves the caller's
// terminal and output behind: a caller reading our output to its end must not wait for the child.
void Report(int pipe, int code) {
    const char byte = static_cast<char>(code);
    while (write(pipe, &byte, 1) < 0 && errno == EINTR) {}
    close(pipe);
}

void DetachFromCaller() {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) return;
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, stream);
    close(null);
}

const char* const StandardInput = "/dev/stdin";

// The screen's picture, or the window's copy that it hands over as a BMP file on standard input.
TBitmap PictureToServe(const TCaptureRequest& request, const std::optional<QRect>& region) {
    if (!request.FromInput) return Grab(region, request.DelayMs);
    TMemoryStream bmp(ReadWholeFile(StandardInput));
    return ReadBmp(bmp);
}

// Serves the clipboard until another program owns it.
int ServeClipboard(const TCaptureRequest& request, const std::optional<QRect>& region, int argc, char** argv,
                   int pipe) {
    std::unique_ptr<TQtApplication> application;
    try {
        application = std::make_unique<TQtApplication>(argc, argv);
        CopyPictureToClipboard(PictureToServe(request, region));
        QClipboard* clipboard = QGuiApplication::clipboard();
        QObject::connect(clipboard, &QClipboard::changed, clipboard, [clipboard](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
        });
        Report(pipe, ecSuccess);
    } catch (const std::exception& error) {
        const int code = Fail(error);
        Report(pipe, code);
        return code;
    }
    DetachFromCaller();
    return application->Exec();
}

int WaitForChild(int pipe) {
    char code = ecFailure;
    ssize_t got = 0;
    while ((got = read(pipe, &code, 1)) < 0 && errno == EINTR) {}
    close(pipe);
    if (got != 1)
        std::fprintf(stderr, "vistrel: %s\n",
                     Translated("Capture", "the capture stopped before the picture was on the clipboard").c_str());
    return got == 1 ? static_cast<int>(code) : static_cast<int>(ecFailure);
}

// The X clipboard is served by its owner for as long as it owns it, so a child that outlives the
// command serves it. It forks before any Qt object exists: a Qt connection to the X server
// and its threads cannot be shared or carried into a child.
int CaptureToClipboard(const TCaptureRequest& request, int argc, char** argv) {
    std::optional<QRect> region;
    try {
        region = ChosenRegion(request);
    } catch (const std::exception& error) {
        return Fail(error);
    }
    int fds[2];
    const Exception cannotServe(Translated("Capture", "Cannot start serving the clipboard"));
    if (pipe2(fds, O_CLOEXEC) != 0) return Fail(cannotServe);
    const pid_t child = fork();
    if (child < 0) return Fail(cannotServe);
    if (child > 0) {
        close(fds[1]);
        return WaitForChild(fds[0]);
    }
    close(fds[0]);
    // Closing the caller's terminal does not end the service.
    setsid();
    _exit(ServeClipboard(request, region, argc, argv, fds[1]));
}

}  // namespace

TBitmap CaptureGrab(const std::optional<QRect>& region) {
    if (!region) return FromQImage(GrabScreen().Image);
    // The region is in the desktop's coordinates, as the window's caption shows them; only its
    // pixels are read. The file has the picture's pixels there, which a scaled output in a
    // Wayland session has more of.
    const QSize desktop = DesktopSize();
    if (!QRect(QPoint(0, 0), desktop).contains(*region))
        throw Exception(
            WithArguments(Translated("Capture", "The region %1 is not wholly on the desktop of %2x%3 pixels"),
                          {Region(*region), std::to_string(desktop.width()), std::to_string(desktop.height())}));
    return FromQImage(GrabScreenRect(*region));
}

int RunCapture(const TCaptureRequest& request, int argc, char** argv) {
    return request.Output.isEmpty() ? CaptureToClipboard(request, argc, argv) : CaptureToFile(request, argc, argv);
}

}  // namespace vistrel
