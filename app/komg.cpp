// SPDX-License-Identifier: MIT
#include "app/komg.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include "app/application.h"
#include "app/glyphs.h"
#include "app/picture_clipboard.h"
#include "app/remembered.h"
#include "codecs/save_picture.h"
#include "controls/glassy.h"
#include "controls/loupe.h"
#include "controls/shape.h"
#include "desktop/commands.h"
#include "desktop/help.h"
#include "desktop/printer.h"
#include "desktop/qt_bitmap.h"
#include "desktop/save_picture_dialog.h"
#include "desktop/screen.h"
#include "desktop/session.h"
#include "desktop/window_manager.h"
#include "desktop/window_placement.h"
#include "dialogs/about/komi.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "dialogs/print/prew.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

constexpr int ButtonBarHeight = 25;
constexpr int SpeedButtonWidth = 33;
// The buttons overlap by a pixel, as flat buttons of one bar do.
constexpr int SpeedButtonStep = 32;

const QColor SelectionPen = Qt::red;

// Pixels an arrow key moves the rectangle or its edge, alone and with Shift.
constexpr int KeyStep = 1;
constexpr int ShiftKeyStep = 10;

// A caption with the system menu and the minimise and close buttons; no maximise button.
constexpr Qt::WindowFlags CaptionFlags =
    Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

Qt::CursorShape CursorShape(TGripCursor cursor) {
    switch (cursor) {
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crHandPoint: break;
    }
    return Qt::PointingHandCursor;
}

bool ToMouseButton(Qt::MouseButton button, TMouseButton& result) {
    switch (button) {
    case Qt::LeftButton: result = mbLeft; return true;
    case Qt::RightButton: result = mbRight; return true;
    case Qt::MiddleButton: result = mbMiddle; return true;
    default: return false;
    }
}

QAction* Item(QMenu* menu, const QString& caption, THelpContext helpContext) {
    QAction* action = menu->addAction(caption);
    SetHelpContext(action, helpContext);
    return action;
}

// The settings form of each type that has one.
TFormatForm* SettingsForm(int type) {
    switch (type) {
    case stBMP: return bmpust::bmpus;
    case stJPEG: return jpgust::jpgus;
    case stPCX: return pcxust::pcxus;
    case stTGA: return tgaust::tgaus;
    default: return nullptr;
    }
}

QAction* Separator(QMenu* menu, THelpContext helpContext) {
    QAction* action = menu->addSeparator();
    SetHelpContext(action, helpContext);
    return action;
}

}  // namespace

Tcool::Tcool(QWidget* parent) : QMainWindow(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | CaptionFlags);
    KeepWindowHints(this);
    setWindowTitle(QStringLiteral("Vistrel"));
    setObjectName(QStringLiteral("cool"));
    SetHelpContext(this, hcMain);

    Client = new QWidget(this);
    setCentralWidget(Client);
    gl = new TGlassy(this, Client);
    gl->setObjectName(QStringLiteral("gl"));
    gl->setCursor(Qt::CrossCursor);
    gl->setMouseTracking(true);
    gl->SetMoveable(false);
    gl->SetTranspColor(0);
    gl->SetTransparency(100);
    sh = new TShape(Client);
    sh->setObjectName(QStringLiteral("sh"));
    sh->hide();
    Loupe = new TLoupe(Client);
    Loupe->setObjectName(QStringLiteral("Loupe"));
    CreateButtonBar();
    CreateMenus();
    ConnectSelection();
    gl->installEventFilter(this);
    sh->installEventFilter(this);
    // Shown once the window is up, also for the first snapshot.
    connect(gl, &TGlassy::SnapshotFailed, this, &Tcool::SnapshotFailed, Qt::QueuedConnection);
    gl->Loaded();
    FormCreate();
    FormShow();
}

Tcool::~Tcool() = default;

