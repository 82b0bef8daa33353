// SPDX-License-Identifier: MIT
#include "base/files.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "base/exceptions.h"

namespace vistrel {
namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const char* source, const std::string& fileName, int error) {
    throw EFileError(source, fileName, Reason(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string DirectoryOf(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// The mode a newly created file would get, or that of the file being replaced.
mode_t ModeForTarget(const std::string& fileName) {
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Symbolic links are limited as the kernel limits them when it follows a path.
constexpr int MaxLinkDepth = 40;
// Attempts at a free temporary name before giving up.
constexpr int MaxNameAttempts = 100;

// Short, so that a target whose name is as long as the file system allows has one too.
std::string TemporaryTemplate(const std::string& folder) { return folder + "/.vistrel-XXXXXX"; }

// The file that fileName names after following every symbolic link of its last component; a
// dangling link yields the name it points to, which the write then creates.
std::string ResolveLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) Fail(SCannotWriteFile, fileName, errno);
        if (static_cast<std::size_t>(length) == link.size()) Fail(SCannotWriteFile, fileName, ENAMETOOLONG);
        link.resize(static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : DirectoryOf(path) + "/" + link;
    }
    Fail(SCannotWriteFile, fileName, ELOOP);
}

// Replacing a file goes through its folder, which the file's own mode would not stop: a file the
// user made read-only is refused as cp and editors refuse it.
void RequireWritable(const std::string& fileName, const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail(SCannotWriteFile, fileName, errno);
}

// A name that no file beside the target is likely to have, as mkostemp makes them.
std::string RandomTemporaryName(const std::string& target) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = TemporaryTemplate(DirectoryOf(target));
    for (auto x = name.end() - 6; x != name.end(); ++x) *x = letters[pick(random)];
    return name;
}

// Gives the anonymous file a free name beside the target; the error number, or 0.
int LinkUnderFreeName(int fd, const std::string& target, std::string& name) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        name = RandomTemporaryName(target);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// A file without a name until it is complete, so that a process killed while writing leaves
// nothing behind; -1 where the system cannot make one.
int OpenAnonymously(const std::string& fileName, const std::string& target, mode_t mode) {
    // The file is linked into place through /proc, which a sandbox may lack.
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    const int fd = ::open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(SCannotCreateFile, fileName, errno);
    return fd;
}

// A file with a name of its own where the system makes no anonymous ones; -1 when it cannot.
int OpenNamed(const std::string& folder, std::string& name) {
    name = TemporaryTemplate(folder);
    return ::mkostemp(name.data(), O_CLOEXEC);
}

// The replacement belongs to the replaced file's owner and group as far as we may give it away;
// whether it kept the group, which decides who else may read it.
bool KeepOwnership(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return true;
    return ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0;
}

bool FolderWritable(const std::string& target) {
    return ::faccessat(AT_FDCWD, DirectoryOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Where the bytes of a file written in place wait until they are complete: a file without a name
// in the temporary folder.
int OpenScratch(const std::string& fileName) {
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable && *variable ? variable : "/tmp";
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name;
    const int named = OpenNamed(folder, name);
    if (named < 0) Fail(SCannotCreateFile, fileName, errno);
    ::unlink(name.c_str());
    return named;
}

// Enough for few system calls per file, small enough to stay in the processor's cache.
constexpr std::size_t WriteBufferSize = 256 * 1024;
// Shorter rows are gathered in the buffer: a system call for a few of them would cost more than
// the copy.
constexpr std::size_t DirectRowBytes = 4096;

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) Fail(SCannotOpenFile, fileName, errno);
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(info.st_size);
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(SCannotReadFile, fileName, errno);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

TAtomicFileStream::TAtomicFileStream(const std::string& fileName)
    : fileName_(fileName),
      // Through a symbolic link the file it points to is replaced, so that the link stays.
      target_(ResolveLinks(fileName)) {
    RequireWritable(fileName_, target_);
    mode_ = ModeForTarget(target_);
    struct stat replaced {};
    const bool replacing = ::stat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    if (replacing && !FolderWritable(target_)) {
        OpenInPlace();
        return;
    }
    fd_ = OpenAnonymously(fileName_, target_, mode_);
    if (fd_ < 0) {
        fd_ = OpenNamed(DirectoryOf(target_), temporaryName_);
        if (fd_ < 0) Fail(SCannotCreateFile, fileName_, errno);
    }
    if (replacing && !KeepOwnership(fd_, replaced)) {
        DiscardTemporary();
        OpenInPlace();
    }
}

TAtomicFileStream::~TAtomicFileStream() {
    DiscardTemporary();
    if (inPlace_ >= 0) ::close(inPlace_);
}

void TAtomicFileStream::DiscardTemporary() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporaryName_.empty()) ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
}

// A file we may write but not replace (its folder is closed to us, or a new file could not keep
// its group) is written as cp writes it: into the file itself. The bytes gather in a scratch file
// first, so that the file changes only once they are complete.
void TAtomicFileStream::OpenInPlace() {
    fd_ = OpenScratch(fileName_);
    inPlace_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (inPlace_ >= 0) return;
    const int error = errno;
    DiscardTemporary();
    Fail(SCannotWriteFile, fileName_, error);
}

std::size_t TAtomicFileStream::Read(void*, std::size_t) { throw EReadError(); }

void TAtomicFileStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    if (position_ != bufferStart_ + buffered_) {
        Flush();
        bufferStart_ = position_;
    }
    if (buffered_ + count > WriteBufferSize) Flush();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // What would fill the buffer at once goes to the file as it is.
    if (count >= WriteBufferSize) {
        WriteAt(bufferStart_, bytes, count);
        position_ += count;
        bufferStart_ = position_;
        return;
    }
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(WriteBufferSize);
    std::memcpy(buffer_.get() + buffered_, bytes, count);
    buffered_ += count;
    position_ += count;
}

