// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/byte_order.h"
#include "base/exceptions.h"
#include "codecs/gif/gif_format.h"
#include "codecs/gif/gif_image.h"
#include "codecs/gif/gif_lzw_decoder.h"

namespace vistrel {

// When false, a frame whose image data ends early makes ReadImage throw EReadError. The flag is
// also passed to ReadGIFData as its tolerance argument when a frame is decoded.
bool GIFDamageTolerance = true;

namespace {

using namespace gif_format;

// The signature is "GIF" followed by a three-character version. The screen descriptor holds width,
// height, packed flags, background index and aspect ratio. The image descriptor holds left, top,
// width and height as words, then packed flags.
constexpr std::size_t SignatureSize = 6;
constexpr std::size_t ScreenDescriptorSize = 7;
constexpr std::size_t ImageDescriptorSize = 9;

// Loop counts from an application extension are capped here before being stored in 16 bits; for
// example, 65535 is stored as 30000.
constexpr int MaxRepeatCount = 30000;
// The gap between consecutive comment extensions in the image comment.
const std::string CommentSeparator = "\r\n\r\n";

// Blank palette entries of a decoded picture, beyond the frame's table.
constexpr TPaletteEntry Unused = {128, 128, 128, 0};

// Both sides go through tolower, so "gif89A" matches "GIF" and "89a". The text must have at least
// count characters.
bool SameIgnoringCase(const std::uint8_t* bytes, const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::tolower(bytes[i]) != std::tolower(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The next byte as a block introducer; the end of the data reads as the trailer.
std::uint8_t NextIntroducer(TStream& stream) {
    std::uint8_t byte;
    // A failed read yields Trailer, so ReadBlocks stops cleanly when the data runs out instead of
    // throwing.
    return stream.Read(&byte, 1) == 1 ? byte : Trailer;
}

// After an image, zero bytes are skipped and anything unknown ends the parse quietly.
std::uint8_t IntroducerAfterImage(TStream& stream) {
    std::uint8_t byte;
    do {
        if (stream.Read(&byte, 1) != 1) return Trailer;
    } while (byte == 0);
    // Returning 0 ends ReadBlocks' loop without the EReadError that a stray introducer would
    // otherwise raise.
    return byte == ExtensionIntroducer || byte == ImageSeparator || byte == Trailer ? byte : 0;
}

// Once the position is at the end, every later Read returns nothing, so callers see the trailer
// next.
void SkipToEnd(TStream& stream) { stream.SetPosition(stream.Size()); }

// Data sub-blocks, one line each, up to the terminator or the end of the data; a sub-block the
// data cuts short is dropped.
std::vector<std::string> ReadStrings(TStream& stream) {
    std::vector<std::string> lines;
    std::uint8_t length;
    while (stream.Read(&length, 1) == 1 && length != 0) {
        // The length is checked before ReadBuffer, so a short sub-block jumps to the end instead
        // of throwing. The complete lines read before it are kept.
        if (stream.Remaining() < length) {
            SkipToEnd(stream);
            break;
        }
        std::string line(length, '\0');
        stream.ReadBuffer(line.data(), length);
        lines.push_back(std::move(line));
    }
    return lines;
}

TExtension ReadExtension(TStream& stream) {
    // The label byte follows the extension introducer that NextIntroducer has already consumed.
    const std::uint8_t label = stream.ReadByte();
    TExtension extension;
    std::size_t recordSize = 0;
    switch (label) {
    case LabelGraphicControl:
        extension.Kind = ekGraphicControl;
        recordSize = GraphicControlSize;
        break;
    case LabelPlainText:
        extension.Kind = ekPlainText;
        recordSize = PlainTextSize;
        break;
    case LabelApplication:
        extension.Kind = ekApplication;
        recordSize = ApplicationSize;
        break;
    case LabelComment: extension.Kind = ekComment; break;
    default: {
        char hex[3];
        // "%.2x" gives two lower-case digits, so label 0xAB is reported as "ab".
        std::snprintf(hex, sizeof hex, "%.2x", label);
        throw EInvalidGraphicOperation(TMessage{{SGIFUnknownExtension}, TText::Shown(hex)});
    }
    }
    // The graphic control block carries its terminator in its fixed part; comments have none.
    if (extension.Kind == ekComment) {
        extension.Data = ReadStrings(stream);
        return extension;
    }
    extension.Record.resize(recordSize);
    stream.ReadBuffer(extension.Record.data(), recordSize);
    // Plain text and application records are followed by data sub-blocks, which are kept one per
    // line in Data.
    if (extension.Kind != ekGraphicControl) extension.Data = ReadStrings(stream);
    return extension;
}

// The repeat count of a looping application extension (LoopingIdentifier or "ANIMEXTS1.0").
std::optional<int> LoopCount(const TExtension& application) {
    static constexpr char Animexts[] = "ANIMEXTS1.0";
    // Record[0] is the block size byte, and the identifier starting at Record[1] is compared over
    // at most that many bytes and at most ApplicationSize - 1.
    const std::size_t compared = std::min<std::size_t>(application.Record[0], ApplicationSize - 1);
    const std::uint8_t* identifier = application.Record.data() + 1;
    if (std::memcmp(identifier, LoopingIdentifier, compared) != 0 && std::memcmp(identifier, Animexts, compared) != 0)
        return std::nullopt;
    // The loop sub-block is id 1 followed by a little-endian word; the first match wins. For
    // example, bytes 01 05 00 give 5. Blocks shorter than 3 bytes or with another id are skipped.
    for (const std::string& block : application.Data)
        if (block.size() >= 3 && block[0] == 1)
            return LoadWordLE(reinterpret_cast<const std::uint8_t*>(block.data() + 1));
    return std::nullopt;
}

// Picks the smallest of 1, 4 or 8 bits that holds the GIF depth: 3 bits gives pf4bit and 6 gives
// pf8bit. A depth of 0 or above 8 throws.
TPixelFormat DIBFormat(int bits) {
    if (bits == 1) return pf1bit;
    if (bits >= 2 && bits <= 4) return pf4bit;
    if (bits >= 5 && bits <= 8) return pf8bit;
    throw EInvalidGraphicOperation(SGIFColorCount);
}

// The palette always has 2^depth entries. Table colours beyond that are dropped, and missing ones
// stay Unused; for example, depth 4 with an 8-colour table leaves entries 8 to 15 grey.
TPalette DIBPalette(const TGIFColorTable& table, int depth) {
    TPalette palette(std::size_t{1} << depth, Unused);
    const int count = std::clamp(table.Count, 0, static_cast<int>(palette.size()));
    for (int i = 0; i < count; ++i) palette[i] = {table.Colors[i].Red, table.Colors[i].Green, table.Colors[i].Blue, 0};
    return palette;
}

// Reads 3 bytes per entry, so bits 3 gives 8 colours and 24 bytes. The buffer holds GIFMaxColors
// entries, and callers pass (packed & TableSizeBits) + 1.
void ReadColorTable(TStream& stream, TGIFColorTable& table, int bits) {
    table.Count = 1 << bits;
    std::uint8_t rgb[3 * GIFMaxColors];
    stream.ReadBuffer(rgb, 3 * std::size_t(table.Count));
    for (int i = 0; i < table.Count; ++i) table.Colors[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
}

// The 64-bit product keeps 65535 × 65535 from overflowing.
bool TooLarge(std::int64_t width, std::int64_t height) { return width * height > MaxPicturePixels; }

}  // namespace

// ---- frames ----

void TGIFFrame::ReadImage(TStream& stream) {
    try {
        std::uint8_t descriptor[ImageDescriptorSize];
        stream.ReadBuffer(descriptor, sizeof descriptor);
        const std::uint8_t packed = descriptor[8];
        // A size of 0 takes the screen's.
        const int width = LoadWordLE(descriptor + 4) ? LoadWordLE(descriptor + 4) : owner_->ScreenWidth();
        const int height = LoadWordLE(descriptor + 6) ? LoadWordLE(descriptor + 6) : owner_->ScreenHeight();
        // Checked before the colour table and image data are read or stored.
        if (TooLarge(width, height)) throw EReadError();

        interlaced_ = (packed & InterlacedImage) != 0;
        localColors_ = (packed & HasColorTable) != 0;
        TGIFItem& item = *item_;
        // Cleared so that a frame without a local table can take the global one at the end.
        item.ColorTable = {};
        if (localColors_) {
            item.BitsPerPixel = static_cast<std::uint8_t>((packed & TableSizeBits) + 1);
            ReadColorTable(stream, item.ColorTable, item.BitsPerPixel);
        }
        ReadImageData(stream);
        // The data has already been copied at this point; the catch below discards it.
        if (corrupted_ && !GIFDamageTolerance) throw EReadError();

        // Position and size are stored only after the data has been read.
        left_ = LoadWordLE(descriptor);
        top_ = LoadWordLE(descriptor + 2);
        item.Width = width;
        item.Height = height;
        item.Packed = packed;
        if (!localColors_) item.ColorTable = owner_->Data()->ColorTable;
        // Must run after the colour table is final, because the transparent index is looked up in
        // it.
        ApplyGraphicControl();
    } catch (...) {
        // A failed frame keeps no partial data, and the exception goes on to ReadFrame, which then
        // does not append the frame.
        item_->ImageData.clear();
        throw;
    }
}

// Copies the minimum code size and the sub-blocks up to the terminator. Where the data ends
// first, the complete sub-blocks are kept and closed with a terminator, so that the frame
// can still be decoded as far as it goes and written back as a well-formed block.
void TGIFFrame::ReadImageData(TStream& stream) {
    std::vector<std::uint8_t>& data = item_->ImageData;
    data.clear();
    std::uint8_t byte;
    // With no code size byte, the frame is marked corrupted and its data stays empty.
    if (stream.Read(&byte, 1) != 1) {
        corrupted_ = true;
        return;
    }
    data.push_back(byte);
    for (;;) {
        // Copying stops if the length byte is missing or the sub-block is longer than what
        // remains.
        if (stream.Read(&byte, 1) != 1 || stream.Remaining() < byte) break;
        data.push_back(byte);
        // The zero terminator has already been pushed, so complete data always ends with 0.
        if (byte == 0) return;
        const std::size_t at = data.size();
        data.resize(at + byte);
        stream.ReadBuffer(data.data() + at, byte);
    }
    // For example, code size 8, a full 10-byte sub-block, then a length of 200 with 50 bytes left
    // gives 08 0A, the 10 bytes, then 00, and leaves the stream at its end.
    corrupted_ = true;
    data.push_back(0);
    SkipToEnd(stream);
}

void TGIFFrame::ApplyGraphicControl() {
    // Every graphic control in the list is applied in order. Later ones overwrite transparency and
    // disposal, while the delay keeps the maximum.
    animateInterval_ = 0;
    for (const TExtension& extension : extensions_) {
        if (extension.Kind != ekGraphicControl) continue;
        const std::vector<std::uint8_t>& record = extension.Record;
        const std::uint8_t packed = record[GCPacked];
        const int index = record[GCTransparentIndex];
        // A transparent index outside the colour table leaves transparentColor_ as it was.
        if (!(packed & GCHasTransparency))
            transparentColor_ = clNone;
        else if (index < item_->ColorTable.Count)
            transparentColor_ = RGBToColor(item_->ColorTable.Colors[index]);
        animateInterval_ = std::max(animateInterval_, GCDelayUnit * LoadWordLE(record.data() + GCDelay));
        // Disposal is the three bits at GCDisposalShift.
        disposal_ = (packed >> GCDisposalShift) & 7;
    }
}

TBitmap& TGIFFrame::GetBitmap() {
    // An empty cached bitmap is decoded again on each call. A frame with no image data gets a
    // default TBitmap.
    if (bitmap_ && !bitmap_->Empty()) return *bitmap_;
    bitmap_ = std::make_unique<TBitmap>();
    if (!item_->ImageData.empty()) *bitmap_ = DecodeToDIB();
    return *bitmap_;
}

TBitmap TGIFFrame::DecodeToDIB() {
    const TGIFItem& item = *item_;
    const TPixelFormat format = DIBFormat(item.BitsPerPixel);
    // Negative or oversized dimensions are refused before the budget check and the allocation.
    if (item.Width < 0 || item.Height < 0 || TooLarge(item.Width, item.Height)) throw EReadError();
    CheckPixelBudget(item.Width, item.Height);
    TBitmap bitmap(item.Width, item.Height, format);
    const int depth = BitsPerPixel(format);
    bitmap.SetPalette(DIBPalette(item.ColorTable, depth));
    // The palette is set even on a zero-size bitmap, which is then returned without decoding.
    if (bitmap.Empty()) return bitmap;

    // Rows are addressed top-down from ScanLine(0) with BytesPerLine as stride. The last value is
    // the largest index for the frame's depth, for example 31 for 5 bits.
    const TIndexedTarget target{item.Width,
                                item.Height,
                                depth,
                                bitmap.ScanLine(0),
                                static_cast<std::ptrdiff_t>(bitmap.BytesPerLine()),
                                (1u << item.BitsPerPixel) - 1};
    // A true result marks the frame corrupted, but the partly decoded bitmap is still returned.
    if (ReadGIFData(item.ImageData.data(), item.ImageData.size(), target, interlaced_, GIFDamageTolerance,
                    owner_->OnProgress))
        corrupted_ = true;
    return bitmap;
}

// ---- the image ----

// Straight from the stream: a GIF's blocks say where it ends, and bytes after that are not read.
void TGIFImage::LoadFromStream(TStream& stream) {
    NewImage();
    // An empty stream leaves the freshly reset image with no frames, and no error is raised.
    if (stream.Remaining() == 0) return;
    ReadFrom(stream, true);
}

void TGIFImage::ReadData(TStream& stream) {
    // The GIF bytes are preceded by a 32-bit little-endian length.
    const std::uint32_t length = stream.ReadDWordLE();
    ReadStream(length, stream, true);
}

void TGIFImage::ReadStream(std::uint64_t length, TStream& source, bool decodeFirst) {
    NewImage();
    // Checked before anything of that length is allocated.
    if (length > source.Remaining()) throw EReadError();
    if (length == 0) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    source.ReadBuffer(bytes.data(), bytes.size());
    // Parsing a private copy keeps it from reading past the given length in the source.
    TMemoryStream stream(std::move(bytes));
    ReadFrom(stream, decodeFirst);
}

void TGIFImage::ReadFrom(TStream& stream, bool decodeFirst) {
    ReadHeader(stream);
    ReadBlocks(stream);
    if (frames_.empty()) return;
    frameIndex_ = 0;
    if (!decodeFirst) return;
    try {
        // Decoding the first frame here makes bad data fail the load. The failing frame is
        // removed, and the index becomes -1 if no frames remain.
        frames_.front()->GetBitmap();
    } catch (...) {
        frames_.erase(frames_.begin());
        if (frames_.empty()) frameIndex_ = -1;
        throw;
    }
}

void TGIFImage::ReadHeader(TStream& stream) {
    std::uint8_t signature[SignatureSize];
    stream.ReadBuffer(signature, sizeof signature);
    // The signature is compared ignoring case; version_ becomes 1 for 87a and 2 for 89a.
    if (!SameIgnoringCase(signature, "GIF", 3)) throw EInvalidGraphicOperation(SGIFUnknownVersion);
    if (SameIgnoringCase(signature + 3, "87a", 3))
        version_ = 1;
    else if (SameIgnoringCase(signature + 3, "89a", 3))
        version_ = 2;
    else
        throw EInvalidGraphicOperation(SGIFUnknownVersion);

    std::uint8_t screen[ScreenDescriptorSize];
    stream.ReadBuffer(screen, sizeof screen);
    screenWidth_ = LoadWordLE(screen);
    screenHeight_ = LoadWordLE(screen + 2);
    if (TooLarge(screenWidth_, screenHeight_)) throw EReadError();
    CheckPixelBudget(screenWidth_, screenHeight_);
    const std::uint8_t packed = screen[4], background = screen[5];
    data_->AspectRatio = screen[6];
    data_->BitsPerPixel = static_cast<std::uint8_t>((packed & TableSizeBits) + 1);
    // Colour resolution is bits 4 to 6 of the packed byte, plus one.
    data_->ColorResolution = static_cast<std::uint8_t>((packed >> 4 & 7) + 1);
    // Without a global table, the colour table and background colour are left as they are.
    if (!(packed & HasColorTable)) return;

    TGIFColorTable& table = data_->ColorTable;
    ReadColorTable(stream, table, data_->BitsPerPixel);
    // A background index beyond the table is ignored.
    if (background < table.Count) backgroundColor_ = RGBToColor(table.Colors[background]);
}

void TGIFImage::ReadBlocks(TStream& stream) {
    std::uint8_t introducer = NextIntroducer(stream);
    // The loop ends on the trailer or on the 0 that IntroducerAfterImage returns for anything
    // unknown.
    while (introducer != 0 && introducer != Trailer) {
        TExtensionList collected;
        for (; introducer == ExtensionIntroducer; introducer = NextIntroducer(stream)) {
            TExtension extension = ReadExtension(stream);
            if (extension.Kind == ekPlainText) {
                // Text drawn over the picture: neither it nor the controls meant for it are kept.
                collected.clear();
            } else if (extension.Kind == ekApplication) {
                // Application extensions are never collected, whether or not they carry a loop
                // count.
                if (const std::optional<int> count = LoopCount(extension)) {
                    looping_ = true;
                    repeatCount_ = static_cast<std::uint16_t>(std::min(*count, MaxRepeatCount));
                }
            } else {
                collected.push_back(std::move(extension));
            }
        }
        if (introducer == ImageSeparator) {
            ReadFrame(stream, std::move(collected));
            introducer = IntroducerAfterImage(stream);
        } else if (data_->Comment.empty() && !collected.empty()) {
            TakeComment(collected);
        } else if (introducer != 0 && introducer != Trailer) {
            // Any other byte reaches this throw; if the branch above took comments first, the
            // throw comes on the next pass.
            throw EReadError();
        }
    }
}

void TGIFImage::ReadFrame(TStream& stream, TExtensionList extensions) {
    auto frame = std::make_unique<TGIFFrame>(*this);
    // The global depth is a default that ReadImage replaces when the frame has a local table.
    if (data_->ColorTable.Count > 0)
        frame->Item()->BitsPerPixel = static_cast<std::uint8_t>(ColorsToBits(data_->ColorTable.Count));
    frame->Extensions() = std::move(extensions);
    frame->ReadImage(stream);
    frames_.push_back(std::move(frame));
}

// Extensions after the last image: their comments become the image's.
void TGIFImage::TakeComment(const TExtensionList& extensions) {
    bool first = true;
    for (const TExtension& extension : extensions) {
        if (extension.Kind != ekComment) continue;
        // The separator is inserted as its own entry between the lines of consecutive comment
        // extensions.
        if (!first) data_->Comment.push_back(CommentSeparator);
        data_->Comment.insert(data_->Comment.end(), extension.Data.begin(), extension.Data.end());
        first = false;
    }
}

}  // namespace vistrel
