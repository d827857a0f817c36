#include "textio/text_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

// The message of the RunError that `action` throws, or "" when it throws none.
template <typename Action>
std::string runErrorOf(Action action) {
    try {
        action();
    } catch (const RunError& e) {
        return e.what();
    }
    return "";
}

FileContext contextFor(const test::TempDir& dir) { return FileContext{dir.path(), {}}; }

// Reads fields until the end of the file; fails the test on a field past it.
std::vector<float> readAllFields(const fs::path& dir, const std::string& name) {
    TextFileReader reader(FileContext{dir, {}}, name);
    std::vector<float> values;
    while (!reader.atEndOfFile()) values.push_back(reader.readField());
    return values;
}

// The same, three fields at once where they are plain numbers on one line
// in the buffer (as station records are read), else one; with the line
// number and the first text line after them.
struct ReadOutcome {
    std::vector<float> values;
    int line = 0, textLine = 0;
    bool operator==(const ReadOutcome&) const = default;
};

ReadOutcome readFields(const fs::path& dir, const std::string& name, bool inThrees) {
    TextFileReader reader(FileContext{dir, {}}, name);
    ReadOutcome out;
    float three[3];
    while (!reader.atEndOfFile()) {
        if (inThrees && reader.readPlainFields(three))
            out.values.insert(out.values.end(), three, three + 3);
        else
            out.values.push_back(reader.readField());
    }
    out.line = reader.lineNumber();
    out.textLine = reader.firstTextLine();
    return out;
}

struct FieldCase {
    const char* label;
    std::string bytes;
    std::vector<float> fields;
};

