// SPDX-License-Identifier: MIT
// The fast encoder here is checked against a plain one in tests/test_gif_lzw.cpp (PlainEncode).

#include "codecs/gif/gif_lzw_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <vector>

#include "base/byte_order.h"
#include "base/exceptions.h"
#include "codecs/gif/gif_messages.h"

namespace vistrel {
namespace {

constexpr int CodeBits = 12;
constexpr std::uint32_t CodeMask = (1u << CodeBits) - 1;
// The table is reset once this code has been given out, so a decoder never needs code 4095.
constexpr std::uint32_t LastCode = 4094;
constexpr std::size_t ColourCount = 256;
constexpr std::size_t SubBlockSize = 255;
// Packed bytes move to the stream as sub-blocks in pieces of this many.
constexpr std::size_t ChunkSize = SubBlockSize * 256;
// A string starting a run of at least this many more pixels of its colour takes the run at once;
// EightOf tells.
constexpr int LongRun = 8;

// How many pixels from the first one have its value; compares eight at a time.
int RunOf(const std::uint8_t* pixels, int count, std::uint8_t value) {
    const std::uint64_t pattern = 0x0101010101010101u * value;
    int n = 0;
    for (; n + 8 <= count; n += 8) {
        std::uint64_t word;
        std::memcpy(&word, pixels + n, sizeof word);
        const std::uint64_t diff = word ^ pattern;
        if (diff != 0) {
            const int bits =
                std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return n + bits / 8;
        }
    }
    while (n < count && pixels[n] == value) ++n;
    return n;
}

// True when the eight pixels from the first one all have the value.
bool EightOf(const std::uint8_t* pixels, std::uint8_t value) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word == 0x0101010101010101u * value;
}

// Packs codes least significant bit first into one run of bytes, storing eight bytes at a time
// whatever the code's width so that a code costs no branch; now and then the whole sub-blocks
// made so far move to the stream, each behind its length byte.
class TCodePacker {
public:
    explicit TCodePacker(TStream& stream) : stream_(stream), bytes_(ChunkSize + sizeof(std::uint64_t)) {
        out_.reserve(ChunkSize + ChunkSize / SubBlockSize + 1);
    }

    void Put(std::uint32_t code, unsigned width) {
        bits_ |= std::uint64_t{code} << count_;
        count_ += width;
        StoreQWordLE(bytes_.data() + used_, bits_);
        used_ += count_ / 8;
        bits_ >>= count_ & ~7u;  // the whole bytes just stored
        count_ &= 7;
        if (used_ >= ChunkSize) MoveSubBlocks(ChunkSize);
    }

    // Writes the last bits, a partial sub-block and the block terminator.
    void Flush() {
        bytes_[used_] = static_cast<std::uint8_t>(bits_);
        MoveSubBlocks(used_ + (count_ > 0 ? 1 : 0));
        bits_ = 0;
        count_ = 0;
        out_.push_back(0);
        stream_.WriteBuffer(out_.data(), out_.size());
        out_.clear();
    }

private:
    void MoveSubBlocks(std::size_t size) {
        for (std::size_t at = 0; at < size; at += SubBlockSize) {
            const std::size_t length = std::min(SubBlockSize, size - at);
            out_.push_back(static_cast<std::uint8_t>(length));
            out_.insert(out_.end(), bytes_.begin() + at, bytes_.begin() + at + length);
        }
        used_ -= std::min(used_, size);
        std::memmove(bytes_.data(), bytes_.data() + size, used_);
        if (out_.size() >= ChunkSize) {
            stream_.WriteBuffer(out_.data(), out_.size());
            out_.clear();
        }
    }

    TStream& stream_;
    std::vector<std::uint8_t> bytes_;  // whole bytes before used_, the partial one at used_
    std::vector<std::uint8_t> out_;
    std::size_t used_ = 0;
    std::uint64_t bits_ = 0;  // count_ bits not yet in a whole byte
    unsigned count_ = 0;
};

// The string table works on codes multiplied by an odd number modulo 4096, which maps the codes
// one to one. Consecutive codes then lie far apart, so that a plain xor can scatter them over the
// hash slots (see TStringTable).
constexpr std::uint32_t Scramble = 0x9B1;
constexpr std::uint32_t Unscramble = 0xF51;
static_assert((Scramble * Unscramble & CodeMask) == 1);
constexpr std::uint32_t Scrambled(std::uint32_t code) { return code * Scramble & CodeMask; }
constexpr std::uint32_t Unscrambled(std::uint32_t code) { return code * Unscramble & CodeMask; }

constexpr int HashBits = 13;
constexpr std::uint32_t HashSize = 1u << HashBits;

// A fixed random number below HashSize for each pixel value (xorshift).
constexpr std::array<std::uint16_t, ColourCount> MakeSpread() {
    std::array<std::uint16_t, ColourCount> spread{};
    std::uint32_t x = 2463534242u;
    for (auto& value : spread) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        value = static_cast<std::uint16_t>(x & (HashSize - 1));
    }
    return spread;
}
constexpr auto Spread = MakeSpread();

