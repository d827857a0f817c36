#include "charts/effectiveness_indices.h"

#include <algorithm>
#include <span>

#include "textio/number_format.h"

namespace tembrix {

namespace {

// Values that surely fit the fields "##.##", "###" and "###.#####", so their
// lines have the template's length and no overflow form.
bool progressFits(const CrsRecord& r) {
    return r.temperature >= -9.9f && r.temperature <= 99.9f && r.humidity >= -99 && r.humidity <= 999;
}
bool resultFits(float v) { return v >= -99 && v <= 999; }

}  // namespace

void IndexLines::progress(const CrsRecord& r) {
    if (!con_ || !showProgress_) return;
    progressLast_ = true;
    pendingProgress_.reset();
    // A line that fits covers every column of an earlier line that fits.
    if (progressFits(r))
        pendingProgress_ = r;
    else
        putProgress(r);
}

void IndexLines::result(float value) {
    if (!con_) return;
    progressLast_ = false;
    pendingResult_.reset();
    if (resultFits(value))
        pendingResult_ = value;
    else
        putResult(value);
}

void IndexLines::putProgress(const CrsRecord& r) {
    const float numbers[] = {r.temperature, r.humidity};
    progressEnd_ = putOver(kProgressColumn, formatTemplate(kProgressTemplate, numbers), progressEnd_);
}

void IndexLines::putResult(float value) {
    resultEnd_ = putOver(kResultColumn, formatTemplate(templ_, std::span<const float>(&value, 1)), resultEnd_);
}

int IndexLines::putOver(int column, const std::string& text, int previousEnd) {
    // A line shorter than the one before it (after an overflowing "%" form)
    // blanks the rest of that one, so no stale digits stand behind it.
    const int end = put(column, text);
    if (previousEnd > end) put(end, std::string(static_cast<std::size_t>(previousEnd - end), ' '));
    return end;
}

int IndexLines::put(int column, const std::string& text) {
    const int n = std::min(static_cast<int>(text.size()), kTextCols + 1 - column);
    for (int i = 0; i < n; ++i) {
        line_[static_cast<std::size_t>(column - 1 + i)] = text[static_cast<std::size_t>(i)];
        touched_.set(static_cast<std::size_t>(column + i));
    }
    return column + n;
}

void IndexLines::flush() {
    if (!con_) return;
    if (pendingProgress_) putProgress(*pendingProgress_);
    if (pendingResult_) putResult(*pendingResult_);
    pendingProgress_.reset();
    pendingResult_.reset();
    if (touched_.none()) return;
    for (int c = 1; c <= kTextCols; ++c) {
        if (!touched_.test(static_cast<std::size_t>(c))) continue;
        int end = c;
        while (end + 1 <= kTextCols && touched_.test(static_cast<std::size_t>(end + 1))) ++end;
        con_->moveCursor(row_, c);
        con_->writeText(
            std::string_view(line_).substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(end - c + 1)));
        c = end;
    }
    touched_.reset();
    const int endColumn = progressLast_ ? progressEnd_ : resultEnd_;
    if (endColumn <= kTextCols) con_->moveCursor(row_, endColumn);
}

bool eeiStopsAt(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t) {
    return warmerThanDesign(ps, aws, t);
}

bool countsForEei(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh) {
    const Region region = placeInDesign(ps, aws, t, rh).region;
    return region == Region::Ps || region == Region::Stage || region == Region::Gap;
}

void weiStep(const ProductionSpace& ps, const CrsRecord& r, float& wei, IndexLines& lines) {
    if (!insidePs(ps, r.temperature, r.humidity)) return;
    wei += r.probability;
    lines.result(wei);
}

void weiStep(const ProductionSpace& ps, const CrsRecord& r, float& wei) {
    // No IndexLines: its line buffer would be made afresh for every record.
    if (insidePs(ps, r.temperature, r.humidity)) wei += r.probability;
}

float weiOnlyPass(CrsRecords& records, const ProductionSpace& ps, IndexLines lines) {
    float wei = 0;
    CrsRecords::Pass pass = records.pass();
    while (auto r = pass.next()) {
        lines.progress(*r);
        if (r->temperature > ps.maxTemperature) break;
        if (r->probability > 0 && insidePs(ps, r->temperature, r->humidity)) wei += r->probability;
        lines.result(wei);
    }
    lines.result(wei);
    lines.flush();
    return wei;
}

float eeiPass(CrsRecords& records, const ProductionSpace& ps, const AcceptableWeatherSpace& aws, IndexLines lines) {
    float eei = 0;
    CrsRecords::Pass pass = records.pass();
    while (auto r = pass.next()) {
        lines.progress(*r);
        if (eeiStopsAt(ps, aws, r->temperature)) break;
        if (r->probability > 0 && countsForEei(ps, aws, r->temperature, r->humidity)) eei += r->probability;
        lines.result(eei);
    }
    lines.result(eei);
    lines.flush();
    return eei;
}

float weiOnlyPass(const FileContext& files, std::string_view dataFile, const ProductionSpace& ps, IndexLines lines,
                  StationFileCheck* check) {
    CrsRecords records(files, dataFile);
    const float wei = weiOnlyPass(records, ps, lines);
    if (check) *check = records.check();
    return wei;
}

float eeiPass(const FileContext& files, std::string_view dataFile, const ProductionSpace& ps,
              const AcceptableWeatherSpace& aws, IndexLines lines, StationFileCheck* check) {
    CrsRecords records(files, dataFile);
    const float eei = eeiPass(records, ps, aws, lines);
    if (check) *check = records.check();
    return eei;
}

float weiOnlyPass(const AppState& state, Console& con, CrsRecords& records, bool showProgress) {
    return weiOnlyPass(records, state.ps, IndexLines::wei(con, showProgress));
}

float eeiPass(const AppState& state, Console& con, CrsRecords& records, bool showProgress) {
    return eeiPass(records, state.ps, state.aws, IndexLines::eei(con, showProgress));
}

}  // namespace tembrix
