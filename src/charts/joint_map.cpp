#include "charts/joint_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "charts/effectiveness_indices.h"
#include "files/crs_reader.h"
#include "files/station_files.h"
#include "spaces/design_geometry.h"
#include "spaces/design_warnings.h"
#include "textio/number_format.h"
#include "ui/menu_table.h"
#include "ui/popup_menu.h"

namespace tembrix {

namespace {

constexpr std::array<MenuItem, 7> kOptionItems = {{
    {" 1  GO for calculation                     --------> ", "Aa1"},
    {" 2  Show the COLOR INDEXed weather info.   <1.Y/0.N> ", "Bb2"},
    {" 3  Show the Production Space, PS          <1.Y/0.N> ", "cC3"},
    {" 4  Show the Acceptable Weather Space, AWS <1.Y/0.N> ", "Dd4"},
    {" 5  Perform the EEI calculation            <1.Y/0.N> ", "Ee5"},
    {" 6  Perform the WEI calculation            <1.Y/0.N> ", "Ff6"},
    {" Q  ------------- return to main menu ---------------", "Qq7"},
}};
constexpr ValueMenuTable kJointOptionsMenuTable{"Show the Probability of both T and RH ", kOptionItems};
constexpr int kGo = 1;
constexpr int kQuit = static_cast<int>(kOptionItems.size());

constexpr int kPsColour = 10;
constexpr int kStageColour = 15;
constexpr int kConnectColour = 13;
constexpr std::uint16_t kDashed = 0xF999;

// Colours of the classes 1..15 (entry 0 unused).
constexpr std::array<int, 16> kClassColours = {0, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 8, 15};

bool on(float option) { return option == 1; }

// Lets the user set the options until GO or Q; the values chosen stay in
// runOptionsText either way. Returns the item chosen.
int chooseOptions(AppState& state, Console& con, JointMapOptions& options) {
    ValueList values = jointOptionsList(state.runOptionsText);
    do {
        loadValueMenu(state, kJointOptionsMenuTable);
        popupMenu(state, con, 10, 8, values, state.runMaxText, state.runMinText, hotKeyList(kOptionItems));
    } while (state.menuChoice != kGo && state.menuChoice != kQuit);
    // The menu lines get the values, as the menu's callers have always found them.
    for (int i = 1; i <= kQuit; ++i) state.menuLines[static_cast<std::size_t>(i)] = values.text(i);
    if (values.changed()) state.runOptionsText = values.joined();
    options = jointMapOptions(values, options.use);
    return roundToInt(state.menuChoice);
}

void setMapFrame(Console& con, ChartFrame& frame) {
    frame.xMin = -10;
    frame.xMax = 40;
    frame.xStep = static_cast<std::int16_t>(roundToInt(frame.xMax - frame.xMin) / 10);
    frame.yMin = 0;
    frame.yMax = 100;
    frame.yTickCount = 20;
    con.setWorldWindow(frame.xMin - frame.xStep, -5, frame.xMax + frame.xStep, 105);
}

void drawHumidityLabels(Console& con) {
    for (int v = 90; v >= 0; v -= 10) {
        std::string label(1, ' ');
        label += std::to_string(100 - v);
        con.moveCursor(v / 5 + 4, 9);
        con.writeText(label.substr(label.size() - 3));
    }
}

void drawTitles(const AppState& state, Console& con, ChartFrame& frame) {
    writeTitleLine(con, 1, "Weather of " + state.stationLabel);
    writeTitleLine(con, 2, dataSourceTitle(con.files(), state.dataFile));
    writeTitleLine(con, 26,
                   "Temperature, \xF8"
                   "C");
    frame.axisTitle = "Relative Humidity, %";
    frame.axisTitleColumn = 6;
    drawVerticalTitle(con, frame);
}

// The PS as strips, one per stage, of stageWidth degrees from its minimum temperature.
void drawPsOverlay(const AppState& state, Console& con) {
    const ProductionSpace& ps = state.ps;
    const double w = state.stageWidth;
    for (int s = 1; s <= stagesInUse(state.aws); ++s) {
        con.drawBox(ps.minTemperature + (s - 1) * w, ps.minHumidity, ps.minTemperature + s * w, ps.maxHumidity,
                    kPsColour, kDashed);
    }
}

void drawEdge(Console& con, const EdgeLine& e, int colour) {
    con.drawLine(e.from.temperature, e.from.humidity, e.to.temperature, e.to.humidity, colour);
}

// Each stage's outline clockwise from its upper left corner, and the lines
// that join it to the next stage.
void drawAwsOverlay(const AppState& state, Console& con) {
    const int n = stagesInUse(state.aws);
    for (int s = 1; s <= n; ++s) {
        const RegionEdges e = stageEdges(state.aws, s);
        drawEdge(con, e.upper, kStageColour);
        con.drawLineTo(e.lower.to.temperature, e.lower.to.humidity, kStageColour);
        con.drawLineTo(e.lower.from.temperature, e.lower.from.humidity, kStageColour);
        con.drawLineTo(e.upper.from.temperature, e.upper.from.humidity, kStageColour);
        if (s < n) {
            const RegionEdges gap = gapEdges(state.aws, s);
            drawEdge(con, gap.upper, kConnectColour);
            drawEdge(con, gap.lower, kConnectColour);
        }
    }
}

}  // namespace

void drawJointMapLegend(Console& con, const JointMapOptions& options) {
    con.resetViewport();
    con.setWorldWindow(0, 0, 79, 29, true);
    if (on(options.colourIndex)) {
        con.moveCursor(5, 72);
        con.writeText("Prob,%");
        con.moveCursor(6, 72);
        con.writeText(std::string(6, '\xC4'));
        for (int k = 1; k <= 15; ++k) {
            con.moveCursor(k + 6, 72);
            if (k == 1)
                con.writeText("< .08");
            else
                con.writeFormatted("\xF2 .##", {0.06f + 0.01f * static_cast<float>(k)});
            con.fillBox(76, 5 + 0.96 * k, 78, 5.6 + 0.96 * k, classColour(k));
        }
    }
    if (options.use == ChartUse::Screen) writeTitleLine(con, 27, kEscHint, kHintColour);
    // The slots below the colour legend, whether or not it is shown.
    const int k = 16;
    if (on(options.showPs)) {
        con.setColor(kPsColour);
        con.moveCursor(k + 6, 75);
        con.writeText("PS");
        con.drawBox(76, 5 + 0.96 * k, 78, 5.6 + 0.96 * k, kPsColour, kDashed);
    }
    if (on(options.showAws)) {
        con.setColor(kConnectColour);
        con.moveCursor(k + 7, 74);
        con.writeText("AWS");
        con.drawBox(76, 6 + 0.96 * k, 78, 6.3 + 0.96 * k, kConnectColour);
        con.drawBox(76, 6.3 + 0.96 * k, 78, 6.6 + 0.96 * k, kStageColour);
    }
}

namespace {

// Row 30, below everything the map writes: the warning on the station file,
// then the hours not drawn and the warnings on the design, as many as the row holds.
void writeWarningRow(Console& con, const std::string& fileWarning, const std::vector<std::string>& design) {
    std::string row = fileWarning;
    for (const std::string& w : design) {
        const std::string joined = row.empty() ? w : row + "; " + w;
        if (joined.size() > static_cast<std::size_t>(kTextCols)) break;
        row = joined;
    }
    writeChartWarning(con, row);
}

}  // namespace

ValueList jointOptionsList(std::string_view text) {
    ValueList values(text, kQuit);
    values.set(kGo, ">>>");
    values.set(kQuit, ">>>");
    return values;
}

JointMapOptions jointMapOptions(const ValueList& values, ChartUse use) {
    return {values.number(2), values.number(3), values.number(4), values.number(5), values.number(6), use};
}

const ValueMenuTable& jointOptionsMenu() { return kJointOptionsMenuTable; }

int classColour(int k) { return kClassColours.at(static_cast<std::size_t>(k)); }

namespace {

// The lower bounds k * a + b of the classes 2..15 (entries 0 and 1 unused),
// formed from the single-precision a and b in double.
std::array<double, 16> classBounds() {
    const double a = 0.01f;
    const double b = 0.06f;
    std::array<double, 16> bounds{};
    for (int k = 2; k <= 15; ++k) bounds[static_cast<std::size_t>(k)] = k * a + b;
    return bounds;
}

}  // namespace

int mapColour(float p) {
    if (!(p > 0)) return 0;
    // The single-precision p as read against the bounds, which ascend: the
    // last class whose bound p reaches is the first one after it that p misses.
    static const std::array<double, 16> bounds = classBounds();
    int k = 1;
    while (k < 15 && p >= bounds[static_cast<std::size_t>(k + 1)]) ++k;
    return classColour(k);
}

namespace {

constexpr double kMapLeft = -10, kMapRight = 40, kMapBottom = 0, kMapTop = 100;

// Draws a cell cut at the frame; a cell wholly left or right of it is counted instead.
void drawClippedCell(Console& con, double t, double rh, float p, FrameOverflow& overflow) {
    if (t + 0.5 <= kMapLeft) {
        overflow.below += p;
        return;
    }
    if (t - 0.5 >= kMapRight) {
        overflow.above += p;
        return;
    }
    con.fillBox(std::max(t - 0.5, kMapLeft), std::max(rh - 0.35, kMapBottom), std::min(t + 0.5, kMapRight),
                std::min(rh + 0.35, kMapTop), mapColour(p));
}

}  // namespace

std::string notDrawnLine(const FrameOverflow& overflow, std::int64_t hours) {
    const auto hoursOf = [hours](double share) { return std::llround(share * double(hours) / 100); };
    const long long below = hoursOf(overflow.below), above = hoursOf(overflow.above);
    const auto one = [](long long n) { return std::to_string(n) + (n == 1 ? " hour" : " hours"); };
    if (below > 0 && above > 0)
        return one(below) +
               " below -10 \xF8"
               "C and " +
               std::to_string(above) +
               " above 40 \xF8"
               "C are not drawn";
    if (below > 0)
        return one(below) +
               " below -10 \xF8"
               "C " +
               (below == 1 ? "is" : "are") + " not drawn";
    if (above > 0)
        return one(above) +
               " above 40 \xF8"
               "C " +
               (above == 1 ? "is" : "are") + " not drawn";
    return {};
}

float mapPass(const AppState& state, Console& con, const JointMapOptions& options, CrsRecords& records,
              FrameOverflow* clipped) {
    float wei = 0;
    const bool withWei = on(options.computeWei);
    IndexLines lines = withWei ? IndexLines::wei(con, options.use == ChartUse::Screen) : IndexLines();
    CrsRecords::Pass pass = records.pass();
    while (auto r = pass.next()) {
        lines.progress(*r);
        if (r->probability <= 0) continue;
        const double t = r->temperature;
        const double rh = r->humidity;
        if (clipped)
            drawClippedCell(con, t, rh, r->probability, *clipped);
        else
            con.fillBox(t - 0.5, rh - 0.35, t + 0.5, rh + 0.35, mapColour(r->probability));
        if (withWei) weiStep(state.ps, *r, wei, lines);
    }
    lines.flush();
    return wei;
}

void drawJointMap(const AppState& state, Console& con, ChartFrame& frame, JointMapOptions options) {
    CrsRecords records(con.files(), state.dataFile);
    drawJointMap(state, con, frame, options, records);
}

void drawJointMap(const AppState& state, Console& con, ChartFrame& frame, JointMapOptions options,
                  CrsRecords& records) {
    openChartScreen(con);
    setMapFrame(con, frame);
    drawFrameBox(con, frame);
    // Only a user's own station is kept within the frame; the others are drawn as they always were.
    const StationSource source = stationSourceOf(con.files(), state.dataFile);
    FrameOverflow overflow;
    const bool clip = source.kind == StationSource::Kind::WeatherFiles;
    if (on(options.colourIndex)) mapPass(state, con, options, records, clip ? &overflow : nullptr);
    drawXLabelsEvery5(con, frame);
    drawHumidityLabels(con);
    drawTicks(con, frame);
    drawTitles(state, con, frame);
    if (on(options.computeEei)) options.showAws = 1;
    if (on(options.computeWei)) options.showPs = 1;
    if (on(options.showPs)) drawPsOverlay(state, con);
    if (on(options.showAws)) drawAwsOverlay(state, con);
    const bool progress = options.use == ChartUse::Screen;
    if (on(options.computeEei)) eeiPass(state, con, records, progress);
    if (options.colourIndex == 0 && on(options.computeWei)) weiOnlyPass(state, con, records, progress);
    drawJointMapLegend(con, options);
    std::vector<std::string> notes;
    if (const std::string line = notDrawnLine(overflow, source.hours); !line.empty()) notes.push_back(line);
    for (const std::string& w : designWarnings(state.ps, state.aws)) notes.push_back(w);
    std::string fileWarning = records.fullCheck().warning();
    if (fileWarning.empty() && !source.suspect.empty()) fileWarning = "Suspect: " + source.suspect;
    writeWarningRow(con, fileWarning, notes);
}

void drawJointMapPlan(const AppState& state, Console& con, ChartFrame& frame, const std::function<void()>& drawCells) {
    openChartScreen(con);
    setMapFrame(con, frame);
    drawFrameBox(con, frame);
    drawCells();
    drawXLabelsEvery5(con, frame);
    drawHumidityLabels(con);
    drawTicks(con, frame);
    drawTitles(state, con, frame);
    drawPsOverlay(state, con);
    drawAwsOverlay(state, con);
}

void showJointMap(AppState& state, Console& con, ChartFrame& frame) {
    JointMapOptions options;
    if (chooseOptions(state, con, options) == kQuit) return;
    drawJointMap(state, con, frame, options);
    con.waitKey();
}

}  // namespace tembrix
