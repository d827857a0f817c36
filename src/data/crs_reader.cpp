#include "data/crs_reader.h"

namespace tembrix {

CrsReader::CrsReader(const FileContext& files, std::string_view name) : file_(files, name) {}

std::optional<CrsRecord> CrsReader::next() {
    if (file_.atEndOfFile()) return std::nullopt;
    CrsRecord r;
    r.temperature = file_.readField();
    r.humidity = file_.readField();
    r.probability = file_.readField();
    return r;
}

}  // namespace tembrix
