#include "files/record_parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "files/weather_fields.h"
#include "files/weather_input.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

// The layout a format's header gives.
RowLayout layoutOf(const char* fileName, std::initializer_list<std::string> header) {
    WeatherFileSummary summary;
    const WeatherFormat& format = *weatherFormatOfName(fileName);
    HeaderLines lines(header);
    lines.resize(static_cast<std::size_t>(format.headerLines));
    return format.layout(lines, WeatherOptions{}, summary);
}

RowLayout epwLayout() {
    return layoutOf("a.epw", {"LOCATION,HOUSTON,TX,USA,TMY2-12960,722430,29.98,-95.37,-6.0,33.0", "", "", "", "", "",
                              "", "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31"});
}

RowLayout tmy3Layout() {
    const std::string text = test::readFile(std::filesystem::path(TEMBRIX_WEATHER) / "FL-Miami_Intl_Ap.tmy3");
    const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
    return layoutOf("a.tmy3", {text.substr(0, first), text.substr(first + 1, second - first - 1)});
}

// What reading one row gave: the record, or that the line is blank, or the fault.
struct Outcome {
    bool record = false;
    RawRecord r{};
    std::string fault;
};

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool operator==(const Outcome& a, const Outcome& b) {
    const RecordTime &s = a.r.time, &t = b.r.time;
    return a.record == b.record && a.fault == b.fault && sameBits(a.r.temperature, b.r.temperature) &&
           sameBits(a.r.humidity, b.r.humidity) && sameBits(a.r.pressure, b.r.pressure) &&
           sameBits(a.r.dewPoint, b.r.dewPoint) && s.year == t.year && s.month == t.month && s.day == t.day &&
           s.seconds == t.seconds && s.offsetMinutes == t.offsetMinutes && s.hasOffset == t.hasOffset;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << (o.record ? "record " : "no record ") << o.r.temperature << " " << o.r.humidity << " " << o.r.pressure
               << " " << o.r.dewPoint << " " << int{o.r.time.month} << "/" << int{o.r.time.day} << " "
               << o.r.time.seconds << " " << o.fault;
}

template <class Read>
Outcome outcome(Read read) {
    Outcome o;
    try {
        o.record = read(o.r);
    } catch (const RowFault& f) {
        o = Outcome{};
        o.fault = std::to_string(f.line) + ": " + f.what;
    }
    return o;
}

Outcome split(RecordParser& parser, std::string_view line) {
    return outcome([&](RawRecord& r) { return parser.splitRow(line, 7, r); });
}

// Every form of a line's end gives the record splitting the line gives
// (the line as a chunk takes it: up to its LF, without one CR at its end),
// when it is read plainly; a buffer that stops before the line's end gives
// no record. Returns in how many of the forms it was read plainly.
int expectSameAsSplit(RecordParser& parser, const std::string& line, const std::string& what) {
    struct Form {
        std::string text;
        bool atEnd;
        std::size_t lineEnd;
    };
    const Form forms[] = {
        {line + "\n7,8", false, line.size()},
        {line + "\r\n", true, line.size() + 1},
        {line, true, line.size()},
        {line + "\r", true, line.size() + 1},
    };
    int plain = 0;
    for (const Form& f : forms) {
        RawRecord r;
        const char* lineEnd = parser.plainRow(f.text.data(), f.text.data() + f.text.size(), f.atEnd, r);
        if (!lineEnd) continue;
        ++plain;
        std::string_view taken(f.text.data(), f.lineEnd);
        if (taken.ends_with('\r')) taken.remove_suffix(1);
        EXPECT_EQ((Outcome{true, r, {}}), split(parser, std::string(taken))) << what << ": " << line;
        EXPECT_EQ(lineEnd - f.text.data(), static_cast<std::ptrdiff_t>(f.lineEnd)) << what << ": " << line;
    }
    EXPECT_EQ(outcome([&](RawRecord& r) { return parser.row(line, 7, r); }), split(parser, line))
        << what << ": " << line;
    // Copied alone, so that a read past the buffer's end is seen by the sanitizers.
    const std::string whole = line + "\n";
    for (std::size_t k = 0; k <= line.size(); ++k) {
        const std::vector<char> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(k));
        RawRecord r;
        EXPECT_EQ(parser.plainRow(part.data(), part.data() + part.size(), false, r), nullptr)
            << what << ": " << line << " cut at " << k;
    }
    return plain;
}

