#include "tools/prep_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "charts/effectiveness_indices.h"
#include "files/crs_reader.h"
#include "files/prb_file.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

const std::filesystem::path kWeather = TEMBRIX_WEATHER;

struct PrepRun {
    int status;
    std::string out, err;
};

PrepRun prep(std::vector<std::string> args, std::chrono::milliseconds delay = kProgressDelay) {
    std::ostringstream out, err;
    int status = runPrep(args, out, err, delay);
    return {status, out.str(), err.str()};
}

// The hours of a shipped weather file, counted straight from its text: the
// CSV fields by position, values rounded to nearest with halves to even.
struct RawCounts {
    std::int64_t valid = 0;
    std::map<std::pair<int, int>, std::int64_t> cells;
    std::map<int, std::int64_t> temperatures, humidities;
};

RawCounts countRaw(const std::filesystem::path& path, int skipLines, std::size_t tField, std::size_t rhField) {
    RawCounts counts;
    std::ifstream in(path);
    std::string line;
    for (int i = 0; i < skipLines; ++i) std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string x; std::getline(s, x, ',');) f.push_back(x);
        double t = std::stod(f[tField]), rh = std::stod(f[rhField]);
        if (t >= 99.9 || rh >= 999 || t <= -9900 || rh <= -9900 || rh < 0 || rh > 100) continue;
        int tc = int(std::nearbyint(t)), rc = int(std::nearbyint(rh));
        ++counts.valid;
        ++counts.cells[{tc, rc}];
        ++counts.temperatures[tc];
        ++counts.humidities[rc];
    }
    return counts;
}

// Read through the program's own readers.
std::vector<CrsRecord> readCrs(const std::filesystem::path& dir, const std::string& name) {
    CrsReader in(FileContext{dir, {}}, name);
    std::vector<CrsRecord> cells;
    while (auto r = in.next()) cells.push_back(*r);
    return cells;
}

struct PrbRead {
    std::vector<std::pair<float, float>> pairs;  // as the charts read them
    std::vector<std::pair<float, float>> lines;  // as the look-ups read them
    bool endedByRule = false;
};

PrbRead readPrb(const std::filesystem::path& dir, const std::string& name) {
    PrbRead r;
    const FileContext files{dir, {}};
    PrbPairReader pairs(files, name);
    PrbPair first = pairs.first();
    r.pairs.push_back({first.classValue, first.probability});
    while (auto p = pairs.next()) r.pairs.push_back({p->classValue, p->probability});
    r.endedByRule = !pairs.endedAtFileEnd();
    PrbLineReader lines(files, name);
    while (auto p = lines.next()) r.lines.push_back({p->classValue, p->probability});
    return r;
}

// The PRB file's classes: ascending whole units, summing to 100, read alike
// by both readers, and ended by the rule line.
void checkPrb(const std::filesystem::path& dir, const std::string& name) {
    SCOPED_TRACE(name);
    PrbRead r = readPrb(dir, name);
    ASSERT_FALSE(r.pairs.empty());
    EXPECT_TRUE(r.endedByRule);
    EXPECT_EQ(r.pairs, r.lines);
    double sum = 0;
    for (std::size_t i = 0; i < r.pairs.size(); ++i) {
        sum += r.pairs[i].second;
        EXPECT_EQ(r.pairs[i].first, std::round(r.pairs[i].first));
        if (i) {
            EXPECT_GT(r.pairs[i].first, r.pairs[i - 1].first);
        }
    }
    EXPECT_NEAR(sum, 100.0, 0.01);
    EXPECT_GT(r.pairs.front().second, 0.0f);
    EXPECT_GT(r.pairs.back().second, 0.0f);
}

struct WeatherCase {
    const char* file;
    const char* code;
    int skipLines;
    std::size_t tField, rhField;
};

class PrepOnShippedWeather : public ::testing::TestWithParam<WeatherCase> {};

