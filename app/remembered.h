// SPDX-License-Identifier: MIT
// remembered: which of the user's choices the program keeps between runs, group by group.
#pragma once

#include <QRect>
#include <QString>

#include <optional>

#include "codecs/save_picture.h"
#include "dialogs/print/page_model.h"

namespace vistrel {

class Tpref;

// The format settings of every format, as the settings dialogs store them.
TSaveSettings RememberedSaveSettings();
void RememberSaveSettings(const TSaveSettings& settings);
// The run's save settings become the remembered ones, and the settings forms show them.
void RestoreSaveSettings();

// The save dialog's last type and folder.
struct TSaveDialogChoices {
    int Type = stBMP;
    QString Folder;
};
TSaveDialogChoices RememberedSaveDialog();
void RememberSaveDialog(const TSaveDialogChoices& choices);

// The print layout: margins in centimetres, the picture's place (0 to 8, rows first), whether the
// printed size keeps proportions.
struct TPrintChoices {
    double Top = 2;
    double Bottom = 2;
    double Left = 2;
    double Right = 2;
    int Position = 1;
    bool KeepProportions = true;
    // The printed size of the last page printed, in centimetres.
    std::optional<TSizeCm> Size;
};
TPrintChoices RememberedPrintLayout();
void RememberPrintLayout(const TPrintChoices& choices);
TPrintChoices PrintLayoutOf(const Tpref& form);
void RestorePrintLayout(Tpref& form, const TPrintChoices& choices);

// The main window: caption and button bar on or off, and where it was.
struct TWindowChoices {
    bool Caption = true;
    bool Buttons = true;
    std::optional<QRect> Geometry;
};
TWindowChoices RememberedWindow();
void RememberWindowToggles(bool caption, bool buttons);
void RememberWindowGeometry(const QRect& geometry);

// The last region the window grabbed, in device pixels of the desktop.
std::optional<QRect> RememberedRegion();
void RememberRegion(const QRect& region);

}  // namespace vistrel
