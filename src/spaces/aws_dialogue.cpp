#include "spaces/aws_dialogue.h"

#include <string>

#include "files/aws_file.h"
#include "spaces/design_warnings.h"
#include "textio/run_error.h"
#include "ui/popup_menu.h"

namespace tembrix {

namespace {

const std::string kBlankRow(80, ' ');

// An empty directory is an empty listing, not a failure.
void listAwsFiles(Console& con) {
    try {
        con.listFiles("*.AWS");
    } catch (const RunError& e) {
        if (std::string_view(e.what()) != kFileNotFound) throw;
    }
}

void blankRow(Console& con, int row) {
    con.moveCursor(row, 1);
    con.writeText(kBlankRow);
}

}  // namespace

void refuseOnStatusRow(Console& con, std::string_view message) {
    const int fg = con.foreground();
    const int bg = con.background();
    statusMessage(con, 24, 16, message, 1);
    con.setColor(fg, bg);
}

std::string askAwsFileName(Console& con, std::string_view prompt) {
    std::string answer;
    con.setTextWindow(12, 24);
    try {
        con.clearScreen();
        con.writeLine(std::string(80, '\xDB'));
        listAwsFiles(con);
        // Keep only the names: blank the free-space line and the directory line,
        // but never the block line above the listing.
        if (con.cursorRow() - 1 > 12) blankRow(con, con.cursorRow() - 1);
        blankRow(con, 13);
        con.moveCursor(22, 1);
        answer = con.inputText(prompt);
        con.clearScreen();
    } catch (...) {
        con.setTextWindow();
        throw;
    }
    con.setTextWindow();
    if (answer.empty()) return {};
    return awsFileName(answer);
}

void saveAws(AppState& state, Console& con) {
    const std::string name = askAwsFileName(con, kSavePrompt);
    if (name.empty()) return;
    // The file that import would read under this name, so a save never
    // leaves a second file beside it that differs in letter case only.
    FileContext userFiles = con.files();
    userFiles.dataDir.clear();
    writeAwsFile(con.files(), nameIgnoringCase(userFiles, name), state.aws);
}

void importAws(AppState& state, Console& con) {
    const std::string name = askAwsFileName(con, kImportPrompt);
    if (name.empty()) return;
    // AWS files are the user's own: never looked up in the data directory.
    FileContext userFiles = con.files();
    userFiles.dataDir.clear();
    // Read all of it first, so a failure half-way leaves the stages in force.
    const auto aws = readAwsFile(userFiles, nameIgnoringCase(userFiles, name), state.aws);
    if (!aws) {
        refuseOnStatusRow(con, kImportCountRefused);
        return;
    }
    state.aws = *aws;
    showFirstWarning(con, stageWarnings(state.aws));
}

}  // namespace tembrix
