// SPDX-License-Identifier: MIT
#include <algorithm>

#include "base/exceptions.h"
#include "codecs/gif/gif_format.h"
#include "codecs/gif/gif_image.h"

namespace vistrel {
namespace {

using namespace gif_format;

// The colour resolution, one less than ColorsToBits of the global table's count, is shifted into
// bits 4 and up of the screen's packed byte, above the table size bits.
constexpr int ResolutionShift = 4;

// A sub-block's length is one byte, so no sub-block can carry more than 255 bytes.
constexpr std::size_t MaxSubBlock = 255;

// The looping application extension.
constexpr std::uint8_t LoopingBlockSize = 11;
// The looping data sub-block holds three bytes: the sub-block id followed by the 16-bit
// little-endian repeat count.
constexpr std::uint8_t LoopingDataSize = 3;
constexpr std::uint8_t LoopingSubBlockId = 1;

// The comment kind, and any value not listed, falls through to the comment label.
std::uint8_t Label(TExtensionKind kind) {
    switch (kind) {
    case ekGraphicControl: return LabelGraphicControl;
    case ekPlainText: return LabelPlainText;
    case ekApplication: return LabelApplication;
    case ekComment: break;
    }
    return LabelComment;
}

// A comment has no fixed part, so its size is 0 and WriteExtension drops whatever its record
// holds.
std::size_t RecordSize(TExtensionKind kind) {
    switch (kind) {
    case ekGraphicControl: return GraphicControlSize;
    case ekPlainText: return PlainTextSize;
    case ekApplication: return ApplicationSize;
    case ekComment: break;
    }
    return 0;
}

// Writes the first count entries as red, green, blue bytes, the order the file uses, whatever the
// layout of TRGB.
void WriteColors(TStream& out, const TGIFColorTable& table, int count) {
    for (int i = 0; i < count; ++i) {
        const TRGB& c = table.Colors[i];
        const std::uint8_t rgb[3] = {c.Red, c.Green, c.Blue};
        out.Write(rgb, sizeof rgb);
    }
}

// Resizing pads a short record with zero bytes and cuts a long one, so a reader always finds the
// fixed part at the expected length.
void WriteExtension(TStream& out, const TExtension& extension) {
    out.WriteByte(ExtensionIntroducer);
    out.WriteByte(Label(extension.Kind));
    // Always the fixed part a reader expects for the kind, whatever the record holds.
    std::vector<std::uint8_t> record = extension.Record;
    record.resize(RecordSize(extension.Kind));
    out.Write(record.data(), record.size());
    // The graphic control block ends with its own terminator.
    if (extension.Kind != ekGraphicControl) WriteStrings(out, extension.Data);
}

// Each frame's extensions go before its image descriptor so that they apply to this frame;
// ImageData is written as it stands.
void WriteFrame(TStream& out, TGIFFrame& frame) {
    for (const TExtension& extension : frame.Extensions()) WriteExtension(out, extension);
    out.WriteByte(ImageSeparator);
    TGIFItem& item = *frame.Item();
    out.WriteWordLE(static_cast<std::uint16_t>(frame.Left()));
    out.WriteWordLE(static_cast<std::uint16_t>(frame.Top()));
    out.WriteWordLE(static_cast<std::uint16_t>(item.Width));
    out.WriteWordLE(static_cast<std::uint16_t>(item.Height));
    std::uint8_t packed = frame.Interlaced() ? InterlacedImage : 0;
    if (frame.LocalColors()) {
        // Sets the item's BitsPerPixel as a side effect; the local table written below then has 1
        // << BitsPerPixel entries, which can be more than Count, and the packed byte stores that
        // depth minus one.
        item.BitsPerPixel = BitsForColors(item.ColorTable.Count);
        packed |= HasColorTable | (item.BitsPerPixel - 1);
    }
    out.WriteByte(packed);
    if (frame.LocalColors()) WriteColors(out, item.ColorTable, 1 << item.BitsPerPixel);
    out.Write(item.ImageData.data(), item.ImageData.size());
}

}  // namespace

// Each non-empty line becomes one sub-block: a 300-byte line writes a length of 255 and its first
// 255 bytes, and the rest is dropped.
void WriteStrings(TStream& stream, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::size_t length = std::min(line.size(), MaxSubBlock);
        if (length == 0) continue;  // a zero length would end the blocks
        stream.WriteByte(static_cast<std::uint8_t>(length));
        stream.Write(line.data(), length);
    }
    stream.WriteByte(0);
}

