// SPDX-License-Identifier: MIT
// gif_image: TGIFImage, a GIF picture of TGIFFrame frames and their extensions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/graphics.h"
#include "base/save_settings.h"
#include "base/streams.h"
#include "codecs/gif/gif_lzw_encoder.h"
#include "codecs/gif/gif_messages.h"
#include "codecs/gif/gif_reduce.h"

// The GIF picture: a list of frames, each with its bitmap and its encoded image data, plus the
// logical screen of a GIF file. Frames made from bitmaps are reduced and LZW-encoded when first
// saved; frames read from a file keep their image data and are decoded when first drawn.

namespace vistrel {

// On, damaged image data is read as far as it goes and its frame marked corrupted; off, the
// same damage throws.
extern bool GIFDamageTolerance;

inline constexpr int GIFMaxColors = 256;

// Colours in the order of a GIF colour table: red, green, blue.
struct TGIFColorTable {
    int Count = 0;
    std::array<TRGB, GIFMaxColors> Colors{};
};

// The logical screen of a file, shared by images assigned from one another.
struct TGIFData {
    std::vector<std::string> Comment;  // written as one comment extension before the trailer
    std::uint8_t AspectRatio = 0;
    std::uint8_t BitsPerPixel = 0;  // size exponent of the global colour table
    std::uint8_t ColorResolution = 0;
    TGIFColorTable ColorTable;  // Count 0: no global table
};

// The encoded picture of a frame, shared by frames assigned from one another.
struct TGIFItem {
    // As in a file: LZW minimum code size, data sub-blocks, block terminator; empty until encoded.
    std::vector<std::uint8_t> ImageData;
    int Width = 0;
    int Height = 0;
    std::uint8_t Packed = 0;  // of the image descriptor as read
    std::uint8_t BitsPerPixel = 0;
    TGIFColorTable ColorTable;  // the local table, or a copy of the global one
};

enum TExtensionKind : std::uint8_t { ekGraphicControl = 0, ekPlainText = 1, ekApplication = 2, ekComment = 3 };

// One extension block. Record is what follows the label up to the sub-blocks: the block size
// byte and the fixed fields (graphic control: packed, delay in hundredths as a little-endian
// word, transparent index, terminator). Data holds one string per sub-block.
struct TExtension {
    TExtensionKind Kind = ekComment;
    std::vector<std::string> Data;
    std::vector<std::uint8_t> Record;
};
using TExtensionList = std::vector<TExtension>;

// Bytes of Record for each kind, as a file lays them out.
inline constexpr std::size_t GraphicControlSize = 6;
inline constexpr std::size_t PlainTextSize = 13;
inline constexpr std::size_t ApplicationSize = 12;

// Where the fields of a graphic control record are.
inline constexpr std::size_t GCPacked = 1;
inline constexpr std::size_t GCDelay = 2;  // little-endian word, in steps of GCDelayUnit
inline constexpr int GCDelayUnit = 10;     // milliseconds
inline constexpr std::size_t GCTransparentIndex = 4;
inline constexpr std::uint8_t GCHasTransparency = 0x01;  // in the packed byte
inline constexpr int GCDisposalShift = 2;                // bits 2 to 4 of the packed byte

// The last extension of that kind, or nullptr.
TExtension* FindExtension(TExtensionList& list, TExtensionKind kind);
const TExtension* FindExtension(const TExtensionList& list, TExtensionKind kind);
// The first count entries of a BMP palette (blue, green, red, reserved); count is limited to
// 256, and entries the palette does not hold become black.
void FillColorTable(TGIFColorTable& table, std::span<const std::uint8_t> palette, int count);
// The first entry of that colour, or -1 (always for clNone).
int FindColorIndex(const TGIFColorTable& table, TColor colour);
// 2, 4, ..., 256 give 1 to 8; any other count throws.
int ColorsToBits(int count);
// The smallest n from 1 to 8 with 2^n at least count: the table size a file can declare.
std::uint8_t BitsForColors(int count);
// The lines as data sub-blocks, each cut to 255 bytes, empty ones left out, then a terminator.
void WriteStrings(TStream& stream, const std::vector<std::string>& lines);

class TGIFImage;

// One picture of a GIF image.
class TGIFFrame {
public:
    explicit TGIFFrame(TGIFImage& owner);
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    // A fresh item and default settings; bitmap and extensions stay.
    void NewImage();
    // Shares the source's item; copies position, settings, bitmap and comment lines.
    void Assign(const TGIFFrame& source);
    // nullptr or an empty graphic resets the frame; a TGIFImage gives its current frame; any
    // other graphic becomes the frame's bitmap.
    void Assign(const TGraphic* source);
    // The same for a bitmap handed over: it becomes the frame's bitmap without a copy.
    void Assign(TBitmap&& bitmap);
    void AssignTo(TBitmap& target) { target = GetBitmap(); }