TEST(TextFileReader, ReadFieldSequences) {
    const FieldCase cases[] = {
        {"blanks", "   10   30\r\n", {10, 30}},
        {"commas", "10,30\r\n", {10, 30}},
        {"blank then comma", "1 , 2\r\n", {1, 2}},
        {"two commas", "1,,2\r\n", {1, 0, 2}},
        {"no final line end", "10 20\r\n30", {10, 20, 30}},
        {"trailing blanks at the end", "7   ", {7}},
        {"empty line", "1\r\n\r\n2\r\n", {1, 0, 2}},
        {"blank line", "  \r\n5\r\n", {0, 5}},
        {"ctrl-z ends the data",
         std::string("5 6\r\n\x1A"
                     "99\r\n"),
         {5, 6}},
        {"ctrl-z inside a field",
         std::string("12\x1A"
                     "3\r\n"),
         {12}},
        {"text reads as 0", "abc 7\r\n", {0, 7}},
        {"bytes 0 ignored",
         std::string("1\0"
                     "2 3\r\n",
                     7),
         {12, 3}},
        {"exponents", "-2.5E+01  3D2\r\n", {-25, 300}},
        {"record over lines", "-10 0\r\n.01\r\n", {-10, 0, 0.01f}},
        {"crs records", "-10 0 .01\r\n-10 1 .02\r\n", {-10, 0, 0.01f, -10, 1, 0.02f}},
        // Files from Unix editors and checkouts, and tab-separated ones.
        {"lf only", "10\n20\n", {10, 20}},
        {"lf only records", "-10 0 .01\n-10 1 .02\n", {-10, 0, 0.01f, -10, 1, 0.02f}},
        {"empty line of lf", "1\n\n2\n", {1, 0, 2}},
        {"lone cr", "1\r2\r", {1, 2}},
        {"lf then cr is two line ends", "1\n\r2", {1, 0, 2}},
        {"tabs", "-10\t0\t.01\r\n\t5\t\t6\n", {-10, 0, 0.01f, 5, 6}},
        {"tab then comma", "1\t,2\n", {1, 2}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("f.txt", c.bytes);
        EXPECT_EQ(readAllFields(dir.path(), "f.txt"), c.fields) << c.label;
        EXPECT_EQ(readFields(dir.path(), "f.txt", true), readFields(dir.path(), "f.txt", false)) << c.label;
    }
}

// The first line whose field is not a number, whatever the line ends.
TEST(TextFileReader, FirstTextLineNamesWhereTextStandsForANumber) {
    const struct {
        const char* label;
        std::string bytes;
        int line;
    } cases[] = {
        {"numbers only", "1 2 3\r\n-4.5E+01 .5 +7\r\n", 0},
        {"empty line and commas", "1,,2\r\n\r\n3\r\n", 0},
        {"text", "1 2 3\r\n4 abc 6\r\n", 2},
        {"number then text", "1 2 3\n4 5 6\n7 8 9x\n", 3},
        {"semicolons", "20;30;2\r\n", 1},
        {"a sign alone", "1\r\n-\r\n", 2},
        {"rule line of hyphens", "1 2\r\n------ -------\r\n", 0},
        {"first of two", "a\rb\r", 1},
        {"after a line read whole", "header text\r\n1 x\r\n", 2},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("f.txt", c.bytes);
        TextFileReader reader(contextFor(dir), "f.txt");
        if (std::string_view(c.label) == "after a line read whole") reader.readLine();
        while (!reader.atEndOfFile()) reader.readField();
        EXPECT_EQ(reader.firstTextLine(), c.line) << c.label;
    }
}

TEST(TextFileReader, ReadFieldPastTheEndFails) {
    test::TempDir dir;
    dir.write("f.txt", "1 2\r\n");
    TextFileReader reader(contextFor(dir), "f.txt");
    EXPECT_EQ(reader.readField(), 1.0f);
    EXPECT_EQ(reader.readField(), 2.0f);
    EXPECT_TRUE(reader.atEndOfFile());
    EXPECT_EQ(runErrorOf([&] { reader.readField(); }), kInputPastEnd);
}

// An empty line after the last record is one more field of value 0, after
// which nothing is left.
TEST(TextFileReader, EmptyLineAfterTheLastNumberIsAField) {
    test::TempDir dir;
    dir.write("f.txt", "1\r\n\r\n");
    TextFileReader reader(contextFor(dir), "f.txt");
    EXPECT_EQ(reader.readField(), 1.0f);
    EXPECT_FALSE(reader.atEndOfFile());
    EXPECT_EQ(reader.readField(), 0.0f);
    EXPECT_TRUE(reader.atEndOfFile());
    EXPECT_EQ(runErrorOf([&] { reader.readField(); }), kInputPastEnd);
}

struct LineCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextFileReader, ReadLineSequences) {
    const LineCase cases[] = {
        {"cr lf", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"lf alone ends a line", "ab\ncd\n", {"ab", "cd"}},
        {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lf lines", "\n\nz\n", {"", "", "z"}},
        {"tabs kept in lines", "a\tb\n", {"a\tb"}},
        {"no final line end", "one\r\nlast", {"one", "last"}},
        {"cr without lf", "x\ry\r\n", {"x", "y"}},
        {"empty lines", "\r\n\r\nz\r\n", {"", "", "z"}},
        {"ctrl-z",
         std::string("a\x1A"
                     "b\r\n"),
         {"a"}},
        {"blanks kept", "  a b  \r\n", {"  a b  "}},
        {"cp437 bytes",
         "25\xF8"
         "C\r\n",
         {"25\xF8"
          "C"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("f.txt", c.bytes);
        TextFileReader reader(contextFor(dir), "f.txt");
        std::vector<std::string> lines;
        while (!reader.atEndOfFile()) lines.push_back(reader.readLine());
        EXPECT_EQ(lines, c.lines) << c.label;
        EXPECT_EQ(runErrorOf([&] { reader.readLine(); }), kInputPastEnd) << c.label;
    }
}

TEST(TextFileReader, LinesAndFieldsMix) {
    test::TempDir dir;
    dir.write("f.aws", "Stage table\r\n 2 \r\n 10 \t 20 \r\n");
    TextFileReader reader(contextFor(dir), "f.aws");
    EXPECT_EQ(reader.readLine(), "Stage table");
    EXPECT_EQ(reader.readField(), 2.0f);
    EXPECT_EQ(reader.readField(), 10.0f);
    EXPECT_EQ(reader.readField(), 20.0f);
    EXPECT_TRUE(reader.atEndOfFile());
}

// The CR ends the first 64 KiB buffer and its LF starts the next one.
TEST(TextFileReader, LineEndAcrossTheBufferBoundary) {
    const std::string bytes = "7" + std::string(65534, ' ') + "\r\n8\r\n";
    ASSERT_EQ(bytes[65535], '\r');
    test::TempDir dir;
    dir.write("f.txt", bytes);
    EXPECT_EQ(readAllFields(dir.path(), "f.txt"), (std::vector<float>{7, 8}));

    TextFileReader reader(contextFor(dir), "f.txt");
    EXPECT_EQ(reader.readLine(), bytes.substr(0, 65535));
    EXPECT_EQ(reader.readLine(), "8");
    EXPECT_TRUE(reader.atEndOfFile());
}

// A field that the end of the read buffer cuts in two is read whole, however
// it falls on the boundary.
TEST(TextFileReader, FieldAcrossTheBufferBoundary) {
    for (std::size_t start = 65528; start <= 65537; ++start) {
        const std::string bytes = std::string(start, ' ') + "-12.5E-1 3\r\n";
        test::TempDir dir;
        dir.write("f.txt", bytes);
        EXPECT_EQ(readAllFields(dir.path(), "f.txt"), (std::vector<float>{-1.25f, 3})) << start;
    }
}

// Station records read three fields at once where they can be: the end of
// the buffer falls at every place of a record in turn, its CR LF included.
TEST(TextFileReader, RecordsOfThreeAcrossTheBufferBoundary) {
    const std::string record = " 4  69  1.037258E-03 \r\n";
    std::string records;
    while (records.size() < 70000) records += record;
    for (std::size_t pad = 0; pad < record.size(); ++pad) {
        test::TempDir dir;
        dir.write("f.txt", std::string(pad, ' ') + "\r\n" + records);
        const ReadOutcome three = readFields(dir.path(), "f.txt", true);
        EXPECT_EQ(three, readFields(dir.path(), "f.txt", false)) << pad;
        EXPECT_EQ(three.values.size(), 1 + 3 * (records.size() / record.size())) << pad;
    }
}

TEST(TextFileReader, ManyRecordsStreamThrough) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += std::to_string(i % 50 - 10) + " " + std::to_string(i % 101) + " .5\r\n";
    test::TempDir dir;
    dir.write("big.crs", bytes);
    TextFileReader reader(contextFor(dir), "big.crs");
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(reader.readField(), static_cast<float>(i % 50 - 10)) << i;
        ASSERT_EQ(reader.readField(), static_cast<float>(i % 101)) << i;
        ASSERT_EQ(reader.readField(), 0.5f) << i;
    }
    EXPECT_TRUE(reader.atEndOfFile());
}

// A 10 MB field keeps its magnitude (clamped to the float range) and the
// reader goes on after it.
TEST(TextFileReader, HugeFieldsAndLines) {
    const std::string digits = "1" + std::string(10'000'000, '0');
    test::TempDir dir;
    dir.write("f.txt", digits + " 5\r\n" + digits + "\r\n");
    TextFileReader reader(contextFor(dir), "f.txt");
    EXPECT_EQ(reader.readField(), std::numeric_limits<float>::max());
    EXPECT_EQ(reader.readField(), 5.0f);
    EXPECT_EQ(reader.readLine().size(), digits.size());
    EXPECT_TRUE(reader.atEndOfFile());
}

TEST(TextFileReader, OpenFailures) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    const FileContext files = contextFor(dir);
    EXPECT_EQ(runErrorOf([&] { TextFileReader r(files, "missing.crs"); }), kFileNotFound);
    EXPECT_EQ(runErrorOf([&] { TextFileReader r(files, "nodir/missing.crs"); }), kPathNotFound);
    EXPECT_EQ(runErrorOf([&] { TextFileReader r(files, "sub"); }), kPathFileAccessError);
    EXPECT_EQ(runErrorOf([&] { TextFileReader r(files, ""); }), kBadFileName);
}

