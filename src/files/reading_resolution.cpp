#include "files/reading_resolution.h"

#include <cmath>
#include <map>
#include <utility>

#include "files/station_bins.h"
#include "models/psychrometrics.h"
#include "models/wet_bulb_interval.h"
#include "textio/number_format.h"

namespace tembrix {

namespace {

constexpr double kNear = 0.05 + 1e-9;  // degC or per cent; the slack absorbs the written decimals' error
constexpr double kCoarseShare = 0.90;
constexpr double kDerivedShare = 0.95;
constexpr double kDerivedWithin = 1.5;  // humidity points

double nearestWholeFahrenheit(double celsius) { return (nearestWhole(celsius * 9.0 / 5.0 + 32.0) - 32.0) * 5.0 / 9.0; }

bool nearWholeFahrenheit(double celsius) { return std::abs(celsius - nearestWholeFahrenheit(celsius)) <= kNear; }
bool nearWhole(double value) { return std::abs(value - nearestWhole(value)) <= kNear; }

// Whether the humidity lies within kDerivedWithin of the one computed from
// the temperature and the dew point. The tabled saturation pressures (within
// a billionth of the formula's) decide unless the distance lies within their
// error of the limit; there, and for values they do not reach, the formula does.
bool derivedFromDewPoint(double humidity, double temperature, double dewPoint) {
    const double tabled = 100.0 * tabledSaturationPressure(dewPoint) / tabledSaturationPressure(temperature);
    const double beyond = std::abs(humidity - tabled) - kDerivedWithin;
    if (std::abs(beyond) > 1e-6 * (1.0 + std::abs(tabled))) return beyond < 0;
    const double computed = 100.0 * saturationVapourPressure(dewPoint) / saturationVapourPressure(temperature);
    return std::abs(humidity - computed) <= kDerivedWithin;
}

ReadingStep temperatureStep(std::int64_t nearF, std::int64_t nearC, std::int64_t of) {
    if (of == 0) return ReadingStep::Fine;
    if (double(nearF) >= kCoarseShare * double(of)) return ReadingStep::WholeFahrenheit;
    if (double(nearC) >= kCoarseShare * double(of)) return ReadingStep::WholeCelsius;
    return ReadingStep::Fine;
}

const char* stepText(ReadingStep step) {
    switch (step) {
    case ReadingStep::WholeFahrenheit:
        return "whole \xF8"
               "F";
    case ReadingStep::WholeCelsius:
        return "whole \xF8"
               "C";
    case ReadingStep::WholePercent: return "whole %";
    case ReadingStep::Fine: break;
    }
    return "fine";
}

std::string resolutionText(const SourceResolution& r) {
    std::string text = std::string("temperature ") + stepText(r.temperature) + ", humidity ";
    if (r.humidityFromDewPoint) return text + "from the dew point (" + stepText(r.dewPoint) + ")";
    return text + stepText(r.humidity);
}

// "1-4, 6, 8-12" for the months given in ascending order.
std::string monthRanges(const std::vector<int>& months) {
    std::string text;
    for (std::size_t i = 0; i < months.size();) {
        std::size_t j = i;
        while (j + 1 < months.size() && months[j + 1] == months[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(months[i]);
        if (j > i) {
            text += '-';
            text += std::to_string(months[j]);
        }
        i = j + 1;
    }
    return text;
}

}  // namespace

double stepWidth(ReadingStep step) {
    switch (step) {
    case ReadingStep::WholeFahrenheit: return 5.0 / 9.0;
    case ReadingStep::WholeCelsius:
    case ReadingStep::WholePercent: return 1.0;
    case ReadingStep::Fine: break;
    }
    return 0.0;
}

double readingOf(double value, ReadingStep step) {
    switch (step) {
    case ReadingStep::WholeFahrenheit: return nearestWholeFahrenheit(value);
    case ReadingStep::WholeCelsius:
    case ReadingStep::WholePercent: return std::nearbyint(value);
    case ReadingStep::Fine: break;
    }
    return value;
}

void ResolutionTally::add(const HourlyObservation& hour) {
    ++hours;
    temperatureNearF += nearWholeFahrenheit(hour.temperature);
    temperatureNearC += nearWhole(hour.temperature);
    humidityNearWhole += nearWhole(hour.humidity);
    if (std::isnan(hour.dewPoint)) return;
    ++dewPoints;
    dewPointNearF += nearWholeFahrenheit(hour.dewPoint);
    dewPointNearC += nearWhole(hour.dewPoint);
    humidityFromDewPoint += derivedFromDewPoint(hour.humidity, hour.temperature, hour.dewPoint);
}

void ResolutionTally::add(const ResolutionTally& o) {
    hours += o.hours;
    temperatureNearF += o.temperatureNearF;
    temperatureNearC += o.temperatureNearC;
    dewPoints += o.dewPoints;
    dewPointNearF += o.dewPointNearF;
    dewPointNearC += o.dewPointNearC;
    humidityNearWhole += o.humidityNearWhole;
    humidityFromDewPoint += o.humidityFromDewPoint;
}

SourceResolution judgeResolution(const ResolutionTally& t) {
    SourceResolution r;
    r.temperature = temperatureStep(t.temperatureNearF, t.temperatureNearC, t.hours);
    r.dewPoint = temperatureStep(t.dewPointNearF, t.dewPointNearC, t.dewPoints);
    if (t.hours > 0 && double(t.humidityNearWhole) >= kCoarseShare * double(t.hours))
        r.humidity = ReadingStep::WholePercent;
    r.humidityFromDewPoint = t.hours > 0 && double(t.humidityFromDewPoint) >= kDerivedShare * double(t.hours);
    return r;
}

bool ReadingResolution::anyCoarse() const {
    for (std::size_t m = 0; m < byMonth.size(); ++m)
        if (present[m] && byMonth[m].coarse()) return true;
    return false;
}

void ResolutionSurvey::add(const HourlyObservation& hour) {
    tallies_[static_cast<std::size_t>(hour.month >= 1 && hour.month <= 12 ? hour.month : 0)].add(hour);
}

void ResolutionSurvey::add(const ResolutionSurvey& other) {
    for (std::size_t m = 0; m < tallies_.size(); ++m) tallies_[m].add(other.tallies_[m]);
}

ReadingResolution ResolutionSurvey::judge(bool byMonth) const {
    ReadingResolution r;
    ResolutionTally all;
    for (std::size_t m = 0; m < tallies_.size(); ++m) {
        r.present[m] = tallies_[m].hours > 0;
        all.add(tallies_[m]);
        r.byMonth[m] = judgeResolution(tallies_[m]);
    }
    if (!byMonth) r.byMonth.fill(judgeResolution(all));
    return r;
}

std::string coarseBinningMark(bool spread) {
    return spread ? std::string(", ") + kSpreadMark : ", readings as recorded";
}

std::vector<std::string> describeResolution(const ReadingResolution& r, bool byMonth) {
    std::vector<std::string> lines;
    if (!byMonth) {
        std::size_t any = 0;
        while (any < r.present.size() && !r.present[any]) ++any;
        if (any == r.present.size()) return lines;
        lines.push_back("Resolution: " + resolutionText(r.byMonth[any]));
    } else {
        std::map<std::string, std::vector<int>> months;
        std::vector<std::string> order;
        for (int m = 0; m <= 12; ++m) {
            if (!r.present[static_cast<std::size_t>(m)]) continue;
            const std::string text = resolutionText(r.byMonth[static_cast<std::size_t>(m)]);
            if (!months.contains(text)) order.push_back(text);
            months[text].push_back(m);
        }
        for (const std::string& text : order) {
            const std::vector<int>& in = months[text];
            const bool unknown = in.front() == 0;
            std::vector<int> calendar(in.begin() + (unknown ? 1 : 0), in.end());
            std::string where =
                calendar.empty() ? "" : (calendar.size() == 1 ? "month " : "months ") + monthRanges(calendar);
            if (unknown) where += std::string(where.empty() ? "" : ", ") + "undated hours";
            lines.push_back("Resolution " + where + ": " + text);
        }
    }
    if (r.anyCoarse())
        lines.push_back(r.spread ? "Coarse readings spread over their step"
                                 : "Readings binned as recorded, to the nearest class");
    return lines;
}

}  // namespace tembrix
