// SPDX-License-Identifier: MIT
#include "dialogs/print/page_model.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vistrel {

void PrintTo(const TPixelRect& r, std::ostream* os) {
    *os << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
}

}  // namespace vistrel

namespace {

using namespace vistrel;

// A 600 dpi printer's A4 sheet with a 100-pixel band on every side. At 610 dots per inch the
// model takes 240 pixels to the centimetre, and the numbers below come out round.
TPrinterSheet BandedSheet(int dpi) { return {4960, 7016, 100, 100, 4760, 6816, dpi, dpi}; }

TPageModel Page240() { return PageModelFor(BandedSheet(610)); }

const TMargins TwoCm{2.0, 2.0, 2.0, 2.0};

TEST(RoundEven, HalvesGoToTheEvenNeighbourAndHugeValuesSaturate) {
    const struct {
        long double value;
        int rounded;
    } cases[] = {{2.5L, 2},     {3.5L, 4},         {71.5L, 72},          {-0.5L, 0},
                 {326.8L, 327}, {1e300L, 1 << 30}, {-1e300L, -(1 << 30)}};
    for (const auto& c : cases) EXPECT_EQ(RoundEven(c.value), c.rounded) << static_cast<double>(c.value);
}

TEST(PixelsPerCm, TakesTwoPointFiveFourCentimetresToTheInch) {
    const struct {
        int dpi;
        int perCm;
    } cases[] = {{600, 236}, {610, 240}, {300, 118}, {1200, 472}, {96, 38}, {72, 28}};
    for (const auto& c : cases) EXPECT_EQ(PixelsPerCm(c.dpi), c.perCm) << c.dpi << " dpi";
}

TEST(PageModel, ReadsTheBandsAndScaleOfTheSheet) {
    const TPageModel page = Page240();
    EXPECT_EQ(page.NonPrintRight, 100);
    EXPECT_EQ(page.NonPrintBottom, 100);
    EXPECT_EQ(page.PxPerCmX, 240);
    EXPECT_EQ(page.PxPerCmY, 240);
    // round(7016 / 351) = round(19.9886)
    EXPECT_EQ(page.PreviewScale, 20);
    // 248 x 351, centred in the 391 x 391 frame: (391 - 248) / 2 = 71.5 rounds to 72.
    EXPECT_EQ(PreviewBoxIn(page, 391, 391), (TPixelRect{72, 20, 320, 371}));
}

TEST(PageModel, MarginBoundsFollowTheBandsAndTheOppositeMargin) {
    const TPageModel page = Page240();
    const TMargins minima = MarginMinima(page);
    for (double m : {minima.Top, minima.Bottom, minima.Left, minima.Right}) EXPECT_DOUBLE_EQ(m, 100.0 / 240);
    const TMargins provisional = ProvisionalMaxima(page);
    EXPECT_DOUBLE_EQ(provisional.Top, 28.4);
    EXPECT_DOUBLE_EQ(provisional.Bottom, 28.4);
    EXPECT_DOUBLE_EQ(provisional.Left, 4760.0 / 240);
    EXPECT_DOUBLE_EQ(provisional.Right, 4760.0 / 240);
    const TMargins maxima = MarginMaxima(page, TwoCm);
    EXPECT_NEAR(maxima.Top, 27.1333333, 1e-6);
    EXPECT_NEAR(maxima.Bottom, 27.1333333, 1e-6);
    EXPECT_NEAR(maxima.Left, 18.5666667, 1e-6);
    EXPECT_NEAR(maxima.Right, 18.5666667, 1e-6);
    // The same sheet at its true 600 dpi is 236 pixels to the centimetre:
    // 7016 / 236 - 2.1 = 27.6288 and 4960 / 236 - 2.1 = 18.9169.
    const TMargins trueMaxima = MarginMaxima(PageModelFor(BandedSheet(600)), TwoCm);
    EXPECT_NEAR(trueMaxima.Top, 27.6288136, 1e-6);
    EXPECT_NEAR(trueMaxima.Left, 18.9169492, 1e-6);
}

TEST(PageModel, PreviewScaleGrowsOnlyForSheetsLongerThan3510) {
    const struct {
        int width, height, scale;
    } cases[] = {{2480, 3508, 10}, {3510, 2480, 10}, {2480, 3600, 10}, {2480, 4212, 12},
                 {4212, 2480, 12}, {4960, 7016, 20}, {7016, 4960, 20}, {5000, 5000, 10}};
    for (const auto& c : cases) EXPECT_EQ(PreviewScaleFor(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST(PreviewLayout, PlacesThePictureByTheNinePositions) {
    // 8.4 x 6.3 cm is 100.8 x 75.6 preview pixels, so every picture is 101 x 76.
    const struct {
        TColumn column;
        TRow row;
        int left, top;
    } cases[] = {
        {TColumn::Left, TRow::Top, 24, 24},       {TColumn::Centre, TRow::Top, 74, 24},  // round(73.6)
        {TColumn::Right, TRow::Top, 123, 24},                                            // round(123.2)
        {TColumn::Left, TRow::Middle, 24, 138},                                          // round(137.7)
        {TColumn::Centre, TRow::Middle, 74, 138}, {TColumn::Right, TRow::Middle, 123, 138},
        {TColumn::Left, TRow::Bottom, 24, 251},  // round(251.4)
        {TColumn::Centre, TRow::Bottom, 74, 251}, {TColumn::Right, TRow::Bottom, 123, 251},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << int(c.column) << ", row " << int(c.row));
        const TPreviewLayout layout = LayoutPreview(Page240(), TwoCm, {8.4, 6.3}, c.column, c.row);
        // 326.8 rounds to 327.
        EXPECT_EQ(layout.Margin, (TPixelRect{24, 24, 224, 327}));
        EXPECT_EQ(layout.Picture, (TPixelRect{c.left, c.top, c.left + 101, c.top + 76}))
            << int(c.column) << "," << int(c.row);
        // Wholly inside the margins: nothing is blanked.
        EXPECT_EQ(layout.Printed(), layout.Picture);
    }
}

TEST(PrintLayout, ScalesThePreviewUpByThePreviewScale) {
    const TPreviewLayout topCentre = LayoutPreview(Page240(), TwoCm, {8.4, 6.3}, TColumn::Centre, TRow::Top);
    const TPrintLayout print = LayoutPrint(topCentre, 20);
    // 2020 x 1520 printer pixels at 1480, 480.
    EXPECT_EQ(print.Picture, (TPixelRect{1480, 480, 3500, 2000}));
    EXPECT_EQ(print.Printed, print.Picture);
}

TEST(PrintLayout, CutsAPictureLargerThanTheMarginsAtTheMargins) {
    const TPreviewLayout layout = LayoutPreview(Page240(), TwoCm, {30, 20}, TColumn::Left, TRow::Top);
    EXPECT_EQ(layout.Picture, (TPixelRect{24, 24, 384, 264}));
    // The preview blanks its 360-pixel bitmap from x = 200 on.
    EXPECT_EQ(layout.Printed(), (TPixelRect{24, 24, 224, 264}));
    const TPrintLayout print = LayoutPrint(layout, 20);
    // 7200 x 4800 printer pixels, blank from x = 4000 of it on.
    EXPECT_EQ(print.Picture, (TPixelRect{480, 480, 7680, 5280}));
    EXPECT_EQ(print.Printed, (TPixelRect{480, 480, 4480, 5280}));
}

TEST(PrintLayout, PrintsCentimetresTrueToWithinAPreviewPixel) {
    // A4 as Qt gives it at 600 dpi: 4958 x 7017, 236 pixels to the centimetre, scale 20.
    const TPageModel page = PageModelFor({4958, 7017, 0, 0, 4958, 7017, 600, 600});
    const TPrintLayout print =
        LayoutPrint(LayoutPreview(page, TwoCm, {10.0, 10.0}, TColumn::Left, TRow::Top), page.PreviewScale);
    // 10 cm at 600 dpi is 2362.2 printer pixels; in whole preview pixels, 118 x 20 = 2360.
    // Taking 2.5 cm to the inch would have printed 2400 pixels, 10.16 cm.
    EXPECT_EQ(print.Picture.Width(), 2360);
    EXPECT_NEAR(print.Picture.Width() * 2.54 / 600, 10.0, 20 * 2.54 / 600);
    // The 2 cm margin is 472.4 printer pixels: 23.6 preview pixels, which round to 24.
    EXPECT_EQ(print.Picture.Left, 480);
}

// 598 x 318 pixels, 15 cm wide: 7.9766 cm high, shown as 8.0 and, from the 1.0 x 0.5 cm that
// opened, as 7.5 before. At 236 printer pixels to the centimetre the picture is 3540 x 1882.5.
TEST(PrintLayout, KeepsThePicturesProportionsToThePrinterPixel) {
    const TPageModel a4 = PageModelFor({4958, 7017, 0, 0, 4958, 7017, 600, 600});
    const double aspect = 598.0 / 318;
    const struct {
        TSizeCm shown;
        TLeadSide lead;
    } cases[] = {{{15, 8.0}, TLeadSide::Width},
                 {{15, 7.5}, TLeadSide::Width},
                 {{14.9, 7.9}, TLeadSide::Height},
                 {{1.0, 0.8}, TLeadSide::Width}};
    for (const auto& c : cases) {
        const TSizeCm kept = KeptSize(c.shown, aspect, c.lead);
        EXPECT_DOUBLE_EQ(c.lead == TLeadSide::Width ? kept.Width : kept.Height,
                         c.lead == TLeadSide::Width ? c.shown.Width : c.shown.Height);
        for (TColumn column : {TColumn::Left, TColumn::Centre, TColumn::Right}) {
            const TPixelRect picture = LayoutPrintInDots(a4, TwoCm, kept, column, TRow::Middle).Picture;
            EXPECT_NEAR(picture.Height(), picture.Width() / aspect, 1) << c.shown.Width << " x " << c.shown.Height;
        }
    }
    const TPrintLayout print =
        LayoutPrintInDots(a4, TwoCm, KeptSize({15, 8.0}, aspect, TLeadSide::Width), TColumn::Centre, TRow::Top);
    // The margins at 472 printer pixels; the picture centred between them.
    EXPECT_EQ(print.Picture, (TPixelRect{709, 472, 4249, 2354}));
    EXPECT_EQ(print.Printed, print.Picture);
}

// The last size printed comes back; a picture that keeps its proportions takes its width.
TEST(ProposedSize, IsTheLastSizePrintedOrThePictureOnTheScreen) {
    const TSizeCm plenty{100, 100};
    const TSizeCm last{1.0, 0.8};
    EXPECT_DOUBLE_EQ(ProposedSize(598, 318, 96, plenty, last, true).Height, 318.0 / 598);
    EXPECT_DOUBLE_EQ(ProposedSize(598, 318, 96, plenty, last, false).Height, 0.8);
    EXPECT_DOUBLE_EQ(ProposedSize(598, 318, 96, plenty, std::nullopt, true).Width, 15.8);
}

TEST(OpeningSize, IsThePicturesSizeOnTheScreenReducedToFitTheRoom) {
    const TSizeCm plenty{100, 100};
    // The banded sheet at 240 pixels per cm with 2 cm margins: 16.6667 x 25.2333 cm of room.
    const TSizeCm room240 = RoomBetween(Page240(), TwoCm);
    // A4 at 600 dpi from Qt (4958 x 7017 at 236 per cm) with 2 cm margins: 17.0085 x 25.7331.
    const TSizeCm roomA4 = RoomBetween(PageModelFor({4958, 7017, 0, 0, 4958, 7017, 600, 600}), TwoCm);
    const struct {
        int pixelWidth, pixelHeight;
        double dpi;
        TSizeCm room;
        double width, height;
    } cases[] = {
        // 5.2917 x 3.9688: what the screen shows, not 8.4 x 6.3 from a 1024-pixel screen width.
        {200, 150, 96, plenty, 5.3, 4.0},
        // 6.72 x 3.36
        {254, 127, 96, plenty, 6.7, 3.4},
        // A screen at 192 dots per inch: 2.6458 x 1.9844
        {200, 150, 192, plenty, 2.6, 2.0},
        // A full 1920 x 1080 screen is 50.8 x 28.575 cm. Reduced by 16.6667 / 50.8, the width
        // would round up to 16.7 and pass the room, so it takes 16.6; the height is 9.375.
        {1920, 1080, 96, room240, 16.6, 9.4},
        // By 17.0085 / 50.8: 17.0 and 9.5673.
        {1920, 1080, 96, roomA4, 17.0, 9.6},
        // A tall strip, 7.9375 x 79.375, is limited by the height: 2.5233 x 25.2333.
        {300, 3000, 96, room240, 2.5, 25.2},
    };
    for (const auto& c : cases) {
        const TSizeCm size = OpeningSize(c.pixelWidth, c.pixelHeight, c.dpi, c.room);
        EXPECT_DOUBLE_EQ(size.Width, c.width) << c.pixelWidth << "x" << c.pixelHeight << " at " << c.dpi;
        EXPECT_DOUBLE_EQ(size.Height, c.height) << c.pixelWidth << "x" << c.pixelHeight << " at " << c.dpi;
        EXPECT_LE(size.Width, c.room.Width);
        EXPECT_LE(size.Height, c.room.Height);
    }
}

TEST(AspectRatio, IsTakenOnlyFromPositiveSizes) {
    const struct {
        double width, height;
        float ratio;
    } cases[] = {{8.4, 6.3, static_cast<float>(8.4 / 6.3)}, {10, 5, 2}, {12, 0, 0}, {0, 5, 0}, {-4, 2, 0}, {4, -2, 0}};
    for (const auto& c : cases) EXPECT_EQ(AspectRatioOf(c.width, c.height), c.ratio) << c.width << "/" << c.height;
}

TEST(PrintableSize, NeedsBothSidesAboveZeroAndWithinTheLimit) {
    const struct {
        TSizeCm size;
        bool printable;
    } cases[] = {{{8.4, 6.3}, true}, {{0, 5}, false},           {{5, 0}, false},
                 {{5, -1}, false},   {{MaxPictureCm, 1}, true}, {{MaxPictureCm + 0.1, 1}, false},
                 {{1, 1e300}, false}};
    for (const auto& c : cases) EXPECT_EQ(PrintableSize(c.size), c.printable) << c.size.Width << "x" << c.size.Height;
}

// Such a size prints nothing, but the preview still lays it out: without overflowing an int
// (which the sanitizer build would report).
TEST(PreviewLayout, HugeTypedSizesSaturate) {
    const TPreviewLayout layout = LayoutPreview(Page240(), TwoCm, {1e300, 1e300}, TColumn::Right, TRow::Bottom);
    EXPECT_EQ(layout.Picture.Left, -(1 << 30));
    EXPECT_EQ(layout.Picture.Top, -(1 << 30));
}

}  // namespace
