// Whole sessions over damaged files: every station file, the defaults file
// and an AWS file, damaged in the ways hand-edited files and other tools
// damage them. Each case states what the user sees (a message, the screen
// with the values read, or the end at start-up) and checks that the session
// comes back to the main menu with its state whole: quitting rewrites the
// defaults file exactly as the state was.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "textio/blanks.h"
#include "textio/run_error.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;
using test::rowBytes;

// ---------------------------------------------------------------- the files

// The undamaged files of the test station t001, with marks for the damages:
// '|' is where a truncation cuts (inside a number), {..} the number a value
// damage replaces, `..` the stage count that a count damage replaces.
// headLines are left alone by the separator damages (headers, text lines).
struct BaseFile {
    const char* name;
    std::string text;
    int headLines;
};

const std::string kPrbText =
    "Station t001 (test)\r\nSynthetic classes\r\nper cent of hours per class\r\n"
    "    10 20.0000\r\n    15 {50.0000}\r\n    2|0 30.0000\r\n------ -------\r\n";

// Records (20, 30, 2) outside PS and AWS, (20, 70, 10) in PS, (35, 60, 5) in
// stage 1: WEI 10, EEI 15 with the defaults below.
const BaseFile kCrs{"t001a28.crs", "20 30 2\r\n20 70 {10}\r\n35 6|0 5\r\n", 0};
const BaseFile kPrbT{"t001a28.PRB", kPrbText, 3};
const BaseFile kPrbRh{"t001a43.PRB", kPrbText, 3};
const BaseFile kPrbTwb{"t001TWB.PRB", kPrbText, 3};
const BaseFile kPrbWbd{"t001WBD.PRB", kPrbText, 3};
const BaseFile kAws{"BAD.AWS", " `2` \r\n10 {90}\r\n20 90\r\n2|0 40\r\n10 40\r\n21 80\r\n25 80\r\n25 45\r\n21 45\r\n",
                    1};

// The defaults of the test station, in the form Quit writes: data set
// t001a28.crs, PS 10..30 / 50..90, one stage (30, 90) (40, 90) (40, 40) (30, 40).
std::string defaultsText() { return test::readFile(test::fixture("bad_input/tembrix.dft")); }

// The defaults with their marks: the PS maximum temperature is the value,
// the last stage's last temperature holds the cut.
BaseFile markedDefaults() {
    std::string text = defaultsText();
    const auto line5 = text.find(" 30 ");
    text.replace(line5, 4, " {30} ");
    text.replace(text.find("\r\n 1 \r\n"), 7, "\r\n `1` \r\n");
    const auto last = text.rfind(" 12.5 ");
    text.replace(last, 6, " 1|2.5 ");
    return {"tembrix.dft", text, 4};
}

// ---------------------------------------------------------------- damages

enum class Damage {
    Missing,
    Empty,
    Truncated,
    OneFieldPerLine,
    CrOnly,
    LfOnly,
    Tabs,
    Commas,
    CtrlZ,
    NonNumeric,
    Huge,
    NegativeHuge,
    NanText,
    LongDigits,
    StageCount,
};

const char* nameOf(Damage d) {
    static const char* names[] = {
        "missing",  "empty",           "truncated inside a number", "one field per line", "CR only", "LF only",
        "tabs",     "commas",          "Ctrl-Z in the middle",      "non-numeric text",   "1E+38",   "minus 1E+38",
        "NaN text", "10 MB of digits", "stage count 32767"};
    return names[static_cast<int>(d)];
}

std::string withoutMarks(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '|' && c != '{' && c != '}' && c != '`') out += c;
    return out;
}

// Replaces the marked token open..close by the replacement.
std::string replaceMarked(const std::string& text, char open, char close, const std::string& replacement) {
    const auto from = text.find(open);
    const auto to = text.find(close, from + 1);
    return text.substr(0, from) + replacement + text.substr(to + 1);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? end : "") + lines[i];
    return text;
}

