// SPDX-License-Identifier: MIT
// help: help contexts, the F1 key and the help viewer.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace vistrel {

// The program's help: Russian HTML topics shipped beside the program, one per context, shown in
// a small help viewer.

// The help contexts: a topic each. The numbers are the designed ones.
enum THelpContext {
    hcNone = 0,      // no context: F1 passes the key on, and the viewer shows the contents
    hcMain = 10,     // the main window and the about box
    hcGeneral = 50,  // the File menu, Exit and the Help item
    hcSettings = 80,
    hcPrint = 90,
    hcSave = 100,
    hcCopy = 110,
};

// Gives a widget (a form or a control) or a menu action its help context; hcNone removes it.
void SetHelpContext(QObject* widgetOrAction, int context);
// The context set on the object, hcNone when none.
int HelpContext(const QObject* object);

// F1 anywhere in the application opens the topic of the highlighted menu item, or else of the
// focused widget or the nearest of its parents that has a context.
void InstallHelpKey();

void ShowHelpContents();
// A context without a topic opens the contents.
void ShowHelpContext(int context);

// Where the topics are: share/vistrel/help beside the program's bin folder, or the folder that
// the environment variable VISTREL_HELP_DIR names.
QString HelpDirectory();

// For tests: the viewer window (null until help was first opened) and the context it shows
// (hcNone for the contents).
QWidget* HelpViewer();
int HelpViewerContext();

}  // namespace vistrel
