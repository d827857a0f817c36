// tembrix in a browser page: the program over the web host, its working
// directory in IndexedDB (/tembrix), the shipped stations beside it.
#include <emscripten.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "data/conversion_summary_screen.h"
#include "files/crs_reader.h"
#include "files/defaults_file.h"
#include "files/weather_conversion.h"
#include "host/drawing_host.h"
#include "platform/web/web_host.h"
#include "platform/web/web_options.h"
#include "screen/console.h"
#include "screen/font.h"
#include "textio/cp437.h"
#include "textio/text_file.h"

namespace {

constexpr const char* kWorkDir = "/tembrix";
constexpr const char* kDataDir = "/stations";
constexpr const char* kFontFile = "/fonts/cp437.hex";
constexpr const char* kScratchDir = "/scratch";

// The session's state while the program runs, for the page's questions
// below; null before and after.
const tembrix::AppState* session = nullptr;

// The answers below live until the next question.
std::string answer;

}  // namespace

// What the page asks the program while it waits for a key.
extern "C" {

// Writes the defaults file that Quit would write into dir ("/scratch" to
// compare it with the stored one, the working directory to keep it); false
// when no session runs or the file cannot be written.
EMSCRIPTEN_KEEPALIVE int tembrix_write_design(int toWorkDir) {
    if (!session) return 0;
    try {
        tembrix::saveDefaults(*session, tembrix::FileContext{toWorkDir ? kWorkDir : kScratchDir, kDataDir});
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// Where the page puts a file name for the question after it.
EMSCRIPTEN_KEEPALIVE char* tembrix_name_buffer() {
    static char name[1024];
    return name;
}

// Why a station file in the working directory is doubtful, as tembrix-report
// would call it suspect; empty when it reads as what it claims to be.
EMSCRIPTEN_KEEPALIVE const char* tembrix_check_station_file(const char* name) {
    try {
        answer = tembrix::CrsRecords(tembrix::FileContext{kWorkDir, {}}, name).fullCheck().warning();
    } catch (const std::exception& e) {
        answer = std::string(name) + ": " + e.what();
    }
    return answer.c_str();
}
}

namespace {

// A conversion's summary as City / User shows it, on a screen of its own
// in the session's colours.
tembrix::PcScreen summaryScreen(const tembrix::AppState& state, const tembrix::Font& font, const std::string& name,
                                const std::vector<tembrix::SummaryLine>& lines) {
    using namespace tembrix;
    DrawingHost drawing;
    Console con(drawing, font, FileContext{kWorkDir, kDataDir});
    drawConversionSummary(state, con, fileNameInProgram(name), lines);
    PcScreen screen = con.screen();
    screen.wait = keyWaitOf(KeyWait::Kind::PressAnyKey);
    return screen;
}

// An uploaded weather file, already in the working directory, converted at
// once so the page can say what it became and show its summary; City / User
// takes it by its own name too, as the native program does.
tembrix::UploadConversion convertUpload(const std::string& path, const tembrix::Font& font) {
    try {
        const tembrix::ConvertedStation station = tembrix::convertWeatherFile(path, kWorkDir);
        const std::string name = std::filesystem::path(path).filename().string();
        tembrix::UploadConversion done;
        done.status = name + " is the station " + station.code + (station.reused ? " (as converted before)" : "") +
                      ": choose City / User and type " + name + " (or " + station.dataFile + ").";
        if (!station.reused && session) done.summary = summaryScreen(*session, font, name, station.summary);
        return done;
    } catch (const tembrix::ConversionError& e) {
        return {e.file() + (e.line() > 0 ? ":" + std::to_string(e.line()) : "") + ": " + e.problem(), {}};
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tembrix;
    WebOptions options = parseWebOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), std::cerr);
    if (chdir(kWorkDir) != 0) std::cerr << "cannot enter " << kWorkDir << '\n';
    ProgramResult result;
    AppState state;
    try {
        const Font font = loadFont(kFontFile);
        options.convertWeather = [&font](const std::string& path) { return convertUpload(path, font); };
        WebHost host(font, std::move(options));
        session = &state;
        result = runProgram(host, font, FileContext{kWorkDir, kDataDir}, state);
        host.showNow(result.screen);
    } catch (const std::exception& e) {
        result.fatalError = e.what();
    }
    session = nullptr;
    reportProgramEnd(result.quit, result.fatalError);
    return 0;
}
