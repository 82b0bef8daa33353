// SPDX-License-Identifier: MIT
// application: TApplication, which shows a failed command's message and goes on.
#pragma once

#include <QApplication>

#include "desktop/commands.h"

namespace vistrel {

// The application object. Commands show their own failures (see RunCommand); an exception that
// still reaches the event loop is only logged.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows a failure's message; the tests replace it to see what would be shown.
    static void ShowException(const QString& message);
    static void (*&OnException)(const QString& message);
};

}  // namespace vistrel
