#include "data/crs_reader.h"

namespace tembrix {

CrsReader::CrsReader(const FileContext& files, std::string_view name) : file_(files, name) {}

std::optional<CrsRecord> CrsReader::next() {
    if (file_.atEndOfFile()) {
        readToEnd_ = true;
        return std::nullopt;
    }
    CrsRecord r;
    r.temperature = file_.readField();
    r.humidity = file_.readField();
    r.probability = file_.readField();
    if (r.probability > 0) shares_ += r.probability;
    return r;
}

StationFileCheck CrsReader::check() const {
    StationFileCheck c;
    c.name = file_.name();
    c.textLine = file_.firstTextLine();
    c.shares = shares_;
    c.readToEnd = readToEnd_;
    return c;
}

}  // namespace tembrix
