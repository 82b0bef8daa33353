// SPDX-License-Identifier: MIT
#include "base/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "base/byte_order.h"
#include "base/exceptions.h"
#include "base/files.h"

namespace vistrel {

// Read may come up short, so anything fewer than count bytes is an error here. A count of 0 reads
// nothing and never throws.
void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EReadError();
}

void TStream::ReadRows(std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes, std::uint64_t stride) {
    // Each row is found by seeking from the first, so a stride above rowBytes skips the bytes
    // between rows. For example, start 100, stride 12 and rowBytes 9 read rows at 100, 112 and
    // 124, leaving the position at 133.
    const std::uint64_t start = Position();
    for (std::size_t i = 0; i < count; ++i) {
        SetPosition(start + i * stride);
        ReadBuffer(rows[i], rowBytes);
    }
}

void TStream::WriteRows(const std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes) {
    for (std::size_t i = 0; i < count; ++i) Write(rows[i], rowBytes);
}

std::uint64_t TStream::Remaining() const {
    const std::uint64_t size = Size();
    const std::uint64_t position = Position();
    // SetPosition may put the position past the end, so this clamps to 0 instead of wrapping the
    // unsigned difference.
    return position < size ? size - position : 0;
}

std::uint8_t TStream::ReadByte() {
    std::uint8_t value;
    ReadBuffer(&value, 1);
    return value;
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

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // A position at or past the end reads nothing. Otherwise n is capped at what is left, worked
    // out in 64 bits because position_ is.
    if (position_ >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    // A position past the end first zero-fills the gap. The bytes that overlap existing data are
    // then copied over it and the rest appended. Size 10, position 8, count 5: 2 are overwritten,
    // 3 appended, and size and position both end at 13.
    if (position_ > bytes_.size()) bytes_.resize(position_);
    const auto* src = static_cast<const std::uint8_t*>(buffer);
    const std::size_t overwrite = std::min<std::uint64_t>(count, bytes_.size() - position_);
    if (overwrite > 0) std::memcpy(bytes_.data() + position_, src, overwrite);
    // Appending through insert avoids zero-filling memory that is overwritten at once.
    bytes_.insert(bytes_.end(), src + overwrite, src + count);
    position_ += count;
}

std::vector<std::uint8_t> TMemoryStream::TakeBytes() {
    // The position returns to 0 along with the bytes being moved out.
    position_ = 0;
    return std::move(bytes_);
}

std::span<const std::uint8_t> BytesAhead(TStream& stream, std::uint64_t limit, TMemoryStream& holder) {
    // The count is capped at what remains: a limit of 1000 with 300 bytes left gives 300. A memory
    // stream's span points into its own storage and so lasts only while that stream is unchanged.
    // Otherwise the span points into holder.
    const std::size_t count = static_cast<std::size_t>(std::min(limit, stream.Remaining()));
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
        const std::span<const std::uint8_t> bytes(memory->Memory() + memory->Position(), count);
        memory->SetPosition(memory->Position() + count);
        return bytes;
    }
    // ReadBuffer throws if the stream delivers fewer than count bytes.
    holder = TMemoryStream(std::vector<std::uint8_t>(count));
    stream.ReadBuffer(holder.Memory(), count);
    return {holder.Memory(), count};
}

namespace {

// Enough to read small fields one by one without a system call each.
constexpr std::size_t FileBufferSize = 64 * 1024;

[[noreturn]] void FailOnFile(const char* source, const std::string& fileName, int error) {
    throw EFileError(source, fileName, std::strerror(error));
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName)
    : fileName_(fileName),
      fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) FailOnFile(SCannotOpenFile, fileName, errno);
    struct stat info {};
    // A constructor that throws runs no destructor, so the descriptor is closed here before the
    // error is raised.
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        FailOnFile(SCannotReadFile, fileName, error);
    }
    // Pipes and other non-regular files get size 0, so Read returns nothing from them.
    size_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

