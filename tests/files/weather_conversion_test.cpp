// Weather files typed under City / User: converted in the program into the
// five station files of the working directory and made the data set.
#include "files/weather_conversion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/start_up.h"
#include "files/block_digest.h"
#include "files/hour_filter.h"
#include "files/prb_file.h"
#include "files/station_files.h"
#include "host/host.h"
#include "host/key_script.h"
#include "screen/font.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

const fs::path kWeather = TEMBRIX_WEATHER;

TEST(WeatherConversion, NamesAndCodes) {
    const struct {
        const char* name;
        bool weather;
        const char* code;
    } cases[] = {
        {"USA_TX_Houston.epw", true, "usat"},
        {"FL-Miami_Intl_Ap.tmy3", true, "flmi"},
        {"ab.CSV", true, "ab00"},
        {"x-1.Epw", true, "x100"},
        {"r692a28.crs", false, "r692"},
        {"houston.epw.txt", false, "hous"},
        {"csv", false, "csv0"},
        {"_.tmy3", true, "0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWeatherFileName(c.name), c.weather) << c.name;
        EXPECT_EQ(weatherFileCode(c.name), c.code) << c.name;
    }
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WeatherConversion, ReusesItsOwnSetAndStepsAroundOthers) {
    test::TempDir dir;
    const fs::path epw = dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    const auto size = static_cast<std::int64_t>(fs::file_size(epw));
    std::vector<std::int64_t> progress;
    ConversionWatch watch;
    watch.progress = [&](std::int64_t read, std::int64_t total) {
        EXPECT_EQ(total, size);
        progress.push_back(read);
    };
    const ConvertedStation first = convertWeatherFile(epw, dir.path(), watch);
    EXPECT_EQ(first.code, "usat");
    EXPECT_EQ(first.dataFile, "usata28.crs");
    EXPECT_EQ(first.stationName, "HOUSTON, TX, USA");
    EXPECT_FALSE(first.reused);
    EXPECT_EQ(first.hours, 8760);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0) << "shown before anything is read";
    EXPECT_EQ(progress.back(), size);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"USA_TX_Houston.epw", "usatTWB.PRB", "usatWBD.PRB",
                                                             "usata28.PRB", "usata28.crs", "usata43.PRB"}));
    const std::string crs = dir.read("usata28.crs");

    // Chosen again, even after the weather file's time changed: its bytes are
    // those of the set, which is kept.
    fs::last_write_time(epw, fs::last_write_time(dir.path() / "usata28.crs") + std::chrono::seconds(5));
    const ConvertedStation again = convertWeatherFile(epw, dir.path());
    EXPECT_TRUE(again.reused);
    EXPECT_EQ(again.dataFile, "usata28.crs");
    EXPECT_EQ(again.stationName, "HOUSTON, TX, USA");
    EXPECT_EQ(again.hours, 8760);

    // Files of that code from another source are left alone: the next code.
    fs::create_directory(dir.path() / "sub");
    const fs::path other = dir.write("sub/USA_TX_Houston2.epw", test::readFile(epw));
    const ConvertedStation second = convertWeatherFile(other, dir.path());
    EXPECT_EQ(second.code, "usa1");
    EXPECT_EQ(dir.read("usata28.crs"), crs);
    EXPECT_EQ(readStationSource(FileContext{dir.path(), {}}, "usa1a28.PRB").files, "USA_TX_Houston2.epw");

    // A catalogue code is never taken, so the built-in stations stay as shipped.
    const fs::path taipei = dir.write("r692.csv", "temperature,humidity\n20,50\n21,60\n");
    EXPECT_EQ(convertWeatherFile(taipei, dir.path()).code, "r691");

    // Another file of the same name (another year of the same site, say):
    // its own code, and the first files stay.
    std::string half = test::readFile(epw);
    half.resize(half.find('\n', half.size() / 2) + 1);
    const fs::path namesake = dir.write("sub/USA_TX_Houston.epw", half);
    const ConvertedStation third = convertWeatherFile(namesake, dir.path());
    EXPECT_FALSE(third.reused);
    EXPECT_EQ(third.code, "usa2");
    EXPECT_LT(third.hours, 8760);
    EXPECT_EQ(dir.read("usata28.crs"), crs);
}

// The header lines of a PRB file: the station, the source, the method.
std::string methodLine(const fs::path& prb) { return test::crlfLines(test::readFile(prb)).at(2); }

// A file replaced between two openings is converted again: its bytes are
// another file's. Put back, the first file finds its own set again.
TEST(WeatherConversion, AFileReplacedBetweenTwoOpeningsIsConvertedAgain) {
    test::TempDir dir;
    const std::string whole = test::readFile(kWeather / "USA_TX_Houston.epw");
    std::string half = whole;
    half.resize(half.find('\n', half.size() / 2) + 1);
    const fs::path epw = dir.write("USA_TX_Houston.epw", whole);
    EXPECT_EQ(convertWeatherFile(epw, dir.path()).hours, 8760);
    dir.write("USA_TX_Houston.epw", half);
    // Older than the station files, as a copy with its time kept would be.
    fs::last_write_time(epw, fs::last_write_time(dir.path() / "usata28.crs") - std::chrono::seconds(60));
    const ConvertedStation replaced = convertWeatherFile(epw, dir.path());
    EXPECT_FALSE(replaced.reused);
    EXPECT_EQ(replaced.code, "usa1");
    EXPECT_LT(replaced.hours, 8760);
    dir.write("USA_TX_Houston.epw", whole);
    const ConvertedStation back = convertWeatherFile(epw, dir.path());
    EXPECT_TRUE(back.reused);
    EXPECT_EQ(back.code, "usat");
    EXPECT_EQ(back.hours, 8760);
}

// The file is opened once: replaced while it is being read, the conversion
// goes on with the bytes it opened, and its set carries their digest.
TEST(WeatherConversion, AFileReplacedWhileReadIsReadAsOpened) {
    test::TempDir dir, alone;
    const std::string whole = test::readFile(kWeather / "USA_TX_Houston.epw");
    const fs::path epw = dir.write("USA_TX_Houston.epw", whole);
    const ConvertedStation reference = convertWeatherFile(alone.write("USA_TX_Houston.epw", whole), alone.path());
    ConversionWatch watch;
    bool replaced = false;
    watch.progress = [&](std::int64_t, std::int64_t) {
        if (replaced) return;
        replaced = true;
        const fs::path other = dir.write("other.epw", whole.substr(0, whole.find('\n', whole.size() / 3) + 1));
        fs::rename(other, epw);
    };
    const ConvertedStation station = convertWeatherFile(epw, dir.path(), watch);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(station.hours, 8760);
    EXPECT_EQ(dir.read("usata28.crs"), alone.read(reference.dataFile));
    const std::string method = methodLine(dir.path() / "usata28.PRB");
    const std::string expected = methodLine(alone.path() / "usata28.PRB");
    EXPECT_EQ(method.substr(0, method.find("; set ")), expected.substr(0, expected.find("; set ")));
    // Opened again, the file now there is another's: converted anew.
    EXPECT_FALSE(convertWeatherFile(epw, dir.path()).reused);
}

