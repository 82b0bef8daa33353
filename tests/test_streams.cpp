// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "base/exceptions.h"
#include "base/files.h"
#include "base/streams.h"
#include "test_support.h"

using namespace vistrel;

TEST(MemoryStream, ReadsLittleEndianAndFailsShort) {
    TMemoryStream s({0x78, 0x56, 0x34, 0x12, 0xAB});
    EXPECT_EQ(s.ReadDWordLE(), 0x12345678u);
    EXPECT_EQ(s.Remaining(), 1u);
    try {
        s.ReadDWordLE();
        FAIL() << "a short read must throw";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
}

TEST(MemoryStream, WritesOverAndPastTheEnd) {
    TMemoryStream s;
    s.WriteDWordLE(0x04030201);
    s.SetPosition(2);
    s.WriteWordLE(0x0605);
    s.WriteByte(7);
    s.SetPosition(8);  // a gap is zero-filled
    s.WriteByte(9);
    EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{1, 2, 5, 6, 7, 0, 0, 0, 9}));
}

TEST(AtomicFile, WritesAndReplaces) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    WriteFileAtomically(name, "newer", 5);
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'n', 'e', 'w', 'e', 'r'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    WriteFileAtomically(name, "new", 3);
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFile, FailureNamesTheFileAndLeavesNothing) {
    TempDir dir;
    const std::string name = dir.File("missing/a.bin");
    try {
        WriteFileAtomically(name, "x", 1);
        FAIL() << "writing into a missing folder must throw";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + name + "\". No such file or directory");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(AtomicFile, ReplacingADirectoryFailsAndKeepsIt) {
    TempDir dir;
    const std::string name = dir.File("folder");
    std::filesystem::create_directory(name);
    EXPECT_THROW(WriteFileAtomically(name, "x", 1), EFileError);
    EXPECT_TRUE(std::filesystem::is_directory(name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

// A write that runs out of room (here a file-size limit, as a full disk would) keeps the earlier file.
TEST(AtomicFile, FailedWriteKeepsTheEarlierFile) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    const std::vector<char> big(1000, 'x');
    EXPECT_TRUE(FailsAtFileSizeLimit(100, name, [&] { WriteFileAtomically(name, big.data(), big.size()); }));
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

// Rows of a picture, written one by one through the buffer or straight from their memory.
struct RowWrite {
    const char* what;
    std::size_t rowBytes;
    bool asRows;
};

class AtomicFileRows : public testing::TestWithParam<RowWrite> {
protected:
    static constexpr std::size_t Rows = 1100;  // more than one system call takes
    void WriteRows(TStream& stream, const std::vector<std::uint8_t>& picture) const {
        std::vector<const std::uint8_t*> rows;
        for (std::size_t y = 0; y < Rows; ++y) rows.push_back(picture.data() + (Rows - 1 - y) * GetParam().rowBytes);
        if (GetParam().asRows) return stream.WriteRows(rows.data(), rows.size(), GetParam().rowBytes);
        for (const std::uint8_t* row : rows) stream.Write(row, GetParam().rowBytes);
    }
    std::vector<std::uint8_t> Picture() const {
        std::vector<std::uint8_t> picture(Rows * GetParam().rowBytes);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 13 + i / 1000);
        return picture;
    }
};

// Between other writes and after a move of the position: the bytes a memory stream gets.
TEST_P(AtomicFileRows, WritesTheRowsAsAMemoryStream) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    const std::vector<std::uint8_t> picture = Picture();
    TMemoryStream memory;
    TAtomicFileStream file(name);
    for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&file)}) {
        stream->WriteDWordLE(0);
        WriteRows(*stream, picture);
        stream->WriteByte(1);
        stream->SetPosition(2);
        WriteRows(*stream, picture);
    }
    file.Commit();
    EXPECT_EQ(ReadWholeFile(name), memory.Bytes());
}

// A write that fails in the middle of a streamed file, after parts of it reached the disk (here
// at a file-size limit, as a full disk would stop it), keeps the earlier file too.
TEST_P(AtomicFileRows, AWriteThatFailsHalfWayKeepsTheEarlierFile) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    const std::vector<std::uint8_t> picture = Picture();
    EXPECT_TRUE(FailsAtFileSizeLimit(picture.size() / 2 + 1, name, [&] {
        TAtomicFileStream file(name);
        WriteRows(file, picture);
        file.Commit();
    }));
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Ways, AtomicFileRows,
                         testing::Values(RowWrite{"OneByOne", 5000, false}, RowWrite{"ShortRows", 1000, true},
                                         RowWrite{"Straight", 5000, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A writer that fails after some of the file is written (an encoder's error) abandons the stream
// without a Commit: the earlier file stays and the written part goes.
TEST(AtomicFile, AStreamLeftWithoutCommitKeepsTheEarlierFile) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    {
        TAtomicFileStream file(name);
        const std::vector<char> big(3'000'000, 'x');
        file.Write(big.data(), big.size());
        file.Write("tail", 4);
    }
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

// Writers go back to fill in a length, or past the end: the file gets what a memory stream would.
TEST(AtomicFile, PositionsAsAMemoryStream) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    const std::vector<char> big(300'000, 'b');
    TMemoryStream memory;
    TAtomicFileStream file(name);
    for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&file)}) {
        stream->WriteDWordLE(0);
        stream->Write(big.data(), big.size());
        stream->WriteByte(1);
        stream->SetPosition(0);
        stream->WriteDWordLE(0x04030201);
        stream->SetPosition(stream->Size() + 5);  // a gap of zeros
        stream->WriteByte(2);
    }
    EXPECT_EQ(file.Size(), memory.Size());
    file.Commit();
    EXPECT_EQ(ReadWholeFile(name), memory.Bytes());
}

