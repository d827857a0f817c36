#include "files/station_bins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "models/psychrometrics.h"
#include "models/wet_bulb_interval.h"
#include "textio/number_format.h"

namespace tembrix {

namespace {

// The classes that valid weather has: temperatures of -90 to 70 degC (the
// readers' limits), humidities of 0 to 100 %, wet bulbs from the lowest dew
// point (-100) up, depressions from 0.
constexpr int kLowestTemperature = -90, kHighestTemperature = 70;
constexpr int kLowestHumidity = 0, kHighestHumidity = 100;
constexpr int kHumidityClasses = kHighestHumidity - kLowestHumidity + 1;
constexpr std::size_t kCells =
    static_cast<std::size_t>(kHighestTemperature - kLowestTemperature + 1) * kHumidityClasses;

}  // namespace

void ClassCounts::add(const ClassCounts& other) {
    if (other.lowest_ == lowest_ && other.counts_.size() == counts_.size()) {
        for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
        for (const auto& [k, n] : other.outside_) outside_[k] += n;
        return;
    }
    for (const auto& [k, n] : other.entries()) add(k, n);
}

std::int64_t ClassCounts::count(int k) const {
    const auto i = static_cast<std::size_t>(static_cast<unsigned>(k - lowest_));
    if (k >= lowest_ && i < counts_.size()) return counts_[i];
    const auto it = outside_.find(k);
    return it == outside_.end() ? 0 : it->second;
}

std::vector<std::pair<int, std::int64_t>> ClassCounts::entries() const {
    // Classes outside the array lie below or above it.
    std::vector<std::pair<int, std::int64_t>> out;
    auto above = outside_.lower_bound(lowest_);
    for (auto it = outside_.begin(); it != above; ++it)
        if (it->second) out.emplace_back(*it);
    for (std::size_t i = 0; i < counts_.size(); ++i)
        if (counts_[i]) out.emplace_back(lowest_ + static_cast<int>(i), counts_[i]);
    for (; above != outside_.end(); ++above)
        if (above->second) out.emplace_back(*above);
    return out;
}

std::optional<std::pair<int, int>> ClassCounts::range() const {
    const auto all = entries();
    if (all.empty()) return std::nullopt;
    return std::pair{all.front().first, all.back().first};
}

StationBins::StationBins(WetBulbMethod method)
    : method_(method),
      cells_(kCells),
      classes_{ClassCounts(kLowestTemperature, kHighestTemperature), ClassCounts(kLowestHumidity, kHighestHumidity),
               ClassCounts(-100, kHighestTemperature), ClassCounts(0, kHighestTemperature + 100)} {
    if (method == WetBulbMethod::Classes) wetBulbMemo_ = std::make_shared<WetBulbMemo>();
}

StationBins::StationBins(const ReadingResolution& resolution, WetBulbMethod method) : StationBins(method) {
    resolution_ = resolution;
    if (method == WetBulbMethod::Classes && resolution.spread && resolution.anyCoarse()) {
        // The spread hours' memo in place of the wet bulbs': 4 MiB of memos at the most.
        spreadMemo_ = std::make_shared<SpreadMemo>();
        wetBulbMemo_.reset();
    }
}

StationBins StationBins::emptyPart() const {
    StationBins part(method_);
    part.resolution_ = resolution_;
    part.spreadMemo_ = spreadMemo_;
    part.wetBulbMemo_ = wetBulbMemo_;
    return part;
}

namespace {

// Whether every wet bulb from low to high has the same class, and the same
// depression class below the dry bulb: rounded as roundToInt rounds.
bool sameClasses(double dryBulb, double low, double high) {
    return nearestWhole(low) == nearestWhole(high) && nearestWhole(dryBulb - low) == nearestWhole(dryBulb - high);
}

}  // namespace

WetBulbClasses StationBins::wetBulbClasses(double temperature, double humidity, double pressure) {
    if (method_ == WetBulbMethod::Classes)
        if (const auto interval = wetBulbInterval(temperature, humidity, pressure, sameClasses))
            return {roundToInt(interval->first), roundToInt(temperature - interval->first)};
    const double wb = wetBulbTemperature(temperature, humidity, pressure);
    return {roundToInt(wb), roundToInt(temperature - wb)};
}

void StationBins::addSample(double temperature, double humidity, double pressure, std::int64_t units,
                            std::uint64_t key) {
    // The wet bulb comes from the unrounded values; only the results are binned.
    std::optional<WetBulbClasses> wb = key ? wetBulbMemo_->find(key) : std::nullopt;
    if (!wb) {
        wb = wetBulbClasses(temperature, humidity, pressure);
        if (key) wetBulbMemo_->insert(key, *wb);
    }
    addClasses({roundToInt(temperature), roundToInt(humidity), wb->wetBulb, wb->depression}, units);
}

void StationBins::addCell(int t, int rh, std::int64_t units) {
    if (t >= kLowestTemperature && t <= kHighestTemperature && rh >= kLowestHumidity && rh <= kHighestHumidity)
        cells_[static_cast<std::size_t>((t - kLowestTemperature) * kHumidityClasses + (rh - kLowestHumidity))] += units;
    else
        outsideCells_[{t, rh}] += units;
    classes_[0].add(t, units);
    classes_[1].add(rh, units);
}

void StationBins::addClasses(const SampleClasses& c, std::int64_t units) {
    addCell(c.temperature, c.humidity, units);
    classes_[2].add(c.wetBulb, units);
    classes_[3].add(c.depression, units);
}

void StationBins::addShares(const HourShares& shares, std::int64_t units) {
    for (std::size_t i = 0; i < shares.cells.size(); ++i)
        for (std::size_t j = 0; j < shares.cells[i].size(); ++j)
            if (const int n = shares.cells[i][j])
                addCell(shares.temperature + static_cast<int>(i), shares.humidity + static_cast<int>(j), n * units);
    for (std::size_t k = 0; k < shares.wetBulbs.size(); ++k)
        if (const int n = shares.wetBulbs[k]) classes_[2].add(shares.wetBulb + static_cast<int>(k), n * units);
    for (std::size_t k = 0; k < shares.depressions.size(); ++k)
        if (const int n = shares.depressions[k]) classes_[3].add(shares.depression + static_cast<int>(k), n * units);
}

void StationBins::addSpread(const HourlyObservation& hour, const SourceResolution& r, std::uint64_t key) {
    const std::int64_t units = hour.seconds * kUnitsPerSecond;
    if (!spreadMemo_) {
        // The reference: each sample alone.
        const SpreadSamples s = spreadSamples(hour, r);
        for (int i = 0; i < s.temperatures; ++i)
            for (int j = 0; j < s.humidities; ++j)
                addSample(s.temperature[i], s.humidity[i][j], hour.pressure, units / (s.temperatures * s.humidities));
        return;
    }
    if (const auto shares = spreadMemo_->find(key)) {
        addShares(*shares, units / shares->samples());
        return;
    }
    const SpreadSamples s = spreadSamples(hour, r);
    const int count = s.temperatures * s.humidities;
    std::array<SampleClasses, kMostSamples> classes;
    classifySamples(
        s, hour.pressure, [&](double t, double rh) { return wetBulbClasses(t, rh, hour.pressure); }, classes);
    if (const auto shares = sharesOf(classes, count)) {
        spreadMemo_->insert(key, *shares);
        addShares(*shares, units / count);
        return;
    }
    for (int i = 0; i < count; ++i) addClasses(classes[static_cast<std::size_t>(i)], units / count);
}

void StationBins::add(const HourlyObservation& hour) {
    const bool spread = spreadMemo_ && resolution_.spreads(hour.month);
    addKeyed(hour, spread ? spreadKey(hour, resolution_.of(hour.month)) : 0);
}

void StationBins::add(std::span<const HourlyObservation> hours) {
    // A group's keys first, each slot asked for, then its hours.
    constexpr std::size_t kGroup = 16;
    std::array<std::uint64_t, kGroup> keys{};
    for (std::size_t from = 0; from < hours.size(); from += kGroup) {
        const std::size_t n = std::min(kGroup, hours.size() - from);
        for (std::size_t i = 0; i < n; ++i) keys[i] = keyAhead(hours[from + i]);
        for (std::size_t i = 0; i < n; ++i) addKeyed(hours[from + i], keys[i]);
    }
}

std::uint64_t StationBins::keyAhead(const HourlyObservation& hour) {
    if (resolution_.spreads(hour.month)) {
        const std::uint64_t key = spreadMemo_ ? spreadKey(hour, resolution_.of(hour.month)) : 0;
        if (key) spreadMemo_->prefetch(key);
        return key;
    }
    const std::uint64_t key = wetBulbMemo_ ? WetBulbMemo::keyOf(hour.temperature, hour.humidity, hour.pressure) : 0;
    if (key) wetBulbMemo_->prefetch(key);
    return key;
}

void StationBins::addKeyed(const HourlyObservation& hour, std::uint64_t key) {
    if (!resolution_.spread) survey_.add(hour);
    units_ += hour.seconds * kUnitsPerSecond;
    if (resolution_.spreads(hour.month))
        addSpread(hour, resolution_.of(hour.month), key);
    else
        addSample(hour.temperature, hour.humidity, hour.pressure, hour.seconds * kUnitsPerSecond, key);
}

void StationBins::add(const StationBins& other) {
    units_ += other.units_;
    for (std::size_t i = 0; i < kCells; ++i) cells_[i] += other.cells_[i];
    for (const auto& [cell, n] : other.outsideCells_) outsideCells_[cell] += n;
    for (std::size_t v = 0; v < classes_.size(); ++v) classes_[v].add(other.classes_[v]);
    survey_.add(other.survey_);
}

std::vector<std::pair<std::pair<int, int>, std::int64_t>> StationBins::cells() const {
    std::vector<std::pair<std::pair<int, int>, std::int64_t>> flat;
    for (std::size_t i = 0; i < kCells; ++i) {
        if (!cells_[i]) continue;
        const int t = kLowestTemperature + static_cast<int>(i) / kHumidityClasses;
        const int rh = kLowestHumidity + static_cast<int>(i) % kHumidityClasses;
        flat.push_back({{t, rh}, cells_[i]});
    }
    if (outsideCells_.empty()) return flat;
    std::vector<std::pair<std::pair<int, int>, std::int64_t>> all;
    std::merge(flat.begin(), flat.end(), outsideCells_.begin(), outsideCells_.end(), std::back_inserter(all),
               [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
}

std::size_t StationBins::cellCount() const {
    return outsideCells_.size() +
           static_cast<std::size_t>(std::count_if(cells_.begin(), cells_.end(), [](std::int64_t n) { return n != 0; }));
}

const ClassCounts& StationBins::classes(PrbVariable variable) const {
    return classes_[static_cast<std::size_t>(variable)];
}

}  // namespace tembrix
