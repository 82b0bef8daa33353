// help: help contexts, the F1 key and the help viewer.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace vistrel {

// The program's help: Russian HTML topics shipped beside the program, one per context number
// (10, 50, 80, 90, 100, 110), shown in a small help viewer.

// Gives a widget (a form or a control) or a menu action its help context; 0 removes it.
void SetHelpContext(QObject* widgetOrAction, int context);
// The context set on the object, 0 when none.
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
// (0 for the contents).
QWidget* HelpViewer();
int HelpViewerContext();

}  // namespace vistrel