void TAtomicFileStream::WriteRows(const std::uint8_t* const* rows, std::size_t count, std::size_t rowBytes) {
    if (rowBytes < DirectRowBytes) return TStream::WriteRows(rows, count, rowBytes);
    Flush();
    for (std::size_t first = 0; first < count; first += IOV_MAX)
        WriteRowsAtOnce(rows, first, std::min<std::size_t>(count, first + IOV_MAX), rowBytes);
    bufferStart_ = position_;
}

void TAtomicFileStream::WriteRowsAtOnce(const std::uint8_t* const* rows, std::size_t first, std::size_t last,
                                        std::size_t rowBytes) {
    std::vector<iovec> pieces;
    for (std::size_t i = first; i < last; ++i) pieces.push_back({const_cast<std::uint8_t*>(rows[i]), rowBytes});
    const ssize_t got = ::pwritev(fd_, pieces.data(), static_cast<int>(pieces.size()), static_cast<off_t>(position_));
    if (got < 0 && errno != EINTR) FailToWrite(errno);
    const std::size_t done = got < 0 ? 0 : static_cast<std::size_t>(got);
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t offset = (i - first) * rowBytes;
        if (offset + rowBytes <= done) continue;
        const std::size_t skip = done > offset ? done - offset : 0;
        WriteAt(position_ + offset + skip, rows[i] + skip, rowBytes - skip);
    }
    position_ += (last - first) * rowBytes;
    written_ = std::max(written_, position_);
}

std::uint64_t TAtomicFileStream::Size() const { return std::max(written_, bufferStart_ + buffered_); }

void TAtomicFileStream::Flush() {
    WriteAt(bufferStart_, buffer_.get(), buffered_);
    bufferStart_ += buffered_;
    buffered_ = 0;
}

void TAtomicFileStream::WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
        if (written < 0) {
            if (errno == EINTR) continue;
            FailToWrite(errno);
        }
        done += static_cast<std::size_t>(written);
    }
    written_ = std::max(written_, offset + size);
}

void TAtomicFileStream::Commit() {
    Flush();
    if (inPlace_ >= 0) return CommitInPlace();
    if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) FailToWrite(errno);
    // A file cannot be linked over another: a file without a name takes a free one first and is
    // renamed over the target, the same step as for a named temporary file.
    if (temporaryName_.empty()) {
        std::string name;
        if (const int error = LinkUnderFreeName(fd_, target_, name); error != 0) FailToWrite(error);
        temporaryName_ = std::move(name);
    }
    if (::close(std::exchange(fd_, -1)) != 0) FailToWrite(errno);
    if (::rename(temporaryName_.c_str(), target_.c_str()) != 0) FailToWrite(errno);
    temporaryName_.clear();
}

void TAtomicFileStream::CommitInPlace() {
    const std::uint64_t size = Size();
    off_t offset = 0;
    while (static_cast<std::uint64_t>(offset) < size) {
        const ssize_t sent = ::sendfile(inPlace_, fd_, &offset, size - static_cast<std::uint64_t>(offset));
        if (sent < 0 && errno != EINTR) FailToWrite(errno);
        if (sent == 0) FailToWrite(EIO);
    }
    if (::ftruncate(inPlace_, static_cast<off_t>(size)) != 0 || ::fsync(inPlace_) != 0) FailToWrite(errno);
    if (::close(std::exchange(inPlace_, -1)) != 0) FailToWrite(errno);
}

void TAtomicFileStream::FailToWrite(int error) { Fail(SCannotWriteFile, fileName_, error); }

void WriteFileAtomically(const std::string& fileName, const void* data, std::size_t size) {
    TAtomicFileStream file(fileName);
    file.Write(data, size);
    file.Commit();
}

}  // namespace vistrel
