// SPDX-License-Identifier: MIT
#include "app/selection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {

void PrintTo(const TRect& r, std::ostream* os) {
    *os << "{" << r.Left << "," << r.Top << "," << r.Width << "," << r.Height << "}";
}

}  // namespace vistrel

namespace {

using namespace vistrel;

// The picture below an 800x600 client area with the 25-pixel button bar shown.
const TRect Picture{0, 25, 800, 575};

enum TEvent { GlDown, GlMove, GlUp, ShDown, ShMove, ShUp };

// One mouse event at a point in client coordinates; the harness makes it relative to the
// control, as the window does.
struct TStep {
    TEvent event;
    TMouseButton button;
    int x;
    int y;
};

using TSteps = std::vector<TStep>;

TSteps Join(std::vector<TSteps> parts) {
    TSteps all;
    for (const TSteps& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A rubber band dragged with the left button from one corner to the other.
TSteps Band(int x1, int y1, int x2, int y2) {
    return {{GlDown, mbLeft, x1, y1}, {GlMove, mbLeft, x2, y2}, {GlUp, mbLeft, x2, y2}};
}

// Hover, press and drag the rectangle by (dx, dy) without releasing.
TSteps Drag(int x, int y, int dx, int dy) {
    return {{ShMove, mbLeft, x, y}, {ShDown, mbLeft, x, y}, {ShMove, mbLeft, x + dx, y + dy}};
}

TSteps Release(int x, int y) { return {{ShUp, mbLeft, x, y}}; }

// The rectangle most rows start from: 100,75 200x150, rows 50..200 of the picture.
const TSteps Standard = Band(100, 75, 300, 225);
const TRect StandardShape{100, 75, 200, 150};
const std::string StandardCaption = "Vistrel  (100,50,300,200) [200,150]";

struct THarness {
    TSelection sel;
    std::vector<std::string> captions;
    std::vector<bool> enabledCalls;
    std::vector<std::pair<int, int>> popups;

    THarness() {
        sel.OnCaption = [this](const std::string& text) { captions.push_back(text); };
        sel.OnCommandsEnabled = [this](bool on) { enabledCalls.push_back(on); };
        sel.OnPopup = [this](int x, int y) { popups.emplace_back(x, y); };
        sel.SetPicture(Picture);
    }

    std::string LastCaption() const { return captions.empty() ? "" : captions.back(); }
    bool LastEnabled() const { return !enabledCalls.empty() && enabledCalls.back(); }

    void Run(const TSteps& steps) {
        for (const TStep& s : steps) Apply(s);
    }

    void Apply(const TStep& s) {
        const int gx = s.x - sel.Picture().Left;
        const int gy = s.y - sel.Picture().Top;
        const int sx = s.x - sel.Shape().Left;
        const int sy = s.y - sel.Shape().Top;
        switch (s.event) {
        case GlDown: sel.glMouseDown(s.button, gx, gy); break;
        case GlMove: sel.glMouseMove(gx, gy); break;
        case GlUp: sel.glMouseUp(s.button, gx, gy); break;
        case ShDown: sel.shMouseDown(s.button, sx, sy); break;
        case ShMove: sel.shMouseMove(sx, sy); break;
        case ShUp: sel.shMouseUp(s.button, sx, sy); break;
        }
    }
};

struct TCase {
    const char* name;
    TSteps steps;
    TRect shape;
    bool visible;
    bool enabled;
    std::string caption;  // the last caption written, with the coordinates display on
    TGripCursor cursor;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

class SelectionSequence : public testing::TestWithParam<TCase> {};

TEST_P(SelectionSequence, EndsInExpectedState) {
    const TCase& c = GetParam();
    THarness h;
    h.sel.SetCoordinatesOn(true);
    h.Run(c.steps);
    EXPECT_EQ(h.sel.Shape(), c.shape);
    EXPECT_EQ(h.sel.Visible(), c.visible);
    EXPECT_EQ(h.sel.CommandsEnabled(), c.enabled);
    EXPECT_EQ(h.LastEnabled(), c.enabled) << "the window was told otherwise";
    EXPECT_EQ(h.LastCaption(), c.caption);
    EXPECT_EQ(h.sel.Cursor(), c.cursor);
    EXPECT_TRUE(h.popups.empty());
}

const TCase Cases[] = {
    // The rubber band spans anchor to pointer whichever way it goes.
    {"BandDownRight", Band(100, 75, 300, 225), StandardShape, true, true, StandardCaption, crHandPoint},
    {"BandUpLeft", Band(300, 225, 100, 75), StandardShape, true, true, StandardCaption, crHandPoint},
    {"BandUpRight", Band(100, 225, 300, 75), StandardShape, true, true, StandardCaption, crHandPoint},
    {"BandDownLeft", Band(300, 75, 100, 225), StandardShape, true, true, StandardCaption, crHandPoint},
    {"BandBackAcrossAnchor",
     {{GlDown, mbLeft, 300, 225}, {GlMove, mbLeft, 100, 75}, {GlMove, mbLeft, 400, 285}, {GlUp, mbLeft, 400, 285}},
     {300, 225, 100, 60},
     true,
     true,
     "Vistrel  (300,200,400,260) [100,60]",
     crHandPoint},

    // A click hides the old rectangle and draws nothing; the pointer caption comes back.
    {"ClickWithoutMoving",
     Join({Standard, {{GlDown, mbLeft, 50, 100}, {GlUp, mbLeft, 50, 100}, {GlMove, mbLeft, 60, 110}}}),
     {50, 100, 200, 150},
     false,
     false,
     "Vistrel  (60,85)",
     crHandPoint},
    {"RightPressEndsBand",
     {{GlDown, mbLeft, 100, 75},
      {GlMove, mbLeft, 300, 225},
      {GlDown, mbRight, 300, 225},
      {GlMove, mbLeft, 400, 300},
      {GlUp, mbRight, 400, 300},
      {GlUp, mbLeft, 400, 300}},
     StandardShape,
     false,
     false,
     "Vistrel  (400,275)",
     crHandPoint},

    // A band that ran off the picture is trimmed to it on release.
    {"BandTrimmedLeftAndIntoButtonBar",
     Band(100, 125, -30, 5),
     {0, 25, 100, 100},
     true,
     true,
     "Vistrel  (0,0,100,100) [100,100]",
     crHandPoint},
    {"BandTrimmedRightAndBottom",
     Band(700, 525, 900, 725),
     {700, 525, 100, 75},
     true,
     true,
     "Vistrel  (700,500,800,575) [100,75]",
     crHandPoint},
    {"MovesOverPictureKeepRectangleCaption", Join({Standard, {{GlMove, mbLeft, 500, 500}}}), StandardShape, true, true,
     StandardCaption, crHandPoint},

    // A moved rectangle goes back inside, flush with the edge it crossed.
    {"BodyMovedOutTopLeft",
     Join({Standard, Drag(150, 100, -150, -150), Release(0, -50)}),
     {0, 25, 200, 150},
     true,
     true,
     "Vistrel  (0,0,200,150) [200,150]",
     crHandPoint},
    {"BodyMovedOutBottomRight",
     Join({Standard, Drag(150, 100, 700, 600), Release(850, 700)}),
     {600, 450, 200, 150},
     true,
     true,
     "Vistrel  (600,425,800,575) [200,150]",
     crHandPoint},

    // Edge and corner drags are not clamped.
    {"LeftEdgeOutNotClamped",
     Join({Standard, Drag(101, 150, -150, 0), Release(-49, 150)}),
     {-50, 75, 350, 150},
     true,
     true,
     "Vistrel  (-50,50,300,200) [350,150]",
     crSizeWE},
    {"CornerOutNotClamped",
     Join({Standard, Drag(299, 224, 600, 475), Release(899, 699)}),
     {100, 75, 800, 625},
     true,
     true,
     "Vistrel  (100,50,900,675) [800,625]",
     crSizeNWSE},

    // An edge taken across the opposite one leaves the same area with a positive size.
    {"LeftEdgeAcrossRightTurned",
     Join({Standard, Drag(100, 150, 300, 0), Release(400, 150)}),
     {300, 75, 100, 150},
     true,
     true,
     "Vistrel  (300,50,400,200) [100,150]",
     crSizeWE},
    {"CornerAcrossBothTurned",
     Join({Standard, Drag(100, 75, 250, 185), Release(350, 260)}),
     {300, 225, 50, 35},
     true,
     true,
     "Vistrel  (300,200,350,235) [50,35]",
     crSizeNWSE},
    {"BottomEdgeAcrossTopTurned",
     Join({Standard, Drag(200, 224, 0, -199), Release(200, 25)}),
     {100, 26, 200, 49},
     true,
     true,
     "Vistrel  (100,1,300,50) [200,49]",
     crSizeNS},

    // Hover picks the grip: each row drags by (10,10) and shows which edges followed. Grip
    // bands are 3 pixels; the far band counts from the outer size.
    {"GripLeftBottomCorner",
     Join({Standard, Drag(100, 224, 10, 10)}),
     {110, 75, 190, 160},
     true,
     true,
     "Vistrel  (110,50,300,210) [190,160]",
     crSizeNESW},
    {"GripRightTopCorner",
     Join({Standard, Drag(299, 75, 10, 10)}),
     {100, 85, 210, 140},
     true,
     true,
     "Vistrel  (100,60,310,200) [210,140]",
     crSizeNESW},
    {"GripLeftEdge",
     Join({Standard, Drag(102, 150, 10, 10)}),
     {110, 75, 190, 150},
     true,
     true,
     "Vistrel  (110,50,300,200) [190,150]",
     crSizeWE},
    {"GripRightEdge",
     Join({Standard, Drag(298, 150, 10, 10)}),
     {100, 75, 210, 150},
     true,
     true,
     "Vistrel  (100,50,310,200) [210,150]",
     crSizeWE},
    {"GripTopEdge",
     Join({Standard, Drag(200, 77, 10, 10)}),
     {100, 85, 200, 140},
     true,
     true,
     "Vistrel  (100,60,300,200) [200,140]",
     crSizeNS},
    {"GripBottomEdge",
     Join({Standard, Drag(200, 223, 10, 10)}),
     {100, 75, 200, 160},
     true,
     true,
     "Vistrel  (100,50,300,210) [200,160]",
     crSizeNS},
    {"GripBodyJustInsideTopLeft",
     Join({Standard, Drag(103, 78, 10, 10)}),
     {110, 85, 200, 150},
     true,
     true,
     "Vistrel  (110,60,310,210) [200,150]",
     crHandPoint},
    {"GripBodyJustInsideBottomRight",
     Join({Standard, Drag(297, 222, 10, 10)}),
     {110, 85, 200, 150},
     true,
     true,
     "Vistrel  (110,60,310,210) [200,150]",
     crHandPoint},

    // Ties on a 4x4 rectangle: column 2 is the left band; in a side band row 2 is the bottom.
    {"Tiny4x4Column2Row2IsLeftBottom",
     Join({Band(100, 75, 104, 79), Drag(102, 77, 10, 10)}),
     {110, 75, -6, 14},
     true,
     true,
     "Vistrel  (110,50,104,64) [-6,14]",
     crSizeNESW},
    {"Tiny4x4Column3Row2IsRightBottom",
     Join({Band(100, 75, 104, 79), Drag(103, 77, 10, 10)}),
     {100, 75, 14, 14},
     true,
     true,
     "Vistrel  (100,50,114,64) [14,14]",
     crSizeNWSE},
    {"Tiny4x4Column2Row1IsLeftTop",
     Join({Band(100, 75, 104, 79), Drag(102, 76, 10, 10)}),
     {110, 85, -6, -6},
     true,
     true,
     "Vistrel  (110,60,104,54) [-6,-6]",
     crSizeNWSE},
    // Between the side bands the top test wins row 2 of a 4-pixel-high rectangle.
    {"Flat10x4Row2IsTop",
     Join({Band(100, 75, 110, 79), Drag(105, 77, 10, 10)}),
     {100, 85, 10, -6},
     true,
     true,
     "Vistrel  (100,60,110,54) [10,-6]",
     crSizeNS},
    {"Flat10x4Row3IsBottom",
     Join({Band(100, 75, 110, 79), Drag(105, 78, 10, 10)}),
     {100, 75, 10, 14},
     true,
     true,
     "Vistrel  (100,50,110,64) [10,14]",
     crSizeNS},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionSequence, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

TEST(Selection, PopupOpensAtClientPointWithoutMoving) {
    THarness h;
    h.Run(Standard);
    h.Run({{ShMove, mbLeft, 150, 100},
           {ShDown, mbRight, 150, 100},
           {ShMove, mbLeft, 400, 400},
           {ShUp, mbRight, 400, 400},
           {ShDown, mbMiddle, 299, 224},
           {ShUp, mbMiddle, 299, 224}});
    // The picture's top must not be added a second time: the window maps client to screen.
    const std::vector<std::pair<int, int>> want{{150, 100}, {299, 224}};
    EXPECT_EQ(h.popups, want);
    EXPECT_EQ(h.sel.Shape(), StandardShape);
    EXPECT_TRUE(h.sel.CommandsEnabled());
}

TEST(Selection, CoordinatesDisplayOffAndOn) {
    THarness h;
    h.Run(Standard);
    h.Run({{GlMove, mbLeft, 10, 30}});
    EXPECT_TRUE(h.captions.empty()) << "the display starts off";

    h.sel.SetCoordinatesOn(true);
    EXPECT_EQ(h.LastCaption(), StandardCaption);

    h.sel.SetCoordinatesOn(false);
    h.Run(Join({Drag(150, 100, 5, 5), Release(155, 105), Band(10, 30, 20, 40)}));
    EXPECT_EQ(h.captions.back(), "Malvorine");
    EXPECT_EQ(h.captions.size(), 2u);

    // With no rectangle, switching on leaves the caption until the pointer moves.
    h.Run({{GlDown, mbRight, 10, 30}});
    h.sel.SetCoordinatesOn(true);
    EXPECT_EQ(h.LastCaption(), "Malvorine");
    h.Run({{GlMove, mbLeft, 150, 100}});
    EXPECT_EQ(h.LastCaption(), "Vistrel  (150,75)");
}

TEST(Selection, HidingButtonBarRewritesCaptionRows) {
    THarness h;
    h.sel.SetCoordinatesOn(true);
    h.Run(Standard);

    h.sel.SetPicture({0, 0, 800, 600});
    EXPECT_EQ(h.LastCaption(), "Vistrel  (100,75,300,225) [200,150]");
    EXPECT_EQ(h.sel.Shape(), StandardShape) << "the rectangle keeps its place in the window";

    h.sel.SetPicture(Picture);
    EXPECT_EQ(h.LastCaption(), StandardCaption);
}

TEST(Selection, HasPixelsNeedsRoomInsideOutline) {
    struct {
        int width, height;
        bool has;
    } const rows[] = {{3, 3, true}, {2, 3, false}, {3, 2, false}, {0, 0, false}, {200, 150, true}};
    for (const auto& r : rows) {
        THarness h;
        h.Run(Band(100, 75, 100 + r.width, 75 + r.height));
        EXPECT_EQ(h.sel.HasPixels(), r.has) << r.width << "x" << r.height;
    }
}

TEST(Selection, WorksWithoutCallbacks) {
    TSelection sel;
    sel.SetPicture(Picture);
    sel.SetCoordinatesOn(true);
    EXPECT_NO_THROW({
        sel.glMouseDown(mbLeft, 10, 10);
        sel.glMouseMove(50, 50);
        sel.glMouseUp(mbLeft, 50, 50);
        sel.shMouseDown(mbRight, 5, 5);
        sel.SetCoordinatesOn(false);
        sel.glMouseDown(mbRight, 0, 0);
    });
}

// One key on a rectangle: Move is an arrow (with Shift, ten pixels), Resize the same with Ctrl.
enum TKey { Move, Resize };

struct TKeyCase {
    const char* name;
    TSteps before;
    TKey key;
    int dx;
    int dy;
    bool taken;
    TRect shape;
};

void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.name; }

class SelectionKeys : public testing::TestWithParam<TKeyCase> {};

TEST_P(SelectionKeys, MoveAndResizeWithinThePicture) {
    const TKeyCase& c = GetParam();
    THarness h;
    h.sel.SetCoordinatesOn(true);
    h.Run(c.before);
    const bool enabled = h.sel.CommandsEnabled();
    const bool taken = c.key == Move ? h.sel.KeyMove(c.dx, c.dy) : h.sel.KeyResize(c.dx, c.dy);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(h.sel.Shape(), c.shape);
    EXPECT_EQ(h.sel.CommandsEnabled(), enabled) << "keys leave the commands as they were";
}

// The picture is 0,25 800x575: rows 25 to 599 of the client area.
const TKeyCase KeyCases[] = {
    {"RightByOne", Standard, Move, 1, 0, true, {101, 75, 200, 150}},
    {"UpByTen", Standard, Move, 0, -10, true, {100, 65, 200, 150}},
    {"LeftStopsAtThePictureEdge", Band(4, 75, 54, 125), Move, -10, 0, true, {0, 75, 50, 50}},
    {"UpStopsBelowTheButtonBar", Band(100, 30, 150, 80), Move, 0, -10, true, {100, 25, 50, 50}},
    {"RightStaysAtTheEdge", Band(750, 75, 800, 125), Move, 1, 0, true, {750, 75, 50, 50}},
    {"DownStopsAtTheBottom", Band(100, 545, 150, 595), Move, 0, 10, true, {100, 550, 50, 50}},
    {"GrowRightByOne", Standard, Resize, 1, 0, true, {100, 75, 201, 150}},
    {"ShrinkUpByTen", Standard, Resize, 0, -10, true, {100, 75, 200, 140}},
    {"GrowStopsAtThePictureEdge", Band(750, 75, 796, 125), Resize, 10, 0, true, {750, 75, 50, 50}},
    {"GrowDownStopsAtTheBottom", Band(100, 500, 150, 600), Resize, 0, 1, true, {100, 500, 50, 100}},
    {"ShrinkStopsAtThreePixels", Band(100, 75, 107, 125), Resize, -10, 0, true, {100, 75, 3, 50}},
    {"ShrinkAtThreePixelsStays", Band(100, 75, 150, 78), Resize, 0, -1, true, {100, 75, 50, 3}},
    {"ShrinkBelowThreeNeverStarts", Band(100, 75, 102, 125), Resize, -1, 0, true, {100, 75, 2, 50}},
    {"NoRectangleNoMove", {}, Move, 1, 0, false, {256, 152, 65, 65}},
    {"RemovedRectangleNoResize", Join({Standard, {{GlDown, mbRight, 10, 30}}}), Resize, 1, 0, false, StandardShape},
    {"NotDuringADrag", Join({Standard, Drag(150, 100, 5, 5)}), Move, 1, 0, false, {105, 80, 200, 150}},
    {"NotDuringABand", {{GlDown, mbLeft, 100, 75}, {GlMove, mbLeft, 150, 125}}, Resize, 1, 0, false, {100, 75, 50, 50}},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionKeys, testing::ValuesIn(KeyCases),
                         [](const testing::TestParamInfo<TKeyCase>& info) { return std::string(info.param.name); });

// The desktop when the window reaches 40 pixels past its left edge, 60 past its right and 45
// past its bottom, and the desktop's top lies 5 rows above the client area: the part of the
// picture on it is x 40 to 739, y 25 to 554.
const TRect Desktop{40, -5, 700, 560};

struct TBoundsCase {
    const char* name;
    TSteps steps;
    TKey key;  // after the steps, by (dx, dy); none for (0, 0)
    int dx;
    int dy;
    TRect shape;
};

void PrintTo(const TBoundsCase& c, std::ostream* os) { *os << c.name; }

class SelectionBounds : public testing::TestWithParam<TBoundsCase> {};

// Whatever makes or changes the rectangle leaves it on the desktop; all but an edge drag, on the
// picture too.
TEST_P(SelectionBounds, RectangleStaysOnTheDesktop) {
    const TBoundsCase& c = GetParam();
    THarness h;
    h.sel.SetPicture(Picture, Desktop);
    h.Run(c.steps);
    if (c.dx != 0 || c.dy != 0) {
        if (c.key == Move)
            h.sel.KeyMove(c.dx, c.dy);
        else
            h.sel.KeyResize(c.dx, c.dy);
    }
    EXPECT_EQ(h.sel.Shape(), c.shape);
}

const TBoundsCase BoundsCases[] = {
    {"BandPastBottomRight", Band(100, 100, 900, 700), Move, 0, 0, {100, 100, 640, 455}},
    {"BandPastTopLeft", Band(300, 300, -30, 5), Move, 0, 0, {40, 25, 260, 275}},
    {"BodyMovedPastBottomRight",
     Join({Standard, Drag(150, 100, 700, 600), Release(850, 700)}),
     Move,
     0,
     0,
     {540, 405, 200, 150}},
    {"BodyMovedPastTopLeft",
     Join({Standard, Drag(150, 100, -150, -150), Release(0, -50)}),
     Move,
     0,
     0,
     {40, 25, 200, 150}},
    {"RightEdgeDraggedPast",
     Join({Standard, Drag(298, 150, 600, 0), Release(898, 150)}),
     Move,
     0,
     0,
     {100, 75, 640, 150}},
    {"TopLeftCornerDraggedOntoTheButtonBarAndPast",
     Join({Standard, Drag(100, 75, -150, -150), Release(-50, -75)}),
     Move,
     0,
     0,
     {40, -5, 260, 230}},
    {"KeysMoveStopAtTheLeft", Standard, Move, -100, 0, {40, 75, 200, 150}},
    {"KeysMoveStopAtTheBottom", Standard, Move, 0, 500, {100, 405, 200, 150}},
    {"KeysGrowStopAtTheBounds", Standard, Resize, 1000, 1000, {100, 75, 640, 480}},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionBounds, testing::ValuesIn(BoundsCases),
                         [](const testing::TestParamInfo<TBoundsCase>& info) { return std::string(info.param.name); });

TEST(SelectionBounds, CaptionCountsRowsFromThePicture) {
    THarness h;
    h.sel.SetPicture(Picture, Desktop);
    h.sel.SetCoordinatesOn(true);
    h.Run(Band(300, 300, -30, 5));
    EXPECT_EQ(h.LastCaption(), "Vistrel  (40,0,300,275) [260,275]");
}

TEST(SelectionKeys, CaptionFollows) {
    THarness h;
    h.sel.SetCoordinatesOn(true);
    h.Run(Standard);
    h.sel.KeyMove(10, 1);
    EXPECT_EQ(h.LastCaption(), "Vistrel  (110,51,310,201) [200,150]");
    h.sel.KeyResize(-10, 10);
    EXPECT_EQ(h.LastCaption(), "Vistrel  (110,51,300,211) [190,160]");
}

}  // namespace
