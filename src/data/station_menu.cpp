#include "data/station_menu.h"

#include <array>
#include <chrono>
#include <string_view>

#include "data/station_catalogue.h"
#include "data/weather_conversion.h"
#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {
namespace {

constexpr const char* kUserLine = " L. User";
constexpr const char* kReturnLine = " M. Return  ";

constexpr int kUserEntry = 12;
constexpr int kReturnEntry = 13;
constexpr const char* kHotKeys = "aA101@Bb202@Cc303@dD404@eE505@Ff606@gG707@hH808@iI909@jJ10@kK11@Ll12@Mm13@";

std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

constexpr int kMessageRow = 21;
constexpr int kMessageColumn = 4;
constexpr std::size_t kMessageWidth = 80 - kMessageColumn + 1;
constexpr std::size_t kLabelNameLength = 20;
constexpr std::chrono::milliseconds kProgressInterval{50};

void writeMessage(Console& con, int row, const std::string& text) {
    con.moveCursor(row, kMessageColumn);
    con.writeText((text + std::string(kMessageWidth, ' ')).substr(0, kMessageWidth));
}

// "Reading NAME: N of M hours" below the box, shown at once and then at
// most every 50 ms, as the screen is otherwise shown only when a key is read.
class ConversionProgressLine {
public:
    ConversionProgressLine(Console& con, std::string name) : con_(con), name_(std::move(name)) {}
    void operator()(std::int64_t read, std::int64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - last_ < kProgressInterval && read < total) return;
        writeMessage(con_, kMessageRow,
                     "Reading " + name_ + ": " + std::to_string(read) + " of " + std::to_string(total) + " hours");
        con_.host().present(con_.screen());
        shown_ = true;
        last_ = now;
    }

private:
    Console& con_;
    std::string name_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_;
};

void showConversionFailure(Console& con, const ConversionError& e) {
    writeMessage(con, kMessageRow,
                 "Weather file " + e.file() + (e.line() > 0 ? ", line " + std::to_string(e.line()) : "") + ":");
    writeMessage(con, kMessageRow + 1, e.problem());
    writeMessage(con, kMessageRow + 2, "Hit any key to return to the menu");
    con.waitKey();
}

// A weather file typed under User becomes the current data set through its
// station files, converted into the working directory. On failure the data
// set and the label stay as they were.
void openWeatherFile(AppState& state, Console& con, const std::string& typed, const std::string& previousLabel) {
    std::filesystem::path path(typed);
    if (path.is_relative()) path = con.files().workDir / path;
    try {
        ConversionProgressLine progress(con, path.filename().string());
        const ConvertedStation station =
            convertWeatherFile(path, con.files().workDir,
                               [&](std::int64_t read, std::int64_t total) { progress(read, total); });
        state.dataFile = station.dataFile;
        state.stationLabel =
            station.stationName.empty() ? "[User]" : "[" + station.stationName.substr(0, kLabelNameLength) + "]";
    } catch (const ConversionError& e) {
        state.stationLabel = previousLabel;
        showConversionFailure(con, e);
    }
}

// The box and prompt for a data file of the user's own.
void askUserDataFile(AppState& state, Console& con, const std::string& previousLabel) {
    const std::string line(45, '\xC4');
    const std::string inside = "\xB3" + std::string(45, ' ') + "\xB3";
    con.moveCursor(15, 4);
    con.writeLine("\xDA" + line + "\xBF");
    for (int row = 16; row <= 18; ++row) {
        con.moveCursor(row, 4);
        con.writeLine(inside);
    }
    con.moveCursor(19, 4);
    con.writeLine("\xC0" + line + "\xD9");
    con.moveCursor(17, 6);
    const std::string answer = con.inputText("Enter weather data filename: ");
    if (answer.empty()) return;
    if (isWeatherFileName(answer))
        openWeatherFile(state, con, answer, previousLabel);
    else
        state.dataFile = answer;
}

}  // namespace

void selectStation(AppState& state, Console& con) {
    state.menuLines[0] = trimBlanks(state.menuLines.at(static_cast<std::size_t>(roundToInt(state.menuChoice))));
    for (std::size_t i = 0; i < kStationCatalogue.size(); ++i)
        state.menuLines[i + 1] = std::string(kStationCatalogue[i].menuLine);
    state.menuLines[kUserEntry] = kUserLine;
    state.menuLines[kReturnEntry] = kReturnLine;
    state.menuChoice = kReturnEntry;
    popupMenu(state, con, 2, 1, "BAR", kHotKeys);
    con.setColor(state.normalFg(), state.normalBg());
    state.redrawMenu = 1;

    const int choice = roundToInt(state.menuChoice);
    if (choice < 1 || choice >= kReturnEntry) return;
    const std::string previousLabel = state.stationLabel;
    // The label skips the blank, the letter, the point and the blank before the name.
    state.stationLabel = "[" + trimBlanks(std::string_view(state.menuLines[choice]).substr(4)) + "]";
    if (choice == kUserEntry)
        askUserDataFile(state, con, previousLabel);
    else
        state.dataFile = std::string(kStationCatalogue[choice - 1].dataFile);
}

}  // namespace tembrix