// The strings that have a code: open addressing with linear probing in 8192 slots of 32 bits,
// which stay in the first-level cache and are under half full (at most 3837 strings). A slot
// holds (prefix << 8 | pixel) << 12 | code, codes scrambled. Each lookup waits for the one
// before, so the slot of the string code + p is found in one step from the code: code xor
// Spread[p].
class TStringTable {
public:
    // An empty slot holds the key of a string whose prefix is code 4095, which no string is ever
    // given, so that it matches no look-up.
    static constexpr std::uint32_t Empty = (Scrambled(CodeMask) << 8 | 0xFF) << CodeBits | CodeMask;

    TStringTable() : slots_(HashSize, Empty) {}

    static std::uint32_t Key(std::uint32_t code, std::uint32_t p) { return code << 8 | p; }
    static std::uint32_t Home(std::uint32_t code, std::uint32_t p) { return code ^ Spread[p]; }
    static std::uint32_t KeyOf(std::uint32_t slot) { return slot >> CodeBits; }
    static std::uint32_t CodeOf(std::uint32_t slot) { return slot & CodeMask; }

    // Moves at from the home of the string key to the slot that holds it, or to the empty slot
    // where it belongs; returns that slot.
    static std::uint32_t Probe(const std::uint32_t* slots, std::uint32_t& at, std::uint32_t key) {
        std::uint32_t slot = slots[at];
        while (slot != Empty && KeyOf(slot) != key) {
            at = (at + 1) & (HashSize - 1);
            slot = slots[at];
        }
        return slot;
    }
    // The code of the string code + p, or Empty.
    std::uint32_t Find(std::uint32_t code, std::uint32_t p) const {
        std::uint32_t at = Home(code, p);
        const std::uint32_t slot = Probe(slots_.data(), at, Key(code, p));
        return slot == Empty ? Empty : CodeOf(slot);
    }
    void Add(std::uint32_t at, std::uint32_t key, std::uint32_t code) { slots_[at] = key << CodeBits | code; }
    void Clear() { std::fill(slots_.begin(), slots_.end(), Empty); }

    const std::uint32_t* Slots() const { return slots_.data(); }

private:
    std::vector<std::uint32_t> slots_;
};

// The codes depend only on which strings the table holds, not on where it keeps them, so the
// table is laid out for speed: a noisy picture's strings are a few pixels long, so nearly all the
// time goes into one lookup per pixel. A screen picture is mostly runs of one colour: a string
// that starts a long run takes it in one step through the codes of c, cc, ccc, ... of its colour.
class TLZWEncoder {
public:
    TLZWEncoder(TStream& stream, int bitsPerPixel)
        : packer_(stream),
          startWidth_(bitsPerPixel == 1 ? 3u : static_cast<unsigned>(bitsPerPixel) + 1),
          clear_(1u << (startWidth_ - 1)),
          end_(clear_ + 1),
          runCodes_(ColourCount) {
        stream.WriteByte(static_cast<std::uint8_t>(startWidth_ - 1));
        Reset();
        packer_.Put(clear_, width_);
    }

    void Encode(const std::uint8_t* pixels, int count) {
        const std::uint8_t* pixel = pixels;
        const std::uint8_t* const end = pixels + count;
        while (!pending_ && pixel != end) pixel = StartString(pixel, end);
        // The pending string's code (scrambled) and the table stay in registers for the loop.
        std::uint32_t code = code_;
        const std::uint32_t* const slots = table_.Slots();
        while (pixel != end) {
            const std::uint32_t p = *pixel;
            const std::uint32_t key = TStringTable::Key(code, p);
            std::uint32_t at = TStringTable::Home(code, p);
            std::uint32_t slot = slots[at];
            if (TStringTable::KeyOf(slot) != key) {
                slot = TStringTable::Probe(slots, at, key);
                if (slot == TStringTable::Empty) {
                    // p starts the next string, unless it was written alone before a clear.
                    if (AddString(Unscrambled(code), p, at, key)) {
                        pending_ = false;
                        ++pixel;
                    }
                    do pixel = StartString(pixel, end);
                    while (!pending_ && pixel != end);
                    code = code_;
                    continue;
                }
            }
            code = TStringTable::CodeOf(slot);
            ++pixel;
        }
        code_ = code;
    }