TEST_P(PrepOnShippedWeather, WritesFiveFilesTheProgramReads) {
    const WeatherCase& c = GetParam();
    test::TempDir dir;
    auto out = dir.path() / "OUT";
    // As recorded: each hour in the class of its own values, as counted here.
    PrepRun run = prep({"--station", c.code, "--out", out.string(), "--as-recorded", (kWeather / c.file).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string code = c.code;
    const std::string crs = code + "a28.crs";
    EXPECT_NE(run.out.find("8760 hours read, 8760 valid, 0 skipped"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("City / User and type " + crs), std::string::npos) << run.out;

    RawCounts raw = countRaw(kWeather / c.file, c.skipLines, c.tField, c.rhField);
    ASSERT_EQ(raw.valid, 8760);

    // WEI of PS 20-30 degC, 50-80 %, summed as the index pass sums it.
    float wei = weiOnlyPass(FileContext{out, {}}, crs, ProductionSpace{20.0f, 30.0f, 50.0f, 80.0f});
    std::int64_t inside = 0;
    for (const auto& [cell, n] : raw.cells)
        if (cell.first >= 20 && cell.first <= 30 && cell.second >= 50 && cell.second <= 80) inside += n;
    EXPECT_NEAR(wei, 100.0 * double(inside) / double(raw.valid), 0.01);
    EXPECT_GT(inside, 1000);

    // Every occupied cell once, ascending, with its share of the hours.
    std::vector<CrsRecord> cells = readCrs(out, crs);
    ASSERT_EQ(cells.size(), raw.cells.size());
    auto expected = raw.cells.begin();
    for (const CrsRecord& cell : cells) {
        EXPECT_EQ(cell.temperature, float(expected->first.first));
        EXPECT_EQ(cell.humidity, float(expected->first.second));
        EXPECT_NEAR(cell.probability, 100.0 * double(expected->second) / double(raw.valid), 1e-6);
        ++expected;
    }

    for (const char* suffix : {"a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"}) checkPrb(out, code + suffix);

    // Temperature and humidity classes carry the raw shares to 4 decimals.
    for (auto [suffix, counts] : {std::pair{"a28.PRB", &raw.temperatures}, std::pair{"a43.PRB", &raw.humidities}}) {
        PrbRead prb = readPrb(out, code + suffix);
        for (const auto& [k, p] : prb.pairs) {
            auto it = counts->find(int(k));
            double share = it == counts->end() ? 0.0 : 100.0 * double(it->second) / double(raw.valid);
            EXPECT_NEAR(p, share, 0.00005 + 1e-6) << suffix << " class " << k;
        }
        EXPECT_EQ(prb.pairs.front().first, float(counts->begin()->first));
        EXPECT_EQ(prb.pairs.back().first, float(counts->rbegin()->first));
    }

    std::vector<std::string> head = test::crlfLines(test::readFile(out / (code + "TWB.PRB")));
    ASSERT_GE(head.size(), 3u);
    EXPECT_TRUE(head[0].starts_with("Station " + code + ": ")) << head[0];
    EXPECT_EQ(head[1], "Source: " + std::string(c.file) + "; 8760 hours read, 8760 valid");
    // Whole degrees Fahrenheit binned as recorded, as the line says.
    EXPECT_EQ(head[2],
              "Made by tembrix-prep from the hourly values, readings as recorded: wet bulb temperature, % of hours "
              "per 1 \xF8"
              "C class");
    EXPECT_EQ(head.back(), "------ --------");
}

INSTANTIATE_TEST_SUITE_P(Files, PrepOnShippedWeather,
                         ::testing::Values(WeatherCase{"FL-Miami_Intl_Ap.tmy3", "mia1", 2, 31, 37},
                                           WeatherCase{"USA_TX_Houston.epw", "hou1", 8, 6, 8}));

TEST(Prep, PoolsSeveralFiles) {
    test::TempDir dir;
    PrepRun run = prep({"--station", "pool", "--out", dir.path().string(), (kWeather / "USA_TX_Houston.epw").string(),
                        (kWeather / "FL-Miami_Intl_Ap.tmy3").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Station pool: 17520 valid hours of 17520 read"), std::string::npos) << run.out;
    std::vector<std::string> head = test::crlfLines(dir.read("poola28.PRB"));
    EXPECT_EQ(head[1], "Source: USA_TX_Houston.epw, FL-Miami_Intl_Ap.tmy3; 17520 hours read, 17520 valid");
    checkPrb(dir.path(), "poola43.PRB");
}

// A FIFO or a pipe is read as a file is (the program itself refuses them):
// a weather file streamed in by another program gives the files of the file.
TEST(Prep, ReadsAFifoAsTheFileItCarries) {
    test::TempDir dir, direct;
    const auto fifo = dir.path() / "stream.epw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string epw = test::readFile(kWeather / "USA_TX_Houston.epw");
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << epw;
    });
    const PrepRun run = prep({"--station", "pipe", "--out", (dir.path() / "out").string(), fifo.string()});
    writer.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Station pipe: 8760 valid hours of 8760 read"), std::string::npos) << run.out;
    const PrepRun file =
        prep({"--station", "pipe", "--out", direct.path().string(), (kWeather / "USA_TX_Houston.epw").string()});
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(test::readFile(dir.path() / "out" / "pipea28.crs"), direct.read("pipea28.crs"));
}

TEST(Prep, MalformedInputStopsWithFileAndLineAndWritesNothing) {
    test::TempDir dir;
    auto good = kWeather / "USA_TX_Houston.epw";
    auto bad = dir.write("bad.csv", "temp,rh\n20,50\n21,fifty\n");
    auto out = dir.path() / "OUT";
    PrepRun run = prep({"--station", "bad1", "--out", out.string(), "--temp-col", "temp", "--rh-col", "rh",
                        good.string(), bad.string()});
    EXPECT_EQ(run.status, 1);
    // After the summary of the good file.
    EXPECT_TRUE(run.err.ends_with("\n" + bad.string() + ":3: rh 'fifty' is not a number\n")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));

    // Into a folder with an older set: the old files stay as they were.
    std::filesystem::create_directory(out);
    std::ofstream(out / "bad1a28.crs") << "old";
    run = prep({"--station", "bad1", "--out", out.string(), "--temp-col", "temp", "--rh-col", "rh", bad.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::readFile(out / "bad1a28.crs"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}

// The five files of a run, by name.
std::map<std::string, std::string> stationFiles(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename()] = test::readFile(e.path());
    return files;
}

// A file large enough to be read in chunks gives on many threads the files,
// summary and faults of one thread, whatever line the chunks start on.
TEST(Prep, ManyThreadsMakeTheFilesOfOne) {
    test::TempDir dir;
    const std::string epw = test::readFile(kWeather / "USA_TX_Houston.epw");
    std::size_t headerEnd = 0;
    for (int i = 0; i < 8; ++i) headerEnd = epw.find('\n', headerEnd) + 1;
    std::string years = epw.substr(0, headerEnd);
    for (int i = 0; i < 7; ++i) years += epw.substr(headerEnd);
    std::string csv = "time,temperature,\"humidity\",pressure\r\n";
    for (int i = 0; csv.size() < (9u << 20); ++i)
        csv += "2001-0" + std::to_string(1 + i % 9) + "-01 " + std::to_string(10 + i % 14) + ":00," +
               std::to_string(i % 61 - 20) + "." + std::to_string(i % 7) + ",\"" + std::to_string(i % 101) + "\"," +
               (i % 5 ? std::to_string(1000 + i % 30) : "") + "\r\n";
    const auto bigEpw = dir.write("years.epw", years);
    const auto bigCsv = dir.write("rows.csv", csv);
    const auto badCsv = dir.write("bad.csv", csv + csv.substr(csv.size() / 2) + "t,x,1,2\r\n" + csv.substr(30));

    const std::vector<std::vector<std::string>> runs = {
        {bigEpw.string()},
        {"--months", "6-9", "--hours", "8-17", bigEpw.string()},
        {"--time-col", "time", "--months", "3-5", bigCsv.string()},
        {badCsv.string()},
    };
    for (const auto& inputs : runs) {
        std::map<std::string, std::string> one;
        std::string oneOut, oneErr;
        for (const char* threads : {"1", "5"}) {
            const auto out = dir.path() / ("out" + std::string(threads));
            std::vector<std::string> args = {"--threads", threads, "--station", "many", "--out", out.string()};
            args.insert(args.end(), inputs.begin(), inputs.end());
            const PrepRun run = prep(args, std::chrono::hours(1));  // no progress line
            const auto files = std::filesystem::exists(out) ? stationFiles(out) : std::map<std::string, std::string>{};
            if (std::string(threads) == "1") {
                one = files;
                oneOut = run.out;
                oneErr = run.err;
                continue;
            }
            EXPECT_EQ(files, one) << inputs.back() << " on " << threads << " threads";
            EXPECT_EQ(run.err, oneErr) << threads;
            std::string sameOut = run.out;
            const std::string dirText = out.string();
            for (auto at = sameOut.find(dirText); at != std::string::npos; at = sameOut.find(dirText))
                sameOut.replace(at, dirText.size(), (dir.path() / "out1").string());
            EXPECT_EQ(sameOut, oneOut) << threads;
            std::filesystem::remove_all(out);
        }
        EXPECT_EQ(one.size(), inputs.back() == badCsv.string() ? 0u : 5u);
        std::filesystem::remove_all(dir.path() / "out1");
    }
    const std::size_t badLine =
        static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n') +
                                 std::count(csv.begin() + static_cast<long>(csv.size() / 2), csv.end(), '\n')) +
        1;
    const PrepRun bad =
        prep({"--threads", "4", "--station", "many", "--out", (dir.path() / "b").string(), badCsv.string()},
             std::chrono::hours(1));
    EXPECT_EQ(bad.err, badCsv.string() + ":" + std::to_string(badLine) + ": temperature 'x' is not a number\n");
}

TEST(Prep, NoValidHoursWritesNothing) {
    test::TempDir dir;
    auto in = dir.write("empty.csv", "temp,rh\nNA,50\n20,\n");
    PrepRun run = prep({"--station", "none", "--out", (dir.path() / "OUT").string(), "--temp-col", "temp", "--rh-col",
                        "rh", in.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no valid hours"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "OUT"));
}

TEST(Prep, UsageErrorsAndHelp) {
    const std::string in = (kWeather / "USA_TX_Houston.epw").string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--out", "x", in}, "--station is missing"},
        {{"--station", "ab/c", "--out", "x", in}, "--station wants 4 letters or digits, not 'ab/c'"},
        {{"--station", "abcde", "--out", "x", in}, "--station wants 4 letters or digits"},
        {{"--station", "abcd", in}, "--out is missing"},
        {{"--station", "abcd", "--out", "x"}, "no input files"},
        {{"--station", "abcd", "--out", "x", "--colour", in}, "unknown option --colour"},
        {{"--station", "abcd", "--out", "x", "--elevation", "high", in}, "--elevation wants metres"},
        {{"--station", "abcd", "--out", "x", "--elevation", "nan", in},
         "--elevation wants metres between -500 and 9000, not 'nan'"},
        {{"--station", "abcd", "--out", "x", "--elevation=-inf", in},
         "--elevation wants metres between -500 and 9000, not '-inf'"},
        {{"--station", "abcd", "--out"}, "--out needs a value"},
    };
    for (const Case& c : cases) {
        PrepRun run = prep(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    PrepRun help = prep({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tembrix-prep --station CODE --out DIR")) << help.out;
    for (const char* option : {"--temp-col", "--rh-col", "--pressure-col", "--elevation", "--station", "--out"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(Prep, ProgressOnlyOnceReadingTakesLonger) {
    test::TempDir dir;
    const std::string in = (kWeather / "USA_TX_Houston.epw").string();
    PrepRun quick = prep({"--station", "hou1", "--out", dir.path().string(), in});
    EXPECT_EQ(quick.err.find("\rreading"), std::string::npos) << quick.err;
    PrepRun slow = prep({"--station", "hou1", "--out", dir.path().string(), in}, std::chrono::milliseconds(0));
    EXPECT_EQ(slow.status, 0);
    EXPECT_TRUE(slow.err.starts_with("\rreading USA_TX_Houston.epw: 4096 rows")) << slow.err;
    // The line ends before the file's summary.
    EXPECT_NE(slow.err.find("\rreading USA_TX_Houston.epw: 8760 rows, done\nUSA_TX_Houston.epw: EPW,"),
              std::string::npos)
        << slow.err;
}

}  // namespace
}  // namespace tembrix
