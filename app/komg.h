// SPDX-License-Identifier: MIT
// komg: the main window Tcool - frozen desktop, selection, menus and commands.
#pragma once

#include <QMainWindow>
#include <QScreen>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/selection.h"
#include "base/bitmap.h"

class QAction;
class QMenu;
class QToolButton;

namespace vistrel {

class TGlassy;
class TLoupe;
class TWindowPlacement;
class TSavePictureDialog;
class TShape;

// The main window: a frozen picture of the whole screen under a button bar and a menu, with
// the red selection rectangle and the commands that save, copy and print what it holds.
class Tcool : public QMainWindow {
    Q_OBJECT

public:
    explicit Tcool(QWidget* parent = nullptr);
    ~Tcool() override;

    // Puts the choices remembered from earlier runs in place, in two halves: the window's own
    // choices (caption, buttons, monitor) before it is first shown, the save dialog's and the
    // forms' once they exist.
    void RestoreWindowChoices();
    void RestoreDialogChoices();
    // The save dialog, made once: with the forms, or by Save if they are not there yet.
    void CreateSaveDialog();
    // Runs `then` once the frozen picture has first been painted: what the user cannot see yet
    // need not keep it from the screen.
    void AfterFirstPicture(const std::function<void()>& then);

    // The pixels inside the rectangle's outline, taken from the screen as it shows now.
    TBitmap GrabSelection();

    // Commands; one handler serves a command's menu item, button and popup item alike.
    void N2Click();   // Save
    void N6Click();   // Copy
    void NNClick();   // Print
    void N3Click();   // Exit
    void nnzClick();  // Printer setup
    void N12Click();  // Help contents
    void N13Click();  // About
    void N9Click();   // caption on and off
    void N10Click();  // button bar on and off
    void N14Click();  // coordinates on and off
    // The application lost activation.
    void ad();
    // The save dialog's properties button: the settings of the type selected there.
    void PropertiesButtonClick();

    // The client area: the button bar on top, the frozen picture filling the rest.
    QWidget* Client;
    QWidget* Panel;
    QToolButton* savb;
    QToolButton* bufb;
    QToolButton* prib;
    QToolButton* SpeedButton4;
    TGlassy* gl;
    TShape* sh;
    // The magnifier while Shift is held during a drag.
    TLoupe* Loupe;
    QMenu* PM1;
    TSavePictureDialog* spd = nullptr;
    QAction* N2;
    QAction* N3;
    QAction* N20;
    QAction* N4;
    QAction* N6;
    QAction* N9;
    QAction* N10;
    QAction* N14;
    QAction* N12;
    QAction* N13;
    QAction* Save1;
    QAction* Clipboard1;
    QAction* Print1;
    TSelection Selection;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateButtonBar();
    QToolButton* SpeedButton(int left, const QIcon& glyph, const QString& hint);
    void ConnectSelection();
    void FormCreate();
    void FormShow();
    void LayoutClient();
    void PlaceSelectionPicture();
    void ShowSelection();
    void EnableSelectionCommands(bool enabled);
    bool ForwardMouse(bool toShape, QEvent* event);
    bool ForwardKey(const QKeyEvent* event);
    void ShowLoupe(const QPoint& pointer, bool shift);
    // The desktop's device pixels inside a rectangle's outline.
    QRect InsideOnDesktop(const TRect& shape) const;
    bool SelectionHasPixels();
    void SetMonitor(QScreen* monitor);
    void FitToScreen();
    void SnapshotFailed(const QString& message);

    // Keeps the window covering its monitor; owned by the window.
    TWindowPlacement* Placement = nullptr;
};

namespace komg {

inline Tcool* cool = nullptr;
// Makes the forms the window opens, in their order, owned by cool; all stay hidden until asked for.
void CreateForms();
// 1 while a deactivation of the application minimises it.
inline std::int32_t MinimizeOnDeactivate = 0;

}  // namespace komg

}  // namespace vistrel
