// SPDX-License-Identifier: MIT
// printer: the printer, its setup dialog PSD, and printing one page or a PDF file.
#pragma once

#include <QRect>
#include <QString>

#include <functional>

#include "desktop/help.h"

class QPainter;
class QPrinter;
class QWidget;

namespace vistrel {

// The printer that Print uses: the system's default until the user chooses another.
QPrinter& Printer();

// Whether the system knows any printer.
bool PrintersInstalled();

// The system's printer dialog for choosing the printer and its settings; with no printer
// installed it says so instead.
void RunPrinterSetup(QWidget* parent, THelpContext helpContext);

// Print goes to Printer() when a printer is installed or Printer() already writes a file of its
// own; otherwise to a PDF file that the user names: A4 portrait at 600 dpi, all of it printable.
bool PrintsToPdfFile();

// The sheet that Print prints on, in the device's pixels, origin at the sheet's top-left corner.
struct TPrintSheet {
    QSize Sheet;
    // The part of the sheet the device can print on.
    QRect Printable;
    int Dpi = 0;
};
TPrintSheet PrintSheet();

// Prints one page in the coordinates of PrintSheet(): draw paints it. pdfFileName names the file
// when PrintsToPdfFile(); it is written whole or not at all. A job that cannot start throws.
void PrintPage(const QString& pdfFileName, const std::function<void(QPainter&)>& draw);

}  // namespace vistrel