    void Finish() {
        if (pending_) {
            packer_.Put(Unscrambled(code_), width_);
            // A decoder adds its table entry for this code too, and may widen before the end
            // code; write the end code with the width it will read.
            if (next_ + 1 >= widthLimit_) ++width_;
        }
        packer_.Put(end_, width_);
        packer_.Flush();
    }

private:
    // *at starts a string; a long run of its colour after it goes along. Returns the pixel after
    // those taken, or end.
    const std::uint8_t* StartString(const std::uint8_t* at, const std::uint8_t* end) {
        if (at == end) return at;
        const std::uint8_t c = *at++;
        pending_ = true;
        code_ = Scrambled(c);
        if (end - at < LongRun || !EightOf(at, c)) return at;
        const int n = RunOf(at, static_cast<int>(end - at), c);
        ExtendRun(c, n);
        return at + n;
    }

    // The code of the string of length pixels of colour c.
    std::uint32_t RunCode(std::uint32_t c, std::uint32_t length) const {
        return length == 1 ? c : runCodes_[c][length - 2];
    }

    // The length of the longest run string of c the table holds, looked up as far as wanted:
    // the list of c's run codes is made as runs need it.
    std::uint32_t Longest(std::uint32_t c, std::uint32_t wanted) {
        std::vector<std::uint16_t>& codes = runCodes_[c];
        while (codes.size() + 1 < wanted) {
            const auto length = static_cast<std::uint32_t>(codes.size() + 1);
            const std::uint32_t code = table_.Find(Scrambled(RunCode(c, length)), c);
            if (code == TStringTable::Empty) break;
            codes.push_back(static_cast<std::uint16_t>(Unscrambled(code)));
        }
        return static_cast<std::uint32_t>(codes.size() + 1);
    }

    // The string c is pending and n more pixels c follow. As many look-ups as pixels would find
    // c^2, c^3, ... up to the longest run string held, then add the next longer one and start
    // again from c.
    void ExtendRun(std::uint32_t c, int n) {
        std::uint32_t length = 1;
        while (n > 0) {
            const std::uint32_t longest = Longest(c, length + n);
            if (length + n <= longest) {
                length += n;
                break;
            }
            n -= static_cast<int>(longest - length + 1);
            const std::uint32_t prefix = Scrambled(RunCode(c, longest));
            const std::uint32_t key = TStringTable::Key(prefix, c);
            std::uint32_t at = TStringTable::Home(prefix, c);
            TStringTable::Probe(table_.Slots(), at, key);
            if (AddString(Unscrambled(prefix), c, at, key)) {
                if (n == 0) {
                    pending_ = false;
                    return;
                }
                --n;  // the next c starts afresh after the clear
            } else {
                runCodes_[c].push_back(static_cast<std::uint16_t>(next_));
            }
            length = 1;
        }
        code_ = Scrambled(RunCode(c, length));
    }

    // The pending string (prefix) plus p is new: writes the string's code and gives the longer
    // string the next code, in the empty slot at. Once code 4094 is given out, writes p on its
    // own and a clear code, and returns true.
    bool AddString(std::uint32_t prefix, std::uint32_t p, std::uint32_t at, std::uint32_t key) {
        packer_.Put(prefix, width_);
        table_.Add(at, key, Scrambled(++next_));
        return next_ >= nextWidening_ && WidenOrClear(p);
    }

    bool WidenOrClear(std::uint32_t p) {
        if (next_ >= widthLimit_) {
            widthLimit_ <<= 1;
            ++width_;
            nextWidening_ = std::min(widthLimit_, LastCode);
            return false;
        }
        packer_.Put(p, width_);
        packer_.Put(clear_, width_);
        Reset();
        return true;
    }

    void Reset() {
        table_.Clear();
        for (auto& codes : runCodes_) codes.clear();
        next_ = end_;
        width_ = startWidth_;
        widthLimit_ = 1u << width_;
        nextWidening_ = std::min(widthLimit_, LastCode);
    }

    TCodePacker packer_;
    const unsigned startWidth_;
    const std::uint32_t clear_;
    const std::uint32_t end_;
    TStringTable table_;
    // By colour c: the codes of cc, ccc, ... in that order, as far as looked up.
    std::vector<std::vector<std::uint16_t>> runCodes_;
    std::uint32_t next_ = 0;  // the last code given out
    unsigned width_ = 0;
    std::uint32_t widthLimit_ = 0;
    std::uint32_t nextWidening_ = 0;  // the next code after which the width grows or the table clears
    std::uint32_t code_ = 0;          // the pending string's code, scrambled
    bool pending_ = false;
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
    if (!depthKnown || rows.Width < 0 || rows.Height < 0) throw EInvalidGraphicOperation(SGIFEncodeError);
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
