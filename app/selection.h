// SPDX-License-Identifier: MIT
// selection: TSelection, the red rectangle sh over gl - rubber band, grips, caption.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vistrel {

// A rectangle in the main window's client pixels; width and height are outer sizes, outline
// included.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TRect&) const = default;
};

// A desktop without edges, for a picture that lies on the desktop whole.
constexpr TRect Everywhere{-(1 << 28), -(1 << 28), 1 << 29, 1 << 29};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The pointer shapes of the rectangle's grips.
enum TGripCursor { crSizeNWSE, crSizeNESW, crSizeWE, crSizeNS, crHandPoint };

// The red selection rectangle `sh` over the frozen picture `gl`: rubber band, grips, moving,
// resizing and the coordinates caption. Plain logic: the window forwards its mouse events here
// (coordinates relative to the control that got the event, as the widgets deliver them) and
// applies what the callbacks report.
class TSelection {
public:
    // Where the picture `gl` lies in the client area (its top is 25 with the button bar, 0 without),
    // and where the desktop lies in the same pixels: the window may reach beyond the desktop for a
    // while, and what the picture shows there was never on the desktop. A rectangle drawn, moved,
    // or moved or resized by the keys stays on the part of the picture on the desktop; an edge
    // dragged may leave the picture, but not the desktop. A rectangle already there keeps its place.
    void SetPicture(const TRect& picture, const TRect& desktop = Everywhere);
    const TRect& Picture() const { return picture_; }

    void glMouseDown(TMouseButton button, int X, int Y);
    void glMouseMove(int X, int Y);
    void glMouseUp(TMouseButton button, int X, int Y);
    void shMouseDown(TMouseButton button, int X, int Y);
    void shMouseMove(int X, int Y);
    void shMouseUp(TMouseButton button, int X, int Y);

    // The keyboard, once a rectangle is there and no drag is under way: moves the rectangle, or
    // its right and bottom edges, by a step in pixels, kept inside the bounds as a mouse move is
    // and never below the 3x3 that the commands need. False when there was nothing to move.
    bool KeyMove(int dx, int dy);
    bool KeyResize(int dx, int dy);

    // The client area moved on the screen by (-dx, -dy) while the picture stayed where it was (a new
    // window frame): the rectangle moves by (dx, dy) in the window, so that it stays over the
    // pixels it marks.
    void FollowPicture(int dx, int dy);

    // The coordinates display (menu item "Координаты").
    void SetCoordinatesOn(bool on);

    bool Visible() const { return visible_; }
    // A left-button drag draws, moves or resizes the rectangle.
    bool Dragging() const { return BandDragging == 1 || ShapeDragging == 1; }
    const TRect& Shape() const { return shape_; }
    TGripCursor Cursor() const { return cursor_; }
    bool CommandsEnabled() const { return commandsEnabled_; }
    // Whether the rectangle has pixels inside its one-pixel outline.
    bool HasPixels() const;

    // What the window applies: a new caption text, the six selection commands enabled or not,
    // the popup to open at a point in client coordinates.
    std::function<void(const std::string&)> OnCaption;
    std::function<void(bool)> OnCommandsEnabled;
    std::function<void(int, int)> OnPopup;
    // Where the picture has other pixels than the window (a scaled output): the size in the
    // picture's pixels of what lies inside the outline `shape`, which the rectangle's caption
    // shows after its own. Unset, or nothing, where they are the same.
    std::function<std::optional<std::pair<int, int>>(const TRect& shape)> OnPictureSize;

private:
    // Grips per axis: none, the near edge (left/top), the far edge (right/bottom), the body.
    enum { GripNone = 0, GripNear = 1, GripFar = 2, GripBody = 3 };

    bool BodyGripped() const { return EdgeModeX == GripBody && EdgeModeY == GripBody; }
    void ChooseGrip(int X, int Y);
    void DragGrip(int X, int Y);
    bool KeysApply() const;
    void TrimInto(const TRect& area);
    void ClampBodyIntoBounds();
    void TurnToPositiveSize();
    void SetCommandsEnabled(bool enabled);
    void SetCaption(const std::string& text);
    void WriteRectangleCaption();

    int BandDragging = 0;
    int BandStartX = 0;
    int BandStartY = 0;
    int BandEndX = 0;
    int BandEndY = 0;
    int ShapeDragging = 0;
    int ShapeAnchorX = 0;
    int ShapeAnchorY = 0;
    int EdgeModeX = GripNone;
    int EdgeModeY = GripNone;

    TRect picture_;
    TRect desktop_ = Everywhere;
    // The part of the picture on the desktop.
    TRect bounds_;
    TRect shape_{256, 152, 65, 65};
    bool visible_ = false;
    bool commandsEnabled_ = false;
    bool coordinatesOn_ = false;
    TGripCursor cursor_ = crHandPoint;
};

}  // namespace vistrel
