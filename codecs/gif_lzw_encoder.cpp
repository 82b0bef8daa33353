#include "codecs/gif_lzw_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/exceptions.h"

namespace vistrel {
namespace {

constexpr const char* SUnsupportedDepth = "Ошибка кодировки данных в формат GIF";

// The table is reset once this code has been given out, so a decoder never needs code 4095.
constexpr unsigned LastCode = 4094;
// A table entry packs (prefix << 8 | pixel) << 12 | code: the string it names and its code.
// No string gets the code 4095, so an empty entry never matches.
constexpr std::uint32_t Empty = 0xFFFFFFFF;
constexpr int CodeBits = 12;
constexpr std::uint32_t CodeMask = (1u << CodeBits) - 1;
constexpr std::size_t CodeCount = std::size_t{1} << CodeBits;
constexpr std::size_t ColourCount = 256;
// Open addressing with linear probing; at most 3837 strings, so the table stays under half full.
constexpr int HashBits = 13;
constexpr std::uint32_t HashSize = 1u << HashBits;

constexpr std::size_t SubBlockSize = 255;
// Finished sub-blocks are handed to the stream in pieces of about this size.
constexpr std::size_t OutputChunk = 64 * 1024;

// Multiplies by 2^32 divided by the golden ratio and keeps the top bits, which spreads strings
// that differ only in their low bits.
constexpr std::uint32_t HashOf(std::uint32_t string) { return string * 0x9E3779B1u >> (32 - HashBits); }

// How many pixels from the first one have its value; compares eight at a time.
int RunOf(const std::uint8_t* pixels, int count, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101u * value;
    int n = 0;
    for (; n + 8 <= count; n += 8) {
        std::uint64_t word;
        std::memcpy(&word, pixels + n, sizeof word);
        const std::uint64_t diff = word ^ pattern;
        if (diff != 0) {
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return n + bits / 8;
        }
    }
    while (n < count && pixels[n] == value) ++n;
    return n;
}

// Packs codes least significant bit first into 255-byte sub-blocks, collected in memory and
// written to the stream in large pieces.
class TCodePacker {
public:
    explicit TCodePacker(TStream& stream) : stream_(stream) { out_.reserve(OutputChunk + SubBlockSize + 1); }

