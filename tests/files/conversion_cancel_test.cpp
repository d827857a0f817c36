// Esc during the conversion of a large weather file under City / User.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "host/host.h"
#include "host/key_script.h"
#include "screen/font.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kSize = 200 << 20;

// An EPW file of at least kSize bytes: one year of short hourly rows, repeated.
void writeLargeEpw(const fs::path& path) {
    std::string year;
    for (int i = 0; i < 8760; ++i) {
        char row[96];
        std::snprintf(row, sizeof row, "1999,%d,1,%d,60,x,%.1f,10,%d,101300\n", 1 + i % 12, 1 + i % 24,
                      10 + (i * 7 % 300) / 10.0, 30 + i % 60);
        year += row;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "LOCATION,Bigtown,,XX,src,0,0,0,0,10\nDESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\n"
        "GROUND TEMPERATURES,0\nHOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,x\nCOMMENTS 2,x\n"
        "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n",
        f);
    for (std::int64_t written = 0; written < kSize; written += static_cast<std::int64_t>(year.size()))
        ASSERT_EQ(std::fwrite(year.data(), 1, year.size(), f), year.size());
    ASSERT_EQ(std::fclose(f), 0);
}

// The offset of this process's descriptor open on `path`, or -1: how far the
// conversion has read.
std::int64_t readOffset(const fs::path& path) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", ec)) {
        if (fs::read_symlink(fd.path(), ec) != path) continue;
        const std::string info = test::readFile(fs::path("/proc/self/fdinfo") / fd.path().filename());
        return std::stoll(info.substr(info.find("pos:") + 4));
    }
    return -1;
}

// Keys of a script, an empty poll before each; keeps each new text of row 21
// and, at the poll that answers the question, how far the file was read.
class AnsweringHost final : public Host {
public:
    AnsweringHost(std::string_view keys, fs::path file) : file_(std::move(file)) {
        for (const ScriptKey& k : parseKeyScript(keys)) keys_.push_back(k.key);
    }
    void present(const PcScreen& screen) override {
        const std::string row = test::cellsAt(screen, 21, 4, 79);
        if (lines.empty() || lines.back() != row) lines.push_back(row);
        if (row.starts_with("Reading ") && firstProgress < Clock::duration::zero())
            firstProgress = Clock::now() - lastKey_;
        asking = row.starts_with("Stop converting");
    }
    std::string pollKey() override {
        if (keys_.empty()) throw HostClosed{};
        if ((between_ = !between_)) return {};
        if (asking && offsetAtAnswer < 0) offsetAtAnswer = readOffset(file_);
        std::string key = keys_.front();
        keys_.pop_front();
        lastKey_ = Clock::now();
        return key;
    }
    void runCommand(const std::vector<std::string>&, const fs::path&) override {}
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

    std::vector<std::string> lines;
    bool asking = false;
    std::int64_t offsetAtAnswer = -1;
    // From the last key before the first progress line (Enter) to that line.
    Clock::duration firstProgress = Clock::duration(-1);

private:
    Clock::time_point lastKey_;
    fs::path file_;
    std::deque<std::string> keys_;
    bool between_ = false;
};

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Esc asks whether to stop: Y stops within the first tenth of the file with
// nothing written and the data set as it was; N lets the conversion finish.
TEST(ConversionCancel, EscAsksYStopsEarlyAndNFinishes) {
    test::TempDir dir;
    dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
    const fs::path big = fs::canonical(dir.path()) / "big.epw";
    writeLargeEpw(big);
    const auto size = static_cast<std::int64_t>(fs::file_size(big));
    const auto saved = [&](std::size_t line) { return test::crlfLines(dir.read("tembrix.dft")).at(line); };
    const std::string question = "Stop converting big.epw? (Y/N)";

    AnsweringHost stop("{Enter}{Enter}l{Enter}big.epw{Enter}{Enter}{Enter}{Esc}Y9{Enter}", big);
    const ProgramResult stopped = runProgram(stop, defaultFont(), FileContext{dir.path(), {}});
    EXPECT_TRUE(stopped.quit) << stopped.fatalError;
    EXPECT_NE(std::find(stop.lines.begin(), stop.lines.end(), question + std::string(76 - question.size(), ' ')),
              stop.lines.end());
    EXPECT_LT(stop.firstProgress, std::chrono::milliseconds(200));
    EXPECT_GE(stop.firstProgress, Clock::duration::zero()) << "no progress line";
    EXPECT_GT(stop.offsetAtAnswer, 0);
    EXPECT_LT(stop.offsetAtAnswer, size / 10) << "of " << size << " bytes";
    RecordProperty("bytesReadWhenStopped", std::to_string(stop.offsetAtAnswer) + " of " + std::to_string(size));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"big.epw", "tembrix.dft"}));
    EXPECT_EQ(saved(0), "r692a28.crs");
    EXPECT_EQ(saved(1), "[Taipei]");

    AnsweringHost goOn("{Enter}{Enter}l{Enter}big.epw{Enter}{Enter}{Enter}{Esc}N 9{Enter}", big);
    const ProgramResult finished = runProgram(goOn, defaultFont(), FileContext{dir.path(), {}});
    EXPECT_TRUE(finished.quit) << finished.fatalError;
    EXPECT_EQ(saved(0), "big0a28.crs");
    EXPECT_EQ(saved(1), "[Bigtown, XX]");
    const std::string last = "Reading big.epw: " + std::to_string(size) + " of " + std::to_string(size) + " bytes";
    EXPECT_NE(std::find(goOn.lines.begin(), goOn.lines.end(), last + std::string(76 - last.size(), ' ')),
              goOn.lines.end());
}

}  // namespace
}  // namespace tembrix