// What the folder holds, by name.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, RefusesAFileTheUserMadeReadOnly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write to read-only files";
    TempDir dir;
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    ExpectError<EFileError>([&] { WriteFileAtomically(name, "new", 3); },
                            "Cannot write file \"" + name + "\". Permission denied");
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.bin"});
}

// The temporary file's name must fit where the target's own name just fits.
class AtomicFileLongName : public testing::TestWithParam<std::size_t> {};

TEST_P(AtomicFileLongName, WritesAndReplaces) {
    TempDir dir;
    const std::string name = dir.File(std::string(GetParam() - 4, 'n') + ".bmp");
    WriteFileAtomically(name, "old", 3);
    WriteFileAtomically(name, "new", 3);
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(Names(dir.Path()).size(), 1u) << "a temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Lengths, AtomicFileLongName, testing::Values(247, 248, 254, 255));

// As nobody, whom permissions concern, in a folder of nobody's own.
class AtomicFileAsNobody : public testing::Test {
protected:
    static constexpr gid_t SharedGid = 100;  // a group nobody is a member of here

    void SetUp() override {
        if (!CanActAsNobody()) GTEST_SKIP() << "only root can act as the user nobody, for whom permissions count";
        ASSERT_EQ(::chown(dir.Path().c_str(), NobodyUid, NobodyGid), 0);
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    }
    // The file a.bin holding "old", with this owner, group and mode.
    std::string OldFile(const std::string& folder, uid_t uid, gid_t gid, mode_t mode) {
        const std::string name = folder + "/a.bin";
        WriteFileAtomically(name, "old", 3);
        EXPECT_EQ(::chown(name.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(name.c_str(), mode), 0);
        return name;
    }
    static struct stat Stat(const std::string& name) {
        struct stat info {};
        EXPECT_EQ(::stat(name.c_str(), &info), 0);
        return info;
    }

    TempDir dir;
};

struct OwnerCase {
    const char* what;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    uid_t wantUid;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.what; }

class AtomicFileOwner : public AtomicFileAsNobody, public testing::WithParamInterface<OwnerCase> {};

// The group decides who else may read the file: a save keeps it, writing in place where a new file
// could not have it.
TEST_P(AtomicFileOwner, KeepsTheGroupOfTheFileItReplaces) {
    const OwnerCase& c = GetParam();
    const std::string name = OldFile(dir.Path(), c.uid, c.gid, c.mode);
    EXPECT_EQ(AsNobody({SharedGid}, [&] { WriteFileAtomically(name, "new", 3); }), "");
    const struct stat info = Stat(name);
    EXPECT_EQ(info.st_gid, c.gid);
    EXPECT_EQ(info.st_uid, c.wantUid);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.bin"});
}

INSTANTIATE_TEST_SUITE_P(Files, AtomicFileOwner,
                         testing::Values(OwnerCase{"OwnFileOfASharedGroup", NobodyUid, 100, 0664, NobodyUid},
                                         OwnerCase{"AnotherUsersFileOfASharedGroup", 0, 100, 0664, NobodyUid},
                                         OwnerCase{"AnotherUsersFileOfAnotherGroup", 0, 0, 0666, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

// cp writes such a file, so a save does too: in place, and only once its bytes are complete.
TEST_F(AtomicFileAsNobody, WritesAFileInAFolderItMayNotWriteToInPlace) {
    const std::string folder = dir.File("closed");
    std::filesystem::create_directory(folder);
    const std::string name = OldFile(folder, NobodyUid, NobodyGid, 0640);
    const ino_t before = Stat(name).st_ino;
    EXPECT_EQ(AsNobody({}, [&] { WriteFileAtomically(name, "newer", 5); }), "");
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'n', 'e', 'w', 'e', 'r'}));
    EXPECT_EQ(AsNobody({}, [&] { WriteFileAtomically(name, "new", 3); }), "");
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'n', 'e', 'w'})) << "the rest cut off";
    EXPECT_EQ(AsNobody({},
                       [&] {
                           TAtomicFileStream file(name);
                           file.Write("unfinished", 10);
                       }),
              "");
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'n', 'e', 'w'})) << "changed without a commit";
    const struct stat info = Stat(name);
    EXPECT_EQ(info.st_ino, before);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"a.bin"});
    EXPECT_EQ(AsNobody({}, [&] { WriteFileAtomically(folder + "/b.bin", "x", 1); }),
              "Cannot create file \"" + folder + "/b.bin\". Permission denied");
}

