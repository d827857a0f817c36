#include "tools/sample_stations.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "files/station_files.h"
#include "models/curve_fit.h"
#include "models/psychrometrics.h"

namespace tembrix {

namespace {

constexpr int kFirstYear = 1981;
constexpr int kLastYear = 1991;

// Alishan stands high in the mountains; the others lie near the coast or the plain.
constexpr SampleStation kStations[] = {
    {"r692", "Taipei", 6.0, 22.5, 6.5, 3.5, 4.0},    {"r699", "Hualian", 16.0, 23.0, 5.0, 2.5, 4.0},
    {"r708", "Ilan", 7.0, 22.5, 6.0, 3.0, 3.0},      {"r741", "Tainan", 14.0, 24.0, 5.0, 3.5, 4.5},
    {"r744", "Kaohsiung", 2.0, 25.0, 4.5, 3.0, 4.5}, {"r748", "Chiayi", 27.0, 22.5, 6.0, 4.5, 3.5},
    {"r749", "Taichung", 84.0, 22.5, 6.0, 4.0, 4.5}, {"r753", "Alishan", 2413.0, 10.5, 5.0, 3.0, 2.5},
    {"r766", "Taitung", 9.0, 24.5, 4.5, 2.5, 4.5},   {"r777", "Wuchi", 31.0, 22.5, 6.0, 2.0, 4.0},
};

// A small, fully specified generator so the samples come out the same on
// every machine and library (std::normal_distribution is not specified).
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1).
    double uniform() { return (double(next() >> 11) + 0.5) / 9007199254740992.0; }
    double normal() {
        double r = std::sqrt(-2.0 * std::log(uniform()));
        return r * std::cos(2.0 * std::numbers::pi * uniform());
    }

private:
    std::uint64_t state_;
};

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct ModelHour {
    double temperature;
    double humidity;
};

// Seasonal and daily cycles of temperature and dew point with correlated,
// persistent weather noise; the humidity follows from the two.
std::vector<ModelHour> modelHours(const SampleStation& s, std::uint64_t seed) {
    SplitMix random(seed);
    std::vector<ModelHour> hours;
    constexpr double kPersistence = 0.97;  // hour-to-hour correlation of the weather noise
    const double innovation = std::sqrt(1.0 - kPersistence * kPersistence);
    double tNoise = 0.0, dNoise = 0.0;
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        const int days = leapYear(year) ? 366 : 365;
        for (int day = 0; day < days; ++day) {
            // Warmest near the end of July, coldest near the end of January.
            const double season = std::cos(2.0 * std::numbers::pi * (day - 205.0) / days);
            for (int hour = 0; hour < 24; ++hour) {
                const double daily = std::cos(2.0 * std::numbers::pi * (hour - 14.0) / 24.0);
                const double shared = random.normal();
                tNoise = kPersistence * tNoise + innovation * 2.2 * shared;
                dNoise = kPersistence * dNoise + innovation * (1.4 * shared + 1.6 * random.normal());
                const double t = s.meanTemperature + s.seasonalSwing * season + s.dailySwing * daily + tNoise;
                // Afternoons dry out: the dew point lags the daily warming.
                const double deficit = std::max(0.0, s.meanDewDeficit + 0.8 * s.dailySwing * (daily + 0.3) +
                                                         1.5 * (1.0 - season) * 0.5 + dNoise - 0.5 * tNoise);
                const double dew = t - deficit;
                const double rh = std::min(100.0, 100.0 * saturationVapourPressure(dew) / saturationVapourPressure(t));
                hours.push_back({t, rh});
            }
        }
    }
    return hours;
}

// Running maximum of the fitted curve at each whole class lo..hi, with the
// last class taking every remaining hour.
std::vector<double> classCumulative(const CurveFit& fit, int lo, int hi) {
    std::vector<double> cumulative;
    double top = 0.0;
    for (int k = lo; k <= hi; ++k) {
        top = std::max(top, double(evaluateCurve(fit, float(k))));
        cumulative.push_back(top);
    }
    cumulative.back() = 100.0;
    return cumulative;
}

// Replaces each model value by the value of the same rank under the curve:
// an hour whose rank puts it at share q of all hours lands in the first class
// k whose cumulative share reaches q, placed within the class by how far q
// lies between the shares of k - 1 and k. So the share of hours in classes up
// to k is the curve's value at k.
template <typename Get, typename Set>
void mapThroughCurve(std::vector<ModelHour>& hours, const CurveFit& fit, int lo, int hi, double floor, double ceiling,
                     Get get, Set set) {
    std::vector<std::size_t> order(hours.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return get(hours[a]) < get(hours[b]) || (get(hours[a]) == get(hours[b]) && a < b);
    });
    const std::vector<double> cumulative = classCumulative(fit, lo, hi);
    std::size_t k = 0;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const double q = 100.0 * (double(rank) + 0.5) / double(order.size());
        while (cumulative[k] < q) ++k;
        const double below = k == 0 ? 0.0 : cumulative[k - 1];
        const double within = std::clamp((q - below) / (cumulative[k] - below), 0.001, 0.999);
        const double low = std::max(floor, lo + double(k) - 0.5);
        const double high = std::min(ceiling, lo + double(k) + 0.5);
        set(hours[order[rank]], low + within * (high - low));
    }
}

std::string sourceText(std::size_t hours, std::uint64_t seed) {
    return "Source: seeded hourly model " + std::to_string(kFirstYear) + "-" + std::to_string(kLastYear) + " (seed " +
           std::to_string(seed) + "), " + std::to_string(hours) + " hours";
}

std::uint64_t stationSeed(const SampleStation& s) { return std::stoull(std::string(s.code.substr(1))); }

}  // namespace

std::span<const SampleStation> sampleStations() { return kStations; }

std::vector<HourlyObservation> sampleHours(const SampleStation& station) {
    std::vector<ModelHour> hours = modelHours(station, stationSeed(station));
    const std::string crs = crsFileName(station.code);
    const CurveFit* temperature = findCurveFit(prbFileName(PrbVariable::Temperature, crs));
    const CurveFit* humidity = findCurveFit(prbFileName(PrbVariable::RelativeHumidity, crs));
    mapThroughCurve(
        hours, *temperature, -20, 50, -20.5, 50.5, [](const ModelHour& h) { return h.temperature; },
        [](ModelHour& h, double v) { h.temperature = v; });
    mapThroughCurve(
        hours, *humidity, 0, 100, 0.0, 100.0, [](const ModelHour& h) { return h.humidity; },
        [](ModelHour& h, double v) { h.humidity = v; });
    const double pressure = standardPressure(station.elevation);
    std::vector<HourlyObservation> out;
    out.reserve(hours.size());
    for (const ModelHour& h : hours) out.push_back({h.temperature, h.humidity, pressure});
    return out;
}

void writeSampleStations(const std::filesystem::path& dir) {
    for (const SampleStation& station : kStations) {
        StationBins bins;
        const std::vector<HourlyObservation> hours = sampleHours(station);
        for (const HourlyObservation& h : hours) bins.add(h);
        const StationHeader header{"Station " + std::string(station.code) + " " + std::string(station.name) +
                                       ": synthetic sample, not measured data",
                                   sourceText(hours.size(), stationSeed(station)),
                                   "Made by tembrix-gen-stations; T and RH follow the station curve models"};
        writeStationFiles(bins, header, dir, station.code);
    }
}

}  // namespace tembrix