struct Layout {
    const char* name;
    RowLayout layout;
    std::vector<std::string> rows;    // plain ones
    std::vector<std::string> others;  // blank or odd, compared only
};

std::vector<Layout> layouts() {
    const std::string text = test::readFile(std::filesystem::path(TEMBRIX_WEATHER) / "FL-Miami_Intl_Ap.tmy3");
    std::size_t at = text.find('\n', text.find('\n') + 1) + 1;
    std::vector<std::string> tmy3Rows;
    for (int i = 0; i < 3; ++i, at = text.find('\n', at) + 1)
        tmy3Rows.push_back(text.substr(at, text.find('\n', at) - at));
    // The same row on other days and hours: a day's date is read once for all its rows.
    const std::string values = tmy3Rows[0].substr(tmy3Rows[0].find(',', tmy3Rows[0].find(',') + 1));
    std::vector<std::string> tmy3Others;
    for (const char* time : {"02/29/1996,13:00", "12/31/1995,24:00", "12/31/1995,00:00", "02/28/1995,23:59"})
        tmy3Rows.push_back(time + values);
    for (const char* time : {"02/29/1995,13:00", "12/31/1995,24:01", "12/31/1995,1:00", "12/31/1995,01:60",
                             "13/01/1995,01:00", "12/31/1995,01:00:00", "12/31/1995,"})
        tmy3Others.push_back(time + values);
    return {
        {"EPW",
         epwLayout(),
         {"1982,1,1,1,60,A7A7A7A7*0?9?9?9?9*0?9?9?9?9*0A7A7A7A7*0A7A7A7*0A7A7A7*0,10.6,10.6,100,101200,0,0,346",
          "2001,12,31,24,0,x,-7.2,-9.4,45,99800", "1982,1,1,1,60,x,99.9,99.9,999,999999"},
         {"", " ", "1982,1,1,1,60,\"x,y\",10.6,10.6,100,101200", "1982,1,1,1"}},
        {"TMY3", tmy3Layout(), tmy3Rows, tmy3Others},
        {"CSV stamps",
         layoutOf("a.csv", {"time,temperature,humidity,pressure,dew point"}),
         {"2019-03-10 02:00,12.5,80,1013.2,9.1", "2019-03-10T03:00+01:00,-0.5,100,,", "2019-03-10 04:00Z,7,55,,"},
         {",,,,", " , , , , ", "2019-03-10 02:00,1e1,80,,", "2019-03-10 02:00,NA,80"}},
        {"CSV decimal commas",
         layoutOf("a.csv", {"date;time;temp (F);rh;pressure (hPa)"}),
         {"10.03.2019;02:00;54,5;80;1013,2", "03/10/2019;24:00;-1.5;100,0;1013"},
         {"10.03.2019;02:00;54,5.0;80;1013"}},
        {"CSV tabs, time last",
         layoutOf("a.csv", {"temperature\thumidity\ttimestamp"}),
         {"20.5\t50\t2019-07-01 12:00", " 20.5 \t 50 \t 2019-07-01 12:00 "},
         {"\t\t", " \t \t ", "\t\t\t", "\t\tx"}},
    };
}

