#include "spaces/aws_editor.h"

#include <algorithm>
#include <array>
#include <string>

#include "files/aws_file.h"
#include "spaces/aws_dialogue.h"
#include "spaces/design_warnings.h"
#include "textio/number_format.h"

namespace tembrix {

namespace {

struct CornerRow {
    int row;
    const char* templ;
    AwsCorner AwsStage::*corner;
};

constexpr std::array<CornerRow, 4> kCornerRows = {{
    {14, "Upper Left    ###.##   ###.## ", &AwsStage::upperLeft},
    {15, "Upper Right   ###.##   ###.## ", &AwsStage::upperRight},
    {16, "Lower Right   ###.##   ###.## ", &AwsStage::lowerRight},
    {17, "Lower Left    ###.##   ###.## ", &AwsStage::lowerLeft},
}};

void writeCountLine(Console& con, std::int16_t count) {
    con.moveCursor(10, 20);
    con.writeLine("There are  " + integerText(count) + " stages of Temperature control ");
}

void writeCornerRow(Console& con, const CornerRow& r, const AwsCorner& c) {
    con.moveCursor(r.row, 20);
    con.writeFormatted(r.templ, {c.temperature, c.humidity}, true);
}

// Asks at (row, col) with the bare "? " prompt; Enter alone keeps the value.
void askValue(Console& con, int row, int col, float& value) {
    con.moveCursor(row, col);
    const std::string answer = con.inputText("");
    if (!answer.empty()) value = numberValue(answer);
}

void askStageCount(AppState& state, Console& con) {
    con.moveCursor(10, 30);
    const std::string answer = con.inputText("");
    if (answer.empty()) return;
    if (const auto count = stageCountFrom(numberValue(answer)))
        state.aws.stageCount = *count;
    else
        refuseOnStatusRow(con, kStageCountRefused);
}

void editStage(Console& con, AwsStage& stage, int number) {
    con.moveCursor(12, 20);
    con.writeText("              Temp.   Rel. Hum.");
    con.moveCursor(13, 10);
    con.writeText("Stage ");
    con.writeInteger(static_cast<std::int16_t>(number));
    con.writeText(":");
    for (const CornerRow& r : kCornerRows) writeCornerRow(con, r, stage.*r.corner);
    for (const CornerRow& r : kCornerRows) {
        AwsCorner& c = stage.*r.corner;
        askValue(con, r.row, 32, c.temperature);
        askValue(con, r.row, 40, c.humidity);
        writeCornerRow(con, r, c);
    }
}

}  // namespace

void editAws(AppState& state, Console& con) {
    for (int row = 8; row <= 23; ++row) {
        con.moveCursor(row, 2);
        con.writeText(std::string(77, ' '));
    }
    writeCountLine(con, state.aws.stageCount);
    askStageCount(state, con);
    writeCountLine(con, state.aws.stageCount);
    // A count from elsewhere (a hand-edited defaults file) never reaches past the table.
    const int stages = std::clamp<int>(state.aws.stageCount, 0, kMaxStages);
    for (int s = 1; s <= stages; ++s) editStage(con, state.aws.stage(s), s);
    showFirstWarning(con, stageWarnings(state.aws));
}

}  // namespace tembrix