void Tcool::CreateButtonBar() {
    Panel = new QWidget(Client);
    Panel->setObjectName(QStringLiteral("Panel"));
    // Nothing else paints under the bar: without its own background, XWayland leaves the desktop there.
    Panel->setAutoFillBackground(true);
    savb = SpeedButton(0, SaveGlyph(), tr("Сохранить"));
    bufb = SpeedButton(1, CopyGlyph(), tr("Копировать"));
    prib = SpeedButton(2, PrintGlyph(), tr("Печать"));
    SpeedButton4 = SpeedButton(3, ExitGlyph(), tr("Выход"));
    savb->setObjectName(QStringLiteral("savb"));
    bufb->setObjectName(QStringLiteral("bufb"));
    prib->setObjectName(QStringLiteral("prib"));
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    connect(savb, &QToolButton::clicked, this, Command(this, &Tcool::N2Click));
    connect(bufb, &QToolButton::clicked, this, Command(this, &Tcool::N6Click));
    connect(prib, &QToolButton::clicked, this, Command(this, &Tcool::NNClick));
    connect(SpeedButton4, &QToolButton::clicked, this, Command(this, &Tcool::N3Click));
}

QToolButton* Tcool::SpeedButton(int index, const QIcon& glyph, const QString& hint) {
    auto* button = new QToolButton(Panel);
    button->setGeometry(index * SpeedButtonStep, 0, SpeedButtonWidth, ButtonBarHeight);
    button->setAutoRaise(true);
    // Speed buttons never hold the focus: the arrow keys belong to the rectangle.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(glyph);
    button->setToolTip(hint);
    button->setEnabled(index == 3);
    return button;
}

void Tcool::CreateMenus() {
    QMenu* N1 = menuBar()->addMenu(tr("Файл"));
    N2 = Item(N1, tr("Сохранить..."), hcSave);
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Separator(N1, hcGeneral);  // nnz
    N3 = Item(N1, tr("Печать..."), hcPrint);
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N20 = Item(N1, tr("Установки принтера..."), hcPrint);
    Separator(N1, hcGeneral);  // Nd
    N4 = Item(N1, tr("Выход"), hcGeneral);
    QMenu* N5 = menuBar()->addMenu(tr("Редактирование"));
    N6 = Item(N5, tr("Копировать"), hcCopy);
    N6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QMenu* N8 = menuBar()->addMenu(tr("Настройка"));
    N9 = Item(N8, tr("Заголовок"), hcSettings);
    N10 = Item(N8, tr("Кнопки"), hcSettings);
    N14 = Item(N8, tr("Координаты"), hcSettings);
    for (QAction* toggle : {N9, N10, N14}) toggle->setCheckable(true);
    N9->setChecked(true);
    N10->setChecked(true);
    QMenu* N11 = menuBar()->addMenu(tr("Помощь"));
    N12 = Item(N11, tr("Справка"), hcGeneral);
    N13 = N11->addAction(tr("О программе"));
    for (QAction* command : {N2, N3, N6}) command->setEnabled(false);

    PM1 = new QMenu(this);
    PM1->setObjectName(QStringLiteral("PM1"));
    Save1 = Item(PM1, tr("Сохранить"), hcSave);
    Clipboard1 = Item(PM1, tr("Копировать"), hcCopy);
    Print1 = Item(PM1, tr("Печать"), hcPrint);

    connect(N2, &QAction::triggered, this, Command(this, &Tcool::N2Click));
    connect(Save1, &QAction::triggered, this, Command(this, &Tcool::N2Click));
    connect(N6, &QAction::triggered, this, Command(this, &Tcool::N6Click));
    connect(Clipboard1, &QAction::triggered, this, Command(this, &Tcool::N6Click));
    connect(N3, &QAction::triggered, this, Command(this, &Tcool::NNClick));
    connect(Print1, &QAction::triggered, this, Command(this, &Tcool::NNClick));
    connect(N4, &QAction::triggered, this, Command(this, &Tcool::N3Click));
    connect(N20, &QAction::triggered, this, Command(this, &Tcool::nnzClick));
    connect(N12, &QAction::triggered, this, Command(this, &Tcool::N12Click));
    connect(N13, &QAction::triggered, this, Command(this, &Tcool::N13Click));
    connect(N9, &QAction::triggered, this, Command(this, &Tcool::N9Click));
    connect(N10, &QAction::triggered, this, Command(this, &Tcool::N10Click));
    connect(N14, &QAction::triggered, this, Command(this, &Tcool::N14Click));
}

