#include <filesystem>
#include <iostream>
#include <string>

#include "textio/run_error.h"
#include "tools/sample_stations.h"
#include "data/station_files.h"

// tembrix-gen-stations --out DIR: writes the shipped sample stations.
int main(int argc, char** argv) {
    std::string arg1 = argc > 1 ? argv[1] : "";
    if (arg1 == "--help" || argc != 3 || arg1 != "--out") {
        std::cout << "usage: tembrix-gen-stations --out DIR\n"
                     "Writes the synthetic sample stations (CRS and PRB files of the ten\n"
                     "stations with fitted curves) into DIR; the same files every time.\n";
        return arg1 == "--help" ? 0 : 2;
    }
    const std::filesystem::path dir = argv[2];
    try {
        std::filesystem::create_directories(dir);
        tembrix::writeSampleStations(dir);
    } catch (const tembrix::RunError& e) {
        std::cerr << "tembrix-gen-stations: writing into " << dir.string() << ": " << e.what() << "\n";
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "tembrix-gen-stations: " << e.what() << "\n";
        return 1;
    }
    for (const auto& s : tembrix::sampleStations())
        std::cout << dir.string() << "/" << tembrix::crsFileName(s.code) << "  " << s.name << "\n";
    return 0;
}
