// SPDX-License-Identifier: MIT
#include "app/selection.h"

#include <algorithm>
#include <cstdlib>

namespace vistrel {

namespace {

// How far from an edge, in pixels, the pointer still grips that edge.
constexpr int GripBand = 3;

bool InNearBand(int pos) { return pos >= 0 && pos < GripBand; }

// The far band counts back from the outer size, so it starts one pixel past the outline.
bool InFarBand(int pos, int size) { return pos <= size && pos > size - GripBand; }

// The smallest rectangle the keys leave: a pixel inside the outline.
constexpr int MinKeySize = 3;

// An edge at `size` moved by `step`: shrinking stops at the minimum (or where it is, if smaller),
// growing at `room`.
int ResizedEdge(int size, int step, int room) {
    if (step < 0) return std::max(size + step, std::min(size, MinKeySize));
    return std::max(size, std::min(size + step, room));
}

TRect Intersection(const TRect& a, const TRect& b) {
    const int left = std::max(a.Left, b.Left);
    const int top = std::max(a.Top, b.Top);
    const int right = std::min(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

const char* const CaptionPrefix = "Vistrel  (";
// Before the size of the picture that a copy or save takes, where it differs.
const char* const PictureSizeMark = " \u2192 ";
// Not the program's name: with the coordinates switched off the caption reads this word, as
// designed.
const char* const CoordinatesOffCaption = "Malvorine";

}  // namespace

void TSelection::SetPicture(const TRect& picture, const TRect& desktop) {
    picture_ = picture;
    desktop_ = desktop;
    bounds_ = Intersection(picture, desktop);
    // The rectangle keeps its place in the window, so its picture-relative rows change.
    if (visible_) WriteRectangleCaption();
}

void TSelection::SetCoordinatesOn(bool on) {
    coordinatesOn_ = on;
    if (!on)
        SetCaption(CoordinatesOffCaption);
    else if (visible_)
        WriteRectangleCaption();
}

bool TSelection::HasPixels() const {
    // The one-pixel outline is not part of the selection.
    return shape_.Width >= 3 && shape_.Height >= 3;
}

bool TSelection::KeysApply() const { return visible_ && BandDragging == 0 && ShapeDragging == 0; }

bool TSelection::KeyMove(int dx, int dy) {
    if (!KeysApply()) return false;
    shape_.Left += dx;
    shape_.Top += dy;
    ClampBodyIntoBounds();
    WriteRectangleCaption();
    return true;
}

void TSelection::FollowPicture(int dx, int dy) {
    if (!visible_) return;
    shape_.Left += dx;
    shape_.Top += dy;
    WriteRectangleCaption();
}

bool TSelection::KeyResize(int dx, int dy) {
    if (!KeysApply()) return false;
    shape_.Width = ResizedEdge(shape_.Width, dx, bounds_.Left + bounds_.Width - shape_.Left);
    shape_.Height = ResizedEdge(shape_.Height, dy, bounds_.Top + bounds_.Height - shape_.Top);
    WriteRectangleCaption();
    return true;
}

void TSelection::glMouseDown(TMouseButton button, int X, int Y) {
    BandStartX = X + picture_.Left;
    BandStartY = Y + picture_.Top;
    if (button == mbRight) {
        BandDragging = 0;
        visible_ = false;
        SetCommandsEnabled(false);
        return;
    }
    if (button != mbLeft) return;
    if (visible_) {
        visible_ = false;
        SetCommandsEnabled(false);
    }
    BandDragging = 1;
    shape_.Top = BandStartY;
    shape_.Left = BandStartX;
}

void TSelection::glMouseMove(int X, int Y) {
    if (coordinatesOn_ && BandDragging == 0 && !visible_)
        SetCaption(CaptionPrefix + std::to_string(X + picture_.Left) + "," + std::to_string(Y) + ")");
    if (BandDragging != 1) return;
    visible_ = true;
    BandEndX = X + picture_.Left;
    BandEndY = Y + picture_.Top;
    shape_.Left = std::min(BandStartX, BandEndX);
    shape_.Width = std::abs(BandStartX - BandEndX);
    shape_.Top = std::min(BandStartY, BandEndY);
    shape_.Height = std::abs(BandStartY - BandEndY);
    WriteRectangleCaption();
}

void TSelection::glMouseUp(TMouseButton button, int, int) {
    BandDragging = 0;
    if (button != mbLeft) return;
    if (visible_) SetCommandsEnabled(true);
    TrimInto(bounds_);
    if (visible_) WriteRectangleCaption();
}

void TSelection::shMouseDown(TMouseButton button, int X, int Y) {
    if (button != mbLeft) {
        if (OnPopup) OnPopup(X + shape_.Left, Y + shape_.Top);
        return;
    }
    ShapeDragging = 1;
    ShapeAnchorX = X;
    ShapeAnchorY = Y;
}

void TSelection::shMouseMove(int X, int Y) {
    if (ShapeDragging == 0) {
        ChooseGrip(X, Y);
        return;
    }
    DragGrip(X, Y);
    WriteRectangleCaption();
}

void TSelection::shMouseUp(TMouseButton, int, int) {
    if (BodyGripped()) {
        ClampBodyIntoBounds();
    } else {
        TurnToPositiveSize();
        TrimInto(desktop_);
    }
    if (visible_) WriteRectangleCaption();
    ShapeDragging = 0;
}

// The left band is tested before the right one, so it wins on narrow rectangles. In a side band
// the bottom test comes last and wins; between the side bands the top test wins.
void TSelection::ChooseGrip(int X, int Y) {
    const int W = shape_.Width;
    const int H = shape_.Height;
    EdgeModeX = InNearBand(X) ? GripNear : InFarBand(X, W) ? GripFar : GripNone;
    if (EdgeModeX != GripNone) {
        EdgeModeY = GripNone;
        if (InNearBand(Y)) EdgeModeY = GripNear;
        if (InFarBand(Y, H)) EdgeModeY = GripFar;
    } else if (InNearBand(Y)) {
        EdgeModeY = GripNear;
    } else if (InFarBand(Y, H)) {
        EdgeModeY = GripFar;
    } else {
        EdgeModeX = GripBody;
        EdgeModeY = GripBody;
    }

    if (EdgeModeX == GripBody)
        cursor_ = crHandPoint;
    else if (EdgeModeX == GripNone)
        cursor_ = crSizeNS;
    else if (EdgeModeY == GripNone)
        cursor_ = crSizeWE;
    else
        cursor_ = EdgeModeX == EdgeModeY ? crSizeNWSE : crSizeNESW;
}

// Each step reads the rectangle as the previous one left it. A near edge moves with the pointer
// while the anchor stays; a far edge grows the size and its anchor follows the pointer.
void TSelection::DragGrip(int X, int Y) {
    if (BodyGripped()) {
        shape_.Top += Y - ShapeAnchorY;
        shape_.Left += X - ShapeAnchorX;
    }
    if (EdgeModeX == GripNear) {
        shape_.Left += X - ShapeAnchorX;
        shape_.Width += ShapeAnchorX - X;
    }
    if (EdgeModeX == GripFar) {
        shape_.Width += X - ShapeAnchorX;
        ShapeAnchorX = X;
    }
    if (EdgeModeY == GripNear) {
        shape_.Top += Y - ShapeAnchorY;
        shape_.Height += ShapeAnchorY - Y;
    }
    if (EdgeModeY == GripFar) {
        shape_.Height += Y - ShapeAnchorY;
        ShapeAnchorY = Y;
    }
}

// Trims a rubber band or an edge that ran off the area; the edges inside it stay.
void TSelection::TrimInto(const TRect& area) {
    TRect& s = shape_;
    const TRect& p = area;
    if (s.Left < p.Left) {
        s.Width += s.Left - p.Left;
        s.Left = p.Left;
    }
    if (s.Top < p.Top) {
        s.Height += s.Top - p.Top;
        s.Top = p.Top;
    }
    if (s.Left + s.Width > p.Left + p.Width) s.Width = p.Left + p.Width - s.Left;
    if (s.Top + s.Height > p.Top + p.Height) s.Height = p.Top + p.Height - s.Top;
}

// Puts a moved rectangle back inside the bounds, flush with the edge it crossed.
void TSelection::ClampBodyIntoBounds() {
    TRect& s = shape_;
    const TRect& p = bounds_;
    if (s.Left < p.Left) s.Left = p.Left;
    if (s.Top < p.Top) s.Top = p.Top;
    if (s.Left + s.Width > p.Left + p.Width) s.Left = p.Left + p.Width - s.Width;
    if (s.Top + s.Height > p.Top + p.Height) s.Top = p.Top + p.Height - s.Height;
}

// An edge dragged across the opposite one leaves a negative size; the same area, described
// from its other corner, is what the grab and the grips expect.
void TSelection::TurnToPositiveSize() {
    if (shape_.Width < 0) {
        shape_.Left += shape_.Width;
        shape_.Width = -shape_.Width;
    }
    if (shape_.Height < 0) {
        shape_.Top += shape_.Height;
        shape_.Height = -shape_.Height;
    }
}

void TSelection::SetCommandsEnabled(bool enabled) {
    commandsEnabled_ = enabled;
    if (OnCommandsEnabled) OnCommandsEnabled(enabled);
}

void TSelection::SetCaption(const std::string& text) {
    if (OnCaption) OnCaption(text);
}

// Rows are counted from the picture's top; the size is the outer one, outline included.
void TSelection::WriteRectangleCaption() {
    if (!coordinatesOn_) return;
    const int x1 = shape_.Left;
    const int y1 = shape_.Top - picture_.Top;
    const int x2 = x1 + shape_.Width;
    const int y2 = shape_.Top + shape_.Height - picture_.Top;
    std::string caption = CaptionPrefix + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
                          "," + std::to_string(y2) + ") [" + std::to_string(shape_.Width) + "," +
                          std::to_string(shape_.Height) + "]";
    if (const auto size = OnPictureSize ? OnPictureSize(shape_) : std::nullopt)
        caption += PictureSizeMark + std::to_string(size->first) + "x" + std::to_string(size->second);
    SetCaption(caption);
}

}  // namespace vistrel
