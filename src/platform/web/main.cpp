// tembrix in a browser page: the program over the web host, its working
// directory in IndexedDB (/tembrix), the shipped stations beside it.
#include <emscripten.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "files/crs_reader.h"
#include "files/defaults_file.h"
#include "files/weather_conversion.h"
#include "platform/web/web_host.h"
#include "platform/web/web_options.h"
#include "screen/font.h"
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

// An uploaded weather file, already in the working directory, converted at
// once so the page can say what it became; City / User takes it by its own
// name too, as the native program does.
std::string convertUpload(const std::string& path) {
    try {
        const tembrix::ConvertedStation station = tembrix::convertWeatherFile(path, kWorkDir);
        const std::string name = std::filesystem::path(path).filename().string();
        return name + " is the station " + station.code + (station.reused ? " (as converted before)" : "") +
               ": choose City / User and type " + name + " (or " + station.dataFile + ").";
    } catch (const tembrix::ConversionError& e) {
        return e.file() + (e.line() > 0 ? ":" + std::to_string(e.line()) : "") + ": " + e.problem();
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tembrix;
    WebOptions options = parseWebOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), std::cerr);
    options.convertWeather = convertUpload;
    if (chdir(kWorkDir) != 0) std::cerr << "cannot enter " << kWorkDir << '\n';
    ProgramResult result;
    AppState state;
    try {
        const Font font = loadFont(kFontFile);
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
