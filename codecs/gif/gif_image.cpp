// SPDX-License-Identifier: MIT
#include "codecs/gif/gif_image.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "base/bmp.h"
#include "base/byte_order.h"
#include "base/exceptions.h"
#include "base/pixel_rows.h"
#include "codecs/gif/gif_format.h"
#include "codecs/gif/gif_reduce.h"

namespace vistrel {
namespace {

// BMP palette entries are blue, green, red and a reserved byte, which is why FillColorTable reads
// them back to front and PalettedLayout writes a zero fourth byte.
constexpr std::size_t BmpPaletteEntrySize = 4;

constexpr std::uint8_t GraphicControlBlockSize = 4;
constexpr std::uint8_t GCKeepBits = 0xE3;  // all but the disposal bits
// The delay is stored as a 16-bit little-endian word, so a larger delay is clamped rather than
// wrapped.
constexpr int MaxDelay = 65535;

int ColorCount(const TGIFColorTable& table) { return std::clamp(table.Count, 0, GIFMaxColors); }

// What the encoder takes from a BMP image in memory.
struct TDIBLayout {
    TIndexedRows rows;
    std::span<const std::uint8_t> palette;  // the entries present before the pixels
    int colors = 0;
};

[[noreturn]] void EncodeFailure() { throw EInvalidGraphicOperation(SGIFEncodeError); }

// Headers the BMP parser refuses are an image this encoder cannot take either.
TBmpInfo ParseHeaders(const std::vector<std::uint8_t>& bmp) {
    // Any exception from the BMP parser becomes the encoder's one error, so callers see the same
    // message whatever the header fault.
    try {
        return ParseBmpHeaders(bmp);
    } catch (const Exception&) {
        EncodeFailure();
    }
}

// What a GIF image can hold: 1 to 65535 pixels each way.
void CheckEncodable(std::int64_t width, std::int64_t height) {
    // Sizes are 16-bit fields, so a picture 0 or 70000 pixels wide is refused before any row is
    // read.
    if (width < 1 || width > gif_format::MaxDimension || height < 1 || height > gif_format::MaxDimension)
        EncodeFailure();
}

// Every offset and size in the image is checked against its length before it is used.
TDIBLayout ParseDIB(const std::vector<std::uint8_t>& bmp) {
    const TBmpInfo info = ParseHeaders(bmp);
    const int bits = info.bits;
    // Only paletted depths; a 24-bit or compressed image is refused here rather than reduced.
    if (bits != 1 && bits != 4 && bits != 8) EncodeFailure();
    const std::int64_t width = info.width;
    const std::int64_t rows = info.Rows();
    if (info.compression != bmp_format::BiRgb) EncodeFailure();
    CheckEncodable(width, rows);
    // Kept 64-bit so stride times rows cannot overflow; the check below tests pixelOffset against
    // the length before subtracting it, so the subtraction cannot wrap.
    const std::uint64_t stride = info.Stride();
    // Only an information header of 40 bytes or more has palette entries of four bytes.
    if (info.headerSize < bmp_format::InfoHeaderSize || info.paletteOffset > info.pixelOffset ||
        info.pixelOffset > bmp.size() || stride * rows > bmp.size() - info.pixelOffset)
        EncodeFailure();

    TDIBLayout layout;
    layout.colors = 1 << bits;
    // The palette runs from its offset up to the pixels, capped at a full table: for 8 bits at
    // most 1024 bytes, so a gap of 64 bytes gives 16 entries and the other 240 are written as
    // zeros.
    const std::uint64_t paletteBytes =
        std::min<std::uint64_t>(info.pixelOffset - info.paletteOffset, std::uint64_t{BmpPaletteEntrySize} << bits);
    layout.palette = std::span(bmp.data() + info.paletteOffset, paletteBytes);
    const std::uint8_t* pixels = bmp.data() + info.pixelOffset;
    // A bottom-up image starts at its last stored row and steps back: 3 rows of stride 12 start at
    // byte 24 of the pixels with a step of -12, so the encoder gets the top row first.
    layout.rows = {static_cast<int>(width), static_cast<int>(rows), bits,
                   info.TopDown() ? pixels : pixels + (rows - 1) * stride,
                   info.TopDown() ? static_cast<std::ptrdiff_t>(stride) : -static_cast<std::ptrdiff_t>(stride)};
    return layout;
}

// A bitmap of 1, 4 or 8 bits: its own rows, top row first, and its palette as a BMP image has it.
TDIBLayout PalettedLayout(const TBitmap& bitmap, std::vector<std::uint8_t>& palette) {
    // A paletted bitmap without a palette has no colours to write, so it is refused with its own
    // message.
    if (bitmap.Palette().empty()) throw EInvalidGraphicOperation(SBmpNoPalette);
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    CheckEncodable(bitmap.Width(), bitmap.Height());
    TDIBLayout layout;
    layout.colors = 1 << bits;
    // At most one entry per possible index; the entries are copied into the caller's vector in BMP
    // order because layout.palette only points at it, so that vector must outlive the layout.
    const std::size_t entries = std::min(bitmap.Palette().size(), static_cast<std::size_t>(layout.colors));
    for (std::size_t i = 0; i < entries; ++i) {
        const TPaletteEntry& e = bitmap.Palette()[i];
        palette.insert(palette.end(), {e.peBlue, e.peGreen, e.peRed, 0});
    }
    layout.palette = palette;
    layout.rows = {bitmap.Width(), bitmap.Height(), bits, bitmap.ScanLine(0),
                   static_cast<std::ptrdiff_t>(bitmap.BytesPerLine())};
    return layout;
}

// A reduced picture's rows lie bottom row first.
TDIBLayout ReducedLayout(const TReducedPicture& picture) {
    CheckEncodable(picture.Width, picture.Height);
    const auto stride = static_cast<std::ptrdiff_t>(picture.Stride());
    TDIBLayout layout;
    // The span points into the picture, which EncodeBitmap keeps alive until EncodeRows returns.
    layout.colors = gif_reduce::PaletteSize;
    layout.palette = std::span(reinterpret_cast<const std::uint8_t*>(picture.Palette.data()), sizeof picture.Palette);
    layout.rows = {picture.Width, picture.Height, 8, picture.Rows.data() + (picture.Height - 1) * stride, -stride};
    return layout;
}

}  // namespace

// ---- helpers ----

const TExtension* FindExtension(const TExtensionList& list, TExtensionKind kind) {
    // Searched from the back, so when a list holds two extensions of one kind the later one is
    // found.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Kind == kind) return &*it;
    return nullptr;
}

TExtension* FindExtension(TExtensionList& list, TExtensionKind kind) {
    return const_cast<TExtension*>(FindExtension(std::as_const(list), kind));
}

void FillColorTable(TGIFColorTable& table, std::span<const std::uint8_t> palette, int count) {
    // Entries past those the palette holds are set to zero: 8 bytes of palette with a count of 4
    // copy entries 0 and 1 and zero entries 2 and 3.
    table.Count = std::clamp(count, 0, GIFMaxColors);
    const std::size_t held = palette.size() / BmpPaletteEntrySize;
    for (int i = 0; i < table.Count; ++i) {
        if (static_cast<std::size_t>(i) >= held) {
            table.Colors[i] = {};
            continue;
        }
        const std::uint8_t* entry = &palette[i * BmpPaletteEntrySize];
        table.Colors[i] = {entry[2], entry[1], entry[0]};
    }
}

int FindColorIndex(const TGIFColorTable& table, TColor colour) {
    // clNone never matches; otherwise the first equal entry wins, so a duplicated colour resolves
    // to its lower index.
    if (colour == clNone) return -1;
    const TRGB rgb = ColorToRGB(colour);
    for (int i = 0; i < ColorCount(table); ++i)
        if (table.Colors[i] == rgb) return i;
    return -1;
}

std::uint8_t BitsForColors(int count) {
    // The smallest depth from 1 to 8 whose table holds count colours: 5 gives 3, 1 and 2 give 1,
    // and anything above 256 stops at 8.
    std::uint8_t bits = 1;
    while (bits < 8 && (1 << bits) < count) ++bits;
    return bits;
}

int ColorsToBits(int count) {
    // Unlike BitsForColors this takes only an exact power from 2 to 256; a count of 3 or 512
    // throws.
    for (int bits = 1; bits <= 8; ++bits)
        if (count == 1 << bits) return bits;
    throw EInvalidGraphicOperation(SGIFColorCount);
}

// ---- TGIFFrame ----

TGIFFrame::TGIFFrame(TGIFImage& owner) : owner_(&owner) { NewImage(); }

void TGIFFrame::NewImage() {
    // A new item rather than clearing the old one, because other frames may share it through
    // Assign; the bitmap is kept, and only Reset drops it.
    item_ = std::make_shared<TGIFItem>();
    grayscale_ = false;
    corrupted_ = false;
    transparentColor_ = clNone;
    left_ = 0;
    top_ = 0;
    interlaced_ = false;
    localColors_ = false;
    animateInterval_ = 0;
    disposal_ = 0;
}

void TGIFFrame::Reset() {
    NewImage();
    bitmap_.reset();
}

void TGIFFrame::Assign(const TGIFFrame& source) {
    if (&source == this) return;
    // The encoded item is shared, not copied, so both frames point at the same image data until
    // one of them starts a new item.
    item_ = source.item_;
    // A table that is global in another image has to travel with the frame.
    localColors_ = source.owner_ == owner_ ? source.localColors_ : true;
    left_ = source.left_;
    top_ = source.top_;
    interlaced_ = source.interlaced_;
    // A bitmap of our own that the shared item does not describe would be shown instead of it.
    bitmap_ = source.bitmap_ ? std::make_unique<TBitmap>(*source.bitmap_) : nullptr;
    transparentColor_ = source.transparentColor_;
    animateInterval_ = source.animateInterval_;
    disposal_ = source.disposal_;
    grayscale_ = source.grayscale_;
    corrupted_ = source.corrupted_;
    // Only a non-empty comment is copied; when the source has none, this frame keeps the comment
    // it had.
    if (const auto* lines = source.Comment(); lines && !lines->empty()) *Comment(true) = *lines;
    owner_->UpdateScreenSize();
}

void TGIFFrame::Assign(const TGraphic* source) {
    // A GIF gives its shown frame; a GIF without frames resets this one, as does a null or empty
    // graphic.
    if (const auto* gif = dynamic_cast<const TGIFImage*>(source)) {
        if (const TGIFFrame* shown = gif->ShownFrame()) return Assign(*shown);
        Reset();
    } else if (source == nullptr || source->Empty()) {
        Reset();
    } else {
        NewImage();
        auto bitmap = std::make_unique<TBitmap>();
        source->AssignTo(*bitmap);
        bitmap_ = std::move(bitmap);
    }
    owner_->UpdateScreenSize();
}

void TGIFFrame::Assign(TBitmap&& bitmap) {
    if (bitmap.Empty()) {
        Reset();
    } else {
        NewImage();
        bitmap_ = std::make_unique<TBitmap>(std::move(bitmap));
    }
    owner_->UpdateScreenSize();
}

bool TGIFFrame::HasPicture() const { return (bitmap_ && !bitmap_->Empty()) || !item_->ImageData.empty(); }

// A frame waiting to be encoded has only its bitmap to say how large it is.
int TGIFFrame::Width() const { return item_->ImageData.empty() && bitmap_ ? bitmap_->Width() : item_->Width; }
int TGIFFrame::Height() const { return item_->ImageData.empty() && bitmap_ ? bitmap_->Height() : item_->Height; }

void TGIFFrame::Draw(TBitmap& canvas, int left, int top, int width, int height, bool leaveOutTransparent) {
    const TBitmap& picture = GetBitmap();
    // Nothing is drawn for a zero or negative size or an empty picture or canvas, which also keeps
    // the scaling below from dividing by zero.
    if (width <= 0 || height <= 0 || picture.Empty() || canvas.Empty()) return;
    const bool keyed = leaveOutTransparent && transparentColor_ != clNone;
    const TRGB key = ColorToRGB(transparentColor_);

    // The target is clipped to the canvas in 64-bit arithmetic, so left + width cannot overflow
    // int.
    const std::int64_t x0 = std::max(left, 0), x1 = std::min<std::int64_t>(std::int64_t{left} + width, canvas.Width());
    const std::int64_t y0 = std::max(top, 0), y1 = std::min<std::int64_t>(std::int64_t{top} + height, canvas.Height());
    std::vector<TRGB> source(picture.Width()), target(canvas.Width());
    TRowPacker packer(canvas.PixelFormat(), canvas.Palette());
    for (std::int64_t y = y0; y < y1; ++y) {
        // Nearest-row scaling: a picture 10 rows high drawn 20 rows high reads, for the row 5
        // below top, source row 5 * 10 / 20 = 2; columns scale the same way.
        const auto sy = static_cast<int>((y - top) * picture.Height() / height);
        UnpackRow(picture.PixelFormat(), picture.Palette(), picture.ScanLine(sy), picture.Width(), source.data());
        std::uint8_t* row = canvas.ScanLine(static_cast<int>(y));
        // The canvas row is unpacked first, so pixels left out as transparent keep the canvas
        // colours when the row is packed back.
        UnpackRow(canvas.PixelFormat(), canvas.Palette(), row, canvas.Width(), target.data());
        for (std::int64_t x = x0; x < x1; ++x) {
            const TRGB c = source[(x - left) * picture.Width() / width];
            if (!keyed || !(c == key)) target[x] = c;
        }
        packer.Pack(target.data(), canvas.Width(), row);
    }
}

void TGIFFrame::EncodeBitmap() {
    if (!bitmap_ || bitmap_->Empty()) throw EInvalidGraphicOperation(SGIFNoData);
    // Paletted bitmaps keep their own palette and indexes; deeper ones are reduced to 8 bits
    // first.
    if (BitsPerPixel(bitmap_->PixelFormat()) <= 8) {
        std::vector<std::uint8_t> palette;
        const TDIBLayout layout = PalettedLayout(*bitmap_, palette);
        return EncodeRows(layout.rows, layout.palette, layout.colors);
    }
    // A frame already marked grayscale stays grayscale; otherwise the owner's method applies, and
    // choosing grayscale marks the frame so that later encodes keep it.
    const TReductionMethod method = grayscale_ ? rmGrayscale : owner_->ReductionMethod();
    const TReducedPicture reduced = ReduceTo8Bits(*bitmap_, method);
    if (method == rmGrayscale) grayscale_ = true;
    const TDIBLayout layout = ReducedLayout(reduced);
    EncodeRows(layout.rows, layout.palette, layout.colors);
}

void TGIFFrame::EncodeFromDIB(const TMemoryStream& dib) {
    const TDIBLayout layout = ParseDIB(dib.Bytes());
    EncodeRows(layout.rows, layout.palette, layout.colors);
}

void TGIFFrame::EncodeRows(const TIndexedRows& rows, std::span<const std::uint8_t> palette, int colors) {
    interlaced_ = false;
    TGIFItem& item = *item_;
    FillColorTable(item.ColorTable, palette, colors);

    // Encoded aside, so that a failure leaves no half-written data to be saved later.
    TMemoryStream data;
    WriteGIFData(data, rows, owner_->OnProgress);
    item.ImageData = data.TakeBytes();
    // The depth follows the table size: 256 colours give 8 bits, 2 give 1.
    item.BitsPerPixel = BitsForColors(colors);

    // The first table encoded into an image without one becomes the global table.
    TGIFData& screen = *owner_->Data();
    if (screen.ColorTable.Count > 0) {
        localColors_ = true;
    } else {
        screen.ColorTable = item.ColorTable;
        screen.BitsPerPixel = item.BitsPerPixel;
        localColors_ = false;
    }
    // The size now comes from the rows written, so Width and Height follow the encoded data rather
    // than the bitmap.
    item.Width = rows.Width;
    item.Height = rows.Height;
    owner_->UpdateScreenSize();
}

// The index a file gave keeps its place when it still shows the transparent colour, so that
// a table holding that colour twice keeps the same pixels transparent.
int TGIFFrame::TransparentIndex(const TExtension& graphicControl) const {
    if (transparentColor_ == clNone) return -1;
    const std::vector<std::uint8_t>& record = graphicControl.Record;
    // Reads the record at fixed offsets, so it must be at least GraphicControlSize long;
    // UpdateExtensions resizes it before calling.
    const int stored = record[GCTransparentIndex];
    if ((record[GCPacked] & GCHasTransparency) && stored < ColorCount(item_->ColorTable) &&
        item_->ColorTable.Colors[stored] == ColorToRGB(transparentColor_))
        return stored;
    return FindColorIndex(item_->ColorTable, transparentColor_);
}

void TGIFFrame::UpdateExtensions() {
    TExtension* control = FindExtension(extensions_, ekGraphicControl);
    // A graphic control extension is added only when a delay, transparency or disposal needs one.
    if (control == nullptr && (animateInterval_ > 0 || transparentColor_ != clNone || disposal_ != 0)) {
        extensions_.push_back({ekGraphicControl, {}, {GraphicControlBlockSize, 0, 0, 0, 0, 0}});
        control = &extensions_.back();
    }
    if (control != nullptr) {
        std::vector<std::uint8_t>& record = control->Record;
        // Resized so that every field written below exists, whatever length the record had.
        record.resize(GraphicControlSize);
        // The interval is divided by GCDelayUnit and clamped to 0..65535; a negative interval
        // becomes 0.
        const int delay = std::clamp(animateInterval_ / GCDelayUnit, 0, MaxDelay);
        StoreWordLE(record.data() + GCDelay, static_cast<std::uint16_t>(delay));
        const int index = TransparentIndex(*control);
        if (index >= 0) {
            record[GCTransparentIndex] = static_cast<std::uint8_t>(index);
            record[GCPacked] |= GCHasTransparency;
        } else {
            record[GCPacked] &= ~GCHasTransparency;
        }
        // Only the low three bits of the disposal value are kept, shifted into the three bits
        // GCKeepBits leaves clear.
        const int disposal = (disposal_ & 7) << GCDisposalShift;
        record[GCPacked] = static_cast<std::uint8_t>((record[GCPacked] & GCKeepBits) | disposal);
    }
    // A comment created through Comment(true) but never filled is dropped rather than written out
    // empty.
    std::erase_if(extensions_, [](const TExtension& e) { return e.Kind == ekComment && e.Data.empty(); });
    if (!extensions_.empty()) owner_->SetVersion(2);
}

std::vector<std::string>* TGIFFrame::Comment(bool create) {
    if (TExtension* comment = FindExtension(extensions_, ekComment)) return &comment->Data;
    // Without create a missing comment gives null; with it, an empty comment extension is appended
    // and returned.
    if (!create) return nullptr;
    extensions_.push_back({ekComment, {}, {}});
    return &extensions_.back().Data;
}

const std::vector<std::string>* TGIFFrame::Comment() const {
    const TExtension* comment = FindExtension(extensions_, ekComment);
    return comment ? &comment->Data : nullptr;
}

// ---- TGIFImage ----

TGIFImage::TGIFImage() { NewImage(); }

TGIFImage::~TGIFImage() = default;

void TGIFImage::NewImage() {
    // A new shared TGIFData, so images that shared the old one through AssignImage are untouched;
    // frame index -1 means no current frame.
    data_ = std::make_shared<TGIFData>();
    frames_.clear();
    frameIndex_ = -1;
    backgroundColor_ = clNone;
    repeatCount_ = 1;
    looping_ = false;
    version_ = 0;
    screenWidth_ = 0;
    screenHeight_ = 0;
}

void TGIFImage::Assign(const TGraphic* source) {
    // A GIF source is shared through AssignImage; anything else starts a fresh image with one
    // frame, or none for a null source.
    if (const auto* gif = dynamic_cast<const TGIFImage*>(source)) return AssignImage(*gif);
    NewImage();
    if (source != nullptr) AddFrame(*source);
}

void TGIFImage::Assign(TBitmap&& bitmap) {
    NewImage();
    AddFrame(std::move(bitmap));
}

void TGIFImage::AssignImage(const TGIFImage& source) {
    if (&source == this) return;
    // The screen data is shared, not copied, and that sharing is what Equals compares.
    data_ = source.data_;
    version_ = source.version_;
    backgroundColor_ = source.backgroundColor_;
    repeatCount_ = source.repeatCount_;
    looping_ = source.looping_;
    frames_.clear();
    for (const auto& from : source.frames_) {
        auto frame = std::make_unique<TGIFFrame>(*this);
        frame->Assign(*from);
        // Assign marks a frame from another owner as holding a local table; here both images share
        // data_, so the source frame's own flag is restored.
        frame->SetLocalColors(from->LocalColors());
        frames_.push_back(std::move(frame));
    }
    screenWidth_ = source.screenWidth_;
    screenHeight_ = source.screenHeight_;
    frameIndex_ = source.frameIndex_;
}

void TGIFImage::Assign(const TGIFFrame& frame) {
    if (&frame.Owner() == this) {
        // Starting afresh would free the frame before it is copied.
        TGIFImage copy;
        copy.Assign(frame);
        return AssignImage(copy);
    }
    NewImage();
    const TGIFData& from = *frame.Owner().Data();
    // Copies the aspect ratio, depth, colour resolution and global table of the frame's image into
    // the fresh screen data.
    data_->AspectRatio = from.AspectRatio;
    data_->BitsPerPixel = from.BitsPerPixel;
    data_->ColorResolution = from.ColorResolution;
    data_->ColorTable = from.ColorTable;
    auto copy = std::make_unique<TGIFFrame>(*this);
    copy->Assign(frame);
    frames_.push_back(std::move(copy));
    frameIndex_ = 0;
    // NewImage left the version at 0, so the single frame sets it to 1.
    version_ = std::max<std::uint8_t>(version_, 1);
    UpdateScreenSize();
}

int TGIFImage::AddFrame(const TGraphic& graphic) {
    auto frame = std::make_unique<TGIFFrame>(*this);
    frame->Assign(&graphic);
    return AppendFrame(std::move(frame));
}

int TGIFImage::AddFrame(TBitmap&& bitmap) {
    auto frame = std::make_unique<TGIFFrame>(*this);
    frame->Assign(std::move(bitmap));
    return AppendFrame(std::move(frame));
}

int TGIFImage::AppendFrame(std::unique_ptr<TGIFFrame> frame) {
    frames_.push_back(std::move(frame));
    // The new frame becomes current; one frame gives version 1 and a second raises it to 2.
    UpdateScreenSize();
    frameIndex_ = FrameCount() - 1;
    if (version_ == 0) version_ = 1;
    if (frames_.size() > 1) version_ = 2;
    return frameIndex_;
}

TGIFFrame* TGIFImage::CurrentFrame() const {
    // Null both for the -1 that NewImage sets and for an index past the last frame.
    if (frameIndex_ < 0 || frameIndex_ >= FrameCount()) return nullptr;
    return frames_[frameIndex_].get();
}

TGIFFrame* TGIFImage::ShownFrame() const {
    if (frames_.empty()) return nullptr;
    TGIFFrame* current = CurrentFrame();
    return current ? current : frames_.front().get();
}

int TGIFImage::Width() const {
    TGIFFrame* frame = CurrentFrame();
    // Measured from the current frame's bitmap, not the screen size; 0 when no frame is current or
    // the shown frame has no picture.
    return frame && !Empty() ? frame->GetBitmap().Width() : 0;
}

int TGIFImage::Height() const {
    TGIFFrame* frame = CurrentFrame();
    return frame && !Empty() ? frame->GetBitmap().Height() : 0;
}

void TGIFImage::SetWidth(int) { throw EInvalidGraphicOperation(SGIFResizeError); }
void TGIFImage::SetHeight(int) { throw EInvalidGraphicOperation(SGIFResizeError); }

bool TGIFImage::Empty() const {
    const TGIFFrame* frame = ShownFrame();
    return frame == nullptr || !frame->HasPicture();
}

bool TGIFImage::Equals(const TGraphic& graphic) const {
    const auto* gif = dynamic_cast<const TGIFImage*>(&graphic);
    // Images are equal only when they share one TGIFData, as AssignImage makes them; equal pixels
    // in separate images compare unequal.
    return gif != nullptr && gif->data_ == data_;
}

TPalette TGIFImage::Palette() const {
    TGIFFrame* frame = CurrentFrame();
    return frame ? frame->GetBitmap().Palette() : TPalette{};
}

bool TGIFImage::Transparent() const {
    // True only when transparency is switched on and at least one frame has a transparent colour.
    return transparent_ && std::any_of(frames_.begin(), frames_.end(),
                                       [](const auto& frame) { return frame->TransparentColor() != clNone; });
}

void TGIFImage::Draw(TBitmap& canvas, int left, int top, int width, int height) const {
    if (TGIFFrame* frame = CurrentFrame()) frame->Draw(canvas, left, top, width, height, transparent_);
}

void TGIFImage::AssignTo(TBitmap& target) const {
    // An empty image gives an empty bitmap rather than leaving the target as it was.
    if (Empty()) {
        target = TBitmap();
        return;
    }
    ShownFrame()->AssignTo(target);
}

void TGIFImage::MoveTo(TBitmap& target) {
    if (Empty()) {
        target = TBitmap();
        return;
    }
    target = std::move(ShownFrame()->GetBitmap());
}

void TGIFImage::EncodeFrames() const {
    // Encoding comes first because UpdateExtensions looks the transparent colour up in the table
    // that encoding fills; frames already holding data are not encoded again.
    for (const auto& frame : frames_)
        if (frame->Item()->ImageData.empty()) frame->EncodeBitmap();
    for (const auto& frame : frames_) frame->UpdateExtensions();
}

void TGIFImage::UpdateScreenSize() const {
    // The screen must hold every frame: a frame at left 10 that is 100 wide needs a width of 110.
    std::int64_t width = 0, height = 0;
    for (const auto& frame : frames_) {
        width = std::max(width, std::int64_t{frame->Left()} + frame->Width());
        height = std::max(height, std::int64_t{frame->Top()} + frame->Height());
    }
    // Too large for a file: the writer refuses it rather than cutting it to 16 bits.
    screenWidth_ = static_cast<int>(std::min<std::int64_t>(width, INT_MAX));
    screenHeight_ = static_cast<int>(std::min<std::int64_t>(height, INT_MAX));
}

// ---- registration ----

void SaveGIFToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings) {
    TGIFImage gif;
    // EncodeBitmap reads this method from the owner when the save encodes a frame deeper than 8
    // bits.
    gif.SetReductionMethod(settings.GifReduction);
    gif.Assign(std::move(picture));
    gif.SaveToFile(fileName);
}

}  // namespace vistrel
