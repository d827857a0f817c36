#include "files/prb_file.h"

#include <algorithm>

#include "textio/number_format.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

void skipHeader(TextFileReader& file) {
    for (int i = 0; i < 3; ++i) file.readLine();
}

// Two fields one after the other: a line that ends after the first gives the
// second from the next line.
PrbPair readPair(TextFileReader& file) {
    PrbPair p;
    p.classValue = file.readField();
    p.probability = file.readField();
    return p;
}

// The first n characters of a name; a negative n is an illegal call.
std::string leading(std::string_view name, std::ptrdiff_t n) {
    if (n < 0) throw RunError(kIllegalFunctionCall);
    return std::string(name.substr(0, static_cast<std::size_t>(n)));
}

constexpr std::size_t kClassColumns = 6;

}  // namespace

std::string prbFileName(PrbVariable variable, std::string_view dataFile) {
    const auto point = dataFile.find('.');
    // Position of the first "." counted from 1; 0 when there is none.
    const std::ptrdiff_t d = point == std::string_view::npos ? 0 : static_cast<std::ptrdiff_t>(point) + 1;
    switch (variable) {
    case PrbVariable::Temperature: return leading(dataFile, d) + "PRB";
    case PrbVariable::RelativeHumidity: return leading(dataFile, d - 3) + "43.PRB";
    case PrbVariable::WetBulbTemperature: return leading(dataFile, d - 4) + "TWB.PRB";
    case PrbVariable::WetBulbDepression: return leading(dataFile, d - 4) + "WBD.PRB";
    }
    throw RunError(kIllegalFunctionCall);
}

PrbPairReader::PrbPairReader(const FileContext& files, std::string_view name) : file_(files, name) {
    skipHeader(file_);
}

PrbPair PrbPairReader::first() { return readPair(file_); }

std::optional<PrbPair> PrbPairReader::next() {
    if (file_.atEndOfFile()) {
        endedAtFileEnd_ = true;
        return std::nullopt;
    }
    const PrbPair p = readPair(file_);
    if (p.classValue == 0 && p.probability == 0) return std::nullopt;
    return p;
}

PrbLineReader::PrbLineReader(const FileContext& files, std::string_view name) : file_(files, name) {
    skipHeader(file_);
}

std::optional<PrbPair> PrbLineReader::next() {
    if (file_.atEndOfFile()) return std::nullopt;
    const std::string line = file_.readLine();
    if (line.find("----") != std::string::npos) return std::nullopt;
    PrbPair p;
    p.classValue = numberValue(std::string_view(line).substr(0, std::min(line.size(), kClassColumns)));
    if (line.size() > kClassColumns) p.probability = numberValue(std::string_view(line).substr(kClassColumns));
    return p;
}

}  // namespace tembrix