// The numbers of each line after the head joined by a separator instead of blanks.
std::string separatedBy(const BaseFile& f, const std::string& separator) {
    std::vector<std::string> lines = splitLines(withoutMarks(f.text));
    for (std::size_t i = static_cast<std::size_t>(f.headLines); i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string word, joined;
        while (words >> word) joined += (joined.empty() ? "" : separator) + word;
        lines[i] = joined;
    }
    return joinLines(lines, "\r\n");
}

std::string damaged(const BaseFile& f, Damage d) {
    const std::string plain = withoutMarks(f.text);
    switch (d) {
    case Damage::Missing:
    case Damage::Empty: return {};
    case Damage::Truncated: return withoutMarks(f.text.substr(0, f.text.find('|')));
    case Damage::OneFieldPerLine: return separatedBy(f, "\r\n");
    case Damage::CrOnly: return joinLines(splitLines(plain), "\r");
    case Damage::LfOnly: return joinLines(splitLines(plain), "\n");
    case Damage::Tabs: return separatedBy(f, "\t");
    case Damage::Commas: return separatedBy(f, ",");
    case Damage::CtrlZ: {
        // At the start of the line with the marked value: the data end there.
        const auto lineStart = f.text.rfind('\n', f.text.find('{')) + 1;
        return withoutMarks(f.text.substr(0, lineStart)) + "\x1A" + withoutMarks(f.text.substr(lineStart));
    }
    case Damage::NonNumeric: return withoutMarks(replaceMarked(f.text, '{', '}', "abc"));
    case Damage::Huge: return withoutMarks(replaceMarked(f.text, '{', '}', "1E+38"));
    case Damage::NegativeHuge: return withoutMarks(replaceMarked(f.text, '{', '}', "-1E+38"));
    case Damage::NanText: return withoutMarks(replaceMarked(f.text, '{', '}', "NaN"));
    case Damage::LongDigits: return withoutMarks(replaceMarked(f.text, '{', '}', std::string(10'000'000, '9')));
    case Damage::StageCount: return withoutMarks(replaceMarked(f.text, '`', '`', "32767"));
    }
    return plain;
}

// ---------------------------------------------------------------- screens

// The screens that read the files, the keys that reach them from the main
// menu and the keys that leave them (or the message a failure shows).
enum class Screen {
    JointMap,
    TChart,
    TCumulative,
    RhChart,
    RhCumulative,
    TwbChart,
    TwbLookup,
    WbdChart,
    WbdLookup,
    AwsImport,
    StartUp,
};

struct ScreenKeys {
    const BaseFile* file;
    const char* name;
    const char* enter;
    const char* leave;
};

const ScreenKeys& keysOf(Screen s) {
    static const BaseFile defaults = markedDefaults();
    static const ScreenKeys table[] = {
        {&kCrs, "joint map", "5{Enter}a{Enter}1{Enter}", "{Esc}{Esc}"},
        {&kPrbT, "T chart", "5{Enter}b{Enter}", "{Esc}"},
        {&kPrbT, "cumulative T chart", "5{Enter}d{Enter}", "{Enter}"},
        {&kPrbRh, "RH chart", "5{Enter}c{Enter}", "{Esc}"},
        {&kPrbRh, "cumulative RH chart", "5{Enter}e{Enter}", "{Enter}"},
        {&kPrbTwb, "Twb chart", "5{Enter}f{Enter}", "{Esc}"},
        {&kPrbTwb, "Twb look-up", "5{Enter}g{Enter}15{Enter}", "{Esc}"},
        {&kPrbWbd, "WBD chart", "5{Enter}h{Enter}", "{Esc}"},
        {&kPrbWbd, "WBD look-up", "5{Enter}i{Enter}15{Enter}", "{Esc}"},
        {&kAws, "AWS import", "4{Enter}b{Enter}BAD{Enter}", "{Esc}"},
        {&defaults, "start-up", "", ""},
    };
    return table[static_cast<int>(s)];
}

// ---------------------------------------------------------------- outcomes

