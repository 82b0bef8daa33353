#include "app/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>

#include <exception>

#include "desktop/form_font.h"
#include "desktop/program_icon.h"

namespace vistrel {

namespace {

void ShowInMessageBox(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Vistrel"), message);
}

}  // namespace

void (*TApplication::OnException)(const QString& message) = ShowInMessageBox;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to every window caption.
    setApplicationName(QStringLiteral("vistrel"));
    setDesktopFileName(QStringLiteral("vistrel"));
    setApplicationVersion(QStringLiteral(VISTREL_VERSION));
    // Every window carries it.
    setWindowIcon(ProgramIcon());
    // The forms were laid out for a sans face 11 pixels high.
    setFont(FormFont());
    // The program speaks Russian: Qt's own dialogs and buttons too.
    if (FQtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&FQtTranslator);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowException(QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    }
    return false;
}

void TApplication::ShowException(const QString& message) { OnException(message); }

}  // namespace vistrel