// A FIFO, a device or a socket is refused at once, without waiting for a
// writer or reading for ever; a link to a regular file is followed.
TEST(TextFileReader, OnlyRegularFilesAreRead) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.crs").c_str(), 0600), 0);
    dir.write("real.crs", "20 60 1\r\n");
    fs::create_symlink(dir.path() / "real.crs", dir.path() / "link.crs");
    fs::create_symlink("/dev/zero", dir.path() / "zero.crs");
    const FileContext files = contextFor(dir);
    for (const char* name : {"pipe.crs", "/dev/zero", "zero.crs", "/dev/null"})
        EXPECT_EQ(runErrorOf([&] { TextFileReader r(files, name); }), std::string(name) + " is not a regular file");
    EXPECT_EQ(readAllFields(dir.path(), "link.crs"), (std::vector<float>{20, 60, 1}));
}

TEST(TextFileReader, UnreadableFileIsPermissionDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    test::TempDir dir;
    const auto path = dir.write("locked.txt", "1\r\n");
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(runErrorOf([&] { TextFileReader r(contextFor(dir), "locked.txt"); }), kPermissionDenied);
}

TEST(FileContext, ResolvesReadsWithDataDirFallback) {
    test::TempDir work;
    test::TempDir data;
    work.write("both.dft", "work\r\n");
    data.write("both.dft", "data\r\n");
    data.write("only.crs", "1\r\n");
    const FileContext files{work.path(), data.path()};

    EXPECT_EQ(files.resolveForRead("both.dft"), work.path() / "both.dft");
    EXPECT_EQ(files.resolveForRead("only.crs"), data.path() / "only.crs");
    EXPECT_EQ(files.resolveForRead("none.crs"), work.path() / "none.crs");
    EXPECT_EQ(files.resolveForRead("/abs/x.crs"), fs::path("/abs/x.crs"));
    EXPECT_EQ(files.resolveForWrite("only.crs"), work.path() / "only.crs");
    EXPECT_EQ(files.resolveForWrite("/abs/x.aws"), fs::path("/abs/x.aws"));
    const FileContext noData{work.path(), {}};
    EXPECT_EQ(noData.resolveForRead("only.crs"), work.path() / "only.crs");

    TextFileReader reader(files, "only.crs");
    EXPECT_EQ(reader.readField(), 1.0f);
    EXPECT_EQ(runErrorOf([&] { TextFileReader r(noData, "only.crs"); }), kFileNotFound);
}