enum class Kind {
    Message,   // the failure's message on row 12, then back at the main menu
    Shows,     // the screen shows these texts (code page 437), then back
    Imported,  // the AWS import took the file: its count and stage 1's upper left humidity
    Refused,   // the AWS import refused the stage count on the status row
    Fatal,     // the program ends at start-up with the message
    Started,   // the program starts on the file: its PS maximum and stage count
};

struct Expected {
    Kind kind;
    std::string text;    // Message, Fatal: the message; Shows: a text shown
    std::string also;    // Shows: a second text shown (may be empty)
    std::string absent;  // Shows: a text not shown (may be empty)
    float value = 0;     // Imported: UL humidity; Started: PS maximum
    int count = 0;       // Imported, Started: the stage count
};

Expected message(const std::string& m) { return {Kind::Message, m, "", "", 0, 0}; }
Expected fatal(const std::string& m) { return {Kind::Fatal, m, "", "", 0, 0}; }
Expected shows(const std::string& a, const std::string& b = "", const std::string& absent = "") {
    return {Kind::Shows, a, b, absent, 0, 0};
}
Expected imported(int count, float ulHumidity) { return {Kind::Imported, "", "", "", ulHumidity, count}; }
Expected refused() { return {Kind::Refused, "", "", "", 0, 0}; }
// The count of started() when the file's stages were refused.
constexpr int kStagesRefused = -1;
Expected started(float psMax, int count) { return {Kind::Started, "", "", "", psMax, count}; }

struct Case {
    Screen screen;
    Damage damage;
    Expected expected;
};

constexpr const char* kTTitle = "Probability distribution of Temperature";
constexpr const char* kTCumTitle = "Cum. Probability distribution of Temperature";
constexpr const char* kRhTitle = "Probability distribution of R.H.";
constexpr const char* kRhCumTitle = "Cum. Probability distribution of R.H.";
constexpr const char* kTwbTitle = "Probability distribution of Wet Bulb Temperature";
constexpr const char* kWbdTitle = "Probability distribution of Wet Bulb Depression (WBD)";

// The look-up lines for 15 degrees; the upper share of Twb is summed from
// the file, that of WBD is 100 less the lower share.
std::string twbBelow(const char* share) {
    return std::string(
               "Prob. of Twb <   15 \xF8"
               "C = ") +
           share;
}
std::string twbAbove(const char* share) {
    return std::string(
               "Prob. of Twb >=  15 \xF8"
               "C = ") +
           share;
}
std::string wbdBelow(const char* share) {
    return std::string(
               "Prob. of WBD <   15 \xF8"
               "C = ") +
           share;
}
std::string wbdAbove(const char* share) {
    return std::string(
               "Prob. of WBD >=  15 \xF8"
               "C = ") +
           share;
}

Expected lookup(const std::string& below, const std::string& above) { return shows(below, above); }

// Values far beyond the templates are written whole after a "%".
constexpr const char* kHugeDigits = "%999999968028569246506562";
constexpr const char* kMaxDigits = "%340282346638528859811704";

// The damages that every chart over a PRB file meets alike: the pair reader
// stops with a message on a missing, empty or cut file; anything else is
// drawn as read.
std::vector<Case> chartCases(Screen screen, const char* title) {
    std::vector<Case> cases;
    for (Damage d : {Damage::Missing, Damage::Empty, Damage::Truncated, Damage::OneFieldPerLine, Damage::CrOnly,
                     Damage::LfOnly, Damage::Tabs, Damage::Commas, Damage::CtrlZ, Damage::NonNumeric, Damage::Huge,
                     Damage::NegativeHuge, Damage::NanText}) {
        Expected e = shows(title);
        if (d == Damage::Missing) e = message(kFileNotFound);
        if (d == Damage::Empty || d == Damage::Truncated) e = message(kInputPastEnd);
        cases.push_back({screen, d, e});
    }
    return cases;
}

