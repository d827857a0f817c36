// Two tembrix-script processes converting weather files into one folder at
// the same moment: two files whose names give one station code, and one
// file twice. Every round ends with each instance's label over its own
// data, no set mixed of two sources, no staging or lock file left.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace tembrix {
namespace {

namespace fs = std::filesystem;

const std::string kScript = std::string(TEMBRIX_BIN_DIR) + "/tembrix-script";

// An EPW file of its own place and data: `hours` rows from `base` degrees.
std::string epw(const std::string& place, int hours, int base) {
    std::string text = "LOCATION," + place +
                       ",,XX,src,0,0,0,0,10\nDESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
                       "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,x\nCOMMENTS 2,x\n"
                       "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";
    for (int i = 0; i < hours; ++i) {
        char row[80];
        std::snprintf(row, sizeof row, "1999,1,1,1,60,x,%d.%d,10,%d,101300\n", base + i % 13, i % 10, 40 + i % 50);
        text += row;
    }
    return text;
}

// Starts tembrix-script in dir on the joint map of a weather file typed under User.
pid_t start(const fs::path& dir, const std::string& weatherFile, const std::string& dump) {
    // A blank passes the summary of a conversion, and does nothing at the main menu after a reused set.
    const std::string keys = "{Enter}{Enter}l{Enter}" + weatherFile + "{Enter}{Enter}{Enter} 5{Enter}a{Enter}1{Enter}";
    std::vector<std::string> args = {kScript, "--dir", dir.string(), "--keys", keys, "--text", (dir / dump).string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Source {
    std::string file;
    std::string text;
};

// The screen of each file's map, converted alone, and its station files' data.
struct Reference {
    std::string screen;
    std::map<std::string, std::string> data;  // by the ending of the file name: the CRS file, the PRB data lines
};

std::string dataLines(const std::string& prb) {
    // After the three header lines, which name the set.
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) at = prb.find('\n', at) + 1;
    return prb.substr(at);
}

constexpr const char* kEndings[] = {"a28.crs", "a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"};

std::map<std::string, std::string> setData(const fs::path& dir, const std::string& code) {
    std::map<std::string, std::string> data;
    for (const char* ending : kEndings) {
        const std::string text = test::readFile(dir / (code + ending));
        data[ending] = std::string(ending).ends_with(".crs") ? text : dataLines(text);
    }
    return data;
}

Reference referenceOf(const Source& s) {
    test::TempDir dir;
    dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
    dir.write(s.file, s.text);
    EXPECT_EQ(finish(start(dir.path(), s.file, "screen.txt")), 0);
    return {dir.read("screen.txt"), setData(dir.path(), "same")};
}

// The source file named in the header of a code's PRB file.
std::string sourceOf(const fs::path& dir, const std::string& code) {
    const std::vector<std::string> lines = test::crlfLines(test::readFile(dir / (code + "a28.PRB")));
    return lines.at(1).substr(8, lines.at(1).find(';') - 8);
}

// One round: each process's screen is its own file's; every set in the
// folder is one file's, whole; nothing else is left beside them.
void expectRound(const fs::path& dir, const std::vector<Source>& run, const std::map<std::string, Reference>& refs,
                 int round) {
    std::set<std::string> codes;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".part") || name.ends_with(".lock")) << "round " << round << ": " << name;
        if (name.ends_with("a28.crs")) codes.insert(name.substr(0, 4));
    }
    for (const std::string& code : codes) {
        const std::string source = sourceOf(dir, code);
        ASSERT_TRUE(refs.count(source)) << "round " << round << ": " << code << " from " << source;
        EXPECT_EQ(setData(dir, code), refs.at(source).data) << "round " << round << ": " << code << " is mixed";
        std::string method;
        for (const char* ending : kEndings) {
            if (std::string(ending).ends_with(".crs")) continue;
            const std::string m = test::crlfLines(test::readFile(dir / (code + ending))).at(2);
            const std::string set = m.substr(0, m.find(": "));
            EXPECT_TRUE(method.empty() || set == method) << "round " << round << ": " << code << ending;
            method = set;
        }
    }
    std::set<std::string> sources;
    for (const Source& s : run) sources.insert(s.file);
    EXPECT_EQ(codes.size(), sources.size()) << "round " << round << ": one set per file";
}

TEST(ConversionRace, TwoProcessesKeepTheirOwnDataAndLeaveNoMixedSet) {
    const Source a{"same_a.epw", epw("Alpha", 5000, 5)};
    const Source b{"same-b.epw", epw("Beta", 4000, 20)};
    const std::map<std::string, Reference> refs = {{a.file, referenceOf(a)}, {b.file, referenceOf(b)}};
    ASSERT_NE(refs.at(a.file).screen, refs.at(b.file).screen);
    const struct {
        std::vector<Source> files;
        int rounds;
    } kinds[] = {{{a, b}, 40}, {{a, a}, 30}};
    for (const auto& kind : kinds) {
        for (int round = 1; round <= kind.rounds; ++round) {
            test::TempDir dir;
            dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
            for (const Source& s : kind.files) dir.write(s.file, s.text);
            const pid_t first = start(dir.path(), kind.files[0].file, "first.txt");
            const pid_t second = start(dir.path(), kind.files[1].file, "second.txt");
            EXPECT_EQ(finish(first), 0) << "round " << round;
            EXPECT_EQ(finish(second), 0) << "round " << round;
            EXPECT_EQ(dir.read("first.txt"), refs.at(kind.files[0].file).screen) << "round " << round;
            EXPECT_EQ(dir.read("second.txt"), refs.at(kind.files[1].file).screen) << "round " << round;
            expectRound(dir.path(), kind.files, refs, round);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace tembrix
