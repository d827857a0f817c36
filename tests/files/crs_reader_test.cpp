#include "files/crs_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

std::vector<CrsRecord> readAll(const test::TempDir& dir, const std::string& name) {
    CrsReader reader(FileContext{dir.path(), {}}, name);
    std::vector<CrsRecord> records;
    while (auto r = reader.next()) records.push_back(*r);
    reader.close();
    return records;
}

std::string errorOf(const test::TempDir& dir, const std::string& name) {
    try {
        readAll(dir, name);
    } catch (const RunError& e) {
        return e.what();
    }
    return "no error";
}

struct Layout {
    const char* what;
    const char* bytes;
};

TEST(CrsReader, ReadsOneRecordWhateverItsSeparators) {
    const Layout layouts[] = {
        {"blanks", "12 65 .25\r\n"},
        {"commas", "12,65,.25\r\n"},
        {"third number on the next line", "12 65\r\n.25\r\n"},
        {"one number per line", "12\r\n65\r\n.25\r\n"},
        {"no line end after the last record", "12   65   0.25"},
        {"Ctrl-Z after the last record",
         "12 65 .25\r\n\x1A"
         "99 99 99\r\n"},
    };
    for (const auto& l : layouts) {
        test::TempDir dir;
        dir.write("a.crs", l.bytes);
        const auto records = readAll(dir, "a.crs");
        ASSERT_EQ(records.size(), 1u) << l.what;
        EXPECT_EQ(records[0].temperature, 12.0f) << l.what;
        EXPECT_EQ(records[0].humidity, 65.0f) << l.what;
        EXPECT_EQ(records[0].probability, 0.25f) << l.what;
    }
}

TEST(CrsReader, PassesValuesOnAsRead) {
    test::TempDir dir;
    dir.write("a.crs", "-12 105 0\r\n40 100 -.5\r\n-3.5 0 1E-2\r\n");
    const auto r = readAll(dir, "a.crs");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].temperature, -12.0f);
    EXPECT_EQ(r[0].humidity, 105.0f);
    EXPECT_EQ(r[0].probability, 0.0f) << "an empty cell is returned like any other";
    EXPECT_EQ(r[1].probability, -0.5f);
    EXPECT_EQ(r[2].temperature, -3.5f);
    EXPECT_EQ(r[2].probability, 0.01f);
}

TEST(CrsReader, EmptyFileHasNoRecord) {
    test::TempDir dir;
    dir.write("empty.crs", "");
    EXPECT_TRUE(readAll(dir, "empty.crs").empty());
}

TEST(CrsReader, TextInPlaceOfANumberReadsAsZero) {
    test::TempDir dir;
    dir.write("a.crs", "12 abc 0.3\r\nx y z\r\n");
    const auto r = readAll(dir, "a.crs");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].temperature, 12.0f);
    EXPECT_EQ(r[0].humidity, 0.0f);
    EXPECT_EQ(r[0].probability, 0.3f);
    EXPECT_EQ(r[1].temperature, 0.0f);
    EXPECT_EQ(r[1].probability, 0.0f);
}

TEST(CrsReader, DamagedFilesFailWithTheSystemsMessages) {
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"ends after a record's first number", "12 65 .25\r\n13\r\n"},
        {"ends after a record's second number", "12 65 .25\r\n13 70"},
        {"an empty line after the last record", "12 65 .25\r\n\r\n"},
        {"a stray fourth number", "12 65 .25 9\r\n"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("bad.crs", c.bytes);
        EXPECT_EQ(errorOf(dir, "bad.crs"), kInputPastEnd) << c.what;
    }
    test::TempDir dir;
    EXPECT_EQ(errorOf(dir, "missing.crs"), kFileNotFound);
}

TEST(CrsReader, OpensTheNameUnchangedInTheWorkingDirectoryFirst) {
    test::TempDir work;
    test::TempDir data;
    work.write("r692a28.crs", "1 2 3\r\n");
    data.write("r692a28.crs", "4 5 6\r\n");
    data.write("only_here.crs", "7 8 9\r\n");
    const FileContext files{work.path(), data.path()};
    CrsReader a(files, "r692a28.crs");
    EXPECT_EQ(a.next()->temperature, 1.0f);
    a.close();
    CrsReader b(files, "only_here.crs");
    EXPECT_EQ(b.next()->temperature, 7.0f) << "a station file missing here is looked up in the data directory";
}

// Current resident memory of this process in kB.
long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

TEST(CrsReader, StreamsAMillionRecordsInConstantMemory) {
    test::TempDir dir;
    const int kRecords = 1'000'000;
    {
        std::ofstream out(dir.path() / "big.crs", std::ios::binary);
        for (int i = 0; i < kRecords; ++i) out << (i / 20000 - 10) << ' ' << (i % 101) << " .01\r\n";
    }
    const long before = residentKb();
    ASSERT_GT(before, 0);
    CrsReader reader(FileContext{dir.path(), {}}, "big.crs");
    long peak = before;
    int count = 0;
    float last = -100;
    bool ordered = true;
    while (auto r = reader.next()) {
        ordered = ordered && r->temperature >= last;
        last = r->temperature;
        if (++count % 100'000 == 0) peak = std::max(peak, residentKb());
    }
    EXPECT_EQ(count, kRecords);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, 39.0f);
    // The file is about 12 MB; reading it must not hold it.
    EXPECT_LT(peak - before, 2048) << "resident memory grew by " << (peak - before) << " kB";
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

std::vector<float> temperatures(CrsRecords::Pass pass, float stopAbove = 1e30f) {
    std::vector<float> out;
    while (const CrsRecord* r = pass.next()) {
        out.push_back(r->temperature);
        if (r->temperature > stopAbove) break;
    }
    return out;
}

// The passes of one visit share one read: a pass that stopped early leaves
// the rest to the next one, every pass sees the records from the first, and
// a change of the file after the read is not seen. A file of more records
// than are kept is read afresh by each later pass.
TEST(CrsRecords, PassesShareOneReadOfTheFile) {
    for (const std::size_t limit : {CrsRecords::kKeptLimit, std::size_t{2}}) {
        test::TempDir dir;
        dir.write("s.crs", "1 50 .5\r\n2 50 .5\r\n3 50 .5\r\n4 50 .5\r\n");
        CrsRecords records(FileContext{dir.path(), {}}, "s.crs", limit);
        EXPECT_EQ(temperatures(records.pass(), 2.5f), (std::vector<float>{1, 2, 3}));
        dir.write("s.crs", "9 50 .5\r\n");
        const std::vector<float> after = temperatures(records.pass());
        if (limit == 2)
            EXPECT_EQ(after, (std::vector<float>{9}));
        else
            EXPECT_EQ(after, (std::vector<float>{1, 2, 3, 4}));
    }
}

// A damaged end fails only the pass that reads up to it, at that record.
TEST(CrsRecords, ADamagedEndFailsWhereAPassReachesIt) {
    test::TempDir dir;
    dir.write("d.crs", "1 50 .5\r\n2 50 .5\r\n3 50\r\n");
    CrsRecords records(FileContext{dir.path(), {}}, "d.crs");
    EXPECT_EQ(temperatures(records.pass(), 1.5f), (std::vector<float>{1, 2}));
    CrsRecords::Pass pass = records.pass();
    ASSERT_NE(pass.next(), nullptr);
    ASSERT_NE(pass.next(), nullptr);
    try {
        pass.next();
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), kInputPastEnd);
    }
    CrsRecords missing(FileContext{dir.path(), {}}, "none.crs");
    EXPECT_THROW(missing.pass(), RunError);
}

}  // namespace
}  // namespace tembrix