TFileStream::~TFileStream() { ::close(fd_); }

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count && position_ < size_) {
        // Three paths: copy from the buffer when the position lies in it; read a large request
        // directly; or refill the buffer at the position. With the buffer at 0 holding 65536
        // bytes, position 65530 and count 10, the loop copies 6, refills at 65536, then copies 4.
        const bool buffered = position_ >= bufferStart_ && position_ < bufferStart_ + buffer_.size();
        if (!buffered) {
            // A large read goes straight into the caller's memory.
            if (count - done >= FileBufferSize) {
                const std::size_t got = ReadAt(position_, out + done, count - done);
                if (got == 0) break;
                done += got;
                position_ += got;
                continue;
            }
            buffer_.resize(FileBufferSize);
            buffer_.resize(ReadAt(position_, buffer_.data(), FileBufferSize));
            bufferStart_ = position_;
            // An empty refill means the file ended before size_, and the read returns short.
            if (buffer_.empty()) break;
            continue;
        }
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t n = std::min(count - done, buffer_.size() - offset);
        std::memcpy(out + done, buffer_.data() + offset, n);
        done += n;
        position_ += n;
    }
    return done;
}

// Reads until count bytes or the end of the file; a file that shrank reads short.
std::size_t TFileStream::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // pread leaves the descriptor's offset alone, so position_ is the only position. A read
        // interrupted by a signal is retried.
        const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            FailOnFile(SCannotReadFile, fileName_, errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void TFileStream::ReadRows(std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes, std::uint64_t stride) {
    if (count == 0) return;
    const std::uint64_t start = position_;
    // The last row needs only rowBytes, not a whole stride: start 100, count 3, stride 12 and
    // rowBytes 9 give end 133. Checking end against the size up front keeps reads from starting
    // that cannot finish.
    const std::uint64_t end = start + (count - 1) * stride + rowBytes;
    if (end > size_) throw EReadError();
    // Each call takes as many rows as the system allows pieces, two a row with the gap between.
    const std::size_t rowsPerCall = IOV_MAX / 2;
    for (std::size_t first = 0; first < count; first += rowsPerCall) {
        const std::size_t last = std::min(count, first + rowsPerCall);
        if (ReadRowsAtOnce(rows, first, last, rowBytes, stride, start)) continue;
        // Cut short, by a signal or a file that shrank: row by row, to find out which.
        for (std::size_t i = first; i < last; ++i)
            if (ReadAt(start + i * stride, rows[i], rowBytes) != rowBytes) throw EReadError();
    }
    // The position moves only once every row is in, so a throw leaves it where it was.
    position_ = end;
}

bool TFileStream::ReadRowsAtOnce(std::uint8_t* const* rows, std::size_t first, std::size_t last, std::size_t rowBytes,
                                 std::uint64_t stride, std::uint64_t start) {
    // Every gap is read into this one scratch buffer and then discarded. When stride equals
    // rowBytes it is empty and no gap pieces are added.
    std::vector<std::uint8_t> gap(stride - rowBytes);
    std::vector<iovec> pieces;
    std::size_t wanted = 0;
    for (std::size_t i = first; i < last; ++i) {
        pieces.push_back({rows[i], rowBytes});
        wanted += rowBytes;
        // No gap follows the last row, so the read ends exactly at that row's end.
        if (i + 1 == last || gap.empty()) continue;
        pieces.push_back({gap.data(), gap.size()});
        wanted += gap.size();
    }
    const ssize_t got =
        ::preadv(fd_, pieces.data(), static_cast<int>(pieces.size()), static_cast<off_t>(start + first * stride));
    // An interrupted call returns false through the size check, and the caller falls back to
    // row-by-row reads.
    if (got < 0 && errno != EINTR) FailOnFile(SCannotReadFile, fileName_, errno);
    return got == static_cast<ssize_t>(wanted);
}

// The file is opened read-only, so every write throws.
void TFileStream::Write(const void*, std::size_t) { throw EWriteError(); }

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    bytes_ = ReadWholeFile(fileName);
    // The position starts over at the front of the loaded bytes.
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    WriteFileAtomically(fileName, bytes_.data(), bytes_.size());
}

}  // namespace vistrel
