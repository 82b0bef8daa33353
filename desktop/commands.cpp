// SPDX-License-Identifier: MIT
#include "desktop/commands.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <new>

#include "translations/translation.h"

namespace vistrel {

namespace {

void ShowInMessageBox(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Vistrel"), message);
}

}  // namespace

void (*OnCommandFailure)(const QString& message) = ShowInMessageBox;

void RunCommand(const std::function<void()>& command) {
    // The message is shown once the exception is gone, so that nothing of it outlives the box.
    QString message;
    try {
        command();
        return;
    } catch (const std::bad_alloc&) {
        message = QCoreApplication::translate("Commands", "Недостаточно памяти");
    } catch (const std::exception& error) {
        message = QString::fromStdString(TranslatedMessage(error));
    }
    OnCommandFailure(message);
}

}  // namespace vistrel