// The files left in a directory besides the ones named.
std::vector<std::string> strayFiles(const fs::path& dir, const std::vector<std::string>& known) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) stray.push_back(name);
    }
    return stray;
}

TEST(TextFileWriter, RecordsWithZonesAndLineEnds) {
    test::TempDir dir;
    {
        TextFileWriter out(contextFor(dir), "f.dft");
        out.number(10).zone().number(30).endRecord();
        out.text("abc").zone().integer(-3).endRecord();
        out.text("exactly 14 chr").zone().text("x").endRecord();
        out.zone().number(0.5f).number(-2).endRecord();
        out.close();
    }
    const std::string expected = std::string(" 10 ") + std::string(10, ' ') + " 30 \r\n" + "abc" +
                                 std::string(11, ' ') + "-3 \r\n" + "exactly 14 chr" + std::string(14, ' ') + "x\r\n" +
                                 std::string(14, ' ') + " .5 -2 \r\n";
    EXPECT_EQ(dir.read("f.dft"), expected);
    EXPECT_TRUE(strayFiles(dir.path(), {"f.dft"}).empty());
}

TEST(TextFileWriter, WhatIsWrittenReadsBack) {
    test::TempDir dir;
    const std::vector<float> values{10, -30.25f, 0.001f, 1234567, 1.5e10f, 1e-8f, -0.5f, 0};
    {
        TextFileWriter out(contextFor(dir), "round.aws");
        out.text("header").endRecord();
        for (std::size_t i = 0; i < values.size(); ++i) {
            out.number(values[i]);
            if (i % 2 == 0) out.zone();
        }
        out.endRecord().close();
    }
    TextFileReader in(contextFor(dir), "round.aws");
    EXPECT_EQ(in.readLine(), "header");
    for (float v : values) EXPECT_EQ(in.readField(), v);
    EXPECT_TRUE(in.atEndOfFile());
}

TEST(TextFileWriter, TargetChangesOnlyAtClose) {
    test::TempDir dir;
    dir.write("f.dft", "old\r\n");
    fs::permissions(dir.path() / "f.dft", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TextFileWriter out(contextFor(dir), "f.dft");
    out.text("new").endRecord();
    EXPECT_EQ(dir.read("f.dft"), "old\r\n");
    out.close();
    EXPECT_EQ(dir.read("f.dft"), "new\r\n");
    EXPECT_EQ(fs::status(dir.path() / "f.dft").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(strayFiles(dir.path(), {"f.dft"}).empty());
}

TEST(TextFileWriter, WithoutCloseTheOldFileStaysWhole) {
    test::TempDir dir;
    dir.write("f.dft", "old\r\n");
    {
        TextFileWriter out(contextFor(dir), "f.dft");
        out.text(std::string(200000, 'x')).endRecord();
    }
    EXPECT_EQ(dir.read("f.dft"), "old\r\n");
    EXPECT_TRUE(strayFiles(dir.path(), {"f.dft"}).empty());
}

TEST(TextFileWriter, TargetThatIsADirectoryFails) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "f.aws");
    dir.write("f.aws/keep.txt", "kept");
    EXPECT_EQ(runErrorOf([&] { TextFileWriter out(contextFor(dir), "f.aws"); }), kPathFileAccessError);
    EXPECT_EQ(dir.read("f.aws/keep.txt"), "kept");
    EXPECT_TRUE(strayFiles(dir.path(), {"f.aws"}).empty());
}

