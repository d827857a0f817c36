#include <filesystem>
#include <iostream>
#include <string>

#include "cli/command_line.h"
#include "files/station_files.h"
#include "textio/printable_text.h"
#include "textio/run_error.h"
#include "textio/text_file.h"
#include "tools/sample_stations.h"

namespace {

constexpr const char* kUsage =
    "Usage: tembrix-gen-stations --out DIR\n"
    "Writes the synthetic sample stations (CRS and PRB files of the ten\n"
    "stations with fitted curves) into DIR; the same files every time.\n"
    "\n"
    "  --out DIR  the directory to write into (made if missing)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    tembrix::CommandLine commandLine("tembrix-gen-stations", kUsage);
    std::string out;
    commandLine.app().add_option("--out", out);
    if (const auto status = commandLine.parse(argc, argv, std::cout, std::cerr)) return *status;
    if (out.empty()) return commandLine.usageError("--out is missing", std::cerr);
    const std::filesystem::path dir = out;
    try {
        std::filesystem::create_directories(dir);
        tembrix::writeSampleStations(dir);
    } catch (const tembrix::RunError& e) {
        std::cerr << "tembrix-gen-stations: writing into " << tembrix::printableUtf8Text(dir.string()) << ": "
                  << e.what() << "\n";
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "tembrix-gen-stations: " << tembrix::printableUtf8Text(e.what()) << "\n";
        return 1;
    }
    for (const auto& s : tembrix::sampleStations())
        std::cout << dir.string() << "/" << tembrix::crsFileName(s.code) << "  " << s.name << "\n";
    return 0;
}
