#include "files/defaults_file.h"

#include <optional>
#include <string>
#include <string_view>

#include "files/aws_file.h"
#include "textio/blanks.h"
#include "textio/number_format.h"

namespace tembrix {

namespace {

constexpr std::size_t kMaxLabelLength = 76;

void readCorner(TextFileReader& in, AwsCorner& corner) {
    corner.temperature = in.readField();
    corner.humidity = in.readField();
}

void writeCorner(TextFileWriter& out, const AwsCorner& corner) {
    out.number(corner.temperature).zone().number(corner.humidity).endRecord();
}

}  // namespace

bool loadDefaults(AppState& state, const FileContext& files) {
    // Read into a copy so that a damaged file leaves the state as it was.
    AppState loaded = state;
    TextFileReader in(files, kDefaultsFileName);
    loaded.dataFile = trimBlanks(in.readLine());
    // Cut before trimming again, so a long label never ends in blanks that
    // the next load would take away.
    loaded.stationLabel = trimBlanks(trimBlanks(in.readLine()).substr(0, kMaxLabelLength));
    loaded.psValuesText = trimBlanks(in.readLine());
    loaded.runOptionsText = trimBlanks(in.readLine());
    loaded.ps.minTemperature = in.readField();
    loaded.ps.maxTemperature = in.readField();
    loaded.ps.minHumidity = in.readField();
    loaded.ps.maxHumidity = in.readField();
    // A hand-edited count outside the table is refused as an AWS file's is:
    // the stages in force stay, and the corner lines are read past.
    const std::optional<std::int16_t> count = stageCountFrom(in.readField());
    AcceptableWeatherSpace stages = loaded.aws;
    if (count) stages.stageCount = *count;
    for (AwsStage& stage : stages.stages) {
        readCorner(in, stage.upperLeft);
        readCorner(in, stage.upperRight);
        readCorner(in, stage.lowerRight);
        readCorner(in, stage.lowerLeft);
    }
    in.close();
    if (count) loaded.aws = stages;
    state = std::move(loaded);
    return count.has_value();
}

void saveDefaults(const AppState& state, const FileContext& files) {
    TextFileWriter out(files, kDefaultsFileName);
    out.text(state.dataFile).endRecord();
    out.text(state.stationLabel).endRecord();
    out.text(state.psValuesText).endRecord();
    out.text(state.runOptionsText).endRecord();
    const ProductionSpace& ps = state.ps;
    out.number(ps.minTemperature).zone().number(ps.maxTemperature).zone();
    out.number(ps.minHumidity).zone().number(ps.maxHumidity).endRecord();
    out.integer(state.aws.stageCount).endRecord();
    for (const AwsStage& stage : state.aws.stages) {
        writeCorner(out, stage.upperLeft);
        writeCorner(out, stage.upperRight);
        writeCorner(out, stage.lowerRight);
        writeCorner(out, stage.lowerLeft);
    }
    out.close();
}

}  // namespace tembrix
