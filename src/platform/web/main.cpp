// tembrix in a browser page: the program over the web host, its working
// directory in IndexedDB (/tembrix), the shipped stations beside it.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <vector>
#include <string>

#include "app/start_up.h"
#include "files/weather_conversion.h"
#include "platform/web/web_host.h"
#include "platform/web/web_options.h"
#include "screen/font.h"
#include "textio/text_file.h"

namespace {

constexpr const char* kWorkDir = "/tembrix";
constexpr const char* kDataDir = "/stations";
constexpr const char* kFontFile = "/fonts/cp437.hex";

std::string convertUpload(const std::string& path) {
    try {
        const tembrix::ConvertedStation station = tembrix::convertWeatherFile(path, kWorkDir);
        const std::string name = std::filesystem::path(path).filename().string();
        return name + " is the station " + station.code + (station.reused ? " (as converted before)" : "") +
               ": choose City / User and type " + station.dataFile + ".";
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
    try {
        const Font font = loadFont(kFontFile);
        WebHost host(font, std::move(options));
        result = runProgram(host, font, FileContext{kWorkDir, kDataDir});
    } catch (const std::exception& e) {
        result.fatalError = e.what();
    }
    reportProgramEnd(result.quit, result.fatalError);
    return 0;
}
