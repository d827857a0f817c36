#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include <optional>

#include "state/app_state.h"
#include "tools/fan_file.h"
#include "tools/heat_stress.h"
#include "tools/report_accounting.h"
#include "tools/report_cells.h"

namespace tembrix {

// The design that a report evaluates.
struct ReportDesign {
    std::string source;  // what it was read from, for the report's head
    ProductionSpace ps;
    AcceptableWeatherSpace aws;
    std::vector<std::string> warnings;  // what the index passes answer wrongly for
};

enum class StationStatus {
    Ok,
    Suspect,  // read, but holding text where a number belongs or shares that miss 100 %
    Missing,  // a catalogue station of --all whose file is nowhere: not a failure
    Failed,   // missing when named, or damaged
};

// Whether a station of this status has indices and shares to show.
inline bool hasIndices(StationStatus s) { return s == StationStatus::Ok || s == StationStatus::Suspect; }

struct StationReport {
    std::string name;                // "Taipei", or the stem of a file of the user's own
    bool nameIsProgramText = false;  // a catalogue name, in code page 437
    std::string dataFile;            // the CRS file as named
    StationStatus status = StationStatus::Ok;
    std::string message;  // the reader's message, or why the file is suspect
    float wei = 0;        // as the joint map shows them
    float eei = 0;
    EeiAccounting accounting;
    double hoursPerYear = kHoursPerYear;   // what a share of 100 % is in hours a year
    std::string filter;                    // "months 6-9", when the station keeps only some hours
    std::vector<CellShare> cells;          // kept for --compare and the charts drawn from them
    std::optional<FanAccount> fans;        // with --fans
    std::optional<ThiShares> thi;          // with --thi
    int rank = 0;                          // 1 for the best, suspect ones after the good; 0 without indices
    std::vector<std::string> chartErrors;  // "r692TWB.PRB: File not found"
    std::vector<std::string> pngFiles;     // the charts written
};

// The change of one station's results against the base of a comparison:
// every value is other - base.
struct StationDifference {
    const StationReport* station = nullptr;
    const StationReport* against = nullptr;
    double wei = 0;
    double eei = 0;
};

// One line of the accounting (the PS, a stage, a join, outside, unread, the
// total) and its share: in per cent and in hours per year.
struct AccountLine {
    std::string label;  // "in stage 2, outside the PS"
    std::string key;    // its CSV column stem, "stage2"
    double percent = 0;
    double hours = 0;
};

// The lines of a station's accounting; the total last.
std::vector<AccountLine> accountLines(const StationReport& s);
// The change of each line from the base's to the station's, unrounded: the
// hours are each station's own hours less the base's.
std::vector<AccountLine> differenceLines(const StationDifference& d);

struct Report {
    ReportDesign design;
    std::vector<StationReport> stations;
    bool compare = false;                // stations[0] is the base, the others are compared with it
    std::optional<ThiLimits> thiLimits;  // with --thi
};

// The changes of each station after the first against the first: WEI, EEI
// and every share of the accounting, unrounded.
std::vector<StationDifference> stationDifferences(const std::vector<StationReport>& stations);

// Ranks the stations read by EEI, then WEI, both from the highest, the
// suspect ones after the good ones; equal ones keep their order.
void rankStations(std::vector<StationReport>& stations);

// An index as the joint map writes it: the digits of "###.#####", no blanks.
std::string indexDigits(float value);

void writeTextReport(const Report& report, std::ostream& out);
void writeCsvReport(const Report& report, std::ostream& out);
void writeJsonReport(const Report& report, std::ostream& out);

}  // namespace tembrix