    // The bitmap, decoded from the image data when the frame has none yet.
    TBitmap& GetBitmap();
    TBitmap DecodeToDIB();
    // Draws the picture stretched into the rectangle (nearest pixel), without the pixels of the
    // transparent colour when asked to.
    void Draw(TBitmap& canvas, int left, int top, int width, int height, bool leaveOutTransparent);

    // Encodes the bitmap: one of 256 colours or fewer with its own palette, any other reduced
    // by the image's method.
    void EncodeBitmap();
    // Encodes a BMP image in memory of 1, 4 or 8 bits per pixel. Kept for the design: nothing in
    // the program calls it, as EncodeBitmap hands its rows to EncodeRows without a BMP image between.
    void EncodeFromDIB(const TMemoryStream& dib);
    // Encodes the rows with their colours: blue, green, red and a spare byte for each of the
    // first `colors` entries (those past the palette's end are black).
    void EncodeRows(const TIndexedRows& rows, std::span<const std::uint8_t> palette, int colors);
    // Brings the graphic control extension in line with delay, transparency and disposal, and
    // drops empty comments.
    void UpdateExtensions();
    // Reads one image descriptor with its colour table and image data.
    void ReadImage(TStream& stream);

    // The lines of the frame's comment extension; with create, one is added when there is none.
    std::vector<std::string>* Comment(bool create);
    const std::vector<std::string>* Comment() const;

    // A bitmap with pixels, or image data to decode.
    bool HasPicture() const;
    // The size the frame takes on the screen.
    int Width() const;
    int Height() const;

    TGIFImage& Owner() const { return *owner_; }
    const std::shared_ptr<TGIFItem>& Item() const { return item_; }
    TExtensionList& Extensions() { return extensions_; }
    const TExtensionList& Extensions() const { return extensions_; }

    // The frame's settings. Kept for the design: nothing in the program calls SetLeft, SetTop,
    // Corrupted, Grayscale, SetGrayscale, SetTransparentColor, AnimateInterval,
    // SetAnimateInterval, Disposal or SetDisposal.
    int Left() const { return left_; }
    void SetLeft(int left) { left_ = left; }
    int Top() const { return top_; }
    void SetTop(int top) { top_ = top; }
    bool Interlaced() const { return interlaced_; }
    bool Corrupted() const { return corrupted_; }
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool grayscale) { grayscale_ = grayscale; }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor colour) { transparentColor_ = colour; }
    // Milliseconds; a file stores hundredths of a second.
    int AnimateInterval() const { return animateInterval_; }
    void SetAnimateInterval(int milliseconds) { animateInterval_ = milliseconds; }
    std::uint8_t Disposal() const { return disposal_; }
    void SetDisposal(std::uint8_t disposal) { disposal_ = disposal; }
    bool LocalColors() const { return localColors_; }
    void SetLocalColors(bool localColors) { localColors_ = localColors; }

