// SPDX-License-Identifier: MIT
// Where a rectangle of the desktop lies in a picture of it that has the outputs' own pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "desktop/screen.h"

using namespace vistrel;

namespace {

struct TScaledDesktop {
    const char* Name;
    QSize Desktop;
    QSize Picture;
};

// Pictures as the compositor gives them: the desktop at the highest output scale, its size
// rounded down where the scale does not divide it.
const TScaledDesktop Desktops[] = {
    {"scale 1", {1280, 800}, {1280, 800}},
    {"scale 1.25", {1536, 960}, {1920, 1200}},
    {"scale 1.5", {1280, 720}, {1920, 1080}},
    {"scale 1.5 of 2560x1600", {1706, 1066}, {2560, 1599}},
    {"scale 1.75 of 2560x1600", {1462, 914}, {2560, 1600}},
    {"scale 2, two outputs", {2560, 1600}, {5120, 3200}},
    {"scale 3", {1280, 720}, {3840, 2160}},
};

void PrintTo(const TScaledDesktop& desktop, std::ostream* out) { *out << desktop.Name; }

TDesktopPicture PictureOf(const TScaledDesktop& desktop) {
    // Only the size matters; one bit per pixel keeps the large ones small.
    return {QImage(desktop.Picture, QImage::Format_Mono), desktop.Desktop};
}

class ScaledDesktop : public testing::TestWithParam<TScaledDesktop> {};

TEST_P(ScaledDesktop, WholeDesktopIsWholePicture) {
    const TDesktopPicture picture = PictureOf(GetParam());
    EXPECT_EQ(picture.PictureRect(QRect(QPoint(0, 0), GetParam().Desktop)), picture.Image.rect());
    EXPECT_EQ(picture.Scaled(), GetParam().Desktop != GetParam().Picture);
}

TEST_P(ScaledDesktop, NeighboursTileWithoutGapOrOverlap) {
    const TDesktopPicture picture = PictureOf(GetParam());
    const QSize desktop = GetParam().Desktop;
    for (int cut = 0; cut <= desktop.width(); cut += 7) {
        const QRect left = picture.PictureRect(QRect(0, 3, cut, 5));
        const QRect right = picture.PictureRect(QRect(cut, 3, desktop.width() - cut, 5));
        ASSERT_EQ(left.x() + left.width(), right.x()) << "cut at " << cut;
        ASSERT_EQ(right.x() + right.width(), picture.Image.width());
        ASSERT_EQ(left.y(), right.y());
        ASSERT_EQ(left.height(), right.height());
    }
    for (int cut = 0; cut <= desktop.height(); cut += 5) {
        const QRect top = picture.PictureRect(QRect(2, 0, 9, cut));
        const QRect bottom = picture.PictureRect(QRect(2, cut, 9, desktop.height() - cut));
        ASSERT_EQ(top.y() + top.height(), bottom.y()) << "cut at " << cut;
        ASSERT_EQ(bottom.y() + bottom.height(), picture.Image.height());
    }
}

TEST_P(ScaledDesktop, EdgesAreTheNearestPictureEdges) {
    const TDesktopPicture picture = PictureOf(GetParam());
    const double scaleX = double(GetParam().Picture.width()) / GetParam().Desktop.width();
    const double scaleY = double(GetParam().Picture.height()) / GetParam().Desktop.height();
    // Within the desktop, at its far edges, and partly beyond its near ones.
    const QRect cases[] = {{0, 0, 1, 1},
                           {101, 301, 577, 37},
                           {GetParam().Desktop.width() - 3, GetParam().Desktop.height() - 2, 3, 2},
                           {-5, -7, 40, 30}};
    for (const QRect& rect : cases) {
        SCOPED_TRACE(testing::Message() << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height());
        const QRect mapped = picture.PictureRect(rect);
        EXPECT_LE(std::abs(mapped.x() - rect.x() * scaleX), 0.5);
        EXPECT_LE(std::abs(mapped.y() - rect.y() * scaleY), 0.5);
        EXPECT_LE(std::abs(mapped.x() + mapped.width() - (rect.x() + rect.width()) * scaleX), 0.5);
        EXPECT_LE(std::abs(mapped.y() + mapped.height() - (rect.y() + rect.height()) * scaleY), 0.5);
        // The pixel under a device pixel's centre lies in what that device pixel covers.
        const QPoint centre = picture.PicturePixel(rect.topLeft());
        EXPECT_TRUE(picture.PictureRect(QRect(rect.topLeft(), QSize(1, 1))).contains(centre));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledDesktop, testing::ValuesIn(Desktops),
                         [](const testing::TestParamInfo<TScaledDesktop>& info) {
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
