#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "tools/report_accounting.h"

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
    std::string name;      // "Taipei", or the stem of a file of the user's own
    bool nameIsProgramText = false;  // a catalogue name, in code page 437
    std::string dataFile;  // the CRS file as named
    StationStatus status = StationStatus::Ok;
    std::string message;   // the reader's message, or why the file is suspect
    float wei = 0;         // as the joint map shows them
    float eei = 0;
    EeiAccounting accounting;
    double hoursPerYear = kHoursPerYear;   // what a share of 100 % is in hours a year
    std::string filter;                    // "months 6-9", when the station keeps only some hours
    int rank = 0;                          // 1 for the best, suspect ones after the good; 0 without indices
    std::vector<std::string> chartErrors;  // "r692TWB.PRB: File not found"
    std::vector<std::string> pngFiles;     // the charts written
};

struct Report {
    ReportDesign design;
    std::vector<StationReport> stations;
};

// Ranks the stations read by EEI, then WEI, both from the highest, the
// suspect ones after the good ones; equal ones keep their order.
void rankStations(std::vector<StationReport>& stations);

// An index as the joint map writes it: the digits of "###.#####", no blanks.
std::string indexDigits(float value);

void writeTextReport(const Report& report, std::ostream& out);
void writeCsvReport(const Report& report, std::ostream& out);
void writeJsonReport(const Report& report, std::ostream& out);

}  // namespace tembrix
