#include "files/conversion_summary.h"

#include <cmath>
#include <cstdio>

#include "files/reading_resolution.h"
#include "files/weather_fields.h"
#include "models/psychrometrics.h"

namespace tembrix {

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double kYearSeconds = 365.0 * 86400.0;
constexpr double kWeek = 7 * 86400.0;

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A span of time in the unit that suits it.
std::string duration(double seconds) {
    if (seconds <= 7200) return fixed(seconds / 60, 0) + " min";
    if (seconds < 2 * 86400) return fixed(seconds / 3600, 1) + " hours";
    return fixed(seconds / 86400, 1) + " days";
}

std::string quoted(const std::string& name) {
    std::string text(1, '\'');
    text += printable(name);
    text += '\'';
    return text;
}

struct Lines {
    std::vector<SummaryLine> lines;
    void add(std::string text) { lines.push_back({std::move(text), false}); }
    void warn(std::string text) { lines.push_back({"Warning: " + std::move(text), true}); }
};

void records(Lines& out, const WeatherFileSummary& s) {
    out.add(printable(s.path.filename().string()) + ": " + s.format->name + ", " + std::to_string(s.rows) +
            " records read, " + std::to_string(s.valid) + " kept");
    const std::int64_t skipped = s.missing + s.impossible;
    if (skipped > 0)
        out.add("Skipped: " + std::to_string(s.missing) + " with a missing value, " + std::to_string(s.impossible) +
                " with an impossible one");
    if (s.rows > 0 && 100 * skipped > s.rows)
        out.warn(fixed(100.0 * double(skipped) / double(s.rows), 1) + " % of the records skipped");
}

void sourceYears(Lines& out, const Timing& t) {
    std::string line = "Source year by month:";
    for (int m = 0; m < 12; ++m) {
        const int y = t.sourceYear[static_cast<std::size_t>(m)];
        const std::string entry = std::string(" ") + kMonths[m] + " " +
                                  (y > 0   ? std::to_string(y)
                                   : y < 0 ? "mixed"
                                           : "-");
        if (line.size() + entry.size() > kSummaryLineWidth) {
            out.add(line);
            line = "  ";
        }
        line += entry;
    }
    out.add(line);
}

void coverage(Lines& out, const WeatherFileSummary& s) {
    const double years = double(s.validSeconds) / kYearSeconds;
    const double whole = std::round(years);
    if (whole < 1 || std::abs(years - whole) > 0.05 * whole)
        out.warn("the data cover " + fixed(years, 2) + " years, not a whole number of years");
    int off = 0, worst = 0;
    double worstRatio = 0;
    const auto shareOf = [&](int m) {
        return double(s.monthSeconds[static_cast<std::size_t>(m)]) / double(s.validSeconds);
    };
    for (int m = 0; m < 12; ++m) {
        const double ratio = std::abs(shareOf(m) / (kMonthDays[m] / 365.0) - 1);
        if (ratio > 0.1) ++off;
        if (ratio > worstRatio) worstRatio = ratio, worst = m;
    }
    if (off > 0)
        out.warn(std::to_string(off) + (off == 1 ? " month" : " months") + " out of proportion (" + kMonths[worst] +
                 " " + fixed(100 * shareOf(worst), 1) + " % of the time, not " +
                 fixed(100 * kMonthDays[worst] / 365.0, 1) + " %)");
}

void time(Lines& out, const WeatherFileSummary& s) {
    const Timing& t = s.timing;
    if (!t.timed) {
        out.add("No time on every record: each counts as one hour, " + std::to_string(s.valid) + " hours");
        return;
    }
    out.add("Time step " + duration(double(t.medianStep)) + "; " + fixed(double(s.validSeconds) / 3600, 1) +
            " hours of time" + (t.typicalYear ? ", a typical year" : ""));
    if (t.typicalYear)
        sourceYears(out, t);
    else
        out.add("Period: " + dateText(t.first) + " to " + dateText(t.last));
    if (t.offsetStamps)
        out.add(s.timing.localTime ? "Stamps with UTC offsets, turned into local standard time UTC" +
                                         std::string(t.utcOffsetHours < 0 ? "" : "+") + fixed(t.utcOffsetHours, 1)
                                   : "Stamps with UTC offsets, taken as UTC (no local offset given)");
    if (t.gaps > 0)
        out.add("Gaps: " + std::to_string(t.gaps) + ", the longest " + duration(double(t.longestGap)) + ", " +
                duration(double(t.gapSeconds)) + " in all");
    if (double(t.longestGap) > kWeek) out.warn("a gap of " + duration(double(t.longestGap)));
    if (t.duplicates > 0) out.add("Duplicate times: " + std::to_string(t.duplicates) + " (counted once)");
    if (!t.daylightSaving.empty()) out.add("Local times in daylight-saving time: " + t.daylightSaving);
    if (t.orderFaults > 0) out.add("Ordering faults: " + std::to_string(t.orderFaults) + " steps back in time");
    if (s.validSeconds > 0) coverage(out, s);
}

void units(Lines& out, const WeatherFileSummary& s) {
    const RowLayout& l = s.layout;
    out.add("Temperature: " + quoted(l.temperatureName) + ", " + temperatureUnitText(l.temperatureUnit) + " " +
            unitFoundText(l.temperatureFound));
    if (l.temperatureFound == UnitFound::Plausibility)
        out.warn(std::string("temperature taken in ") + temperatureUnitText(l.temperatureUnit) + " from its values");
    out.add("Humidity: " + quoted(l.humidityName) + ", " + humidityUnitText(l.humidityUnit) + " " +
            unitFoundText(l.humidityFound));
    if (l.humidityFound == UnitFound::Plausibility) out.warn("humidity taken as a fraction from its values");
    if (l.hasDewPoint) out.add("Dew point: " + quoted(l.dewPointName));
    for (const std::string& line : describeResolution(s.resolution, s.typicalYear)) out.add(line);
}

void pressure(Lines& out, const WeatherFileSummary& s) {
    const RowLayout& l = s.layout;
    const std::string at = fixed(s.elevation, 0) + " m";
    const std::string elevationFrom = s.elevationGiven            ? " (given)"
                                      : s.format->headerLines > 1 ? " (the file's)"
                                                                  : " (none given)";
    if (l.hasPressure) {
        out.add("Pressure: " + quoted(l.pressureName) + ", " + l.pressureUnit + " " + unitFoundText(l.pressureFound) +
                (s.pressureFromElevation > 0
                     ? "; " + std::to_string(s.pressureFromElevation) + " records at " + at + elevationFrom
                     : ""));
    } else {
        out.add("Pressure: none, the standard atmosphere at " + at + elevationFrom);
    }
    if (!l.unusedPressureName.empty()) out.add("Not used: " + quoted(l.unusedPressureName) + ", a sea-level pressure");
    if (s.pressureCount > 0) {
        const double mean = s.pressureSum / double(s.pressureCount);
        const double standard = standardPressure(s.elevation);
        if (std::abs(mean - standard) > 0.03 * standard)
            out.warn("station pressure " + fixed(mean / 100, 0) + " hPa, " +
                     fixed(100 * std::abs(mean - standard) / standard, 1) + " % from " + fixed(standard / 100, 0) +
                     " hPa at " + at);
    }
}

}  // namespace