void Tcool::CreateSaveDialog() {
    if (spd) return;
    spd = new TSavePictureDialog(this);
    spd->setObjectName(QStringLiteral("spd"));
    spd->SetFilter(QString::fromStdString(SaveFilter([](const char* pair) { return Translated("Messages", pair); })));
    spd->SetFilterIndex(stBMP);
    spd->SetDefaultExt(QString::fromStdString(SaveExtension(stBMP)));
    SetHelpContext(spd, hcSave);
    // The caption's first letter is a Latin C, as the original has it.
    spd->SetExtraButton(tr("Cвойства..."), Command(this, &Tcool::PropertiesButtonClick), [](int type) {
        const TPictureFormat* format = FindPictureFormat(type);
        return format != nullptr && format->HasSettings();
    });
}

void Tcool::ConnectSelection() {
    Selection.OnCaption = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
    Selection.OnCommandsEnabled = [this](bool enabled) { EnableSelectionCommands(enabled); };
    // The point is in client pixels; the popup opens where the pointer is.
    Selection.OnPopup = [this](int x, int y) { PM1->popup(Client->mapToGlobal(QPoint(x, y))); };
    Selection.OnPictureSize = [this](const TRect& shape) -> std::optional<std::pair<int, int>> {
        const TDesktopPicture& picture = gl->Snapshot();
        if (!picture.Scaled()) return std::nullopt;
        const QSize size = picture.PictureRect(InsideOnDesktop(shape)).size();
        return std::pair(size.width(), size.height());
    };
}

void Tcool::FormCreate() {
    // Until a remembered monitor says otherwise; Qt would take the one at the desktop's corner.
    // The picture and the rectangle on it stay where they are when the frame moves the client area.
    Placement = new TWindowPlacement(
        this, [this] { return gl->HostHidden(); },
        [this](int dx, int dy) {
            Selection.FollowPicture(dx, dy);
            ShowSelection();
        });
    SetMonitor(QGuiApplication::primaryScreen());
    FitToScreen();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive) ad();
    });
}

void Tcool::RestoreDialogChoices() {
    CreateSaveDialog();
    RestoreSaveSettings();
    RestorePrintLayout(*prew::pref, RememberedPrintLayout());
    const TSaveDialogChoices save = RememberedSaveDialog();
    spd->SetFilterIndex(save.Type);
    spd->SetDefaultExt(QString::fromStdString(SaveExtension(save.Type)));
    if (!save.Folder.isEmpty() && QFileInfo(save.Folder).isDir()) spd->Chooser()->setDirectory(save.Folder);
}

void Tcool::RestoreWindowChoices() {
    const TWindowChoices window = RememberedWindow();
    // The monitor it was on, if that is still there.
    if (QScreen* place = window.Geometry ? QGuiApplication::screenAt(window.Geometry->center()) : nullptr)
        SetMonitor(place);
    N9->setChecked(window.Caption);
    if (!window.Caption) setWindowFlags(windowFlags() & ~CaptionFlags);
    N14->setEnabled(window.Caption);
    N10->setChecked(window.Buttons);
    Panel->setVisible(window.Buttons);
    LayoutClient();
    FitToScreen();
}

void Tcool::closeEvent(QCloseEvent* event) {
    RememberWindowGeometry(geometry());
    QMainWindow::closeEvent(event);
}

void Tcool::FormShow() { sh->SetPenColor(SelectionPen); }

void Tcool::ad() {
    // The program hid its window for a snapshot or a new decoration: the user has not left.
    if (gl->HostActivationExpected()) return;
    if (komg::MinimizeOnDeactivate == 1) showMinimized();
    komg::MinimizeOnDeactivate = 1;
}

void Tcool::SnapshotFailed(const QString& message) {
    // Closing the message activates the window again: the user has not come back, and another
    // snapshot would fail the same way.
    gl->ExpectHostActivation();
    TApplication::ShowException(message);
}

void Tcool::EnableSelectionCommands(bool enabled) {
    for (QToolButton* button : {savb, bufb, prib}) button->setEnabled(enabled);
    for (QAction* command : {N2, N6, N3}) command->setEnabled(enabled);
}

void Tcool::SetMonitor(QScreen* monitor) { Placement->SetMonitor(monitor); }

void Tcool::FitToScreen() { Placement->FitToScreen(); }

void Tcool::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    Placement->Hidden();
}

void Tcool::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt tells of a new monitor only after the move that took the window there.
    connect(windowHandle(), &QWindow::screenChanged, this, &Tcool::PlaceSelectionPicture, Qt::UniqueConnection);
    Placement->Shown(event->spontaneous());
}

void Tcool::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    PlaceSelectionPicture();
}

void Tcool::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutClient();
}

