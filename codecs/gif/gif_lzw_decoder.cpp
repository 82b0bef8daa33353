// SPDX-License-Identifier: MIT
#include "codecs/gif/gif_lzw_decoder.h"

#include <exception>
#include <vector>

#include "base/exceptions.h"

namespace vistrel {
namespace {

constexpr int MinCodeSizeLow = 2;
constexpr int MinCodeSizeHigh = 9;
constexpr int MaxCodeSize = 12;
constexpr unsigned TableSize = 1u << MaxCodeSize;
// No valid string is longer; a longer chain means the table links loop.
constexpr std::size_t MaxStringLength = 4096;
constexpr unsigned NoCode = TableSize;

// Reads codes least significant bit first from the data sub-blocks that follow the minimum code
// size byte. Never reads past size, whatever a length byte says.
class TCodeReader {
public:
    TCodeReader(const std::uint8_t* data, std::size_t size, bool tolerant)
        : data_(data),
          size_(size),
          tolerant_(tolerant) {}

    // False when the data ends before the whole code is there.
    bool Read(int codeSize, unsigned& code) {
        while (count_ < codeSize) {
            if (!NextByte()) return false;
        }
        code = bits_ & ((1u << codeSize) - 1);
        bits_ >>= codeSize;
        count_ -= codeSize;
        return true;
    }

    std::size_t Position() const { return position_; }

private:
    bool NextByte() {
        while (left_ == 0) {
            if (!NextBlock()) return false;
        }
        bits_ |= static_cast<std::uint32_t>(data_[position_++]) << count_;
        count_ += 8;
        --left_;
        return true;
    }

