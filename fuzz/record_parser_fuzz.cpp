// The data rows of the weather formats read from a buffer as the chunked
// passes read them: a row read plainly must be the record splitting its
// line gives. The first byte picks the layout, the part of the row read and
// whether the buffer ends the data.
#include <bit>
#include <cstring>
#include <string>

#include "files/record_parser.h"
#include "files/weather_input.h"
#include "fuzz_support.h"

namespace tembrix::fuzz {
namespace {

RowLayout layoutOf(const char* fileName, const HeaderLines& header) {
    WeatherFileSummary summary;
    return weatherFormatOfName(fileName)->layout(header, WeatherOptions{}, summary);
}

const RowLayout& layout(unsigned pick) {
    static const RowLayout layouts[] = {
        layoutOf("a.epw", {"LOCATION,X,Y,Z,a,1,2,3,4,5", "", "", "", "", "", "", "DATA PERIODS,1"}),
        layoutOf("a.tmy3", {"1,X,FL,-5,1,2,11",
                            "Date (MM/DD/YYYY),Time (HH:MM),Dry-bulb (C),Dew-point (C),RHum (%),"
                            "Pressure (mbar)"}),
        layoutOf("a.csv", {"time,temperature,humidity,pressure,dew point"}),
        layoutOf("a.csv", {"date;time;temp;rh;pressure (hPa)"}),
        layoutOf("a.csv", {"temperature\thumidity\ttimestamp"}),
    };
    return layouts[pick % std::size(layouts)];
}

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool sameRecord(const RawRecord& a, const RawRecord& b) {
    return sameBits(a.temperature, b.temperature) && sameBits(a.humidity, b.humidity) &&
           sameBits(a.pressure, b.pressure) && sameBits(a.dewPoint, b.dewPoint) && a.time.year == b.time.year &&
           a.time.month == b.time.month && a.time.day == b.time.day && a.time.seconds == b.time.seconds &&
           a.time.offsetMinutes == b.time.offsetMinutes && a.time.hasOffset == b.time.hasOffset;
}

}  // namespace
}  // namespace tembrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tembrix;
    if (size == 0) return 0;
    const unsigned pick = data[0];
    constexpr RecordParser::Parts kParts[] = {RecordParser::Parts::All, RecordParser::Parts::Times,
                                              RecordParser::Parts::Values};
    RecordParser parser(fuzz::layout(pick & 7), (pick & 0x40) != 0, kParts[((pick >> 3) & 3) % 3]);
    const bool atEnd = (pick & 0x80) != 0;
    const char* p = reinterpret_cast<const char*>(data + 1);
    const char* end = reinterpret_cast<const char*>(data + size);
    while (p < end) {
        RawRecord plain;
        const char* lineEnd = parser.plainRow(p, end, atEnd, plain);
        const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (lineEnd) {
            // The line as a chunk takes it: to its LF, or to the end of the data; one CR less.
            FUZZ_CHECK(lineEnd == (nl ? nl : end) && (nl || atEnd));
            std::string line(p, lineEnd);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            RawRecord split;
            try {
                FUZZ_CHECK(parser.splitRow(line, 1, split));
            } catch (const RowFault&) {
                FUZZ_CHECK(false);
            }
            FUZZ_CHECK(tembrix::fuzz::sameRecord(plain, split));
        }
        if (!nl) break;
        p = nl + 1;
    }
    return 0;
}