void Tcool::LayoutClient() {
    const int top = Panel->isVisible() ? ButtonBarHeight : 0;
    Panel->setGeometry(0, 0, Client->width(), ButtonBarHeight);
    gl->setGeometry(0, top, Client->width(), Client->height() - top);
    PlaceSelectionPicture();
    sh->raise();
}

// The desktop is the window's monitor: a window manager may leave the window reaching beyond it
// for a while.
void Tcool::PlaceSelectionPicture() {
    const QRect picture = gl->geometry();
    const QRect desktop(Client->mapFromGlobal(screen()->geometry().topLeft()), screen()->geometry().size());
    Selection.SetPicture({picture.x(), picture.y(), picture.width(), picture.height()},
                         {desktop.x(), desktop.y(), desktop.width(), desktop.height()});
}

void Tcool::ShowSelection() {
    const TRect& shape = Selection.Shape();
    // The widget covers the rectangle's area whichever way an edge drag has turned it.
    const QRect area = QRect(shape.Left, shape.Top, shape.Width, shape.Height).normalized();
    // During a drag the mouse stays with the control that took the press: only the outline moves.
    if (Selection.Dragging())
        sh->SetOutline(area);
    else
        sh->SetBounds(area);
    // Each new shape is a request to the X server: at every pointer move it would be one more.
    if (const Qt::CursorShape cursor = CursorShape(Selection.Cursor()); sh->cursor().shape() != cursor)
        sh->setCursor(cursor);
    sh->setVisible(Selection.Visible());
}

bool Tcool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gl || watched == sh) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
            return ForwardMouse(watched == sh, event);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Tcool::ForwardMouse(bool toShape, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Coordinates relative to the control as the selection sees it; the rectangle's own widget
    // may lie elsewhere while an edge drag has turned it inside out.
    const QPoint client = (toShape ? static_cast<QWidget*>(sh) : gl)->mapTo(Client, mouse->position().toPoint());
    const int X = client.x() - (toShape ? Selection.Shape().Left : gl->x());
    const int Y = client.y() - (toShape ? Selection.Shape().Top : gl->y());
    TMouseButton button = mbLeft;
    if (event->type() == QEvent::MouseMove) {
        toShape ? Selection.shMouseMove(X, Y) : Selection.glMouseMove(X, Y);
    } else if (ToMouseButton(mouse->button(), button)) {
        if (event->type() == QEvent::MouseButtonPress)
            toShape ? Selection.shMouseDown(button, X, Y) : Selection.glMouseDown(button, X, Y);
        else
            toShape ? Selection.shMouseUp(button, X, Y) : Selection.glMouseUp(button, X, Y);
    }
    ShowSelection();
    ShowLoupe(client, mouse->modifiers() & Qt::ShiftModifier);
    return true;
}

// The loupe reads the frozen picture, never the screen, so it cannot show itself.
void Tcool::ShowLoupe(const QPoint& pointer, bool shift) {
    if (!Selection.Dragging() || !shift) {
        Loupe->hide();
        return;
    }
    // One cell for each of the screen's own pixels; the label gives the place as the caption does.
    const QPoint device = WidgetToDevice(Client, pointer);
    Loupe->ShowAt(gl->Snapshot().Image, gl->Snapshot().PicturePixel(device), device, pointer);
}

void Tcool::keyPressEvent(QKeyEvent* event) {
    // Shift during a drag brings the loupe up before the pointer moves.
    if (event->key() == Qt::Key_Shift) ShowLoupe(Client->mapFromGlobal(QCursor::pos()), true);
    if (!ForwardKey(event)) QMainWindow::keyPressEvent(event);
}

void Tcool::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) Loupe->hide();
    QMainWindow::keyReleaseEvent(event);
}

// Arrows move the rectangle, Ctrl+arrows its right or bottom edge; Shift makes the step larger.
bool Tcool::ForwardKey(const QKeyEvent* event) {
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) return false;
    const int step = modifiers & Qt::ShiftModifier ? ShiftKeyStep : KeyStep;
    const bool taken = modifiers & Qt::ControlModifier ? Selection.KeyResize(dx * step, dy * step)
                                                       : Selection.KeyMove(dx * step, dy * step);
    if (taken) ShowSelection();
    return taken;
}

QRect Tcool::InsideOnDesktop(const TRect& shape) const {
    return WidgetRectToDevice(Client, QRect(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2));
}

