// SPDX-License-Identifier: MIT
#include "desktop/sway_ipc.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vistrel {

namespace {

// The i3 IPC message: the magic, the payload's length and the message type, in the machine's own
// byte order, then the payload.
constexpr char Magic[] = {'i', '3', '-', 'i', 'p', 'c'};
// Six bytes of magic and two 32-bit fields: a 14-byte header before every payload.
constexpr std::size_t HeaderSize = sizeof(Magic) + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t RunCommand = 0;
// An answer to one command is a few dozen bytes; anything near this is not sway.
constexpr std::uint32_t MaxAnswer = 1 << 16;
// Used for both the send and the receive timeout, so a socket that never answers makes a read or
// write fail after about a second instead of hanging.
constexpr int AnswerTimeoutSeconds = 1;

// Owns one socket descriptor and closes it once on destruction; a failed socket() leaves -1, which
// Connect turns into failure.
class TSocket {
public:
    TSocket() : FFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~TSocket() {
        if (FFd >= 0) close(FFd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

bool Connect(const TSocket& socket, const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path so that strcpy leaves room for its terminating null.
    if (socket.Fd() < 0 || std::strlen(path) >= sizeof(address.sun_path)) return false;
    std::strcpy(address.sun_path, path);
    const timeval timeout{AnswerTimeoutSeconds, 0};
    setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(socket.Fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    return connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a peer that has closed give an error instead of SIGPIPE; an
        // interrupted call is retried, and zero bytes sent ends the loop as a failure.
        const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes means the peer closed before the whole size arrived, which is a failure.
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// For the payload "nop" the message is 17 bytes: the magic, the length 3, the type, then the three
// payload bytes.
std::vector<char> Message(std::uint32_t type, const std::string& payload) {
    std::vector<char> message(Magic, Magic + sizeof(Magic));
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.insert(message.end(), reinterpret_cast<const char*>(&length),
                   reinterpret_cast<const char*>(&length) + sizeof(length));
    message.insert(message.end(), reinterpret_cast<const char*>(&type),
                   reinterpret_cast<const char*>(&type) + sizeof(type));
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

// The answer's payload; empty where it did not come whole.
std::string Answer(int fd) {
    std::array<char, HeaderSize> header{};
    // Only the magic is checked; the reply's type field is not read.
    if (!ReadAll(fd, header.data(), header.size()) || std::memcmp(header.data(), Magic, sizeof(Magic)) != 0) return {};
    std::uint32_t length = 0;
    std::memcpy(&length, header.data() + sizeof(Magic), sizeof(length));
    // The length is capped at 65536 before the buffer is allocated, so a garbled header cannot ask
    // for gigabytes.
    if (length > MaxAnswer) return {};
    std::string payload(length, '\0');
    return ReadAll(fd, payload.data(), payload.size()) ? payload : std::string();
}

}  // namespace

bool RunSwayCommand(const std::string& command) {
    const char* path = std::getenv("SWAYSOCK");
    // The cap also keeps the payload's size within the 32-bit length field.
    if (!path || !*path || command.size() > MaxAnswer) return false;
    const TSocket socket;
    if (!Connect(socket, path)) return false;
    const std::vector<char> message = Message(RunCommand, command);
    if (!WriteAll(socket.Fd(), message.data(), message.size())) return false;
    // One result for the one command: [{"success": true}]; a failed one says false, and why.
    const std::string answer = Answer(socket.Fd());
    // The test is on text: [{"success": true}] passes, while an empty answer, or one with "false"
    // anywhere, even inside an error message, fails.
    return answer.find("\"success\"") != std::string::npos && answer.find("false") == std::string::npos;
}

}  // namespace vistrel
