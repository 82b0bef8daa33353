#pragma once

class QPrinter;
class QWidget;

namespace vistrel {

// The printer that Print uses: the system's default until the user chooses another.
QPrinter& Printer();

// Whether the system knows any printer.
bool PrintersInstalled();

// The system's printer dialog for choosing the printer and its settings; with no printer
// installed it says so instead.
void RunPrinterSetup(QWidget* parent, int helpContext);

}  // namespace vistrel