TBitmap Tcool::GrabSelection() {
    // Whatever the loupe covers goes into the grab as the desktop shows it.
    Loupe->hide();
    const QRect device = InsideOnDesktop(Selection.Shape());
    RememberRegion(device);
    // In a Wayland session the screen there shows our own frozen picture, and asking the portal
    // again would flash the screen: the same pixels come from the picture, in the outputs' own.
    if (IsWaylandSession()) return FromQImage(gl->Snapshot().Part(device));
    // A popup or tooltip may just have closed over the picture: paint it before the grab.
    const TRect& shape = Selection.Shape();
    Client->repaint(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2);
    return FromQImage(GrabScreenRect(device));
}

bool Tcool::SelectionHasPixels() {
    if (Selection.HasPixels()) return true;
    QApplication::beep();
    return false;
}

void Tcool::N2Click() {
    if (!SelectionHasPixels()) return;
    TBitmap bitmap = GrabSelection();
    komg::MinimizeOnDeactivate = 0;
    CreateSaveDialog();
    if (spd->Execute()) {
        // A name typed with the extension of another type than the chosen one gets that type's data.
        const std::string fileName = spd->FileName().toStdString();
        const int named = SaveTypeOfFileName(fileName);
        const int type = named != 0 ? named : spd->FilterIndex();
        // The dialog proposes this type next time, also when writing fails.
        if (const std::string extension = SaveExtension(type); !extension.empty())
            spd->SetDefaultExt(QString::fromStdString(extension));
        RememberSaveDialog({type, QFileInfo(spd->FileName()).absolutePath()});
        SavePicture(bitmap, type, fileName, SaveSettings);
    }
    spd->SetFileName(QString());
}

void Tcool::PropertiesButtonClick() {
    TFormatForm* form = SettingsForm(spd->FilterIndex());
    if (!form) return;
    form->exec();
    RememberSaveSettings(SaveSettings);
}

void Tcool::NNClick() {
    if (!SelectionHasPixels()) return;
    auto picture = std::make_unique<TBitmap>(GrabSelection());
    komg::MinimizeOnDeactivate = 0;
    // A picture in a scaled output's own pixels is proposed at the size it had on the screen.
    if (prew::RunPrint(std::move(picture), gl->Snapshot().Scale())) RememberPrintLayout(PrintLayoutOf(*prew::pref));
}

void Tcool::N6Click() {
    if (!SelectionHasPixels()) return;
    CopyPictureToClipboard(GrabSelection());
}

void Tcool::N3Click() { close(); }

void Tcool::nnzClick() { RunPrinterSetup(this, hcPrint); }

void Tcool::N12Click() { ShowHelpContents(); }

void Tcool::N13Click() {
    komg::MinimizeOnDeactivate = 0;
    komi::inf->exec();
}

void Tcool::N9Click() {
    // Qt has already flipped the item's tick.
    const bool showCaption = N9->isChecked();
    N14->setEnabled(showCaption);
    RememberWindowToggles(showCaption, N10->isChecked());
    // Changing the decoration maps the window anew: the user neither leaves nor comes back. The
    // window manager must be done with the old window before it takes the new one.
    gl->TakeHostAway(
        0,
        [this, showCaption] {
            // The caption's buttons go with it: Qt puts the caption back for any of them.
            setWindowFlags(showCaption ? windowFlags() | CaptionFlags : windowFlags() & ~CaptionFlags);
        },
        [this] { FitToScreen(); });
}

void Tcool::N10Click() {
    Panel->setVisible(N10->isChecked());
    LayoutClient();
    FitToScreen();
    RememberWindowToggles(N9->isChecked(), N10->isChecked());
}

void Tcool::N14Click() { Selection.SetCoordinatesOn(N14->isChecked()); }

void Tcool::AfterFirstPicture(const std::function<void()>& then) {
    connect(gl, &TGlassy::Painted, this, then, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void komg::CreateForms() {
    // The save dialog is a part of the window, made with the forms: only Save shows it.
    cool->CreateSaveDialog();
    prew::pref = new Tpref(cool);
    bmpust::bmpus = new Tbmpus(cool);
    jpgust::jpgus = new Tjpgus(cool);
    komi::inf = new Tinf(cool);
    pcxust::pcxus = new Tpcxus(cool);
    tgaust::tgaus = new Ttgaus(cool);
}

}  // namespace vistrel
