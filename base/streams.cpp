#include "base/streams.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/exceptions.h"
#include "base/files.h"

namespace vistrel {

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EReadError();
}

std::uint64_t TStream::Remaining() const {
    const std::uint64_t size = Size();
    const std::uint64_t position = Position();
    return position < size ? size - position : 0;
}

std::uint8_t TStream::ReadByte() {
    std::uint8_t value;
    ReadBuffer(&value, 1);
    return value;
}

std::uint16_t TStream::ReadWordLE() {
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    return LoadWordLE(b);
}

std::uint32_t TStream::ReadDWordLE() {
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    return LoadDWordLE(b);
}

void TStream::WriteByte(std::uint8_t value) { Write(&value, 1); }

void TStream::WriteWordLE(std::uint16_t value) {
    std::uint8_t b[2];
    StoreWordLE(b, value);
    Write(b, 2);
}

void TStream::WriteDWordLE(std::uint32_t value) {
    std::uint8_t b[4];
    StoreDWordLE(b, value);
    Write(b, 4);
}

void TStream::CopyFrom(TStream& source) {
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const std::size_t got = source.Read(chunk, sizeof chunk);
        if (got == 0) break;
        Write(chunk, got);
    }
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    if (position_ >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    if (position_ > bytes_.size()) bytes_.resize(position_);
    const auto* src = static_cast<const std::uint8_t*>(buffer);
    const std::size_t overwrite = std::min<std::uint64_t>(count, bytes_.size() - position_);
    if (overwrite > 0) std::memcpy(bytes_.data() + position_, src, overwrite);
    // Appending through insert avoids zero-filling memory that is overwritten at once.
    bytes_.insert(bytes_.end(), src + overwrite, src + count);
    position_ += count;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes() {
    position_ = 0;
    return std::move(bytes_);
}

const TMemoryStream& InMemory(TStream& stream, TMemoryStream& holder) {
    if (const auto* memory = dynamic_cast<const TMemoryStream*>(&stream)) return *memory;
    const std::uint64_t position = stream.Position();
    holder.Reserve(static_cast<std::size_t>(stream.Size()));
    stream.SetPosition(0);
    holder.CopyFrom(stream);
    stream.SetPosition(position);
    holder.SetPosition(position);
    return holder;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    bytes_ = ReadWholeFile(fileName);
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    WriteFileAtomically(fileName, bytes_.data(), bytes_.size());
}

}  // namespace vistrel