std::vector<SummaryLine> conversionSummary(const WeatherFileSummary& summary) {
    Lines out;
    records(out, summary);
    time(out, summary);
    units(out, summary);
    pressure(out, summary);
    // Warnings after the facts, so the facts keep their places.
    std::vector<SummaryLine> facts, warnings;
    for (SummaryLine& l : out.lines) (l.warning ? warnings : facts).push_back(std::move(l));
    for (SummaryLine& w : warnings) facts.push_back(std::move(w));
    // A long line goes on, indented, on the next.
    std::vector<SummaryLine> lines;
    for (SummaryLine& f : facts) {
        std::string text = std::move(f.text);
        while (text.size() > kSummaryLineWidth) {
            std::size_t cut = text.rfind(' ', kSummaryLineWidth);
            if (cut == std::string::npos || cut < 8) cut = kSummaryLineWidth;
            lines.push_back({text.substr(0, cut), f.warning});
            text = "   " + text.substr(text[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back({std::move(text), f.warning});
    }
    return lines;
}

std::string summaryWarnings(const std::vector<SummaryLine>& lines) {
    std::string joined;
    for (const SummaryLine& l : lines) {
        if (!l.warning) continue;
        const std::string reason = l.text.substr(l.text.find(": ") + 2);
        joined += (joined.empty() ? "" : "; ") + reason;
    }
    return joined;
}

}  // namespace tembrix
