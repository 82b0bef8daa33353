#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>

#include "base/exceptions.h"

namespace vistrel {
namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const char* what, const std::string& fileName, int error) {
    throw EFileError(std::string(what) + " file \"" + fileName + "\". " + Reason(error));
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
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string DirectoryOf(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

std::string BaseNameOf(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// The mode a newly created file would get, or that of the file being replaced.
mode_t ModeForTarget(const std::string& fileName) {
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Symbolic links are limited as the kernel limits them when it follows a path.
constexpr int MaxLinkDepth = 40;
// Attempts at a free temporary name before giving up.
constexpr int MaxNameAttempts = 100;

std::string TemporaryTemplate(const std::string& target) {
    return DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
}

// The file that fileName names after following every symbolic link of its last component; a
// dangling link yields the name it points to, which the write then creates.
std::string ResolveLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0) Fail("Cannot write", fileName, errno);
        if (static_cast<std::size_t>(length) == link.size()) Fail("Cannot write", fileName, ENAMETOOLONG);
        link.resize(static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : DirectoryOf(path) + "/" + link;
    }
    Fail("Cannot write", fileName, ELOOP);
}

// Replacing a file goes through its folder, which the file's own mode would not stop: a file the
// user made read-only is refused as cp and editors refuse it.
void RequireWritable(const std::string& fileName, const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) Fail("Cannot write", fileName, errno);
}

// The bytes, their mode and a flush to the disk; the error number of the first failure, or 0.
int FillFile(int fd, const std::uint8_t* data, std::size_t size, mode_t mode) {
    if (!WriteAll(fd, data, size) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return errno;
    return 0;
}

// A name that no file beside the target is likely to have, as mkostemp makes them.
std::string RandomTemporaryName(const std::string& target) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = TemporaryTemplate(target);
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
// nothing behind; false where the system cannot make one.
bool WriteAnonymously(const std::string& fileName, const std::string& target, mode_t mode, const std::uint8_t* data,
                      std::size_t size) {
    // The file is linked into place through /proc, which a sandbox may lack.
    if (::access("/proc/self/fd", X_OK) != 0) return false;
    FileDescriptor fd(::open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd.Get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
        Fail("Cannot create", fileName, errno);
    }
    int error = FillFile(fd.Get(), data, size, mode);
    // A file cannot be linked over another: it takes a free name first and is renamed over the
    // target, the same step as for a named temporary file.
    std::string name;
    if (error == 0) error = LinkUnderFreeName(fd.Get(), target, name);
    if (error == 0 && ::rename(name.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(name.c_str());
    }
    if (error != 0) Fail("Cannot write", fileName, error);
    return true;
}

void WriteThroughNamedFile(const std::string& fileName, const std::string& target, mode_t mode,
                           const std::uint8_t* data, std::size_t size) {
    std::string temporary = TemporaryTemplate(target);
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0) Fail("Cannot create", fileName, errno);
    int error = FillFile(fd.Get(), data, size, mode);
    if (::close(fd.Release()) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("Cannot write", fileName, error);
    }
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) Fail("Cannot open", fileName, errno);
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(info.st_size);
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read", fileName, errno);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void WriteFileAtomically(const std::string& fileName, const void* data, std::size_t size) {
    // Through a symbolic link the file it points to is replaced, so that the link stays.
    const std::string target = ResolveLinks(fileName);
    RequireWritable(fileName, target);
    const mode_t mode = ModeForTarget(target);
    if (!WriteAnonymously(fileName, target, mode, static_cast<const std::uint8_t*>(data), size))
        WriteThroughNamedFile(fileName, target, mode, static_cast<const std::uint8_t*>(data), size);
}

}  // namespace vistrel