private:
    void Reset();
    void ReadImageData(TStream& stream);
    void ApplyGraphicControl();
    int TransparentIndex(const TExtension& graphicControl) const;

    TGIFImage* owner_;
    std::unique_ptr<TBitmap> bitmap_;
    std::shared_ptr<TGIFItem> item_;
    TExtensionList extensions_;
    int left_ = 0;
    int top_ = 0;
    bool interlaced_ = false;
    bool corrupted_ = false;
    bool grayscale_ = false;
    TColor transparentColor_ = clNone;
    int animateInterval_ = 0;
    std::uint8_t disposal_ = 0;
    bool localColors_ = false;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    // No frames, no global table, version 0.
    void NewImage();
    // nullptr empties the image; another TGIFImage shares its screen data and copies its
    // frames; any other graphic becomes the one frame (the save path for a bitmap).
    void Assign(const TGraphic* source);
    void Assign(const TGraphic& source) { Assign(&source); }
    // Kept for the design: nothing in the program calls it.
    void Assign(const TGIFFrame& frame);
    // The one frame takes the bitmap over instead of copying it: the save path, whose caller
    // has no more use for the picture.
    void Assign(TBitmap&& bitmap);
    // Appends a frame made from the graphic and makes it current; returns its index.
    int AddFrame(const TGraphic& graphic);
    int AddFrame(TBitmap&& bitmap);

    // The current frame's size; 0 without a current frame.
    int Width() const override;
    int Height() const override;
    // The graphic's operations from here to Draw are kept for the design: nothing in the
    // program calls them.
    // The size follows the frames: these always throw.
    void SetWidth(int width);
    void SetHeight(int height);
    // No frames, or the current frame (the first when none is current) has nothing to show.
    bool Empty() const;
    // True only for an image sharing this one's screen data.
    bool Equals(const TGraphic& graphic) const;
    TPalette Palette() const;
    // The drawing flag (on at creation), and at least one frame with a transparent colour.
    bool Transparent() const;
    void SetTransparent(bool transparent) { transparent_ = transparent; }

    // The current frame stretched into the rectangle; nothing without a current frame.
    void Draw(TBitmap& canvas, int left, int top, int width, int height) const;
    // The current frame's bitmap (the first frame's when none is current).
    void AssignTo(TBitmap& target) const override;
    // The same, taken out of the frame.
    void MoveTo(TBitmap& target) override;

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // The GIF stream behind a 32-bit little-endian length. Kept for the design: nothing in the
    // program calls them.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;
    // Parses length bytes of a GIF stream; with decodeFirst, frame 0 is decoded at once.
    void ReadStream(std::uint64_t length, TStream& stream, bool decodeFirst);
    void ReadFrom(TStream& stream, bool decodeFirst);
    // Encodes the frames that need it, then writes the whole stream at the position.
    void WriteStream(TStream& stream, bool withSize) const;

    // Encodes every frame without image data and updates every frame's extensions.
    void EncodeFrames() const;
    // The screen just covers every frame.
    void UpdateScreenSize() const;

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    TGIFFrame& Frame(int index) { return *frames_.at(index); }
    const TGIFFrame& Frame(int index) const { return *frames_.at(index); }
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int index) { frameIndex_ = index; }

    // The image's settings. Kept for the design: nothing in the program calls FrameIndex,
    // Comment, Version, BackgroundColor, Looping, SetLooping, RepeatCount or SetRepeatCount.
    const std::shared_ptr<TGIFData>& Data() const { return data_; }
    std::vector<std::string>& Comment() { return data_->Comment; }
    const std::vector<std::string>& Comment() const { return data_->Comment; }
    std::uint8_t Version() const { return version_; }
    void SetVersion(std::uint8_t version) { version_ = version; }
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    TColor BackgroundColor() const { return backgroundColor_; }
    bool Looping() const { return looping_; }
    void SetLooping(bool looping) { looping_ = looping; }
    std::uint16_t RepeatCount() const { return repeatCount_; }
    void SetRepeatCount(std::uint16_t count) { repeatCount_ = count; }

    // How frames with more than 256 colours are reduced; DefaultReductionMethod unless set.
    TReductionMethod ReductionMethod() const { return reduction_.value_or(DefaultReductionMethod); }
    void SetReductionMethod(TReductionMethod method) { reduction_ = method; }

    // Called with the stages of encoding and decoding: 0 start, 1 percent done, 2 end.
    TGIFProgress OnProgress;

    // Frames decode lazily, so even a const image hands them out for change.
    TGIFFrame* CurrentFrame() const;
    // The current frame, or the first when none is current; nullptr without frames.
    TGIFFrame* ShownFrame() const;

private:
    void AssignImage(const TGIFImage& source);
    int AppendFrame(std::unique_ptr<TGIFFrame> frame);
    void ReadHeader(TStream& stream);
    void ReadBlocks(TStream& stream);
    void ReadFrame(TStream& stream, TExtensionList extensions);
    void TakeComment(const TExtensionList& extensions);
    void CheckWritable() const;
    void WriteScreen(TStream& out) const;
    void WriteLooping(TStream& out) const;

    std::shared_ptr<TGIFData> data_;
    std::vector<std::unique_ptr<TGIFFrame>> frames_;
    int frameIndex_ = -1;
    // Version and screen size follow the frames; saving brings them up to date, so they may
    // change in a const image.
    mutable std::uint8_t version_ = 0;  // 0 none, 1 "87a", 2 "89a"
    mutable int screenWidth_ = 0;
    mutable int screenHeight_ = 0;
    TColor backgroundColor_ = clNone;
    bool looping_ = false;
    std::uint16_t repeatCount_ = 1;
    bool transparent_ = true;
    std::optional<TReductionMethod> reduction_;
};

// Writes the picture, taken over, reduced to 256 colours by the settings' method.
void SaveGIFToFile(TBitmap&& picture, const std::string& fileName, const TSaveSettings& settings);

}  // namespace vistrel
