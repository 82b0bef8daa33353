// SPDX-License-Identifier: MIT
#include "app/application.h"

#include <exception>

#include "desktop/form_font.h"
#include "desktop/program_icon.h"
#include "translations/translation.h"

namespace vistrel {

// The one hook of the failed commands, under the name the program has always had.
void (*&TApplication::OnException)(const QString& message) = OnCommandFailure;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to every window caption.
    setApplicationName(QStringLiteral("vistrel"));
    setDesktopFileName(QStringLiteral("vistrel"));
    setApplicationVersion(QStringLiteral(VISTREL_VERSION));
    // The menu stays in the window, over the picture, whatever the desktop offers; asking the
    // session bus for a global menu would also hold up the first picture.
    setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Every window carries it.
    setWindowIcon(ProgramIcon());
    // The forms were laid out for a sans face 11 pixels high.
    setFont(FormFont());
    // The user's language, for Qt's own dialogs and buttons too.
    LoadTranslations();
    InstallTranslations();
}

// Commands catch their own failures; one that gets here has already unwound Qt's frames, so it
// is not shown as if all were well, only logged.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        qCritical("Unhandled exception in an event handler: %s", error.what());
    }
    return false;
}

void TApplication::ShowException(const QString& message) { OnCommandFailure(message); }

}  // namespace vistrel