void TGIFImage::SaveToStream(TStream& stream) const { WriteStream(stream, false); }

void TGIFImage::WriteData(TStream& stream) const { WriteStream(stream, true); }

// Every check that can throw runs before the first byte is written; a comment is only valid in
// GIF89a, so its presence raises the version first.
void TGIFImage::WriteStream(TStream& stream, bool withSize) const {
    if (frames_.empty()) throw EInvalidGraphicOperation(SGIFNoData);
    EncodeFrames();
    if (!data_->Comment.empty()) version_ = 2;
    UpdateScreenSize();
    CheckWritable();

    // Encoding above is the only step that can fail on the picture; what follows goes straight
    // into the stream.
    const std::uint64_t start = stream.Position();
    if (withSize) stream.WriteDWordLE(0);  // the length, filled in at the end
    stream.Write(version_ == 2 ? "GIF89a" : "GIF87a", 6);
    WriteScreen(stream);
    WriteLooping(stream);
    for (const auto& frame : frames_) WriteFrame(stream, *frame);
    if (!data_->Comment.empty()) {
        stream.WriteByte(ExtensionIntroducer);
        stream.WriteByte(LabelComment);
        WriteStrings(stream, data_->Comment);
    }
    stream.WriteByte(Trailer);
    if (withSize) {
        const std::uint64_t end = stream.Position();
        stream.SetPosition(start);
        // The prefix counts only what follows it: if the stream moved from 100 to 1104, the value
        // written is 1000.
        stream.WriteDWordLE(static_cast<std::uint32_t>(end - start - 4));
        stream.SetPosition(end);
    }
}

// Sizes and positions are 16-bit fields; cut to 16 bits they would describe another picture.
void TGIFImage::CheckWritable() const {
    // Negative frame offsets are rejected too, since their 16-bit casts would become large
    // positive positions.
    if (screenWidth_ > MaxDimension || screenHeight_ > MaxDimension) throw EInvalidGraphicOperation(SGIFEncodeError);
    for (const auto& frame : frames_)
        if (frame->Left() < 0 || frame->Top() < 0) throw EInvalidGraphicOperation(SGIFEncodeError);
}

void TGIFImage::WriteScreen(TStream& out) const {
    const TGIFColorTable& table = data_->ColorTable;
    std::uint8_t packed = 0, background = 0;
    // Without a global table the packed byte and the background index both stay 0.
    if (table.Count > 0) {
        const int resolution = ColorsToBits(table.Count) - 1;
        const int size = (data_->BitsPerPixel - 1) & TableSizeBits;
        packed = static_cast<std::uint8_t>(HasColorTable | resolution << ResolutionShift | size);
        if (backgroundColor_ != clNone)
            background = static_cast<std::uint8_t>(std::max(FindColorIndex(table, backgroundColor_), 0));
    }
    out.WriteWordLE(static_cast<std::uint16_t>(screenWidth_));
    out.WriteWordLE(static_cast<std::uint16_t>(screenHeight_));
    out.WriteByte(packed);
    out.WriteByte(background);
    out.WriteByte(data_->AspectRatio);
    WriteColors(out, table, table.Count);
}

void TGIFImage::WriteLooping(TStream& out) const {
    // Looping is only written when it is enabled and there are at least two frames to cycle
    // through.
    if (!looping_ || frames_.size() < 2) return;
    out.WriteByte(ExtensionIntroducer);
    out.WriteByte(LabelApplication);
    out.WriteByte(LoopingBlockSize);
    out.Write(LoopingIdentifier, LoopingBlockSize);
    out.WriteByte(LoopingDataSize);
    out.WriteByte(LoopingSubBlockId);
    out.WriteWordLE(repeatCount_);
    // A zero-length sub-block ends the application extension.
    out.WriteByte(0);
}

}  // namespace vistrel