// A large file is read in chunks on threads: its set names the digest of
// all its bytes. A set whose headers hold a digest of an earlier version's
// kind is no set of this identity: the file is converted again.
TEST(WeatherConversion, SetsNameTheDigestOfAllTheBytesAndEarlierDigestsAreNotOurs) {
    test::TempDir dir;
    const std::string year = test::readFile(kWeather / "USA_TX_Houston.epw");
    std::string text = year;
    std::size_t dataAt = 0;
    for (int line = 0; line < 8; ++line) dataAt = year.find('\n', dataAt) + 1;
    for (int y = 1; y < 7; ++y) text.append(year, dataAt);
    const fs::path epw = dir.write("USA_TX_Houston.epw", text);
    const ConvertedStation station = convertWeatherFile(epw, dir.path());
    EXPECT_EQ(station.hours, 7 * 8760);
    BlockDigest all;
    all.add(text.data(), text.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(joinBlockDigests(all.blocks())));
    const std::string method = methodLine(dir.path() / "usata28.PRB");
    EXPECT_TRUE(method.starts_with(std::string("Made by tembrix from the hourly values of file blocks ") + hex))
        << method;
    for (const char* prb : {"usata28.PRB", "usata43.PRB", "usatTWB.PRB", "usatWBD.PRB"}) {
        std::string file = dir.read(prb);
        file.replace(file.find("file blocks "), 12, "file ");
        dir.write(prb, file);
    }
    const ConvertedStation again = convertWeatherFile(epw, dir.path());
    EXPECT_FALSE(again.reused);
    EXPECT_EQ(again.hours, 7 * 8760);
    EXPECT_TRUE(convertWeatherFile(epw, dir.path()).reused);
}

// A set whose four headers name two sets (files of two conversions mixed),
// or whose CRS file is missing, is no whole set: converted again in place.
TEST(WeatherConversion, AMixedOrPartialSetIsConvertedAgain) {
    test::TempDir dir;
    const fs::path epw = dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    convertWeatherFile(epw, dir.path());
    const std::string crs = dir.read("usata28.crs");
    std::string prb = dir.read("usatWBD.PRB");
    const auto set = prb.find("; set ") + 6;
    prb[set] = prb[set] == '0' ? '1' : '0';
    dir.write("usatWBD.PRB", prb);
    const ConvertedStation mixed = convertWeatherFile(epw, dir.path());
    EXPECT_FALSE(mixed.reused);
    EXPECT_EQ(mixed.code, "usat");
    const std::string method = methodLine(dir.path() / "usata28.PRB");
    for (const char* name : {"usata43.PRB", "usatTWB.PRB", "usatWBD.PRB"})
        EXPECT_EQ(methodLine(dir.path() / name).substr(0, method.find(": ")), method.substr(0, method.find(": ")))
            << name;

    fs::remove(dir.path() / "usata28.crs");
    const ConvertedStation partial = convertWeatherFile(epw, dir.path());
    EXPECT_FALSE(partial.reused);
    EXPECT_EQ(partial.code, "usat");
    EXPECT_EQ(dir.read("usata28.crs"), crs);
    EXPECT_TRUE(convertWeatherFile(epw, dir.path()).reused);
}

// Links planted where earlier versions staged their files, or at the lock
// file's name, are never written through: the files they point to stay.
TEST(WeatherConversion, LinksAtStagingNamesAreNeverWrittenThrough) {
    test::TempDir dir, elsewhere;
    const fs::path victim = elsewhere.write("victim.txt", "precious\n");
    const fs::path epw = dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    for (const char* name : {"usata28.crs", "usata28.PRB", "usata43.PRB", "usatTWB.PRB", "usatWBD.PRB"}) {
        fs::create_symlink(victim, dir.path() / ("." + std::string(name) + ".part"));
        fs::create_symlink(victim, dir.path() / ("." + std::string(name) + ".part.tmp-" + std::to_string(::getpid())));
    }
    const ConvertedStation station = convertWeatherFile(epw, dir.path());
    EXPECT_EQ(station.code, "usat");
    EXPECT_EQ(elsewhere.read("victim.txt"), "precious\n");
    for (const std::string& name : namesIn(dir.path())) EXPECT_FALSE(name.ends_with(".part")) << name;

    // A link at the lock file's name is refused, and the code is not taken.
    test::TempDir locked;
    fs::create_symlink(victim, locked.path() / ".usat.lock");
    const fs::path again = locked.write("USA_TX_Houston.epw", test::readFile(epw));
    try {
        convertWeatherFile(again, locked.path());
        ADD_FAILURE() << "converted through a planted lock file";
    } catch (const ConversionError& e) {
        EXPECT_NE(e.problem().find("the station code usat cannot be locked"), std::string::npos) << e.problem();
    }
    EXPECT_EQ(elsewhere.read("victim.txt"), "precious\n");
}

// A FIFO, a device or a directory is refused at once, not waited on or read for ever.
TEST(WeatherConversion, SpecialFilesAreRefusedAtOnce) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.epw").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.path() / "zero.epw");
    fs::create_directory(dir.path() / "folder.csv");
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"pipe.epw", "pipe.epw is not a regular file"},
        {"zero.epw", "zero.epw is not a regular file"},
        {"folder.csv", "a directory, not a weather file"},
        {"none.epw", "no such file"},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        try {
            convertWeatherFile(dir.path() / c.name, dir.path());
            ADD_FAILURE() << c.name << " converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.problem(), c.problem);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder.csv", "pipe.epw", "zero.epw"}));
}

// A checkpoint that throws stops the conversion before anything is written.
TEST(WeatherConversion, StoppedAtTheLastCheckpointWritesNothing) {
    test::TempDir dir;
    const fs::path epw = dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    ConversionWatch watch;
    std::vector<bool> checkpoints;
    watch.checkpoint = [&](bool last) {
        checkpoints.push_back(last);
        if (last) throw ConversionCancelled();
    };
    EXPECT_THROW(convertWeatherFile(epw, dir.path(), watch), ConversionCancelled);
    EXPECT_EQ(checkpoints, std::vector<bool>{true}) << "8760 records: no checkpoint before the last";
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"USA_TX_Houston.epw"});
}

// A file read in several passes is polled in each: seven years of records
// (61,320, under one poll's worth) reach a poll only in the passes that bin.
TEST(WeatherConversion, ALaterPassIsPolledAndStoppedLikeTheFirst) {
    test::TempDir dir;
    const std::string year = test::readFile(kWeather / "USA_TX_Houston.epw");
    std::size_t dataAt = 0;
    for (int line = 0; line < 8; ++line) dataAt = year.find('\n', dataAt) + 1;
    std::string text = year;
    for (int y = 1; y < 7; ++y) text.append(year, dataAt);
    const fs::path epw = dir.write("USA_TX_Houston.epw", text);
    ConversionWatch watch;
    int polls = 0;
    watch.checkpoint = [&](bool last) {
        if (!last) ++polls;
        if (!last) throw ConversionCancelled();
    };
    EXPECT_THROW(convertWeatherFile(epw, dir.path(), watch), ConversionCancelled);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"USA_TX_Houston.epw"});
}

