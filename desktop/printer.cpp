// SPDX-License-Identifier: MIT
#include "desktop/printer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "base/exceptions.h"
#include "base/files.h"
#include "desktop/help.h"

namespace vistrel {

namespace {

// The PDF writer's resolution, and the dpi that PrintSheet reports when printing goes to a PDF
// file.
constexpr int PdfDpi = 600;

// A4 portrait with zero margins, so the full sheet is drawable.
QPageLayout PdfLayout() { return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()); }

// A layout's minimum margins are the device's non-printable band.
TPrintSheet SheetOf(const QPageLayout& layout, int dpi) {
    // A copy in standard mode with the minimum margins makes paintRectPixels give the printable
    // band. fullRectPixels gives the whole sheet, about 4961 by 7016 pixels for A4 at 600 dpi.
    QPageLayout printable = layout;
    printable.setMode(QPageLayout::StandardMode);
    printable.setMargins(layout.minimumMargins());
    return {layout.fullRectPixels(dpi).size(), printable.paintRectPixels(dpi), dpi};
}

[[noreturn]] void CannotStart(const QString& target) {
    throw Exception(QCoreApplication::translate("Printer", "Не удалось начать печать: %1").arg(target).toStdString());
}

// The file is built in memory and written in one piece, so a failure leaves no half a file.
void PrintPdfFile(const QString& fileName, const std::function<void(QPainter&)>& draw) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(PdfDpi);
        writer.setPageLayout(PdfLayout());
        QPainter painter;
        // A failed begin throws before any file is touched.
        if (!painter.begin(&writer)) CannotStart(fileName);
        draw(painter);
    }
    WriteFileAtomically(QFile::encodeName(fileName).toStdString(), pdf.data().constData(),
                        static_cast<std::size_t>(pdf.size()));
}

}  // namespace

// One printer for the program's life, so settings chosen in the setup dialog carry over to later
// PrintPage calls.
QPrinter& Printer() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool PrintersInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void RunPrinterSetup(QWidget* parent, THelpContext helpContext) {
    // With no printers installed, an information box is shown instead of the dialog.
    if (!PrintersInstalled()) {
        QMessageBox::information(parent, QStringLiteral("Vistrel"),
                                 QCoreApplication::translate("Printer",
                                                             "В системе не установлен ни один принтер.\n"
                                                             "Установите принтер и повторите."));
        return;
    }
    QPrintDialog dialog(&Printer(), parent);
    dialog.setObjectName(QStringLiteral("PSD"));
    SetHelpContext(&dialog, helpContext);
    dialog.exec();
}

// Printing goes to a PDF file only when no printer is installed and no output file name has been
// set on the printer.
bool PrintsToPdfFile() { return !PrintersInstalled() && Printer().outputFileName().isEmpty(); }

TPrintSheet PrintSheet() {
    if (PrintsToPdfFile()) return SheetOf(PdfLayout(), PdfDpi);
    return SheetOf(Printer().pageLayout(), Printer().resolution());
}

void PrintPage(const QString& pdfFileName, const std::function<void(QPainter&)>& draw) {
    if (PrintsToPdfFile()) {
        PrintPdfFile(pdfFileName, draw);
        return;
    }
    QPrinter& printer = Printer();
    // Full-page coordinates: the preview measures from the sheet's edges, not from the band.
    printer.setFullPage(true);
    // Names the output file, or else the printer, in failure messages.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter painter;
    if (!painter.begin(&printer)) CannotStart(target);
    draw(painter);
    // end() is checked as well, so a failure while finishing the job throws its own message.
    if (!painter.end())
        throw Exception(
            QCoreApplication::translate("Printer", "Не удалось завершить печать: %1").arg(target).toStdString());
}

}  // namespace vistrel