std::vector<Case> allCases() {
    std::vector<Case> cases = {
        // The joint map: WEI and EEI of the records read (10 and 15 undamaged).
        {Screen::JointMap, Damage::Missing, message(kFileNotFound)},
        {Screen::JointMap, Damage::Empty, shows("EEI =   0.00000", "", "WEI =")},
        {Screen::JointMap, Damage::Truncated, message(kInputPastEnd)},
        {Screen::JointMap, Damage::OneFieldPerLine, shows("EEI =  15.00000", "WEI =  10.00000")},
        {Screen::JointMap, Damage::CrOnly, shows("EEI =  15.00000", "WEI =  10.00000")},
        // A lone LF ends a line and a tab separates fields, as CR LF and blanks do.
        {Screen::JointMap, Damage::LfOnly, shows("EEI =  15.00000", "WEI =  10.00000")},
        {Screen::JointMap, Damage::Tabs, shows("EEI =  15.00000", "WEI =  10.00000")},
        {Screen::JointMap, Damage::Commas, shows("EEI =  15.00000", "WEI =  10.00000")},
        {Screen::JointMap, Damage::CtrlZ, shows("EEI =   0.00000", "", "WEI =")},
        {Screen::JointMap, Damage::NonNumeric, shows("EEI =   5.00000", "", "WEI =")},
        {Screen::JointMap, Damage::Huge,
         shows(std::string("EEI = ") + kHugeDigits, std::string("WEI = ") + kHugeDigits)},
        {Screen::JointMap, Damage::NegativeHuge, shows("EEI =   5.00000", "", "WEI =")},
        {Screen::JointMap, Damage::NanText, shows("EEI =   5.00000", "", "WEI =")},
        {Screen::JointMap, Damage::LongDigits,
         shows(std::string("EEI = ") + kMaxDigits, std::string("WEI = ") + kMaxDigits)},
        {Screen::TChart, Damage::LongDigits, shows(kTTitle)},
        {Screen::TCumulative, Damage::LongDigits, shows(kTCumTitle)},

        // The look-ups read fixed columns line by line.
        {Screen::TwbLookup, Damage::Missing, message(kFileNotFound)},
        {Screen::TwbLookup, Damage::Empty, message(kInputPastEnd)},
        {Screen::TwbLookup, Damage::Truncated, lookup(twbBelow(" 20.00 %"), twbAbove(" 50.00 %"))},
        {Screen::TwbLookup, Damage::OneFieldPerLine, lookup(twbBelow("  0.00 %"), twbAbove("  0.00 %"))},
        {Screen::TwbLookup, Damage::CrOnly, lookup(twbBelow(" 20.00 %"), twbAbove(" 80.00 %"))},
        {Screen::TwbLookup, Damage::LfOnly, lookup(twbBelow(" 20.00 %"), twbAbove(" 80.00 %"))},
        {Screen::TwbLookup, Damage::Tabs, lookup(twbBelow("  0.00 %"), twbAbove("  0.00 %"))},
        {Screen::TwbLookup, Damage::Commas, lookup(twbBelow("  0.00 %"), twbAbove("  0.00 %"))},
        {Screen::TwbLookup, Damage::CtrlZ, lookup(twbBelow(" 20.00 %"), twbAbove("  0.00 %"))},
        {Screen::TwbLookup, Damage::NonNumeric, lookup(twbBelow(" 20.00 %"), twbAbove(" 30.00 %"))},
        {Screen::TwbLookup, Damage::Huge, lookup(twbBelow(" 20.00 %"), twbAbove(kHugeDigits))},
        {Screen::TwbLookup, Damage::NegativeHuge, lookup(twbBelow(" 20.00 %"), twbAbove("%-99999996802856924650656"))},
        {Screen::TwbLookup, Damage::NanText, lookup(twbBelow(" 20.00 %"), twbAbove(" 30.00 %"))},
        {Screen::TwbLookup, Damage::LongDigits, lookup(twbBelow(" 20.00 %"), twbAbove(kMaxDigits))},
        {Screen::WbdLookup, Damage::Missing, message(kFileNotFound)},
        {Screen::WbdLookup, Damage::Empty, message(kInputPastEnd)},
        {Screen::WbdLookup, Damage::Truncated, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::OneFieldPerLine, lookup(wbdBelow("  0.00 %"), wbdAbove("100.00 %"))},
        {Screen::WbdLookup, Damage::CrOnly, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::LfOnly, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::Tabs, lookup(wbdBelow("  0.00 %"), wbdAbove("100.00 %"))},
        {Screen::WbdLookup, Damage::Commas, lookup(wbdBelow("  0.00 %"), wbdAbove("100.00 %"))},
        {Screen::WbdLookup, Damage::CtrlZ, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::NonNumeric, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::Huge, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::NegativeHuge, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::NanText, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},
        {Screen::WbdLookup, Damage::LongDigits, lookup(wbdBelow(" 20.00 %"), wbdAbove(" 80.00 %"))},

        // The AWS import reads all of the file before it changes a stage.
        {Screen::AwsImport, Damage::Missing, message(kFileNotFound)},
        {Screen::AwsImport, Damage::Empty, message(kInputPastEnd)},
        {Screen::AwsImport, Damage::Truncated, message(kInputPastEnd)},
        {Screen::AwsImport, Damage::OneFieldPerLine, imported(2, 90)},
        {Screen::AwsImport, Damage::CrOnly, imported(2, 90)},
        {Screen::AwsImport, Damage::LfOnly, imported(2, 90)},
        {Screen::AwsImport, Damage::Tabs, imported(2, 90)},
        {Screen::AwsImport, Damage::Commas, imported(2, 90)},
        {Screen::AwsImport, Damage::CtrlZ, message(kInputPastEnd)},
        {Screen::AwsImport, Damage::NonNumeric, imported(2, 0)},
        {Screen::AwsImport, Damage::Huge, imported(2, 1e38f)},
        {Screen::AwsImport, Damage::NegativeHuge, imported(2, -1e38f)},
        {Screen::AwsImport, Damage::NanText, imported(2, 0)},
        {Screen::AwsImport, Damage::LongDigits, imported(2, FLT_MAX)},
        {Screen::AwsImport, Damage::StageCount, refused()},

        // The defaults file is read at start-up; one that cannot be read ends
        // the program there and is left as it is.
        {Screen::StartUp, Damage::Empty, fatal(kInputPastEnd)},
        {Screen::StartUp, Damage::Truncated, fatal(kInputPastEnd)},
        {Screen::StartUp, Damage::OneFieldPerLine, started(30, 1)},
        {Screen::StartUp, Damage::CrOnly, started(30, 1)},
        {Screen::StartUp, Damage::LfOnly, started(30, 1)},
        {Screen::StartUp, Damage::Tabs, started(30, 1)},
        {Screen::StartUp, Damage::Commas, started(30, 1)},
        {Screen::StartUp, Damage::CtrlZ, fatal(kInputPastEnd)},
        {Screen::StartUp, Damage::NonNumeric, started(0, 1)},
        {Screen::StartUp, Damage::Huge, started(1e38f, 1)},
        {Screen::StartUp, Damage::NegativeHuge, started(-1e38f, 1)},
        {Screen::StartUp, Damage::NanText, started(0, 1)},
        {Screen::StartUp, Damage::LongDigits, started(FLT_MAX, 1)},
        // A count beyond the table is refused as AWS import refuses it: the
        // stages in force at start-up (none, all corners 0) stay.
        {Screen::StartUp, Damage::StageCount, started(30, kStagesRefused)},
    };
    for (auto [screen, title] : {std::pair{Screen::TChart, kTTitle},
                                 {Screen::TCumulative, kTCumTitle},
                                 {Screen::RhChart, kRhTitle},
                                 {Screen::RhCumulative, kRhCumTitle},
                                 {Screen::TwbChart, kTwbTitle},
                                 {Screen::WbdChart, kWbdTitle}})
        for (const Case& c : chartCases(screen, title)) cases.push_back(c);
    return cases;
}