TEST(WeatherConversion, CsvWithTheDefaultColumns) {
    test::TempDir dir;
    const fs::path csv = dir.write("mine.csv",
                                   "time,temperature,humidity,pressure\n0,20.4,50,1000\n1,21.6,NA,1000\n"
                                   "2,22,61,\n");
    const ConvertedStation s = convertWeatherFile(csv, dir.path());
    EXPECT_EQ(s.code, "mine");
    EXPECT_EQ(s.stationName, "");
    EXPECT_EQ(s.hours, 2);
    EXPECT_EQ(test::crlfLines(dir.read("minea28.crs")), (std::vector<std::string>{" 20  50  50 ", " 22  61  50 "}));
    const StationSource source = readStationSource(FileContext{dir.path(), {}}, "minea43.PRB");
    EXPECT_EQ(source.kind, StationSource::Kind::WeatherFiles);
    EXPECT_EQ(source.files, "mine.csv");
    EXPECT_EQ(source.hours, 2);
}

// A place name in UTF-8 or Windows-1252 keeps its letters in code page 437;
// control characters of a file's name or place never reach a header line,
// where an LF would split it.
TEST(WeatherConversion, HeadersHoldLettersAndNoControlCharacters) {
    const struct {
        const char* file;
        const char* place;
        const char* name;   // the station name converted
        const char* files;  // the source the header names
    } cases[] = {
        {"zurich.epw", "Z\xC3\xBCrich", "Z\x81rich, CHE", "zurich.epw"},
        {"zurich2.epw", "Z\xFCrich", "Z\x81rich, CHE", "zurich2.epw"},
        {"b\x1b\x07\nad.epw", "Bad\x1b[2J\x07Place", "Bad?[2J?Place, CHE", "b???ad.epw"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string epw =
            std::string("LOCATION,") + c.place +
            ",,CHE,src,0,0,0,0,10\nDESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\n"
            "GROUND TEMPERATURES,0\nHOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,x\nCOMMENTS 2,x\n"
            "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n1999,1,1,1,60,x,20,10,50,101300\n";
        const ConvertedStation s = convertWeatherFile(dir.write(c.file, epw), dir.path());
        EXPECT_EQ(s.stationName, c.name) << c.file;
        const StationSource source = readStationSource(FileContext{dir.path(), {}}, s.code + "a43.PRB");
        EXPECT_EQ(source.kind, StationSource::Kind::WeatherFiles) << c.file;
        EXPECT_EQ(source.stationName, c.name) << c.file;
        EXPECT_EQ(source.files, c.files) << c.file;
        const std::vector<std::string> lines = test::crlfLines(dir.read(s.code + "a43.PRB"));
        ASSERT_GT(lines.size(), 3u);
        for (int i = 0; i < 3; ++i)
            for (char ch : lines[static_cast<std::size_t>(i)])
                EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << c.file << " header line " << i + 1;
    }
}

// ---------------------------------------------------------------- in the program

// A working directory whose defaults name the previous data set; PS 10-30
// degrees, 55-85 per cent; the joint map's options: colour index, PS, WEI.
struct Session {
    test::TempDir dir;
    Session() {
        std::string corners;
        for (int i = 0; i < 24; ++i) corners += "0 0\r\n";
        dir.write("tembrix.dft",
                  "r699a28.crs\r\n[Hualian]\r\n10@30@55@85@>>>@\r\n>>>@1@1@0@0@1@>>>@\r\n"
                  "10 30 55 85\r\n0\r\n" +
                      corners);
    }
    // A weather file's name is followed by its months and hours, all by default.
    ScriptOutcome run(const std::string& typed, const std::string& then, const std::string& months = "",
                      const std::string& hours = "") const {
        return test::run(dir.path(),
                         "{Enter}{Enter}l{Enter}" + typed + "{Enter}" + months + "{Enter}" + hours + "{Enter}" + then);
    }
    // The first run that converts a file passes its summary screen with a key;
    // later runs use the station files made then.
    ScriptOutcome convert(const std::string& typed, const std::string& then) const {
        const bool first = !converted;
        converted = true;
        return run(typed, (first ? " " : "") + then);
    }
    mutable bool converted = false;
    std::string saved(std::size_t line) const { return test::crlfLines(dir.read("tembrix.dft")).at(line); }
};


// The share of a file's hours in the PS, counted here from the file itself:
// each hour rounded to the nearest degree and per cent, halves to even.
double directWei(const fs::path& file, int headerLines, std::size_t tColumn, std::size_t rhColumn) {
    std::istringstream in(test::readFile(file));
    std::string line;
    std::int64_t hours = 0, inside = 0;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < headerLines || line.empty()) continue;
        const auto f = test::commaFields(line);
        const double t = std::nearbyint(std::stod(f.at(tColumn)));
        const double rh = std::nearbyint(std::stod(f.at(rhColumn)));
        ++hours;
        inside += t >= 10 && t <= 30 && rh >= 55 && rh <= 85;
    }
    return 100.0 * double(inside) / double(hours);
}

// The share of a CRS file's hours in the PS, summed here from its records.
double crsWei(const std::string& crs) {
    std::istringstream in(crs);
    double t = 0, rh = 0, p = 0, inside = 0;
    while (in >> t >> rh >> p) inside += t >= 10 && t <= 30 && rh >= 55 && rh <= 85 ? p : 0;
    return inside;
}

