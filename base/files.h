// SPDX-License-Identifier: MIT
// files: reading a whole file and writing one all or nothing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/streams.h"

namespace vistrel {

// Reads a whole file; EFileError names the file and the reason when it cannot.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName);

// A file written all or nothing, as the writers make it: the bytes go through a buffer to a
// temporary file beside the target, which Commit flushes to the disk and puts in the target's
// place. The temporary file has no name until then where the file system allows (O_TMPFILE), so
// that a killed process leaves nothing behind. A symbolic link is followed and the file it points
// to replaced; the replacement keeps the mode, the group and, where the user may give it away, the
// owner of the file it replaces. An existing file the user may not write is refused. One the user
// may write but not replace (in a folder closed to the user, or whose group a new file could not
// have) is written in place as cp writes it, once all its bytes are ready: only a failure while
// they are copied into it leaves it part written. Destroyed without a Commit that succeeded, it
// leaves nothing behind and any earlier file as it was. EFileError names the file and the reason
// of any failure.
class TAtomicFileStream : public TStream {
public:
    explicit TAtomicFileStream(const std::string& fileName);
    ~TAtomicFileStream() override;
    TAtomicFileStream(const TAtomicFileStream&) = delete;
    TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;

    // Written bytes are not read back: throws EReadError.
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    // Rows of a picture go from its memory straight to the file, without the buffer.
    void WriteRows(const std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes) override;
    std::uint64_t Size() const override;
    std::uint64_t Position() const override { return position_; }
    // Writing past the end leaves zeros in between, as in a memory stream.
    void SetPosition(std::uint64_t position) override { position_ = position; }

    void Commit();

private:
    void OpenInPlace();
    void DiscardTemporary();
    void CommitInPlace();
    void Flush();
    void WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
    // Writes rows first to last - 1 at the position, the rest of them one by one after a short write.
    void WriteRowsAtOnce(const std::uint8_t* const* rows, std::size_t first, std::size_t last, std::size_t rowBytes);
    [[noreturn]] void FailToWrite(int error);

    std::string fileName_;
    std::string target_;
    std::string temporaryName_;  // empty while the file has no name
    mode_t mode_ = 0;
    int fd_ = -1;
    int inPlace_ = -1;  // the target itself, when it is written in place
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffered_ = 0;
    std::uint64_t bufferStart_ = 0;  // where the buffered bytes go in the file
    std::uint64_t position_ = 0;
    std::uint64_t written_ = 0;  // the end of what reached the file
};

// Writes the bytes all or nothing, through a TAtomicFileStream.
void WriteFileAtomically(const std::string& fileName, const void* data, std::size_t size);

}  // namespace vistrel