    bool NextBlock() {
        if (ended_ || position_ >= size_) {
            ended_ = true;
            return false;
        }
        std::size_t length = data_[position_++];
        if (length == 0) {
            ended_ = true;
            return false;
        }
        if (length > size_ - position_) {
            if (!tolerant_) throw EReadError();
            length = size_ - position_;
        }
        left_ = length;
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    bool tolerant_;
    std::size_t position_ = 1;  // after the minimum code size
    std::size_t left_ = 0;      // bytes left in the current sub-block
    bool ended_ = false;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// GIF interlace order: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
// A pass whose first row lies outside the picture is skipped; after the last pass the row stays
// beyond the height.
int InterlaceStep(int row, int height, int& pass) {
    static constexpr int Step[4] = {8, 8, 4, 2};
    static constexpr int Start[4] = {0, 4, 2, 1};
    row += Step[pass];
    while (row >= height && pass < 3) row = Start[++pass];
    return row;
}

// Puts pixels into the target's rows in order, dropping any that come after the last row.
class TPixelWriter {
public:
    TPixelWriter(const TIndexedTarget& target, bool interlaced)
        : target_(target),
          interlaced_(interlaced),
          row_(target.Width > 0 ? 0 : target.Height) {
        line_ = target.FirstRow;
    }

    bool Full() const { return row_ >= target_.Height; }

    void Put(unsigned value) {
        if (Full()) return;
        value &= target_.PixelMask;
        switch (target_.Depth) {
        case 8: line_[column_] = static_cast<std::uint8_t>(value); break;
        case 4: line_[column_ / 2] |= static_cast<std::uint8_t>((value & 0x0F) << (column_ % 2 == 0 ? 4 : 0)); break;
        default: line_[column_ / 8] |= static_cast<std::uint8_t>((value & 1) << (7 - column_ % 8)); break;
        }
        if (++column_ == target_.Width) NextRow();
    }

private:
    void NextRow() {
        column_ = 0;
        row_ = interlaced_ ? InterlaceStep(row_, target_.Height, pass_) : row_ + 1;
        if (!Full()) line_ = target_.FirstRow + row_ * target_.Stride;
    }

    const TIndexedTarget& target_;
    bool interlaced_;
    int row_;
    int column_ = 0;
    int pass_ = 0;
    std::uint8_t* line_;
};

class TLZWDecoder {
public:
    TLZWDecoder(TCodeReader& reader, TPixelWriter& writer, int minCodeSize, unsigned pixelMask)
        : reader_(reader),
          writer_(writer),
          minCodeSize_(minCodeSize),
          clear_(1u << minCodeSize),
          end_(clear_ + 1),
          mask_(pixelMask),
          prefix_(TableSize),
          suffix_(TableSize),
          stack_(MaxStringLength) {
        Reset();
    }

    enum class TStop { Done, DataEnded, StringTooLong };

    // Decodes until the picture is full, the end code, the end of the data or a looping string.
    // A stream that does not begin with a clear code is read as if it did.
    TStop Run(const TGIFProgress& progress, std::size_t dataSize) {
        int percent = 0;
        while (!writer_.Full()) {
            unsigned code;
            if (!reader_.Read(codeSize_, code)) return TStop::DataEnded;
            if (code == clear_) {
                Reset();  // a second clear in a row is just another reset, not a pixel
            } else if (code == end_) {
                return TStop::Done;
            } else if (old_ == NoCode) {  // the first code after a clear is a pixel by itself
                first_ = code & mask_;
                writer_.Put(first_);
                old_ = code;
            } else if (!OutputString(code)) {
                return TStop::StringTooLong;
            }
            if (progress) Report(progress, dataSize, percent);
        }
        return TStop::Done;
    }

private:
    void Reset() {
        codeSize_ = minCodeSize_ + 1;
        codeLimit_ = 1u << codeSize_;
        free_ = clear_ + 2;
        tableFull_ = false;
        old_ = NoCode;
    }

    // Outputs the string of code and adds the old string plus its first pixel to the table.
    // Codes not yet in the table (the free code, or damage beyond it) repeat the old string
    // followed by its own first pixel. Roots are all codes below the clear code, so a minimum
    // code size smaller than the pixel depth decodes too. False when the chain loops.
    bool OutputString(unsigned code) {
        const unsigned incoming = code;
        std::size_t top = 0;
        if (code >= free_) {
            stack_[top++] = static_cast<std::uint8_t>(first_);
            code = old_;
        }
        while (code >= clear_) {
            if (top >= MaxStringLength - 1) return false;
            stack_[top++] = suffix_[code];
            code = prefix_[code];
        }
        first_ = code & mask_;
        stack_[top++] = static_cast<std::uint8_t>(first_);
        while (top > 0) writer_.Put(stack_[--top]);
        if (!tableFull_) AddEntry();
        old_ = incoming;
        return true;
    }

    void AddEntry() {
        prefix_[free_] = static_cast<std::uint16_t>(old_);
        suffix_[free_] = static_cast<std::uint8_t>(first_);
        if (++free_ < codeLimit_) return;
        if (codeSize_ < MaxCodeSize) {
            ++codeSize_;
            codeLimit_ <<= 1;
        } else {
            tableFull_ = true;
        }
    }

    void Report(const TGIFProgress& progress, std::size_t dataSize, int& percent) {
        const int now = static_cast<int>(reader_.Position() * std::uint64_t{100} / dataSize);
        if (now == percent) return;
        percent = now;
        progress(1, percent, {});
    }

    TCodeReader& reader_;
    TPixelWriter& writer_;
    const int minCodeSize_;
    const unsigned clear_;
    const unsigned end_;
    const unsigned mask_;
    std::vector<std::uint16_t> prefix_;
    std::vector<std::uint8_t> suffix_;
    std::vector<std::uint8_t> stack_;
    int codeSize_ = 0;
    unsigned codeLimit_ = 0;
    unsigned free_ = 0;
    bool tableFull_ = false;
    unsigned old_ = NoCode;
    unsigned first_ = 0;
};

bool Decode(const std::uint8_t* data, std::size_t size, int minCodeSize, const TIndexedTarget& target, bool interlaced,
            bool damageTolerance, const TGIFProgress& progress) {
    TCodeReader reader(data, size, damageTolerance);
    TPixelWriter writer(target, interlaced);
    TLZWDecoder decoder(reader, writer, minCodeSize, target.PixelMask);
    switch (decoder.Run(progress, size)) {
    case TLZWDecoder::TStop::Done: return false;
    case TLZWDecoder::TStop::DataEnded:
        if (!damageTolerance) throw EReadError();
        return true;
    case TLZWDecoder::TStop::StringTooLong:
        if (!damageTolerance) throw EInvalidGraphicOperation(SLZWInvalidData);
        return true;
    }
    return false;
}

}  // namespace

bool ReadGIFData(const std::uint8_t* data, std::size_t size, const TIndexedTarget& target, bool interlaced,
                 bool damageTolerance, const TGIFProgress& progress) {
    const bool depthKnown = target.Depth == 1 || target.Depth == 4 || target.Depth == 8;
    if (!depthKnown || target.Width < 0 || target.Height < 0) throw EInvalidGraphicOperation(SGIFEncodeError);
    const bool empty = target.Width == 0 || target.Height == 0;
    if (size == 0) {
        if (!damageTolerance && !empty) throw EReadError();
        return !empty;
    }
    int minCodeSize = data[0];
    bool damaged = false;
    if (minCodeSize < MinCodeSizeLow || minCodeSize > MinCodeSizeHigh) {
        if (!damageTolerance) throw EInvalidGraphicOperation(SLZWCodeSizeRange);
        minCodeSize = minCodeSize < MinCodeSizeLow ? MinCodeSizeLow : MinCodeSizeHigh;
        damaged = true;
    }
    if (!progress) return Decode(data, size, minCodeSize, target, interlaced, damageTolerance, {}) || damaged;
    progress(0, 0, {});
    try {
        damaged = Decode(data, size, minCodeSize, target, interlaced, damageTolerance, progress) || damaged;
    } catch (const std::exception& e) {
        progress(2, 0, e.what());
        throw;
    }
    progress(2, 100, {});
    return damaged;
}

}  // namespace vistrel