TEST(UserWeatherFile, EpwAndTmy3OpenInOneStep) {
    const struct {
        const char* fixture;
        const char* typed;  // the user's own name for it
        const char* dataFile;
        const char* label;
    } cases[] = {
        {"USA_TX_Houston.epw", "Houston_2025.EPW", "housa28.crs", "[HOUSTON, TX, USA]"},
        {"FL-Miami_Intl_Ap.tmy3", "my-miami.tmy3", "mymia28.crs", "[MIAMI INTL AP, FL]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Session s;
        s.dir.write(c.typed, test::readFile(kWeather / c.fixture));
        const ScriptOutcome map = s.convert(c.typed, "5{Enter}a{Enter}1{Enter}");
        ASSERT_EQ(map.exitCode, 0) << map.error;
        ASSERT_EQ(map.screen.mode, 12);
        const std::string weiLine = test::cellsAt(map.screen, 29, 50, 65);
        ASSERT_TRUE(weiLine.starts_with("WEI = ")) << weiLine;
        EXPECT_NEAR(std::stod(weiLine.substr(6)), crsWei(s.dir.read(c.dataFile)), 0.01);
        EXPECT_NE(test::rowBytes(map.screen, 1).find(c.label), std::string::npos);
        // Their readings are whole degrees Fahrenheit: spread, as the title says.
        EXPECT_NE(test::rowBytes(map.screen, 2)
                      .find(std::string("Probability distribution based on ") + c.typed + ", 8760 hours, spread"),
                  std::string::npos)
            << test::rowBytes(map.screen, 2);

        const ScriptOutcome quit = s.run(c.typed, "9{Enter}");
        EXPECT_TRUE(quit.quit) << quit.error;
        EXPECT_EQ(s.saved(0), c.dataFile);
        EXPECT_EQ(s.saved(1), c.label);
    }
}

// The share of an EPW file's hours of months 6-9 and hours 8-17 in the PS,
// counted here from the file: the hour of a record is the one it is stamped
// with (24 is 0), each hour rounded to the nearest degree and per cent.
double summerDaytimeWei(const fs::path& epw) {
    std::istringstream in(test::readFile(epw));
    std::string line;
    std::int64_t kept = 0, inside = 0;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < 8 || line.empty()) continue;
        const auto f = test::commaFields(line);
        const int month = std::stoi(f.at(1)), hour = std::stoi(f.at(3)) % 24;
        if (month < 6 || month > 9 || hour < 8 || hour > 17) continue;
        const double t = std::nearbyint(std::stod(f.at(6)));
        const double rh = std::nearbyint(std::stod(f.at(8)));
        ++kept;
        inside += t >= 10 && t <= 30 && rh >= 55 && rh <= 85;
    }
    EXPECT_EQ(kept, 1220);
    return 100.0 * double(inside) / double(kept);
}

// Whether a row of the screen holds text.
bool screenHolds(const PcScreen& screen, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (test::rowBytes(screen, row).find(text) != std::string::npos) return true;
    return false;
}

constexpr const char* kAsRecordedHint = "A: bin the readings as recorded instead, each in its nearest class";

// Summer daytime hours, then key A on the summary of the spread readings:
// converted again as recorded, the joint map's WEI is that of the count here.
TEST(UserWeatherFile, MonthsAndHoursMakeAStationSetOfTheirOwnNamedInTheTitle) {
    Session s;
    s.dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    const ScriptOutcome asked =
        test::run(s.dir.path(),
                  "{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}6-9{Enter}8-17{snap}{Enter}{snap}a{snap}"
                  " 5{Enter}a{Enter}1{Enter}");
    ASSERT_EQ(asked.exitCode, 0) << asked.error;
    const PcScreen& prompts = asked.snaps.at(0);
    EXPECT_NE(test::rowBytes(prompts, 17).find("Months (e.g. 6-9 or 12-2; Enter: all)? 6-9"), std::string::npos)
        << test::rowBytes(prompts, 17);
    EXPECT_NE(test::rowBytes(prompts, 18).find("Hours (e.g. 8-17; Enter: all)? 8-17"), std::string::npos);
    for (const PcScreen& summary : {asked.snaps.at(1), asked.snaps.at(2)})
        EXPECT_TRUE(screenHolds(summary, "Filter months 6-9, hours 8-17: 1220 of 8760 valid hours kept"))
            << "the conversion summary names the filter";
    EXPECT_TRUE(screenHolds(asked.snaps.at(1), "Coarse readings spread over their step"));
    EXPECT_TRUE(screenHolds(asked.snaps.at(1), kAsRecordedHint));
    EXPECT_TRUE(screenHolds(asked.snaps.at(2), "Readings binned as recorded, to the nearest class"));
    EXPECT_FALSE(screenHolds(asked.snaps.at(2), kAsRecordedHint));
    EXPECT_NE(test::rowBytes(asked.screen, 2).find("(months 6-9, hours 8-17), 1220 hours"), std::string::npos)
        << test::rowBytes(asked.screen, 2);
    EXPECT_EQ(test::rowBytes(asked.screen, 2).find("spread"), std::string::npos) << test::rowBytes(asked.screen, 2);
    const std::string wei = test::cellsAt(asked.screen, 29, 50, 65);
    ASSERT_TRUE(wei.starts_with("WEI = ")) << wei;
    EXPECT_NEAR(std::stod(wei.substr(6)), summerDaytimeWei(s.dir.path() / "USA_TX_Houston.epw"), 0.05);
    EXPECT_NEAR(std::stod(wei.substr(6)), crsWei(s.dir.read("usata28.crs")), 0.01);
    EXPECT_NE(methodLine(s.dir.path() / "usata28.PRB").find("months 6-9, hours 8-17"), std::string::npos);

    // The whole year takes the next code. The summer set, asked for with the
    // default spreading, is made anew in its code, then reused for its filter.
    const ScriptOutcome year = s.run("USA_TX_Houston.epw", " 9{Enter}");
    EXPECT_TRUE(year.quit) << year.error;
    EXPECT_EQ(s.saved(0), "usa1a28.crs");
    const ScriptOutcome spread = s.run("USA_TX_Houston.epw", " 9{Enter}", "6-9", "8-17");
    EXPECT_TRUE(spread.quit) << spread.error;
    EXPECT_EQ(s.saved(0), "usata28.crs");
    const std::string summer = s.dir.read("usata28.crs");
    const ScriptOutcome again = s.run("USA_TX_Houston.epw", "9{Enter}", " 6 - 9 ", "8-17");
    EXPECT_TRUE(again.quit) << again.error;
    EXPECT_EQ(s.saved(0), "usata28.crs");
    EXPECT_EQ(s.dir.read("usata28.crs"), summer);
}

// Key A converts again with the answers given the first time: the
// elevation of a file without pressure is asked once.
TEST(UserWeatherFile, KeyAKeepsTheAnswersGivenBefore) {
    Session s;
    std::string csv = "temperature,humidity\n";
    for (int i = 0; i < 48; ++i) csv += std::to_string(15 + i % 12) + "," + std::to_string(50 + i % 30) + "\n";
    s.dir.write("whole.csv", csv);
    const ScriptOutcome out = s.run("whole.csv", "{snap}777{Enter}{snap}a{snap} 9{Enter}");
    ASSERT_TRUE(out.quit) << out.error;
    EXPECT_TRUE(screenHolds(out.snaps.at(0), "Elevation in metres (Enter keeps 0): "));
    EXPECT_TRUE(screenHolds(out.snaps.at(1), kAsRecordedHint));
    EXPECT_TRUE(screenHolds(out.snaps.at(2), "Readings binned as recorded, to the nearest class"));
    EXPECT_EQ(s.saved(0), "whola28.crs");
    EXPECT_NE(methodLine(s.dir.path() / "whola28.PRB").find(", elevation 777 m, readings as recorded; set "),
              std::string::npos)
        << methodLine(s.dir.path() / "whola28.PRB");
}

