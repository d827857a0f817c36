#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tembrix {

struct HourlyObservation;

// The step a quantity was read at, before the file wrote it (most US files
// hold whole degrees Fahrenheit written in tenths of a degree Celsius).
enum class ReadingStep { Fine, WholeFahrenheit, WholeCelsius, WholePercent };

// The width of the step in degC or per cent; 0 for a fine reading.
double stepWidth(ReadingStep step);

// The reading a written value stands for: the nearest whole degF, degC or
// per cent in the value's own unit (degC, per cent); the value itself when fine.
double readingOf(double value, ReadingStep step);

// Counts over the hours of one source month from which its resolution is judged.
struct ResolutionTally {
    std::int64_t hours = 0;
    std::int64_t temperatureNearF = 0, temperatureNearC = 0;
    std::int64_t dewPoints = 0, dewPointNearF = 0, dewPointNearC = 0;
    std::int64_t humidityNearWhole = 0;
    // Hours whose humidity lies within 1.5 points of the one computed from
    // their temperature and dew point.
    std::int64_t humidityFromDewPoint = 0;

    void add(const HourlyObservation& hour);
    void add(const ResolutionTally& other);
};

// How the readings of one source month are binned.
struct SourceResolution {
    ReadingStep temperature = ReadingStep::Fine;
    ReadingStep dewPoint = ReadingStep::Fine;
    ReadingStep humidity = ReadingStep::Fine;
    bool humidityFromDewPoint = false;

    // Whether its hours are spread over their steps rather than binned as recorded.
    bool coarse() const {
        return temperature != ReadingStep::Fine || (humidityFromDewPoint && dewPoint != ReadingStep::Fine);
    }
    bool operator==(const SourceResolution&) const = default;
};

// A quantity is coarse when 90 % of its values lie within 0.05 of a whole
// degF (or else of a whole degC); humidity counts as derived from the dew
// point when 95 % of the hours agree with it.
SourceResolution judgeResolution(const ResolutionTally& tally);

// The resolution of each source month: the calendar months of a typical
// year, else the whole file (the same resolution in every slot). Slot 0
// holds the hours whose month is not known.
struct ReadingResolution {
    std::array<SourceResolution, 13> byMonth{};
    std::array<bool, 13> present{};  // slots with hours
    bool spread = false;             // coarse slots are spread (not kept as recorded)

    bool anyCoarse() const;
    const SourceResolution& of(int month) const {
        return byMonth[static_cast<std::size_t>(month >= 1 && month <= 12 ? month : 0)];
    }
    // Whether an hour of this month is spread over its steps.
    bool spreads(int month) const { return spread && of(month).coarse(); }
};

// The tallies of one file's hours by month.
class ResolutionSurvey {
public:
    void add(const HourlyObservation& hour);
    void add(const ResolutionSurvey& other);
    // byMonth: each calendar month a source of its own (a typical year).
    ReadingResolution judge(bool byMonth) const;

private:
    std::array<ResolutionTally, 13> tallies_{};
};

// Lines for a conversion summary: the resolution found, grouped by months
// that share it ("Resolution months 1-4, 6-12: temperature 1 degF, humidity
// from the dew point (1 degF)"), and whether coarse readings were spread.
std::vector<std::string> describeResolution(const ReadingResolution& resolution, bool byMonth);

// The words the station files' third header line carries for spread readings.
inline constexpr const char* kSpreadMark = "readings spread over their step";

// What the third header line of files made from coarse readings adds after
// its method: ", readings spread over their step" or ", readings as recorded".
std::string coarseBinningMark(bool spread);

}  // namespace tembrix
