/*
 * Wraps the system printer: one shared QPrinter, a check for installed printers, and the printer
 * dialog, which a message box replaces when no printer exists.
 */
#include "platform/qt/printer.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/qt/help.h"

namespace vistrel {

QPrinter& Printer() {
    // A function-local static, built on the first call and then the same printer for every caller.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool PrintersInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void RunPrinterSetup(QWidget* parent, int helpContext) {
    if (!PrintersInstalled()) {
        QMessageBox::information(parent, QStringLiteral("Vistrel"),
                                 QStringLiteral("В системе не установлен ни один принтер.\n"
                                                "Установите принтер и повторите."));
        return;
    }
    QPrintDialog dialog(&Printer(), parent);
    dialog.setObjectName(QStringLiteral("PSD"));
    SetHelpContext(&dialog, helpContext);
    dialog.exec();
}

}  // namespace vistrel