// Readings finer than a degree are binned as recorded already: no key A.
TEST(UserWeatherFile, KeyAIsOfferedOnlyWhereReadingsWereSpread) {
    Session s;
    std::string csv = "temperature,humidity,pressure\n";
    for (int i = 0; i < 48; ++i)
        csv += std::to_string(20.13 + 0.37 * i) + "," + std::to_string(40.7 + 0.61 * i) + ",1013\n";
    s.dir.write("fine.csv", csv);
    const ScriptOutcome out = s.run("fine.csv", "{snap}a9{Enter}");
    ASSERT_TRUE(out.quit) << out.error;
    EXPECT_TRUE(screenHolds(out.snaps.at(0), "Weather file fine.csv converted"));
    EXPECT_FALSE(screenHolds(out.snaps.at(0), kAsRecordedHint));
    EXPECT_EQ(s.saved(0), "finea28.crs");
}

TEST(UserWeatherFile, AListTheFilterRulesRefuseIsAskedAgainWithTheReason) {
    Session s;
    s.dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    const ScriptOutcome out = test::run(s.dir.path(),
                                        "{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}6-13{Enter}{snap}12-2{Enter}"
                                        "25{Enter}{snap}{Enter} 9{Enter}");
    ASSERT_TRUE(out.quit) << out.error;
    EXPECT_NE(test::rowBytes(out.snaps.at(0), 21).find("Not taken: 13 is not a month (1 to 12)"), std::string::npos)
        << test::rowBytes(out.snaps.at(0), 21);
    EXPECT_NE(test::rowBytes(out.snaps.at(1), 21).find("Not taken: 25 is not an hour (0 to 23)"), std::string::npos);
    EXPECT_EQ(s.saved(0), "usata28.crs");
    EXPECT_NE(s.dir.read("usata28.PRB").find("; months 12-2: "), std::string::npos);
}

// A second conversion of a file reuses its set only when everything the
// values were read with is the same: the bytes, the hours kept, the binning,
// the units, the elevation of a file without pressure, the local time of UTC
// stamps. Any other makes a new set, in the same code unless the bytes or
// the hours kept differ.
TEST(WeatherConversion, ASetIsReusedOnlyForItsWholeIdentity) {
    // Whole degF in UTC stamps, no pressure: every field of the identity is in play.
    std::string csv = "time,temperature,humidity\n";
    for (int h = 0; h < 48; ++h) {
        char row[64];
        std::snprintf(row, sizeof row, "2020-07-%02dT%02d:00Z,%d,%d\n", 1 + h / 24, h % 24, 70 + h % 15, 40 + h % 50);
        csv += row;
    }
    const std::string unitsFound = std::string(", \xF8") + "F from the values, % by default";
    struct Conversion {
        std::string bytes;
        ConversionChoices choices;
        double elevation = 100, utcOffset = -6;
    };
    const Conversion first{csv, {}};
    std::string otherBytes = csv;
    otherBytes.replace(otherBytes.rfind(",") + 1, 2, "51");
    const struct {
        const char* what;
        Conversion second;
        bool oldUnits;  // the first set's headers name other units, as a reading of other rules would
        bool reused;
        const char* code;
    } cases[] = {
        {"all alike", first, false, true, "same"},
        {"other bytes", {otherBytes, {}}, false, false, "sam1"},
        {"other hours", {csv, {.asRecorded = false, .filter = makeHourFilter("", "8-17")}}, false, false, "sam1"},
        {"as recorded", {csv, {.asRecorded = true, .filter = {}}}, false, false, "same"},
        {"other units", first, true, false, "same"},
        {"other elevation", {csv, {}, 777, -6}, false, false, "same"},
        {"other UTC offset", {csv, {}, 100, 5.5}, false, false, "same"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto convert = [&](const Conversion& k) {
            const fs::path file = dir.write("same.csv", k.bytes);
            return convertWeatherFile(
                file, dir.path(), {}, k.choices,
                {[&] { return std::optional(k.elevation); }, [&] { return std::optional(k.utcOffset); }});
        };
        const ConvertedStation before = convert(first);
        ASSERT_EQ(before.code, "same");
        const std::string method = methodLine(dir.path() / "samea28.PRB");
        EXPECT_NE(method.find(unitsFound + ", elevation 100 m, UTC offset -6 h, readings spread over their step; set "),
                  std::string::npos)
            << method;
        if (c.oldUnits)
            for (const std::string prb : {"samea28.PRB", "samea43.PRB", "sameTWB.PRB", "sameWBD.PRB"}) {
                std::string bytes = dir.read(prb);
                bytes.replace(bytes.find(unitsFound), unitsFound.size(),
                              std::string(", \xF8") + "C by default, % by default");
                dir.write(prb, bytes);
            }
        const ConvertedStation after = convert(c.second);
        EXPECT_EQ(after.reused, c.reused);
        EXPECT_EQ(after.code, c.code);
        const std::string made = methodLine(dir.path() / (after.code + "a28.PRB"));
        if (c.reused) {
            EXPECT_EQ(made, method);
        } else {
            EXPECT_NE(made.substr(made.find("; set ")), method.substr(method.find("; set "))) << "a set of its own";
        }
    }
}

TEST(WeatherConversion, AsRecordedBinsEachHourInItsNearestClassAndIsNotReusedForSpread) {
    const struct {
        const char* fixture;
        int headerLines;
        std::size_t t, rh;
    } cases[] = {{"USA_TX_Houston.epw", 8, 6, 8}, {"FL-Miami_Intl_Ap.tmy3", 2, 31, 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        test::TempDir dir;
        const fs::path file = dir.write(c.fixture, test::readFile(kWeather / c.fixture));
        const ConvertedStation recorded = convertWeatherFile(file, dir.path(), {}, {.asRecorded = true, .filter = {}});
        EXPECT_TRUE(recorded.coarse);
        EXPECT_EQ(recorded.resolution.back(), "Readings binned as recorded, to the nearest class");
        EXPECT_NEAR(crsWei(dir.read(recorded.dataFile)), directWei(file, c.headerLines, c.t, c.rh), 0.01);
        const StationSource source = readStationSource(FileContext{dir.path(), {}}, recorded.code + "a28.PRB");
        EXPECT_NE(source.method.find(", readings as recorded; set "), std::string::npos) << source.method;
        EXPECT_FALSE(source.spread);

        // The default spreads, so the files binned as recorded are made anew, then kept.
        const ConvertedStation spread = convertWeatherFile(file, dir.path());
        EXPECT_FALSE(spread.reused);
        EXPECT_EQ(spread.code, recorded.code);
        EXPECT_EQ(spread.resolution.back(), "Coarse readings spread over their step");
        EXPECT_TRUE(readStationSource(FileContext{dir.path(), {}}, spread.code + "a28.PRB").spread);
        EXPECT_TRUE(convertWeatherFile(file, dir.path()).reused);
        // Asked for as recorded again: a new set, not the spread one, of its own set id.
        const std::string spreadCrs = dir.read(spread.dataFile);
        const std::string spreadMethod = test::crlfLines(dir.read(spread.code + "a28.PRB")).at(2);
        const ConvertedStation again = convertWeatherFile(file, dir.path(), {}, {.asRecorded = true, .filter = {}});
        EXPECT_FALSE(again.reused);
        EXPECT_NE(dir.read(again.dataFile), spreadCrs);
        EXPECT_NE(test::crlfLines(dir.read(again.code + "a28.PRB")).at(2), spreadMethod);
    }
}

// The dry bulb shares of a shipped file counted here: in a month where 90 %
// of the values are whole degF, each hour is ten samples spread evenly over
// its degF; in any other month the hour is in its nearest class.
std::map<int, double> independentDryBulb(const fs::path& file, int headerLines, std::size_t tColumn, bool epw) {
    std::map<int, std::vector<double>> byMonth;
    std::istringstream in(test::readFile(file));
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < headerLines || line.empty()) continue;
        const auto f = test::commaFields(line);
        byMonth[std::stoi(epw ? f.at(1) : f.at(0).substr(0, 2))].push_back(std::stod(f.at(tColumn)));
    }
    std::map<int, double> tenths;  // tenths of an hour per class
    double hours = 0;
    for (const auto& [month, values] : byMonth) {
        const auto wholeF = [](double c) { return (std::nearbyint(c * 1.8 + 32) - 32) / 1.8; };
        const auto near = std::count_if(values.begin(), values.end(),
                                        [&](double c) { return std::abs(c - wholeF(c)) <= 0.05 + 1e-9; });
        const bool coarse = double(near) >= 0.9 * double(values.size());
        for (double c : values) {
            hours += 1;
            if (!coarse) {
                tenths[int(std::nearbyint(c))] += 10;
                continue;
            }
            for (int k = 0; k < 10; ++k) tenths[int(std::nearbyint(wholeF(c) + (k - 4.5) / 18.0))] += 1;
        }
    }
    std::map<int, double> shares;
    for (const auto& [k, n] : tenths) shares[k] = 10.0 * n / hours;
    return shares;
}