// ---------------------------------------------------------------- checks

bool screenShows(const PcScreen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows(); ++row)
        if (rowBytes(screen, row).find(text) != std::string::npos) return true;
    return false;
}

std::string screenDump(const PcScreen& screen) {
    std::string dump;
    for (int row = 1; row <= screen.rows(); ++row) dump += test::rowText(screen, row) + "\n";
    return dump;
}

void expectMainMenu(const PcScreen& screen) {
    EXPECT_EQ(rowBytes(screen, 1).substr(0, 62), "  City  Prod.Space  Fan  AWS  Run  List  Dos  Preface  Quit   ")
        << screenDump(screen);
    EXPECT_TRUE(trimBlanks(rowBytes(screen, 2)).ends_with("[Test]")) << screenDump(screen);
}

// The message, the name of the file it concerns on the next row, the hint.
void expectMessage(const PcScreen& screen, const std::string& text, const std::string& file) {
    EXPECT_EQ(trimBlanks(rowBytes(screen, 12)), text) << screenDump(screen);
    EXPECT_EQ(trimBlanks(rowBytes(screen, 13)), file) << screenDump(screen);
    EXPECT_EQ(trimBlanks(rowBytes(screen, 14)), "Hit any key to return to the menu") << screenDump(screen);
}

// The numbers of a defaults file from line 5 on, read plainly.
std::vector<double> numbersOf(const std::string& text) {
    const std::vector<std::string> lines = splitLines(text);
    std::vector<double> numbers;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string word;
        while (words >> word) numbers.push_back(std::strtod(word.c_str(), nullptr));
    }
    return numbers;
}

