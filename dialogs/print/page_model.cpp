// SPDX-License-Identifier: MIT
#include "dialogs/print/page_model.h"

#include <algorithm>
#include <cmath>

namespace vistrel {

namespace {

// Far beyond any sheet, and far enough from the ends of int that sums and products stay inside.
constexpr long double CoordinateLimit = 1 << 30;

constexpr long double CmPerInch = 2.54L;
constexpr int DefaultPreviewScale = 10;
// The preview box is 351 pixels high: a larger side beyond ten times that needs a larger scale.
constexpr int PreviewLongSide = 351;
// 3510 printer pixels: the largest side the preview box shows at ten printer pixels per preview
// pixel.
constexpr int LargestSideAtDefaultScale = DefaultPreviewScale * PreviewLongSide;
constexpr double LeastSheetBetweenMargins = 0.1;

// The product is taken in long double, so it cannot overflow int before RoundEven saturates it.
int ScaledBy(int value, int scale) { return RoundEven(static_cast<long double>(value) * scale); }

// The tenth of a centimetre the edit will show; if that would pass the room, the tenth below.
double Tenths(double cm, double room) {
    const double nearest = RoundEven(cm * 10.0L) / 10.0;
    // A room of zero or less sets no limit, and the nearest tenth stands.
    if (nearest <= room || room <= 0) return nearest;
    // For example 4.96 cm in 4.95 of room: the nearest tenth, 5.0, passes the room, so this gives
    // 4.9. The small addition keeps a product just below a whole tenth from dropping to the tenth
    // beneath it.
    return std::floor(cm * 10.0L + 1e-6L) / 10.0;
}

// Columns and rows alike: 0 at the near margin, 1 centred between the margins, 2 at the far one.
int PlaceAlong(int nearEdge, int farEdge, long double extent, int place) {
    switch (place) {
    case 0: return nearEdge;
    // For example near 10, far 110, extent 30: 10 + 50 - 15 gives 45, so the picture spans 45 to
    // 75, centred.
    case 1: return RoundEven(nearEdge + (farEdge - nearEdge) / 2.0L - extent / 2);
    // The picture ends at the far edge: 110 - 30 gives 80.
    default: return RoundEven(farEdge - extent);
    }
}

// The margins' inner edges and the picture at its place, in pixels of scale printer pixels.
TPreviewLayout LayoutAt(const TPageModel& page, const TMargins& margins, TSizeCm size, TColumn column, TRow row,
                        long double scale) {
    const long double x = page.PxPerCmX;
    const long double y = page.PxPerCmY;
    TPreviewLayout layout;
    TPixelRect& m = layout.Margin;
    // For example a 2 cm margin at 118 pixels per cm and scale 10: 236 / 10 = 23.6, which rounds
    // to 24.
    m.Left = RoundEven(margins.Left * x / scale);
    m.Top = RoundEven(margins.Top * y / scale);
    // The right and bottom margins are measured from the sheet's far side, so their inner edge is
    // the sheet's side less the margin.
    m.Right = RoundEven((page.PhysWidth - margins.Right * x) / scale);
    m.Bottom = RoundEven((page.PhysHeight - margins.Bottom * y) / scale);

    const long double w = size.Width * x / scale;
    const long double h = size.Height * y / scale;
    TPixelRect& p = layout.Picture;
    p.Left = PlaceAlong(m.Left, m.Right, w, static_cast<int>(column));
    p.Top = PlaceAlong(m.Top, m.Bottom, h, static_cast<int>(row));
    // The side is rounded on its own before the offset is added, so the picture's width depends
    // only on its size and not on where it sits.
    p.Right = RoundEven(static_cast<long double>(RoundEven(w)) + p.Left);
    p.Bottom = RoundEven(static_cast<long double>(RoundEven(h)) + p.Top);
    return layout;
}

}  // namespace

int RoundEven(long double value) {
    // The negated test also sends NaN to a bound rather than into an undefined conversion.
    if (!(value > -CoordinateLimit)) return static_cast<int>(-CoordinateLimit);
    if (!(value < CoordinateLimit)) return static_cast<int>(CoordinateLimit);
    // Under the default rounding mode, nearbyint sends halves to the even neighbour: 2.5 gives 2,
    // and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// For example 300 dpi: 300 / 2.54 = 118.11, which rounds to 118.
int PixelsPerCm(int dpi) { return RoundEven(dpi / CmPerInch); }

int PreviewScaleFor(int physWidth, int physHeight) {
    // For example a sheet of 4960 x 7016: the height passes 3510, and 7016 / 351 = 19.99 gives a
    // scale of 20.
    if (physHeight > physWidth && physHeight > LargestSideAtDefaultScale)
        return RoundEven(static_cast<long double>(physHeight) / PreviewLongSide);
    if (physWidth > physHeight && physWidth > LargestSideAtDefaultScale)
        return RoundEven(static_cast<long double>(physWidth) / PreviewLongSide);
    return DefaultPreviewScale;
}

TPageModel PageModelFor(const TPrinterSheet& sheet) {
    TPageModel page;
    page.PhysOffsetX = sheet.PhysOffsetX;
    page.PhysOffsetY = sheet.PhysOffsetY;
    // What is left of the width after the printable area and the left band: 4960 - 4800 - 80 gives
    // 80.
    page.NonPrintRight = sheet.PhysWidth - sheet.PageWidthPx - sheet.PhysOffsetX;
    page.NonPrintBottom = sheet.PhysHeight - sheet.PageHeightPx - sheet.PhysOffsetY;
    page.PageHeightPx = sheet.PageHeightPx;
    page.PageWidthPx = sheet.PageWidthPx;
    page.PhysHeight = sheet.PhysHeight;
    page.PhysWidth = sheet.PhysWidth;
    page.PxPerCmX = PixelsPerCm(sheet.DpiX);
    page.PxPerCmY = PixelsPerCm(sheet.DpiY);
    page.PreviewScale = PreviewScaleFor(sheet.PhysWidth, sheet.PhysHeight);
    return page;
}

TMargins MarginMinima(const TPageModel& page) {
    const double x = page.PxPerCmX;
    const double y = page.PxPerCmY;
    // The order follows TMargins: top and bottom come from the vertical bands, left and right from
    // the horizontal ones. For example 80 pixels at 118 per cm gives 0.68 cm.
    return {page.PhysOffsetY / y, page.NonPrintBottom / y, page.PhysOffsetX / x, page.NonPrintRight / x};
}

TMargins ProvisionalMaxima(const TPageModel& page) {
    // The printable height bounds both the top and the bottom margin, and the printable width
    // bounds both the left and the right.
    const double height = static_cast<double>(page.PageHeightPx) / page.PxPerCmY;
    const double width = static_cast<double>(page.PageWidthPx) / page.PxPerCmX;
    return {height, height, width, width};
}

TMargins MarginMaxima(const TPageModel& page, const TMargins& current) {
    const double height = page.SheetHeightCm();
    const double width = page.SheetWidthCm();
    // Each maximum is the sheet less the opposite margin and the 0.1 cm: a 29.7 cm sheet with a 2
    // cm bottom margin lets the top reach 27.6.
    return {height - current.Bottom - LeastSheetBetweenMargins, height - current.Top - LeastSheetBetweenMargins,
            width - current.Right - LeastSheetBetweenMargins, width - current.Left - LeastSheetBetweenMargins};
}

TSizeCm RoomBetween(const TPageModel& page, const TMargins& margins) {
    // The room can be zero or negative; OpeningSize then reduces nothing.
    return {page.SheetWidthCm() - margins.Left - margins.Right, page.SheetHeightCm() - margins.Top - margins.Bottom};
}

TSizeCm OpeningSize(int pixelWidth, int pixelHeight, double screenDpi, TSizeCm room) {
    const double width = pixelWidth * static_cast<double>(CmPerInch) / screenDpi;
    const double height = pixelHeight * static_cast<double>(CmPerInch) / screenDpi;
    double factor = 1;
    if (room.Width > 0 && room.Height > 0 && (width > room.Width || height > room.Height))
        factor = std::min(room.Width / width, room.Height / height);
    return {Tenths(width * factor, room.Width), Tenths(height * factor, room.Height)};
}

TSizeCm ProposedSize(int pixelWidth, int pixelHeight, double screenDpi, TSizeCm room,
                     const std::optional<TSizeCm>& lastPrinted, bool keepProportions) {
    if (!lastPrinted) return OpeningSize(pixelWidth, pixelHeight, screenDpi, room);
    if (!keepProportions || pixelWidth <= 0) return *lastPrinted;
    // For example, a last width of 10 cm and an 800 x 600 picture give a height of 7.5 cm.
    return {lastPrinted->Width, lastPrinted->Width * pixelHeight / pixelWidth};
}

float AspectRatioOf(double width, double height) {
    if (width > 0 && height > 0) return static_cast<float>(width / height);
    return 0;
}

TSizeCm KeptSize(TSizeCm size, double aspect, TLeadSide lead) {
    // The negated test also passes NaN through, leaving the size unchanged.
    if (!(aspect > 0)) return size;
    // For example an aspect of 4/3 and a width of 12 give a height of 9.
    if (lead == TLeadSide::Width) return {size.Width, size.Width / aspect};
    return {size.Height * aspect, size.Height};
}

bool PrintableSize(TSizeCm size) {
    return size.Width > 0 && size.Width <= MaxPictureCm && size.Height > 0 && size.Height <= MaxPictureCm;
}

TPixelRect Intersection(const TPixelRect& a, const TPixelRect& b) {
    TPixelRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
    // A rectangle with no area comes back as all zeros.
    if (r.Empty()) return {};
    return r;
}

TPixelRect PreviewBoxIn(const TPageModel& page, int frameWidth, int frameHeight) {
    const long double scale = page.PreviewScale;
    const int width = RoundEven(page.PhysWidth / scale);
    const int height = RoundEven(page.PhysHeight / scale);
    // For example a frame 391 wide and a box 248 wide: 71.5 rounds to the even neighbour, 72.
    const int left = RoundEven((frameWidth - width) / 2.0L);
    const int top = RoundEven((frameHeight - height) / 2.0L);
    return {left, top, left + width, top + height};
}

TPreviewLayout LayoutPreview(const TPageModel& page, const TMargins& margins, TSizeCm size, TColumn column, TRow row) {
    return LayoutAt(page, margins, size, column, row, page.PreviewScale);
}

TPrintLayout LayoutPrint(const TPreviewLayout& preview, int scale) {
    const auto scaled = [scale](const TPixelRect& r) {
        return TPixelRect{ScaledBy(r.Left, scale), ScaledBy(r.Top, scale), ScaledBy(r.Right, scale),
                          ScaledBy(r.Bottom, scale)};
    };
    // The printed part is scaled from the preview's own intersection, so the cut falls where the
    // preview shows it.
    return {scaled(preview.Picture), scaled(preview.Printed())};
}

TPrintLayout LayoutPrintInDots(const TPageModel& page, const TMargins& margins, TSizeCm size, TColumn column,
                               TRow row) {
    // Scale 1 lays the page out directly in printer pixels, with no rounding to preview pixels.
    const TPreviewLayout layout = LayoutAt(page, margins, size, column, row, 1);
    return {layout.Picture, layout.Printed()};
}

}  // namespace vistrel