std::map<int, double> prbShares(const std::string& prb) {
    std::map<int, double> shares;
    std::istringstream in(prb);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i)
        if (i >= 3 && line.find("----") == std::string::npos)
            shares[std::stoi(line.substr(0, 6))] = std::stod(line.substr(6));
    return shares;
}

// Classes that hold less than `fraction` of the mean of their two neighbours.
std::vector<int> dips(const std::map<int, double>& shares, double fraction, int from, int to) {
    std::vector<int> out;
    const auto at = [&](int k) { return shares.contains(k) ? shares.at(k) : 0.0; };
    for (int k = std::max(from, shares.begin()->first + 1); k <= std::min(to, shares.rbegin()->first - 1); ++k)
        if (at(k) < fraction * (at(k - 1) + at(k + 1)) / 2) out.push_back(k);
    return out;
}

TEST(WeatherConversion, SpreadReadingsShowTheClimateNotTheThermometer) {
    const struct {
        const char* fixture;
        int headerLines;
        std::size_t t;
        bool epw;
    } cases[] = {{"USA_TX_Houston.epw", 8, 6, true}, {"FL-Miami_Intl_Ap.tmy3", 2, 31, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        test::TempDir dir;
        const fs::path file = dir.write(c.fixture, test::readFile(kWeather / c.fixture));
        const ConvertedStation s = convertWeatherFile(file, dir.path());
        const auto written = prbShares(dir.read(s.code + "a28.PRB"));
        const auto expected = independentDryBulb(file, c.headerLines, c.t, c.epw);
        // As recorded, every fifth class holds one degF where its neighbours hold two.
        test::TempDir other;
        const ConvertedStation recorded =
            convertWeatherFile(file, other.path(), {}, {.asRecorded = true, .filter = {}});
        EXPECT_GE(dips(prbShares(other.read(recorded.code + "a28.PRB")), 0.8, -100, 100).size(), 5u);
        for (const int k : dips(written, 0.8, -100, 100))
            EXPECT_TRUE(std::ranges::count(dips(expected, 0.8, -100, 100), k)) << "class " << k << " dips";
        for (const auto& [k, share] : expected) EXPECT_NEAR(written.at(k), share, 0.00006) << "class " << k;
        EXPECT_EQ(written.size(), expected.size());
    }
    // Miami's humidity, derived from whole-degF dew points, has no comb.
    test::TempDir dir;
    const fs::path miami = dir.write("miami.tmy3", test::readFile(kWeather / "FL-Miami_Intl_Ap.tmy3"));
    const ConvertedStation s = convertWeatherFile(miami, dir.path());
    EXPECT_EQ(dips(prbShares(dir.read(s.code + "a43.PRB")), 0.5, 60, 100), std::vector<int>{});
}

// The running sums of a PRB file's classes, by class value.
std::vector<std::pair<float, float>> runningSums(const std::string& prb) {
    std::istringstream in(prb);
    std::string line;
    std::vector<std::pair<float, float>> sums;
    float sum = 0;
    for (int i = 0; std::getline(in, line); ++i) {
        if (i < 3) continue;
        if (line.find("----") != std::string::npos) break;
        sum += std::stof(line.substr(6));
        sums.emplace_back(std::stof(line.substr(0, 6)), sum);
    }
    return sums;
}

// The cumulative charts of the data set converted from typed: at every
// class the cross hair reaches (steps of 1 from the start), the read-out
// stays within one point of the running sum. Returns the R-squared row.
std::string expectReadoutsFollowSums(const Session& s, const std::string& typed, const std::string& stem) {
    std::string ups, keys;
    for (int i = 0; i < 20; ++i) ups += "{Up}";
    std::string rSquared;
    for (const auto& [entry, prb, start, low, high] :
         {std::tuple{"d", stem + "28.PRB", 15, -8, 38}, std::tuple{"e", stem + "43.PRB", 50, 2, 98}}) {
        SCOPED_TRACE(prb);
        keys = std::string("5{Enter}") + entry + "{Enter}" + ups + "{snap}";
        for (int x = start - 1; x >= low; --x) keys += "{Left}{snap}";
        const ScriptOutcome left = s.convert(typed, keys);
        keys = std::string("5{Enter}") + entry + "{Enter}" + ups;
        for (int x = start + 1; x <= high; ++x) keys += "{Right}{snap}";
        const ScriptOutcome right = s.run(typed, keys);
        std::vector<std::pair<int, const PcScreen*>> shots;
        for (std::size_t i = 0; i < left.snaps.size(); ++i) shots.emplace_back(start - int(i), &left.snaps[i]);
        for (std::size_t i = 0; i < right.snaps.size(); ++i) shots.emplace_back(start + 1 + int(i), &right.snaps[i]);
        EXPECT_EQ(shots.size(), std::size_t(high - low + 1));
        int checked = 0;
        for (const auto& [classValue, sum] : runningSums(s.dir.read(prb))) {
            for (const auto& [x, screen] : shots) {
                if (x != classValue) continue;
                const std::string readout = test::cellsAt(*screen, 7, 15, 40);
                const float y = std::stof(readout.substr(entry[0] == 'd' ? 13 : 15, 6));
                EXPECT_NEAR(y, sum, 1.0) << "class " << classValue << ": " << readout;
                ++checked;
            }
        }
        EXPECT_GT(checked, 20);
        rSquared += test::cellsAt(left.snaps.at(0), 23, 56, 67);
    }
    return rSquared;
}

// An EPW file of a smooth climate: temperatures and humidities at 0.1 from
// a normal distribution of their ranks, the hours shuffled together.
std::string smoothEpw() {
    std::string text = std::string(
        "LOCATION,Smoothville,XX,YYY,src,0,0,0,0,10\nDESIGN CONDITIONS,0\n"
        "TYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
        "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,x\nCOMMENTS 2,x\n"
        "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n");
    const int hours = 8760;
    // Quantiles of a normal distribution by bisection on erfc.
    const auto quantile = [](double p, double mean, double sd) {
        double lo = -10, hi = 10;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
        }
        return mean + sd * lo;
    };
    char row[160];
    for (int h = 0; h < hours; ++h) {
        const double p = (h + 0.5) / hours;
        const double q = ((h * 3571) % hours + 0.5) / hours;
        const double t = std::round(quantile(p, 18, 7) * 10) / 10;
        const double rh = std::clamp(std::round(quantile(q, 65, 12) * 10) / 10, 1.0, 100.0);
        std::snprintf(row, sizeof row, "1999,%d,%d,%d,60,x,%.1f,10,%.1f,101300\n", h / 730 + 1, h / 24 % 28 + 1,
                      h % 24 + 1, t, rh);
        text += row;
    }
    return text;
}

