#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "files/station_file_check.h"
#include "textio/text_file.h"

namespace tembrix {

// The four single-variable probability files of a station.
enum class PrbVariable { Temperature, RelativeHumidity, WetBulbTemperature, WetBulbDepression };

// One class of a distribution: its value and its share of all hours, per cent.
struct PrbPair {
    float classValue = 0;
    float probability = 0;
};

// The PRB file name of a variable, derived from the data file name: the
// stem up to its first "." keeps its case and the ending is upper case
// (r692a28.crs gives r692a28.PRB, r692a43.PRB, r692TWB.PRB, r692WBD.PRB).
// A stem too short for the rule throws RunError("Illegal function call").
std::string prbFileName(PrbVariable variable, std::string_view dataFile);

// Reads a PRB file pair by pair, two number fields at a time, after its
// three header lines. A missing file throws RunError("File not found"); a
// file that ends inside its header or inside a pair, "Input past end of file".
class PrbPairReader {
public:
    PrbPairReader(const FileContext& files, std::string_view name);

    // The first pair of the data, taken whatever its values.
    PrbPair first();
    // The next pair, or nothing at the end of the file or at a (0, 0) pair
    // (a rule line of two hyphen runs reads as one).
    std::optional<PrbPair> next();
    // True when the data ended at the end of the file rather than at a (0, 0) pair.
    bool endedAtFileEnd() const { return endedAtFileEnd_; }
    void close() { file_.close(); }
    // Text where a number belongs in the pairs read so far. The shares are
    // not held to 100: the classes of a shipped file need not cover all hours.
    StationFileCheck check() const { return {file_.name(), file_.firstTextLine(), 0, false, false}; }

private:
    TextFileReader file_;
    bool endedAtFileEnd_ = false;
};

// Reads a PRB file line by line after its header: the class value from
// columns 1-6, the probability from column 7 on. A line holding "----" ends
// the data. Failures as for PrbPairReader.
class PrbLineReader {
public:
    PrbLineReader(const FileContext& files, std::string_view name);

    std::optional<PrbPair> next();
    void close() { file_.close(); }

private:
    TextFileReader file_;
};

}  // namespace tembrix
