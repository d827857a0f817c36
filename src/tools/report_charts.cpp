#include "tools/report_charts.h"

#include <array>
#include <stdexcept>

#include "charts/chart_frame.h"
#include "charts/charts.h"
#include "charts/effectiveness_indices.h"
#include "charts/joint_map.h"
#include "files/prb_file.h"
#include "host/drawing_host.h"
#include "host/host.h"
#include "screen/console.h"
#include "screen/screen_image.h"
#include "spaces/stage_width.h"
#include "textio/run_error.h"
#include "tools/difference_map.h"
#include "tools/heat_stress.h"
#include "tools/moist_air_charts.h"
#include "tools/psychrometric_chart.h"

namespace tembrix {

namespace {

struct DistributionChart {
    PrbVariable variable;
    const char* suffix;
};

constexpr std::array<DistributionChart, 4> kDistributionCharts = {{
    {PrbVariable::Temperature, "temperature"},
    {PrbVariable::RelativeHumidity, "humidity"},
    {PrbVariable::WetBulbTemperature, "wetbulb"},
    {PrbVariable::WetBulbDepression, "depression"},
}};

void writeScreen(const Console& con, const Font& font, const std::filesystem::path& path, ChartOutcome& outcome) {
    try {
        writePng(path.string(), renderScreen(con.screen(), font));
        outcome.written.push_back(path.string());
    } catch (const std::runtime_error& e) {
        outcome.errors.push_back(path.string() + ": " + e.what());
    }
}

}  // namespace

std::string chartStem(const std::string& name) {
    std::string stem = name.empty() ? "station" : name;
    for (char& c : stem) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) c = '_';
    }
    // No hidden files and no "..".
    if (stem.front() == '.') stem.front() = '_';
    return stem;
}

ChartOutcome writeStationCharts(const FileContext& files, const std::string& dataFile, const std::string& name,
                                const ReportDesign& design, const std::filesystem::path& dir, const std::string& stem,
                                const Font& font, CrsRecords* records) {
    AppState state;
    state.dataFile = dataFile;
    state.stationLabel = "[" + name + "]";
    state.ps = design.ps;
    state.aws = design.aws;
    state.stageWidth = computeStageWidth(state.ps, state.aws.stageCount);

    ChartOutcome outcome;
    DrawingHost host{"01-01-2000"};
    ChartFrame frame;
    try {
        Console con(host, font, files);
        const JointMapOptions all{1, 1, 1, 1, 1, ChartUse::Picture};
        if (records)
            drawJointMap(state, con, frame, all, *records);
        else
            drawJointMap(state, con, frame, all);
        writeScreen(con, font, dir / (stem + "-joint.png"), outcome);
    } catch (const RunError& e) {
        outcome.errors.push_back(dataFile + ": " + e.what());
    }
    for (const DistributionChart& chart : kDistributionCharts) {
        std::string prb;
        try {
            // A screen of its own, as each chart starts from the text screen in tembrix.
            Console con(host, font, files);
            prb = prbFileName(chart.variable, dataFile);  // throws for a name too short for the rule
            showDistributionChart(state, con, frame, chart.variable, ChartUse::Picture);
            writeScreen(con, font, dir / (stem + "-" + chart.suffix + ".png"), outcome);
        } catch (const RunError& e) {
            outcome.errors.push_back((prb.empty() ? dataFile : prb) + ": " + e.what());
        }
    }
    return outcome;
}

void writeCellCharts(const FileContext& files, const std::string& dataFile, const StationReport& station,
                     const ReportDesign& design, const std::filesystem::path& dir, const std::string& stem,
                     const Font& font, ChartOutcome& outcome) {
    DrawingHost host{"01-01-2000"};
    const StationPressure pressure = stationPressure(dataFile);
    try {
        // The indices of the map's own passes over one read of the file.
        CrsRecords records(files, dataFile);
        const float eei = eeiPass(records, design.ps, design.aws);
        const float wei = weiOnlyPass(records, design.ps);
        Console con(host, font, files);
        drawPsychrometricChart(con, dataFile, station.name, design, station.cells, pressure, wei, eei);
        writeScreen(con, font, dir / (stem + "-psychrometric.png"), outcome);
    } catch (const RunError& e) {
        outcome.errors.push_back(dataFile + ": " + e.what());
    }
    for (const MoistAirQuantity q :
         {MoistAirQuantity::DewPoint, MoistAirQuantity::HumidityRatio, MoistAirQuantity::Enthalpy}) {
        Console con(host, font, files);
        drawMoistAirChart(con, station.name, station.filter, q, moistAirDistribution(station.cells, q, pressure.pascal),
                          pressure);
        writeScreen(con, font, dir / (stem + "-" + moistAirChartSuffix(q) + ".png"), outcome);
    }
}

void writeDifferenceChart(const FileContext& files, const std::string& dataFile, const StationReport& other,
                          const StationReport& base, const ReportDesign& design, const std::filesystem::path& dir,
                          const std::string& stem, const Font& font, ChartOutcome& outcome) {
    DrawingHost host{"01-01-2000"};
    Console con(host, font, files);
    drawDifferenceMap(con, dataFile, design, other, base);
    writeScreen(con, font, dir / (stem + "-difference.png"), outcome);
}

}  // namespace tembrix