TEST(UserWeatherFile, CumulativeReadoutsFollowTheRunningSums) {
    // The shipped files' whole degrees Fahrenheit, spread over their step,
    // give running sums that a fitted dry bulb curve follows.
    for (const auto& [fixture, typed, stem] : {std::tuple{"USA_TX_Houston.epw", "Houston_2025.epw", "housa"},
                                               std::tuple{"FL-Miami_Intl_Ap.tmy3", "my-miami.tmy3", "mymia"}}) {
        SCOPED_TRACE(typed);
        Session s;
        s.dir.write(typed, test::readFile(kWeather / fixture));
        const std::string dryBulb = expectReadoutsFollowSums(s, typed, stem).substr(0, 12);
        EXPECT_TRUE(dryBulb.starts_with("R\xFD = ")) << dryBulb;
        EXPECT_GE(std::stod(dryBulb.substr(5)), 0.999) << dryBulb;
    }
    // A smooth climate gets fitted curves and their R-squared lines.
    Session s;
    s.dir.write("Smooth.epw", smoothEpw());
    const std::string rSquared = expectReadoutsFollowSums(s, "Smooth.epw", "smooa");
    ASSERT_EQ(rSquared.size(), 24u);
    for (const std::string& line : std::array{rSquared.substr(0, 12), rSquared.substr(12)}) {
        EXPECT_TRUE(line.starts_with("R\xFD = ")) << line;
        EXPECT_GE(std::stod(line.substr(5)), 0.999) << line;
    }
}

// Types a key script and keeps row 21 of every screen presented: the
// progress lines, shown while the file is read.
class ProgressHost final : public Host {
public:
    explicit ProgressHost(std::string_view keys) {
        for (const ScriptKey& k : parseKeyScript(keys)) keys_.push_back(k.key);
    }
    void present(const PcScreen& screen) override {
        const std::string row = test::cellsAt(screen, 21, 4, 79);
        if (row.find("Reading ") != std::string::npos && (lines.empty() || lines.back() != row)) lines.push_back(row);
    }
    std::string pollKey() override {
        if (keys_.empty()) throw HostClosed{};
        if ((between_ = !between_)) return {};
        std::string key = keys_.front();
        keys_.erase(keys_.begin());
        return key;
    }
    void runCommand(const std::vector<std::string>&, const fs::path&) override {}
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

    std::vector<std::string> lines;

private:
    std::vector<std::string> keys_;
    bool between_ = false;
};

TEST(UserWeatherFile, ProgressLinesWhileReading) {
    Session s;
    s.dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    ProgressHost host("{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}{Enter}{Enter} 9{Enter}");
    const ProgramResult result = runProgram(host, defaultFont(), FileContext{s.dir.path(), {}});
    EXPECT_TRUE(result.quit) << result.fatalError;
    ASSERT_GE(host.lines.size(), 2u);
    const auto line = [](const std::string& text) { return text + std::string(76 - text.size(), ' '); };
    const std::string size = std::to_string(fs::file_size(s.dir.path() / "USA_TX_Houston.epw"));
    EXPECT_EQ(host.lines.front(), line("Reading USA_TX_Houston.epw: 0 bytes"));
    EXPECT_EQ(host.lines.back(), line("Reading USA_TX_Houston.epw: " + size + " of " + size + " bytes"));
    EXPECT_EQ(s.saved(0), "usata28.crs");
}