    void Put(std::uint32_t code, int width) {
        bits_ |= std::uint64_t{code} << count_;
        count_ += width;
        while (count_ >= 8) {
            block_[used_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            count_ -= 8;
            if (used_ == SubBlockSize) EmitBlock();
        }
    }

    // Writes the last bits, a partial sub-block and the block terminator.
    void Flush() {
        if (count_ > 0) block_[used_++] = static_cast<std::uint8_t>(bits_);
        bits_ = 0;
        count_ = 0;
        if (used_ > 0) EmitBlock();
        out_.push_back(0);
        stream_.WriteBuffer(out_.data(), out_.size());
        out_.clear();
    }

private:
    void EmitBlock() {
        out_.push_back(static_cast<std::uint8_t>(used_));
        out_.insert(out_.end(), block_, block_ + used_);
        used_ = 0;
        if (out_.size() >= OutputChunk) {
            stream_.WriteBuffer(out_.data(), out_.size());
            out_.clear();
        }
    }

    TStream& stream_;
    std::vector<std::uint8_t> out_;
    std::uint8_t block_[SubBlockSize];
    std::size_t used_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// The codes depend only on which strings the table holds, not on where it keeps them, so the
// table is laid out for speed. A screen picture is mostly runs of one colour: the strings c, cc,
// ccc, ... of each colour are kept in order, and a run of n pixels extending such a string is
// taken in one step instead of n look-ups. Other look-ups mostly repeat the last one made from
// the same prefix, so each code remembers its last child, and a hash table is the fallback.
class TLZWEncoder {
    // The string matched so far, which the next pixel may extend.
    struct TPending {
        std::uint32_t code = 0;
        std::uint32_t runLength = 0;  // when the string is a run of one colour, else 0
        std::uint32_t runColour = 0;
        bool active = false;
    };

public:
    TLZWEncoder(TStream& stream, int bitsPerPixel)
        : packer_(stream),
          startWidth_(bitsPerPixel == 1 ? 3 : bitsPerPixel + 1),
          clear_(1u << (startWidth_ - 1)),
          end_(clear_ + 1),
          slots_(HashSize),
          lastChild_(CodeCount),
          runCodes_(ColourCount) {
        stream.WriteByte(static_cast<std::uint8_t>(startWidth_ - 1));
        Reset();
        packer_.Put(clear_, width_);
    }

    void Encode(const std::uint8_t* pixels, int count) {
        // A local copy, so that the compiler keeps the pending string in registers across the
        // stores into the tables.
        TPending s = pending_;
        std::uint32_t* const lastChild = lastChild_.data();
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            if (!s.active) {
                s = {p, 1, p, true};
                continue;
            }
            if (s.runLength > 0 && p == s.runColour) {
                const int n = RunOf(pixels + i, count - i, static_cast<std::uint8_t>(p));
                ExtendRun(s, n);
                i += n - 1;
                continue;
            }
            const std::uint32_t wanted = s.code << 8 | p;
            std::uint32_t entry = lastChild[s.code];
            if (entry >> CodeBits != wanted) {
                const std::uint32_t slot = Find(wanted);
                entry = slots_[slot];
                if (entry == Empty) {
                    s = {p, 1, p, !AddString(slot, wanted, s.code, p)};
                    continue;
                }
                lastChild[s.code] = entry;
            }
            s.code = entry & CodeMask;
            s.runLength = 0;
        }
        pending_ = s;
    }

    void Finish() {
        if (pending_.active) {
            packer_.Put(pending_.code, width_);
            // A decoder adds its table entry for this code too, and may widen before the end
            // code; write the end code with the width it will read.
            if (next_ + 1 >= widthLimit_) ++width_;
        }
        packer_.Put(end_, width_);
        packer_.Flush();
    }

private:
    void Reset() {
        std::fill(slots_.begin(), slots_.end(), Empty);
        std::fill(lastChild_.begin(), lastChild_.end(), Empty);
        for (auto& codes : runCodes_) codes.clear();
        next_ = end_;
        width_ = startWidth_;
        widthLimit_ = 1u << width_;
        pending_ = {};
    }

    // The code of the string of runLength pixels of colour.
    std::uint32_t RunCode(std::uint32_t colour, std::uint32_t runLength) const {
        return runLength == 1 ? colour : runCodes_[colour][runLength - 2];
    }

    // The pending string is a run of k pixels of colour c, and the next n pixels are c too: as
    // many look-ups as pixels would find c^(k+1), c^(k+2), ... up to the longest run string held,
    // then add the next longer one and start again from c.
    void ExtendRun(TPending& s, int n) {
        const std::uint32_t c = s.runColour;
        while (n > 0) {
            if (!s.active) {
                s = {c, 1, c, true};
                --n;
                continue;
            }
            const auto longest = static_cast<std::uint32_t>(runCodes_[c].size() + 1);
            if (s.runLength + n <= longest) {
                s.runLength += n;
                s.code = RunCode(c, s.runLength);
                return;
            }
            n -= static_cast<int>(longest - s.runLength + 1);
            const std::uint32_t code = RunCode(c, longest);
            const std::uint32_t wanted = code << 8 | c;
            s = {c, 1, c, !AddString(Find(wanted), wanted, code, c)};
            if (s.active) runCodes_[c].push_back(static_cast<std::uint16_t>(next_));
        }
    }

    // The slot that holds the string, or the empty slot where it belongs.
    std::uint32_t Find(std::uint32_t wanted) const {
        std::uint32_t slot = HashOf(wanted);
        while (slots_[slot] != Empty && slots_[slot] >> CodeBits != wanted) slot = (slot + 1) & (HashSize - 1);
        return slot;
    }

    // The pending string plus p is new: writes the string's code and gives the longer string
    // the next code. Once code 4094 is given out, writes p on its own and a clear code, and
    // returns true: no string is pending then.
    bool AddString(std::uint32_t slot, std::uint32_t wanted, std::uint32_t prefix, std::uint32_t p) {
        packer_.Put(prefix, width_);
        ++next_;
        slots_[slot] = lastChild_[prefix] = wanted << CodeBits | next_;
        if (next_ >= widthLimit_) {
            widthLimit_ <<= 1;
            ++width_;
        } else if (next_ >= LastCode) {
            packer_.Put(p, width_);
            packer_.Put(clear_, width_);
            Reset();
            return true;
        }
        return false;
    }

    TCodePacker packer_;
    const int startWidth_;
    const std::uint32_t clear_;
    const std::uint32_t end_;
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> lastChild_;  // by prefix code: the entry last found or added
    // By colour c: the codes of cc, ccc, ... held in the table, in that order.
    std::vector<std::vector<std::uint16_t>> runCodes_;
    std::uint32_t next_ = 0;  // the last code given out
    int width_ = 0;
    std::uint32_t widthLimit_ = 0;
    TPending pending_;
};

// Spreads a row of 1- or 4-bit pixels into one byte each, most significant bits first.
void UnpackRow(const std::uint8_t* row, int width, int bitsPerPixel, std::uint8_t* pixels) {
    const int perByte = 8 / bitsPerPixel;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bitsPerPixel * (x % perByte + 1);
        pixels[x] = static_cast<std::uint8_t>(row[x / perByte] >> shift & mask);
    }
}

void Encode(TStream& stream, const TIndexedRows& rows, const TGIFProgress& progress) {
    TLZWEncoder encoder(stream, rows.BitsPerPixel);
    if (progress) progress(0, 0, {});
    std::vector<std::uint8_t> unpacked(rows.BitsPerPixel == 8 ? 0 : static_cast<std::size_t>(rows.Width));
    for (int y = 0; y < rows.Height; ++y) {
        const std::uint8_t* row = rows.FirstRow + y * rows.Stride;
        if (!unpacked.empty()) {
            UnpackRow(row, rows.Width, rows.BitsPerPixel, unpacked.data());
            row = unpacked.data();
        }
        encoder.Encode(row, rows.Width);
        if (progress) progress(1, static_cast<int>((y + 1) * std::int64_t{100} / rows.Height), {});
    }
    encoder.Finish();
}

}  // namespace

void WriteGIFData(TStream& stream, const TIndexedRows& rows, const TGIFProgress& progress) {
    const bool depthKnown = rows.BitsPerPixel == 1 || rows.BitsPerPixel == 4 || rows.BitsPerPixel == 8;
    if (!depthKnown || rows.Width < 0 || rows.Height < 0)
        throw EInvalidGraphicOperation(SUnsupportedDepth);
    if (!progress) return Encode(stream, rows, {});
    try {
        Encode(stream, rows, progress);
    } catch (const std::exception& e) {
        progress(2, 0, e.what());
        throw;
    }
    progress(2, 100, {});
}

}  // namespace vistrel
