// SPDX-License-Identifier: MIT
#include "app/clipboard_keeper.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <exception>
#include <optional>

#include "app/command_line.h"
#include "base/bitmap.h"
#include "base/bmp.h"
#include "base/streams.h"
#include "desktop/clipboard.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

// Long enough for a new process to connect to the X server and take a screen-sized picture over.
constexpr int ServerStartMs = 30000;

const char* const SNotKept =
    QT_TRANSLATE_NOOP("Capture", "the picture copied in the window could not stay on the clipboard");

std::vector<std::uint8_t> BmpFile(const TBitmap& picture) {
    TMemoryStream bmp;
    WriteBmp(picture, bmp);
    return bmp.TakeBytes();
}

// The server is this program again, with the picture as a BMP file on its standard input; it returns
// once the picture is on the clipboard, leaving a process of its own behind to serve it.
bool StartServer(const TBitmap& picture) {
    const std::vector<std::uint8_t> bmp = BmpFile(picture);
    QProcess server;
    // Its one line on failure goes where ours would.
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QCoreApplication::applicationFilePath(), {QLatin1String("--") + ServeClipboardOption});
    if (!server.waitForStarted(ServerStartMs)) return false;
    server.write(reinterpret_cast<const char*>(bmp.data()), static_cast<qint64>(bmp.size()));
    server.closeWriteChannel();
    return server.waitForFinished(ServerStartMs) && server.exitStatus() == QProcess::NormalExit &&
           server.exitCode() == ecSuccess;
}

// Whether the clipboard needs nothing more of this process.
bool HandedOver() {
    // Qt hands the clipboard to a clipboard manager itself as the application object ends
    // (SAVE_TARGETS).
    if (!OwnsClipboard() || ClipboardManagerRunning()) return true;
    const std::optional<TBitmap> picture = ClipboardPicture();
    return !picture || StartServer(*picture);
}

}  // namespace

// The program is ending: a failure here must not abort it.
void KeepClipboardAfterExit() {
    bool handedOver = false;
    try {
        handedOver = HandedOver();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vistrel: %s\n", TranslatedMessage(error).c_str());
    }
    if (!handedOver) std::fprintf(stderr, "vistrel: %s\n", Translated("Capture", SNotKept).c_str());
}

}  // namespace vistrel