// Defaults numbers: 0-3 PS, 4 stage count, then 8 per stage.
constexpr std::size_t kPsMax = 1;
constexpr std::size_t kCount = 4;
constexpr std::size_t kFirstCorner = 5;

void expectNumbers(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], std::abs(want[i]) * 1e-6) << "number " << i + 1 << " of the defaults";
}

// What Quit writes after an import: the defaults with the file's count and
// its stages in place of the first ones.
std::vector<double> defaultsAfterImport(int count, float ulHumidity) {
    std::vector<double> want = numbersOf(defaultsText());
    std::istringstream aws(withoutMarks(kAws.text));
    double value = 0;
    aws >> value;  // the count line
    for (std::size_t i = kFirstCorner; aws >> value; ++i) want[i] = value;
    want[kCount] = count;
    want[kFirstCorner + 1] = ulHumidity;
    return want;
}

void PrintTo(const Case& c, std::ostream* os) { *os << keysOf(c.screen).name << ", " << nameOf(c.damage); }

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, ShowsTheOutcomeAndKeepsTheSession) {
    const Case& c = GetParam();
    const ScreenKeys& s = keysOf(c.screen);
    const Expected& e = c.expected;
    test::TempDir dir;
    const std::string defaults = defaultsText();
    dir.write("tembrix.dft", defaults);
    for (const BaseFile* f : {&kCrs, &kPrbT, &kPrbRh, &kPrbTwb, &kPrbWbd}) dir.write(f->name, withoutMarks(f->text));
    const std::string bytes = damaged(*s.file, c.damage);
    fs::remove(dir.path() / s.file->name);
    if (c.damage != Damage::Missing) dir.write(s.file->name, bytes);

    if (e.kind == Kind::Fatal) {
        const ScriptOutcome out = test::run(dir.path(), "{Enter}");
        EXPECT_EQ(out.exitCode, 1);
        EXPECT_EQ(out.error, e.text);
        EXPECT_EQ(out.errorFile, s.file->name);
        EXPECT_EQ(trimBlanks(rowBytes(out.screen, 1)), e.text) << screenDump(out.screen);
        EXPECT_EQ(trimBlanks(rowBytes(out.screen, 2)), s.file->name) << screenDump(out.screen);
        EXPECT_TRUE(screenShows(out.screen, "Hit any key to return to system")) << screenDump(out.screen);
        EXPECT_TRUE(dir.read("tembrix.dft") == bytes) << "the damaged defaults file was changed";
        return;
    }

    const std::string enter = e.kind == Kind::Started ? "5{Enter}a{Enter}1{Enter}" : s.enter;
    const std::string leave = e.kind == Kind::Started ? "{Esc}{Esc}" : s.leave;
    const ScriptOutcome out = test::run(dir.path(), "{Enter}" + enter + "{snap}" + leave + "{snap}9{Enter}");
    EXPECT_EQ(out.exitCode, 0) << out.error;
    EXPECT_TRUE(out.quit);
    ASSERT_EQ(out.snaps.size(), 2u);
    const PcScreen& at = out.snaps[0];
    switch (e.kind) {
    case Kind::Message: expectMessage(at, e.text, s.file->name); break;
    case Kind::Shows:
        EXPECT_TRUE(screenShows(at, e.text)) << "missing: " << e.text << "\n" << screenDump(at);
        if (!e.also.empty()) {
            EXPECT_TRUE(screenShows(at, e.also)) << "missing: " << e.also << "\n" << screenDump(at);
        }
        if (!e.absent.empty()) {
            EXPECT_FALSE(screenShows(at, e.absent)) << "shown: " << e.absent << "\n" << screenDump(at);
        }
        break;
    case Kind::Refused:
        EXPECT_EQ(trimBlanks(rowBytes(at, 24)), "Not imported: the number of stages must be 0 to 6") << screenDump(at);
        break;
    case Kind::Started: EXPECT_TRUE(screenShows(at, "Weather of [Test]")) << screenDump(at); break;
    default: break;
    }
    expectMainMenu(out.snaps[1]);

    // Quit wrote the state the session had.
    const std::string saved = dir.read("tembrix.dft");
    if (e.kind == Kind::Imported) {
        expectNumbers(numbersOf(saved), defaultsAfterImport(e.count, e.value));
    } else if (e.kind == Kind::Started) {
        std::vector<double> want = numbersOf(defaults);
        want[kPsMax] = e.value;
        want[kCount] = e.count == kStagesRefused ? 0 : e.count;
        if (e.count == kStagesRefused) std::fill(want.begin() + kCount + 1, want.end(), 0.0);
        expectNumbers(numbersOf(saved), want);
        EXPECT_EQ(splitLines(saved).size(), 31u);  // 30 lines and the empty rest after the last CR LF
    } else {
        EXPECT_TRUE(saved == defaults) << "the state changed:\n" << saved;
    }
    if (s.file == &kAws && c.damage != Damage::Missing) {
        EXPECT_TRUE(dir.read(kAws.name) == bytes) << "the AWS file was changed";
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(keysOf(info.param.screen).name) + " " + nameOf(info.param.damage);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(allCases()), caseName);

// ---------------------------------------------------------------- missing defaults

// The first run of a working directory takes the shipped defaults.
TEST(BadDefaults, MissingFileStartsWithTheShippedDefaults) {
    test::TempDir dir;
    const std::string shipped = test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft");
    const std::string label = splitLines(shipped).at(1);
    const ScriptOutcome out = test::run(dir.path(), "{Enter}{snap}9{Enter}");
    EXPECT_EQ(out.exitCode, 0);
    ASSERT_EQ(out.snaps.size(), 1u);
    EXPECT_TRUE(trimBlanks(rowBytes(out.snaps[0], 2)).ends_with(trimBlanks(label))) << screenDump(out.snaps[0]);
    // Quit writes them into the working directory; the shipped file stays.
    EXPECT_EQ(splitLines(dir.read("tembrix.dft")).at(1), trimBlanks(label));
    EXPECT_EQ(test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"), shipped);
}

TEST(BadDefaults, MissingFileWithoutShippedDefaultsEndsAtStartUp) {
    test::TempDir dir;
    test::TempDir emptyData;
    ScriptOptions o;
    o.dir = dir.path();
    o.dataDir = emptyData.path();
    o.keys = "{Enter}";
    const ScriptOutcome out = runScript(o);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.error, kFileNotFound);
    EXPECT_TRUE(screenShows(out.screen, "Hit any key to return to system")) << screenDump(out.screen);
    EXPECT_FALSE(fs::exists(dir.path() / "tembrix.dft"));
}

}  // namespace
}  // namespace tembrix
