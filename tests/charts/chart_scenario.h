#pragma once
// Helpers of the chart scenarios: a working directory with a data set of
// fixture files, and the pixel of a world point on the chart viewport.
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace tembrix::chart_test {

// A working directory whose defaults name dataFile and label; station files
// missing from it come from the shipped stations.
class Station {
public:
    Station(const std::string& dataFile, const std::string& label) {
        std::string corners;
        for (int i = 0; i < 24; ++i) corners += "0 0\r\n";
        dir_->write("tembrix.dft", dataFile + "\r\n" + label +
                                       "\r\n10@30@55@85@>>>@\r\n>>>@0@0@0@0@0@>>>@\r\n10 30 55 85\r\n0\r\n" + corners);
    }
    // Copies tests/fixtures/charts/<fixture> in under the name the program reads.
    void copy(const std::string& fixture, const std::string& as) const {
        dir_->write(as, test::readFile(test::fixture("charts/" + fixture)));
    }
    void write(const std::string& name, const std::string& bytes) const { dir_->write(name, bytes); }
    ScriptOutcome run(const std::string& keys, bool mono = false) const { return test::run(dir_->path(), keys, mono); }
    const std::filesystem::path& path() const { return dir_->path(); }

private:
    std::unique_ptr<test::TempDir> dir_ = std::make_unique<test::TempDir>();
};

// World window (x1, y1) - (x2, y2) on the chart viewport, pixels (50, 40) -
// (600, 400): x1 on the left edge, y1 on the bottom edge, nearest pixel.
struct World {
    double x1, y1, x2, y2;
    int px(double x) const { return static_cast<int>(std::nearbyint(50 + (x - x1) * 550 / (x2 - x1))); }
    int py(double y) const { return static_cast<int>(std::nearbyint(400 - (y - y1) * 360 / (y2 - y1))); }
    int radius(double r) const { return static_cast<int>(std::nearbyint(r * 550 / (x2 - x1))); }
};

// The four outermost pixels of a circle around (x, y) are all in colour.
inline bool circleAt(const PcScreen& s, const World& w, double x, double y, double r, int colour = 14) {
    const int cx = w.px(x), cy = w.py(y), d = w.radius(r);
    return s.pixel(cx + d, cy) == colour && s.pixel(cx - d, cy) == colour && s.pixel(cx, cy + d) == colour &&
           s.pixel(cx, cy - d) == colour;
}

// Header text of the hand-made PRB files written by the tests.
inline const char* kPrbHeader = "Station t\r\nSource s\r\nMethod m\r\n";

// The data lines of a PRB file read as the test reads them: after three
// header lines, up to a line holding "----", class value in columns 1-6 and
// probability from column 7.
inline std::vector<std::pair<float, float>> dataLines(const std::filesystem::path& file) {
    std::istringstream in(test::readFile(file));
    std::string line;
    std::vector<std::pair<float, float>> rows;
    for (int i = 0; std::getline(in, line); ++i) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (i < 3) continue;
        if (line.find("----") != std::string::npos) break;
        rows.emplace_back(std::stof(line.substr(0, 6)), line.size() > 6 ? std::stof(line.substr(6)) : 0.0f);
    }
    return rows;
}

}  // namespace tembrix::chart_test