TEST_F(AtomicFileAsNobody, RefusesAFileTheUserMayNotWrite) {
    const std::string name = OldFile(dir.Path(), NobodyUid, NobodyGid, 0444);
    EXPECT_EQ(AsNobody({}, [&] { WriteFileAtomically(name, "new", 3); }),
              "Cannot write file \"" + name + "\". Permission denied");
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

struct LinkCase {
    const char* what;
    const char* link;    // the name written to
    const char* points;  // what the link holds
    const char* real;    // the file that gets the bytes
};

class AtomicFileThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(AtomicFileThroughLink, KeepsTheLinkAndReplacesTheFileItPointsTo) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    const LinkCase& c = GetParam();
    WriteFileAtomically(dir.File("real/b.bin"), "old", 3);
    std::filesystem::create_symlink(dir.File("real/b.bin"), dir.File("absolute.bin"));
    ASSERT_EQ(::symlink(c.points, dir.File(c.link).c_str()), 0);
    WriteFileAtomically(dir.File(c.link), "new", 3);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(c.link)));
    EXPECT_EQ(std::filesystem::read_symlink(dir.File(c.link)), c.points);
    EXPECT_EQ(ReadWholeFile(dir.File(c.real)), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    for (const std::string& name : Names(dir.File("real"))) EXPECT_FALSE(name.starts_with('.')) << "left " << name;
}

INSTANTIATE_TEST_SUITE_P(Links, AtomicFileThroughLink,
                         testing::Values(LinkCase{"Relative", "link.bin", "real/b.bin", "real/b.bin"},
                                         LinkCase{"Chained", "link.bin", "absolute.bin", "real/b.bin"},
                                         LinkCase{"Dangling", "link.bin", "real/new.bin", "real/new.bin"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(AtomicFile, LinkLoopFails) {
    TempDir dir;
    const std::string name = dir.File("a.bin");
    ASSERT_EQ(::symlink("a.bin", name.c_str()), 0);
    ExpectError<EFileError>([&] { WriteFileAtomically(name, "x", 1); },
                            "Cannot write file \"" + name + "\". Too many levels of symbolic links");
}

// Whether the folder's file system makes files without a name.
bool MakesAnonymousFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The kernel kills a writer that passes its file-size limit in the middle of the write, as kill -9
// would: no handler and no destructor runs.
TEST(AtomicFile, AKilledWriteLeavesNothingBehind) {
    TempDir dir;
    if (!MakesAnonymousFiles(dir.Path())) GTEST_SKIP() << "the file system makes no anonymous files";
    const std::string name = dir.File("a.bin");
    WriteFileAtomically(name, "old", 3);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<char> big(1000000, 'x');
        WriteFileAtomically(name, big.data(), big.size());
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was to be killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadWholeFile(name), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.bin"}) << "a temporary file left";
}

// Rows read straight from a file, more than one system call takes, with gaps between them and
// into places in reverse order, as a BMP file's rows: the bytes a memory stream gives. A file too
// short for them is a read error.
TEST(FileStream, ReadsRowsStraightIntoTheirPlaces) {
    constexpr std::size_t Rows = 1500, RowBytes = 5, Stride = 7, Start = 3;
    TempDir dir;
    const std::string name = dir.File("rows.bin");
    std::vector<std::uint8_t> bytes(Start + Rows * Stride);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    WriteFileAtomically(name, bytes.data(), bytes.size());

    const auto readRows = [&](TStream& stream) {
        std::vector<std::uint8_t> picture(Rows * RowBytes);
        std::vector<std::uint8_t*> places(Rows);
        for (std::size_t i = 0; i < Rows; ++i) places[i] = picture.data() + (Rows - 1 - i) * RowBytes;
        stream.SetPosition(Start);
        stream.ReadRows(places.data(), Rows, RowBytes, Stride);
        EXPECT_EQ(stream.Position(), Start + (Rows - 1) * Stride + RowBytes);
        return picture;
    };
    TFileStream file(name);
    TMemoryStream memory(bytes);
    const std::vector<std::uint8_t> fromFile = readRows(file);
    EXPECT_EQ(fromFile, readRows(memory));
    EXPECT_TRUE(std::equal(fromFile.end() - RowBytes, fromFile.end(), bytes.begin() + Start)) << "the first row last";

    std::vector<std::uint8_t> row(RowBytes);
    std::vector<std::uint8_t*> places(Rows, row.data());
    file.SetPosition(Start + Stride);
    EXPECT_THROW(file.ReadRows(places.data(), Rows, RowBytes, Stride), EReadError);
}

TEST(ReadWholeFile, MissingFileNamesTheFile) {
    try {
        ReadWholeFile("/nonexistent/x.pcx");
        FAIL();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"/nonexistent/x.pcx\". No such file or directory");
    }
}
