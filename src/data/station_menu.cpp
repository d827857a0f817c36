#include "data/station_menu.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "data/conversion_summary_screen.h"
#include "files/station_catalogue.h"
#include "files/weather_conversion.h"
#include "textio/blanks.h"
#include "textio/cp437.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"
#include "textio/regular_file.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace tembrix {
namespace {

void useCatalogueStation(AppState& state, Console&, int entry) {
    state.dataFile = std::string(kStationCatalogue.at(static_cast<std::size_t>(entry - 1)).dataFile);
}

constexpr int kMessageRow = 21;
constexpr int kMessageColumn = 4;
constexpr std::size_t kMessageWidth = 79 - kMessageColumn + 1;  // inside the main screen frame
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

// A number typed below the box, with two lines of explanation; Enter keeps
// the default, a value out of range is refused and asked again.
std::optional<double> askNumber(Console& con, const std::string& why, const std::string& prompt, double lowest,
                                double highest, const std::string& refusal) {
    for (;;) {
        writeMessage(con, kMessageRow, "");
        writeMessage(con, kMessageRow + 1, why);
        con.moveCursor(kMessageRow, kMessageColumn);
        const std::string answer = trimBlanks(con.inputText(prompt));
        if (answer.empty()) return std::nullopt;
        const float value = numberValue(answer);
        if (value >= lowest && value <= highest && (value != 0 || answer.find_first_not_of("+-0.") == std::string::npos)) {
            writeMessage(con, kMessageRow + 1, "");
            writeMessage(con, kMessageRow + 2, "");
            return value;
        }
        writeMessage(con, kMessageRow + 2, refusal);
    }
}

ConversionQuestions conversionQuestions(Console& con) {
    return {[&con] {
                return askNumber(con, "The file has no pressure: wet bulbs need the station's elevation.",
                                 "Elevation in metres (Enter keeps 0): ", -500, 9000,
                                 "The elevation must be a number of metres from -500 to 9000");
            },
            [&con] {
                return askNumber(con, "The times are in UTC: hours of the day need the local standard time.",
                                 "Hours east of UTC, e.g. -6 or 5.5 (Enter keeps UTC): ", -14, 14,
                                 "The offset must be a number of hours from -14 to 14");
            }};
}

void showConversionFailure(Console& con, const ConversionError& e) {
    writeMessage(con, kMessageRow,
                 "Weather file " + fileNameInProgram(e.file()) + (e.line() > 0 ? ", line " + std::to_string(e.line()) : "") + ":");
    writeMessage(con, kMessageRow + 1, e.problem());
    writeMessage(con, kMessageRow + 2, "Hit any key to return to the menu");
    con.waitKey();
}

// A weather file typed under User becomes the current data set through its
// station files, converted into the working directory. Throws
// ConversionError with the data set unchanged.
void openWeatherFile(AppState& state, Console& con, const std::string& typed) {
    std::filesystem::path path(con.files().onDisk(typed));
    if (path.is_relative()) path = con.files().workDir / path;
    const std::string fileName = fileNameInProgram(path.filename().string());
    ConversionProgressLine progress(con, fileName);
    const ConvertedStation station = convertWeatherFile(
        path, con.files().workDir, [&](std::int64_t read, std::int64_t total) { progress(read, total); },
        {}, conversionQuestions(con));
    if (!station.reused) showConversionSummary(state, con, fileName, station.summary);
    state.dataFile = station.dataFile;
    // A name cut short does not end on the blank or comma before its next word.
    std::string name = station.stationName.substr(0, kLabelNameLength);
    name.erase(name.find_last_not_of(" ,") + 1);
    TEMBRIX_GCC12_RESTRICT_OFF
    state.stationLabel = name.empty() ? "[User]" : "[" + name + "]";
    TEMBRIX_GCC12_RESTRICT_ON
}

// A typed name that cannot be a data set: the reason is shown below the box
// and the data set stays as it was.
class DataFileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a typed name cannot be the current data set, or empty when it can: it
// must name a file that begins with three numbers, as a CRS file does, so a
// mistyped name or a file of another kind is caught here rather than as a
// wrong map later.
std::string refusalOf(const FileContext& files, const std::string& name) {
    const std::string shown = printableText(name);
    std::error_code ec;
    const auto status = std::filesystem::status(files.resolveForRead(name), ec);
    if (!std::filesystem::exists(status)) return shown + " does not exist";
    if (std::filesystem::is_directory(status)) return shown + " is a directory";
    try {
        TextFileReader in(files, name);
        for (int i = 0; i < 3; ++i) {
            if (in.atEndOfFile()) return shown + " does not begin with three numbers";
            in.readField();
        }
        if (in.firstTextLine() > 0) return shown + " does not begin with three numbers";
    } catch (const RunError& e) {
        const std::string message = e.what();
        return message == notRegularFileMessage(shown) ? message : shown + ": " + message;
    }
    return {};
}

void showRefusal(Console& con, const std::string& reason) {
    writeMessage(con, kMessageRow, "Not taken: " + reason);
    writeMessage(con, kMessageRow + 1, "The data set stays as it was.");
    writeMessage(con, kMessageRow + 2, "Hit any key to return to the menu");
    con.waitKey();
}

// The box and prompt for a data file of the user's own.
void askUserDataFile(AppState& state, Console& con, int) {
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
    constexpr std::string_view prompt = "Enter weather data filename: ";
    constexpr int kPromptColumn = 6;
    constexpr int kBoxRight = 4 + 46;
    // A long name scrolls inside the box: the field ends before its right edge.
    constexpr int kFieldWidth = kBoxRight - (kPromptColumn + static_cast<int>(prompt.size()) + 2);
    con.moveCursor(17, kPromptColumn);
    const std::string answer = con.inputText(prompt, kFieldWidth);
    if (answer.empty()) return;
    if (isWeatherFileName(answer)) {
        openWeatherFile(state, con, answer);
        return;
    }
    const std::string refusal = refusalOf(con.files(), answer);
    if (!refusal.empty()) throw DataFileRefused(refusal);
    state.dataFile = answer;
}

// The entries after the catalogue's stations.
constexpr std::array<MenuEntry<CityAction>, 2> kAfterStations = {{
    {" L. User", "Ll", &askUserDataFile},
    {" M. Return  ", "Mm"},
}};

}  // namespace

std::vector<MenuEntry<CityAction>> cityMenuEntries() {
    std::vector<MenuEntry<CityAction>> entries;
    for (const CatalogueStation& station : kStationCatalogue)
        entries.push_back({station.menuLine, station.keys, &useCatalogueStation});
    entries.insert(entries.end(), kAfterStations.begin(), kAfterStations.end());
    return entries;
}

void selectStation(AppState& state, Console& con) {
    const std::vector<MenuEntry<CityAction>> entries = cityMenuEntries();
    const int choice = pullDownMenu(state, con, 2, entries);
    state.redrawMenu = 1;
    const CityAction action = actionOf(entries, choice);
    if (!action) return;
    const std::string previousLabel = state.stationLabel;
    // The label skips the blank, the letter, the point and the blank before the name.
    TEMBRIX_GCC12_RESTRICT_OFF
    state.stationLabel = "[" + trimBlanks(std::string_view(state.menuLines[choice]).substr(4)) + "]";
    TEMBRIX_GCC12_RESTRICT_ON
    try {
        action(state, con, choice);
    } catch (const ConversionError& e) {
        state.stationLabel = previousLabel;
        showConversionFailure(con, e);
    } catch (const DataFileRefused& e) {
        state.stationLabel = previousLabel;
        showRefusal(con, e.what());
    }
}

}  // namespace tembrix
