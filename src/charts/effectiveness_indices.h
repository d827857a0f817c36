#pragma once
#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "files/crs_reader.h"
#include "screen/console.h"
#include "spaces/design_geometry.h"
#include "state/app_state.h"

namespace tembrix {

// WEI: probability of weather within the Production Space. EEI: probability of
// weather within the Acceptable Weather Space (PS, stages and the gaps that
// join neighbouring stages). Both are single-precision sums of CRS
// probabilities, in per cent of all hours.

inline constexpr int kEeiRow = 28;
inline constexpr int kWeiRow = 29;
inline constexpr int kProgressColumn = 10;
inline constexpr int kResultColumn = 50;
inline constexpr const char* kProgressTemplate = "working on T= ##.##  RH= ### ";
inline constexpr const char* kWeiTemplate = "WEI = ###.##### ";
inline constexpr const char* kEeiTemplate = "EEI = ###.##### ";

// Where a pass shows the record it works on and the running value of its
// index. A default-made one shows nothing, so the passes run without a screen.
// Nothing is presented while a pass runs, so the lines are composed in a row
// buffer and written to the screen by flush(): the screen ends up exactly as
// if every line had been written, at a fraction of the drawing. A line that
// surely has its template's length is only formatted if no later line of that
// kind covers it.
class IndexLines {
public:
    IndexLines() = default;
    IndexLines(Console& con, int row, const char* resultTemplate, bool showProgress = true)
        : con_(&con), row_(row), templ_(resultTemplate), showProgress_(showProgress) {}
    // Without progress, only the result is written (a chart saved as a picture).
    static IndexLines wei(Console& con, bool showProgress = true) { return {con, kWeiRow, kWeiTemplate, showProgress}; }
    static IndexLines eei(Console& con, bool showProgress = true) { return {con, kEeiRow, kEeiTemplate, showProgress}; }

    void progress(const CrsRecord& r);
    void result(float value);
    // Writes the columns written since the last flush and leaves the cursor
    // where the last line ended.
    void flush();

private:
    // Writes text into the row buffer; returns the column just past it.
    int put(int column, const std::string& text);
    // put, and blanks what a longer line of the same kind left beyond it.
    int putOver(int column, const std::string& text, int previousEnd);
    void putProgress(const CrsRecord& r);
    void putResult(float value);

    Console* con_ = nullptr;
    int row_ = 0;
    const char* templ_ = nullptr;
    bool showProgress_ = true;
    std::string line_ = std::string(kTextCols, ' ');
    std::bitset<kTextCols + 1> touched_;  // by column, from 1
    std::optional<CrsRecord> pendingProgress_;
    std::optional<float> pendingResult_;
    bool progressLast_ = false;
    int progressEnd_ = 0;
    int resultEnd_ = 0;
};

// The EEI pass stops at the first record warmer than the design.
bool eeiStopsAt(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t);
// Whether the EEI pass counts a record with p above 0 at (t, rh): in the PS,
// a stage or a gap, once however many of them hold it.
bool countsForEei(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh);

// The WEI step of the map pass, for a record with p above 0: adds p to wei
// and writes the WEI line when the point lies within PS.
void weiStep(const ProductionSpace& ps, const CrsRecord& r, float& wei, IndexLines& lines);
void weiStep(const ProductionSpace& ps, const CrsRecord& r, float& wei);

// The passes go through the records of the CRS file from the first and stop
// early where the ascending temperature order lets them. They throw RunError
// on a missing or damaged file.
float weiOnlyPass(CrsRecords& records, const ProductionSpace& ps, IndexLines lines = {});
float eeiPass(CrsRecords& records, const ProductionSpace& ps, const AcceptableWeatherSpace& aws, IndexLines lines = {});
// Each with a read of the file of its own; what it learned of the file's
// plausibility goes to `check`.
float weiOnlyPass(const FileContext& files, std::string_view dataFile, const ProductionSpace& ps, IndexLines lines = {},
                  StationFileCheck* check = nullptr);
float eeiPass(const FileContext& files, std::string_view dataFile, const ProductionSpace& ps,
              const AcceptableWeatherSpace& aws, IndexLines lines = {}, StationFileCheck* check = nullptr);

// The passes of the map screen, over the records of the current data set,
// with their lines.
float weiOnlyPass(const AppState& state, Console& con, CrsRecords& records, bool showProgress = true);
float eeiPass(const AppState& state, Console& con, CrsRecords& records, bool showProgress = true);

}  // namespace tembrix
