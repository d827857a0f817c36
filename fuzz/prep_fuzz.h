#pragma once
// The input formats of tembrix-prep: an hourly weather file read and binned;
// when it gives valid hours, the station files are written and must read
// back through the program's own readers.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/crs_reader.h"
#include "files/prb_file.h"
#include "files/station_files.h"
#include "files/weather_input.h"
#include "fuzz_support.h"
#include "textio/run_error.h"

namespace tembrix::fuzz {

inline void readBackStation(const FileContext& files, const std::string& crs) {
    CrsReader reader(files, crs);
    double sum = 0;
    while (const auto r = reader.next()) {
        FUZZ_CHECK(std::isfinite(r->probability) && r->probability >= 0);
        sum += r->probability;
    }
    FUZZ_CHECK(std::abs(sum - 100) < 0.5);
    for (PrbVariable v : {PrbVariable::Temperature, PrbVariable::RelativeHumidity, PrbVariable::WetBulbTemperature,
                          PrbVariable::WetBulbDepression}) {
        PrbPairReader pairs(files, prbFileName(v, crs));
        pairs.first();
        while (pairs.next()) {
        }
        PrbLineReader lines(files, prbFileName(v, crs));
        while (lines.next()) {
        }
    }
}

inline int prepOneInput(const std::uint8_t* data, std::size_t size, std::string_view fileName,
                        const WeatherOptions& options) {
    auto& dir = ScratchDir::instance();
    const auto path = dir.write(fileName, data, size);
    StationBins bins;
    try {
        readWeatherFile(path, options, [&](const HourlyObservation& hour) {
            FUZZ_CHECK(std::isfinite(hour.temperature) && std::isfinite(hour.humidity));
            bins.add(hour);
        });
    } catch (const InputError&) {
        return 0;
    }
    if (bins.hours() == 0) return 0;
    writeStationFiles(bins, {"Station fuzz", "fuzz input", "tembrix-prep"}, dir.path(), "fuzz");
    readBackStation(dir.files(), crsFileName("fuzz"));
    return 0;
}

}  // namespace tembrix::fuzz
