#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    std::string temporary = DirectoryOf(fileName) + "/." + BaseNameOf(fileName) + ".XXXXXX";
    const mode_t mode = ModeForTarget(fileName);
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0) Fail("Cannot create", fileName, errno);

    int error = 0;
    if (!WriteAll(fd.Get(), static_cast<const std::uint8_t*>(data), size) || ::fchmod(fd.Get(), mode) != 0 ||
        ::fsync(fd.Get()) != 0)
        error = errno;
    if (::close(fd.Release()) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), fileName.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("Cannot write", fileName, error);
    }
}

}  // namespace vistrel
