// SPDX-License-Identifier: MIT
// test_support: what the unit tests share - error checks, pictures, files, temporary folders.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "base/bitmap.h"
#include "base/exceptions.h"
#include "base/graphics.h"

namespace vistrel {

// Lets GoogleTest print a colour in a failure message.
inline void PrintTo(const TRGB& c, std::ostream* os) {
    *os << "rgb(" << +c.Red << "," << +c.Green << "," << +c.Blue << ")";
}

// Runs action and expects it to throw Error with exactly this message.
template <typename Error, typename Action>
void ExpectError(Action action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "expected \"" << message << "\"";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// A 24-bit picture of one colour.
inline TBitmap SolidBitmap(int width, int height, TRGB colour) {
    TBitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = colour.Blue;
            p[1] = colour.Green;
            p[2] = colour.Red;
        }
    return b;
}

// Whether two pictures have the same size and colours; if not, the first pixel that differs.
inline ::testing::AssertionResult SamePixels(const TBitmap& have, const TBitmap& want) {
    if (have.Width() != want.Width() || have.Height() != want.Height())
        return ::testing::AssertionFailure()
               << "size " << have.Width() << "x" << have.Height() << ", want " << want.Width() << "x" << want.Height();
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x)
            if (have.Pixel(x, y) != want.Pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << ::testing::PrintToString(have.Pixel(x, y))
                       << ", want " << ::testing::PrintToString(want.Pixel(x, y));
    return ::testing::AssertionSuccess();
}

// Whether two pictures hold the same first `rowBytes` bytes in every row; if not, the first row
// that differs. Both must have at least the first one's height.
inline ::testing::AssertionResult SameRows(const TBitmap& have, const TBitmap& want, std::size_t rowBytes) {
    for (int y = 0; y < want.Height(); ++y)
        if (!std::equal(have.ScanLine(y), have.ScanLine(y) + rowBytes, want.ScanLine(y)))
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// A whole file's bytes; none when it cannot be read.
inline std::vector<std::uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs write in a child process whose files may not grow past limit bytes, as a full disk would
// stop them; succeeds when the write failed with the message that names the file and the reason.
template <typename Write>
::testing::AssertionResult FailsAtFileSizeLimit(rlim_t limit, const std::string& name, Write write) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit sizeLimit{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &sizeLimit);
        try {
            write();
        } catch (const EFileError& e) {
            ::_exit(e.Message() == "Cannot write file \"" + name + "\". File too large" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return ::testing::AssertionFailure() << "the writing process was killed";
    switch (WEXITSTATUS(status)) {
    case 0: return ::testing::AssertionSuccess();
    case 1: return ::testing::AssertionFailure() << "no error reported";
    default: return ::testing::AssertionFailure() << "another message";
    }
}

// The unprivileged user that the tests act as where permissions matter: root passes every check.
constexpr uid_t NobodyUid = 65534;
constexpr gid_t NobodyGid = 65534;

// Only root can act as another user.
inline bool CanActAsNobody() { return ::geteuid() == 0; }

// Runs action in a child process as the user nobody with the extra groups; the message of what it
// threw, or "" when it succeeded.
inline std::string AsNobody(const std::vector<gid_t>& groups, const std::function<void()>& action) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe to the child";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string failure = "cannot act as nobody";
        if (::setgroups(groups.size(), groups.data()) == 0 && ::setgid(NobodyGid) == 0 && ::setuid(NobodyUid) == 0) {
            try {
                action();
                failure.clear();
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        const ssize_t ignored = ::write(report[1], failure.data(), failure.size());
        static_cast<void>(ignored);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string failure;
    char chunk[256];
    for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;) failure.append(chunk, got);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? failure : "the child was killed";
}

}  // namespace vistrel

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
