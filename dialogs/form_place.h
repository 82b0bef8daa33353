// form_place: centring a fixed form on the desktop.
#pragma once

class QWidget;

namespace vistrel {

// Places a fixed form, before it is shown, with its client area centred on the desktop. The
// place is given for the client area, not the frame: the window manager's frame is known only
// from the form's second showing on, so a place that counted it would move the form by the
// frame's border and title bar between the first showing and the next.
void CentreOnDesktop(QWidget* form);

}  // namespace vistrel
