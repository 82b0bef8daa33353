// SPDX-License-Identifier: MIT
// The floor of any conversion that writes its file all or nothing: the input read into memory in
// one piece and written out as it is through WriteFileAtomically (a temporary file beside the
// target, flushed to the disk and renamed over it), with no decoding or encoding in between.
// bench/save-path.sh times it beside cp, which flushes nothing and renames nothing.
//
// Usage: save_floor INPUT OUTPUT

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "base/exceptions.h"
#include "base/files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: save_floor INPUT OUTPUT\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return 1;
    const auto size = static_cast<std::size_t>(info.st_size);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (::read(fd, bytes.get(), size) != static_cast<ssize_t>(size)) return 1;
    try {
        vistrel::WriteFileAtomically(argv[2], bytes.get(), size);
    } catch (const vistrel::Exception& e) {
        std::fprintf(stderr, "save_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
