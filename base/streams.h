// SPDX-License-Identifier: MIT
// streams: TStream and TMemoryStream, the byte streams of the codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Byte streams in the manner the codecs expect: a position, a size, reads that may come up
// short, and ReadBuffer/WriteBuffer that throw when they do.

namespace vistrel {

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes at the position; returns how many were read.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Size() const = 0;
    virtual std::uint64_t Position() const = 0;
    virtual void SetPosition(std::uint64_t position) = 0;
    // A hint that the stream will grow to size bytes, so that it can make room once.
    virtual void Reserve(std::size_t /*size*/) {}

    // Reads exactly count bytes or throws EReadError.
    void ReadBuffer(void* buffer, std::size_t count);
    // Reads count rows of rowBytes bytes, the first at the position and each next one stride
    // bytes after the one before (stride at least rowBytes), into rows[0] to rows[count - 1];
    // the position ends just after the last row. Throws EReadError when the stream ends first.
    virtual void ReadRows(std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes, std::uint64_t stride);
    void WriteBuffer(const void* buffer, std::size_t count) { Write(buffer, count); }
    // Writes count rows of rowBytes bytes one after the other, rows[0] first.
    virtual void WriteRows(const std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes);
    std::uint64_t Remaining() const;

    std::uint8_t ReadByte();
    std::uint32_t ReadDWordLE();
    void WriteByte(std::uint8_t value);
    void WriteWordLE(std::uint16_t value);
    void WriteDWordLE(std::uint32_t value);
};

// A growable stream held in memory. Writing past the end extends it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return bytes_.size(); }
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override { position_ = position; }

    void Reserve(std::size_t size) override { bytes_.reserve(size); }
    const std::uint8_t* Memory() const { return bytes_.data(); }
    std::uint8_t* Memory() { return bytes_.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes();

    void LoadFromFile(const std::string& fileName);
    // All or nothing: an earlier file of that name survives any failure.
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

// A file opened for reading, read through a buffer as the reader asks; nothing is read ahead of
// what the reader takes but the buffer. EFileError names the file when it cannot be read.
class TFileStream : public TStream {
public:
    explicit TFileStream(const std::string& fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    // Straight from the file into the rows, without the buffer.
    void ReadRows(std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes, std::uint64_t stride) override;
    void Write(const void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override { position_ = position; }

private:
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    // Reads the rows first to last - 1 in one system call; false when it read fewer bytes.
    bool ReadRowsAtOnce(std::uint8_t* const* rows, std::size_t first, std::size_t last, std::size_t rowBytes,
                        std::uint64_t stride, std::uint64_t start);

    std::string fileName_;
    int fd_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;
};

// The bytes from the stream's position on, at most limit of them, for readers that decode from
// a buffer: a memory stream's own, any other stream's read into holder. The position moves past them.
std::span<const std::uint8_t> BytesAhead(TStream& stream, std::uint64_t limit, TMemoryStream& holder);

}  // namespace vistrel
