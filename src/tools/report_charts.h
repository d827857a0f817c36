#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "files/crs_reader.h"
#include "screen/font.h"
#include "textio/text_file.h"
#include "tools/report_output.h"

namespace tembrix {

// What drawing one station's charts gave.
struct ChartOutcome {
    std::vector<std::string> written;  // paths of the PNG files
    std::vector<std::string> errors;   // "r692TWB.PRB: File not found"
};

// Draws the joint map with the design over it (all overlays and both
// indices) and the four distribution charts of one station, by the program's
// own chart code on a headless screen, and writes each into dir as
// STEM-joint.png, STEM-temperature.png, STEM-humidity.png, STEM-wetbulb.png
// and STEM-depression.png. A chart whose file fails is left out and named in
// errors; the others are still drawn. The joint map reads `records` when
// given (the station's CRS file as the accounting read it), else the file.
ChartOutcome writeStationCharts(const FileContext& files, const std::string& dataFile, const std::string& name,
                                const ReportDesign& design, const std::filesystem::path& dir, const std::string& stem,
                                const Font& font, CrsRecords* records = nullptr);

// Draws the charts made from the station's cells into dir: the
// psychrometric chart (STEM-psychrometric.png, with the WEI and EEI of the
// map's passes) and the distributions of dew point, humidity ratio and
// enthalpy (STEM-dewpoint.png, -humidityratio.png, -enthalpy.png).
void writeCellCharts(const FileContext& files, const std::string& dataFile, const StationReport& station,
                     const ReportDesign& design, const std::filesystem::path& dir, const std::string& stem,
                     const Font& font, ChartOutcome& outcome);

// The difference map of other against base as dir/STEM-difference.png.
void writeDifferenceChart(const FileContext& files, const std::string& dataFile, const StationReport& other,
                          const StationReport& base, const ReportDesign& design, const std::filesystem::path& dir,
                          const std::string& stem, const Font& font, ChartOutcome& outcome);

// A file name stem from a station name: letters, digits, '-', '_' and '.'
// kept, anything else an '_'.
std::string chartStem(const std::string& name);

}  // namespace tembrix
