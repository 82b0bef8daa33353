// SPDX-License-Identifier: MIT
// screenshot_portal: the whole desktop through the desktop's screenshot portal (Wayland).
#pragma once

#include <QImage>

namespace vistrel {

// What the user is told when a snapshot through the portal fails.
inline constexpr const char* SNoPortal = QT_TRANSLATE_NOOP(
    "Screen",
    "Не удалось сделать снимок экрана: на рабочем столе нет службы снимков экрана (xdg-desktop-portal).\n"
    "Установите пакет xdg-desktop-portal и модуль для вашего рабочего стола: xdg-desktop-portal-gnome, "
    "xdg-desktop-portal-kde или xdg-desktop-portal-wlr.");
inline constexpr const char* SRefused =
    QT_TRANSLATE_NOOP("Screen",
                      "Не удалось сделать снимок экрана: рабочий стол отказал в нём.\n"
                      "Разрешите программе делать снимки экрана в настройках конфиденциальности рабочего стола.");
inline constexpr const char* SPortalFailed = QT_TRANSLATE_NOOP(
    "Screen",
    "Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не смогла его сделать.\n"
    "Проверьте, что установлен и запущен модуль xdg-desktop-portal для вашего рабочего стола: "
    "xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.");
inline constexpr const char* SNoAnswer =
    QT_TRANSLATE_NOOP("Screen",
                      "Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не ответила.\n"
                      "Проверьте, что установлены и запущены xdg-desktop-portal и модуль для вашего рабочего стола.");
inline constexpr const char* SUnreadable =
    QT_TRANSLATE_NOOP("Screen", "Не удалось прочитать снимок экрана, сделанный службой xdg-desktop-portal.");

// Asks org.freedesktop.portal.Screenshot for a picture of the whole desktop, without asking the
// user to choose, and waits for the answer with the event loop running (user input held back).
// Reads the file the portal wrote and deletes it: it was made for us alone. Throws
// EScreenGrabError with a message for the user when there is no portal, it refused or failed, it
// did not answer in time or its file cannot be read.
QImage PortalScreenshot();

}  // namespace vistrel
