#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "files/crs_reader.h"
#include "files/station_file_check.h"
#include "files/station_files.h"
#include "state/app_state.h"
#include "textio/text_file.h"

namespace tembrix {

// Hours of a mean year (365.25 days), so a share of s per cent is s x 8766 / 100 hours.
inline constexpr double kHoursPerYear = 8766;
inline double hoursPerYear(double sharePercent, double hoursOfYear = kHoursPerYear) {
    return sharePercent * hoursOfYear / 100;
}

// The hours a year that a station's shares are of, as its header tells:
// the hours it states (a filtered station's kept hours) over the whole
// years its files cover (at least one); kHoursPerYear for a station whose
// header states no hours, as the built-in stations'.
double stationHoursPerYear(const StationSource& source);

// Where the EEI pass puts a point that it reads and that has a probability
// above 0, by its rules in their order: left of both PS and AWS, in the PS,
// in the first stage that holds it, in the first joining region that holds
// it; else too dry or too humid for the acceptable air at its temperature.
enum class EeiPlace { Colder, Ps, Stage, Join, TooDry, TooHumid };

struct EeiPlacement {
    EeiPlace place = EeiPlace::Colder;
    int index = 0;  // the stage, or the stage a joining region follows
};

// The place of a point that the EEI pass does not stop at. Not counted and
// not colder: too dry when the nearest edge of the acceptable regions at its
// temperature lies above it, too humid when it lies below (ties count as too
// humid); at a temperature that no region spans, against the middle of the
// design's humidities.
EeiPlacement placeForEei(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh);

// The shares behind EEI of one station file, in per cent of all hours,
// summed in double precision over the whole file.
struct EeiAccounting {
    int stageCount = 0;
    double inPs = 0;                              // summed in single precision in file order, as WEI is
    std::array<double, kMaxStages> inStage{};     // stage i at [i - 1], outside PS
    std::array<double, kMaxStages - 1> inJoin{};  // the region joining stages h, h + 1 at [h - 1]
    double colder = 0;
    double warmer = 0;  // where the EEI pass stops: warmer than both PS and AWS
    double tooDry = 0;
    double tooHumid = 0;
    // Records after the stop that are not warmer (a file out of temperature
    // order): the EEI pass never reads them.
    double unread = 0;
    double total = 0;  // every record with a probability above 0
    std::int64_t records = 0;
    std::int64_t emptyRecords = 0;  // probability 0 or less: ignored by every pass
    bool ascending = true;          // temperatures never fall from record to record

    // WEI as the map pass sums it, in single precision over the whole file.
    // With the file in ascending temperature order the PS's share above is
    // this same sum, bit for bit.
    float wei = 0;
    // EEI as the EEI pass sums it: the records it counts, in file order, in
    // single precision. With the file in ascending temperature order it is
    // the PS, stage and joining shares together.
    float eei = 0;

    double counted() const;  // the shares that make up EEI
    double outside() const;  // colder, warmer, too dry, too humid
    double sum() const;      // all the shares; equals total up to rounding
};

// Reads the station's CRS file once and accounts for every record; what it
// learned of the file's plausibility goes to `check`. Throws RunError on a
// missing or damaged file.
EeiAccounting accountForEei(const FileContext& files, std::string_view dataFile, const ProductionSpace& ps,
                            const AcceptableWeatherSpace& aws, StationFileCheck* check = nullptr);
// The same over records that later passes (the charts) read again from memory.
EeiAccounting accountForEei(CrsRecords& records, const ProductionSpace& ps, const AcceptableWeatherSpace& aws,
                            StationFileCheck* check = nullptr);

}  // namespace tembrix