// The rename at close fails when a directory has taken the target's place:
// the error is reported, the temporary goes and the directory is untouched.
TEST(TextFileWriter, FailedCloseThrowsAndRemovesTheTemporary) {
    test::TempDir dir;
    dir.write("f.aws", "old\r\n");
    TextFileWriter out(contextFor(dir), "f.aws");
    out.text("new").endRecord();
    fs::remove(dir.path() / "f.aws");
    fs::create_directory(dir.path() / "f.aws");
    dir.write("f.aws/keep.txt", "kept");
    EXPECT_EQ(runErrorOf([&] { out.close(); }), kPathFileAccessError);
    EXPECT_EQ(dir.read("f.aws/keep.txt"), "kept");
    EXPECT_TRUE(strayFiles(dir.path(), {"f.aws"}).empty());
    EXPECT_NE(runErrorOf([&] { out.text("more"); }), "");
}

TEST(TextFileWriter, MissingDirectoryIsPathNotFound) {
    test::TempDir dir;
    EXPECT_EQ(runErrorOf([&] { TextFileWriter out(contextFor(dir), "nodir/f.aws"); }), kPathNotFound);
    EXPECT_EQ(runErrorOf([&] { TextFileWriter out(contextFor(dir), ""); }), kBadFileName);
}

TEST(TextFileWriter, ProtectedTargetsAreRefusedAndKept) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    test::TempDir dir;
    fs::create_directory(dir.path() / "ro");
    dir.write("ro/f.dft", "old\r\n");
    dir.write("locked.dft", "old\r\n");
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(dir.path() / "locked.dft", fs::perms::owner_read);
    EXPECT_EQ(runErrorOf([&] { TextFileWriter out(contextFor(dir), "ro/f.dft"); }), kPermissionDenied);
    EXPECT_EQ(runErrorOf([&] { TextFileWriter out(contextFor(dir), "locked.dft"); }), kPermissionDenied);
    EXPECT_EQ(dir.read("ro/f.dft"), "old\r\n");
    EXPECT_EQ(dir.read("locked.dft"), "old\r\n");
}

TEST(FileErrorMessage, MapsErrnoValues) {
    const struct {
        int err;
        const char* message;
    } cases[] = {
        {ENOENT, kFileNotFound},      {ENOTDIR, kPathNotFound},    {EACCES, kPermissionDenied},
        {EPERM, kPermissionDenied},   {EROFS, kPermissionDenied},  {ENOSPC, kDiskFull},
        {EDQUOT, kDiskFull},          {EFBIG, kDiskFull},          {EISDIR, kPathFileAccessError},
        {ENAMETOOLONG, kBadFileName}, {EINVAL, kBadFileName},      {EMFILE, "Too many files"},
        {ENFILE, "Too many files"},   {EIO, kPathFileAccessError}, {EBUSY, kPathFileAccessError},
    };
    for (const auto& c : cases) EXPECT_EQ(fileErrorMessage(c.err), c.message) << c.err;
}

// A process id that surely no longer runs: a child that has ended and been reaped.
pid_t endedProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(StaleTemporaries, OnlyThoseOfEndedProcessesAreRemoved) {
    test::TempDir dir;
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    for (const std::string& name : {".OLD.AWS.tmp-" + dead, ".tembrix.dft.tmp-" + alive, ".x.tmp-" + own,
                                    "visible.tmp-" + dead, ".x.tmp-" + dead + "a", std::string("OLD.AWS")})
        dir.write(name, "1\r\n");
    fs::create_directory(dir.path() / (".dir.tmp-" + dead));
    removeStaleTemporaries(dir.path());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = {".dir.tmp-" + dead, ".tembrix.dft.tmp-" + alive,
                                     ".x.tmp-" + own,    ".x.tmp-" + dead + "a",
                                     "OLD.AWS",          "visible.tmp-" + dead};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
}

}  // namespace
}  // namespace tembrix