// A CSV of UTC stamps without pressure: the program asks for the local
// offset and the elevation, refusing what is out of range, and the summary
// says what it took.
TEST(UserWeatherFile, AsksForTheOffsetAndElevationAndSummarisesThem) {
    Session s;
    std::string csv = "time,temp,rh\n";
    for (int h = 0; h < 48; ++h)
        csv += "2021-06-0" + std::to_string(1 + h / 24) + "T" + (h % 24 < 10 ? "0" : "") + std::to_string(h % 24) +
               ":00:00Z,25,60\n";
    s.dir.write("utc.csv", csv);
    const ScriptOutcome out = s.run("utc.csv", "99999{Enter}777{Enter}99{Enter}-6{Enter}{snap} 9{Enter}");
    ASSERT_EQ(out.snaps.size(), 1u) << out.error;
    const auto has = [&](const std::string& text) {
        for (int row = 1; row <= 25; ++row)
            if (test::rowBytes(out.snaps[0], row).find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Stamps with UTC offsets, turned into local standard time UTC-6.0"));
    EXPECT_TRUE(has("Pressure: none, the standard atmosphere at 777 m (given)"));
    EXPECT_TRUE(has("48.0 hours of time"));
    EXPECT_TRUE(out.quit) << out.error;
    EXPECT_EQ(s.saved(0), "utc0a28.crs");
}

// What the user sees after a failure, and that nothing changed.
struct Failure {
    std::string typed;
    std::string firstLine;  // row 21
    std::string problem;    // row 22, as it starts
};

void expectFailure(const Session& s, const ScriptOutcome& out, const Failure& f,
                   const std::vector<std::string>& namesBefore) {
    ASSERT_EQ(out.snaps.size(), 1u) << out.error;
    const PcScreen& screen = out.snaps[0];
    EXPECT_EQ(test::cellsAt(screen, 21, 4, 3 + static_cast<int>(f.firstLine.size())), f.firstLine);
    EXPECT_EQ(test::cellsAt(screen, 22, 4, 3 + static_cast<int>(f.problem.size())), f.problem);
    EXPECT_EQ(test::cellsAt(screen, 23, 4, 36), "Hit any key to return to the menu");
    EXPECT_TRUE(out.quit) << out.error;
    EXPECT_EQ(s.saved(0), "r699a28.crs");
    EXPECT_EQ(s.saved(1), "[Hualian]");
    std::vector<std::string> after = namesIn(s.dir.path());
    after.erase(std::remove(after.begin(), after.end(), "tembrix.dft"), after.end());
    EXPECT_EQ(after, namesBefore);
}

const char* kEpwHeader =
    "LOCATION,Somewhere,XX,YYY,src,0,0,0,0,10\nDESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\n"
    "GROUND TEMPERATURES,0\nHOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,x\nCOMMENTS 2,x\n"
    "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";

std::string epwRow(const char* t, const char* rh, const char* hour = "1") {
    return std::string("1999,1,1,") + hour + ",60,x," + t + ",10," + rh + ",101300\n";
}

TEST(UserWeatherFile, FailuresNameTheFileAndChangeNothing) {
    const struct {
        Failure failure;
        std::string content;  // empty: no file
        std::string months = "", answers = "";
    } cases[] = {
        {{"nothere.epw", "Weather file nothere.epw:", "no such file"}, ""},
        {{"gaps.epw", "Weather file gaps.epw:", "no valid hour in 2 rows"},
         std::string(kEpwHeader) + epwRow("99.9", "50") + epwRow("20", "999")},
        {{"bad.epw", "Weather file bad.epw, line 10:", "dry bulb temperature '2O' is not a number"},
         std::string(kEpwHeader) + epwRow("20", "50") + epwRow("2O", "50")},
        {{"cols.csv",
          "Weather file cols.csv, line 1:", "not EPW or TMY3, nor a CSV with columns named temperature and humidity"},
         "a,b\n20,50\n"},
        // Enter at the offset question keeps UTC, whose hours are no local season.
        {{"utc.csv", "Weather file utc.csv:", "the times are in UTC; months and hours need the local time's offset"},
         "time,temperature,humidity,pressure\n2020-07-01T00:00Z,20,50,1013\n2020-07-01T01:00Z,21,50,1013\n",
         "7",
         "{Enter}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.typed);
        Session s;
        if (!c.content.empty()) s.dir.write(c.failure.typed, c.content);
        const auto before = namesIn(s.dir.path());
        const ScriptOutcome out = s.run(c.failure.typed, c.answers + "{snap}x9{Enter}", c.months);
        std::vector<std::string> names = before;
        names.erase(std::remove(names.begin(), names.end(), "tembrix.dft"), names.end());
        expectFailure(s, out, c.failure, names);
    }
}

// A FIFO typed under User is refused within moments, not waited on.
TEST(UserWeatherFile, AFifoIsRefusedAtOnce) {
    Session s;
    ASSERT_EQ(::mkfifo((s.dir.path() / "pipe.epw").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const ScriptOutcome out = s.run("pipe.epw", "{snap}x9{Enter}");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    expectFailure(s, out, {"pipe.epw", "Weather file pipe.epw:", "pipe.epw is not a regular file"}, {"pipe.epw"});
}

// A name typed in code page 437 ("Z\x81rich", u umlaut) is UTF-8 on disk and
// comes back as typed in the title and in a failure.
TEST(UserWeatherFile, NamesShowAsTyped) {
    Session s;
    s.dir.write("Z\xC3\xBCrich.epw", std::string(kEpwHeader) + epwRow("20", "50") + epwRow("21", "60", "2"));
    const ScriptOutcome map = s.convert("Z\x81rich.epw", "5{Enter}a{Enter}1{Enter}");
    ASSERT_EQ(map.screen.mode, 12) << map.error;
    EXPECT_NE(test::rowBytes(map.screen, 2).find("based on Z\x81rich.epw, 2 hours"), std::string::npos)
        << test::rowBytes(map.screen, 2);
    const ScriptOutcome missing = s.run("Z\x81rich.tmy3", "{snap}x9{Enter}");
    ASSERT_EQ(missing.snaps.size(), 1u) << missing.error;
    EXPECT_EQ(test::cellsAt(missing.snaps[0], 21, 4, 28), "Weather file Z\x81rich.tmy3:");
}

TEST(UserWeatherFile, ALabelCutAtTwentyCharactersEndsOnAWord) {
    const struct {
        const char* place;
        const char* label;
    } cases[] = {
        {"BROWNSVILLE S PADRE ISL,TX,USA", "[BROWNSVILLE S PADRE]"},  // cut before "ISL"
        {"CORPUS CHRISTI,TX,USA", "[CORPUS CHRISTI, TX]"},            // cut after ", TX"
        {"AB,CD,EF", "[AB, CD, EF]"},
    };
    for (const auto& c : cases) {
        Session s;
        std::string epw = kEpwHeader;
        epw.replace(epw.find("Somewhere,XX,YYY"), 16, c.place);
        s.dir.write("place.epw", epw + epwRow("20", "50"));
        const ScriptOutcome quit = s.convert("place.epw", "9{Enter}");
        EXPECT_TRUE(quit.quit) << quit.error;
        EXPECT_EQ(s.saved(1), c.label) << c.place;
    }
}

TEST(UserWeatherFile, UnreadableFileChangesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads everything";
    Session s;
    const fs::path file = s.dir.write("locked.epw", std::string(kEpwHeader) + epwRow("20", "50"));
    fs::permissions(file, fs::perms::none);
    const ScriptOutcome out = s.run("locked.epw", "{snap}x9{Enter}");
    expectFailure(s, out, {"locked.epw", "Weather file locked.epw:", "cannot be read: Permission denied"},
                  {"locked.epw"});
}

// tembrix-script itself, with files limited to 32 blocks of 512 bytes (and
// SIGXFSZ ignored, so writes fail as on a full disk): the defaults file and
// the screen dumps fit, the CRS file does not.
TEST(UserWeatherFile, FullDiskThroughTheScriptToolChangesNothing) {
    Session s;
    s.dir.write("USA_TX_Houston.epw", test::readFile(kWeather / "USA_TX_Houston.epw"));
    const std::string script = std::string(TEMBRIX_BIN_DIR) + "/tembrix-script";
    const std::string command =
        "cd " + test::shellQuote(s.dir.path().string()) + " && (trap '' XFSZ; ulimit -f 32; " +
        test::shellQuote(script) +
        " --dir . --keys '{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}{Enter}{Enter}{snap}x9{Enter}'"
        " --snap shot) >/dev/null 2>&1; cat shot-01.txt";
    const std::string shot = test::commandOutput(command);
    EXPECT_NE(shot.find("Weather file USA_TX_Houston.epw:"), std::string::npos) << shot;
    EXPECT_NE(shot.find("the station files cannot be written: Disk full"), std::string::npos) << shot;
    EXPECT_EQ(s.saved(0), "r699a28.crs");
    EXPECT_EQ(s.saved(1), "[Hualian]");
    for (const std::string& name : namesIn(s.dir.path()))
        EXPECT_TRUE(name == "tembrix.dft" || name == "USA_TX_Houston.epw" || name.starts_with("shot-")) << name;
}

}  // namespace
}  // namespace tembrix