// Rows read plainly give what splitting them gives, record and fault alike,
// in each part a pass reads: the real rows of each format, and the same
// rows with a few bytes changed, inserted or taken out at random.
TEST(RecordParser, PlainReadingGivesWhatSplittingGives) {
    std::mt19937 random(29);
    const std::string bytes = "0123456789.,;:-+ \t\"\r\nNAe/TZx";
    for (const Layout& l : layouts()) {
        for (const RecordParser::Parts parts :
             {RecordParser::Parts::All, RecordParser::Parts::Times, RecordParser::Parts::Values}) {
            for (const bool needTimes : {false, true}) {
                RecordParser parser(l.layout, needTimes, parts);
                for (const std::string& row : l.others) expectSameAsSplit(parser, row, l.name);
                for (const std::string& row : l.rows) {
                    EXPECT_EQ(expectSameAsSplit(parser, row, l.name), 4) << l.name << ": " << row << " read plainly";
                    for (int n = 0; n < 300; ++n) {
                        std::string changed = row;
                        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
                            const std::size_t at = random() % (changed.size() + 1);
                            const char b = bytes[random() % bytes.size()];
                            switch (random() % 3) {
                            case 0: changed.insert(at, 1, b); break;
                            case 1:
                                if (at < changed.size()) changed[at] = b;
                                break;
                            default:
                                if (at < changed.size()) changed.erase(at, 1);
                            }
                        }
                        // A line holds no LF: take what comes before one.
                        changed = changed.substr(0, changed.find('\n'));
                        expectSameAsSplit(parser, changed, l.name);
                    }
                }
            }
        }
    }
}

// The plain reading's numbers are those of the general conversion; forms
// it does not take are split and read as before.
TEST(RecordParser, PlainNumbersAreTheExactOnes) {
    const RowLayout points = layoutOf("a.csv", {"temperature,humidity"});
    const RowLayout commas = layoutOf("a.csv", {"temperature;humidity"});
    const struct {
        const char* text;
        bool comma;
        bool plain;
        bool missing = false;  // a mark of a missing value in a CSV
    } cases[] = {
        {"0", false, true},
        {"-0", false, true},
        {"-0.0", false, true},
        {"7.2", false, true},
        {"-7.25", false, true},
        {"5.", false, true},
        {".5", false, true},
        {"-.5", false, true},
        {"0.1", false, true},
        {"123456789012345", false, true},
        {"12345678.9012345", false, true},
        {"0.00000000000001", false, true},
        {"  12.5 ", false, true},
        {"\t12.5\t", false, true},
        {"101600", false, true},
        {"", false, true, true},
        {"12,5", true, true},
        {"12.5", true, true},
        {"1234567890123456", false, false},
        {"0.000000000000001", false, false},
        {"+5", false, false},
        {"+-5", false, false},
        {"1e3", false, false},
        {"0x10", false, false},
        {"--5", false, false},
        {"-", false, false, true},
        {".", false, false},
        {"1.2.3", false, false},
        {"12,5.1", true, false},
        {"NA", false, false, true},
        {"1 2", false, false},
    };
    for (const auto& c : cases) {
        RecordParser parser(c.comma ? commas : points, false);
        const std::string row = std::string(c.text) + (c.comma ? ";50" : ",50");
        RawRecord r;
        EXPECT_EQ(parser.plainRow(row.data(), row.data() + row.size(), true, r) != nullptr, c.plain) << c.text;
        const Outcome read = outcome([&](RawRecord& rec) { return parser.row(row, 1, rec); });
        const std::optional<double> exact = parseNumber(c.text, c.comma);
        if (c.missing)
            EXPECT_TRUE(read.record && std::isnan(read.r.temperature)) << c.text;
        else if (exact)
            EXPECT_TRUE(read.record && sameBits(read.r.temperature, *exact)) << c.text << ": " << read;
        else
            EXPECT_EQ(read.fault, std::string("1: temperature '") + c.text + "' is not a number");
    }
}

// A large sample of the short decimals weather files write, read plainly,
// gives the doubles std::from_chars gives.
TEST(RecordParser, PlainNumbersMatchFromCharsOnASample) {
    const RowLayout layout = layoutOf("a.csv", {"temperature,humidity"});
    RecordParser parser(layout, false);
    std::mt19937_64 random(29);
    for (int n = 0; n < 300000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 15);
        std::string text = random() % 2 ? "-" : "";
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point && random() % 4) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        const std::string row = text + ",1";
        RawRecord r;
        ASSERT_NE(parser.plainRow(row.data(), row.data() + row.size(), true, r), nullptr) << text;
        double expected = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
        ASSERT_TRUE(sameBits(r.temperature, expected)) << text << ": " << r.temperature << " " << expected;
    }
}

}  // namespace
}  // namespace tembrix
