// screenshot_portal: the whole desktop through the desktop's screenshot portal (Wayland).
#pragma once

#include <QImage>

namespace vistrel {

// Asks org.freedesktop.portal.Screenshot for a picture of the whole desktop, without asking the
// user to choose, and waits for the answer with the event loop running (user input held back).
// Reads the file the portal wrote and deletes it: it was made for us alone. Throws
// EScreenGrabError with a message for the user when there is no portal, it refused, it did not
// answer in time or its file cannot be read.
QImage PortalScreenshot();

}  // namespace vistrel
