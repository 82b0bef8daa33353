// SPDX-License-Identifier: MIT
// page_model: the print settings' sheet, margins and layout, without a window.
#pragma once

#include <optional>

namespace vistrel {

// The page of the print settings, without any window. Three kinds of length meet here: printer
// pixels of the whole sheet (origin at its top-left corner), centimetres of PxPerCm printer
// pixels, and preview pixels of PreviewScale printer pixels. Every rounding is to the nearest
// integer with halves to the even neighbour.

// What the printer reports, in its own pixels.
struct TPrinterSheet {
    int PhysWidth = 0;  // the whole sheet
    int PhysHeight = 0;
    int PhysOffsetX = 0;  // the non-printable band at the left edge
    int PhysOffsetY = 0;  // ... and at the top edge
    int PageWidthPx = 0;  // the printable area
    int PageHeightPx = 0;
    int DpiX = 0;
    int DpiY = 0;
};

// The sheet as the dialog measures it.
struct TPageModel {
    int PhysOffsetX = 0;
    int PhysOffsetY = 0;
    int NonPrintRight = 0;
    int NonPrintBottom = 0;
    int PageHeightPx = 0;
    int PageWidthPx = 0;
    int PhysHeight = 0;
    int PhysWidth = 0;
    int PxPerCmX = 0;
    int PxPerCmY = 0;
    // Printer pixels per preview pixel; 0 until a printer has been read.
    int PreviewScale = 0;

    double SheetWidthCm() const { return static_cast<double>(PhysWidth) / PxPerCmX; }
    double SheetHeightCm() const { return static_cast<double>(PhysHeight) / PxPerCmY; }
};

// Values out of the range of int saturate, so that no typed size can overflow a coordinate.
int RoundEven(long double value);

// 2.54 cm to the inch.
int PixelsPerCm(int dpi);
// 10, or one preview pixel per 351st of the larger side once that side is above 3510 pixels, so
// that the sheet fits the preview box.
int PreviewScaleFor(int physWidth, int physHeight);
TPageModel PageModelFor(const TPrinterSheet& sheet);

// Margins in centimetres, each measured from its edge of the sheet.
struct TMargins {
    double Top = 0;
    double Bottom = 0;
    double Left = 0;
    double Right = 0;
};

// A margin may not be narrower than the non-printable band at its edge.
TMargins MarginMinima(const TPageModel& page);
// Before the margins are known: no margin wider than the printable area.
TMargins ProvisionalMaxima(const TPageModel& page);
// Opposite margins leave at least 0.1 cm of the sheet between them.
TMargins MarginMaxima(const TPageModel& page, const TMargins& current);

struct TSizeCm {
    double Width = 0;
    double Height = 0;
};

// The room between the margins.
TSizeCm RoomBetween(const TPageModel& page, const TMargins& margins);

// The printed size a picture opens with: its size on the screen, in tenths of a centimetre,
// reduced in proportion where it would not fit the room.
TSizeCm OpeningSize(int pixelWidth, int pixelHeight, double screenDpi, TSizeCm room);

// What an opening proposes for a picture of pixelWidth x pixelHeight shown at screenDpi: the size
// of the last page printed, whose width a picture that keeps its proportions takes with the
// height of its own proportions; without one, the picture's size on the screen.
TSizeCm ProposedSize(int pixelWidth, int pixelHeight, double screenDpi, TSizeCm room,
                     const std::optional<TSizeCm>& lastPrinted, bool keepProportions);

// Width over height for keeping proportions; 0, which keeps nothing, unless both are above 0.
float AspectRatioOf(double width, double height);

// The printed side the user set last; while proportions are kept, the other follows it.
enum class TLeadSide { Width, Height };

// The printed size that keeps the picture's proportions (aspect: width over height of its
// pixels): the leading side as given, the other from the aspect itself, not from the tenth of a
// centimetre its field shows.
TSizeCm KeptSize(TSizeCm size, double aspect, TLeadSide lead);

// The largest printed side taken; larger or non-positive sizes print nothing.
inline constexpr double MaxPictureCm = 10000;
bool PrintableSize(TSizeCm size);

// A rectangle of whole pixels; Right and Bottom lie just outside it.
struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Empty() const { return Right <= Left || Bottom <= Top; }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TPixelRect&) const = default;
};

TPixelRect Intersection(const TPixelRect& a, const TPixelRect& b);

// Where the preview box sits, centred in a frame of the given size.
TPixelRect PreviewBoxIn(const TPageModel& page, int frameWidth, int frameHeight);

// The position buttons' grid on the page; both run from the near margin to the far one.
enum class TColumn { Left, Centre, Right };
enum class TRow { Top, Middle, Bottom };

// The preview in preview pixels: the inner edges of the margins, the picture at its place, and
// what of the picture is printed (the part inside the margins).
struct TPreviewLayout {
    TPixelRect Margin;
    TPixelRect Picture;
    TPixelRect Printed() const { return Intersection(Picture, Margin); }
};

TPreviewLayout LayoutPreview(const TPageModel& page, const TMargins& margins, TSizeCm size, TColumn column, TRow row);

// The same page in printer pixels: the preview scaled up by PreviewScale, so that print and
// preview agree to the preview pixel.
struct TPrintLayout {
    TPixelRect Picture;
    TPixelRect Printed;
};

TPrintLayout LayoutPrint(const TPreviewLayout& preview, int scale);

// The page laid out afresh in printer pixels, the picture's sides true to the printer pixel
// rather than to the preview pixel: what a picture that keeps its proportions needs to keep them.
TPrintLayout LayoutPrintInDots(const TPageModel& page, const TMargins& margins, TSizeCm size, TColumn column, TRow row);

}  // namespace vistrel
