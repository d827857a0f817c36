#pragma once
#include <optional>
#include <string_view>

#include "data/station_file_check.h"
#include "textio/text_file.h"

namespace tembrix {

// One cell of a station's joint temperature / humidity distribution.
struct CrsRecord {
    float temperature = 0;  // degrees Celsius
    float humidity = 0;     // per cent
    float probability = 0;  // per cent of all hours
};

// Reads the records of one CRS file in file order, three number fields a
// record, streamed in constant memory. Values are passed on as read.
// A missing file throws RunError("File not found") when constructed; a file
// that ends inside a record throws RunError("Input past end of file").
class CrsReader {
public:
    CrsReader(const FileContext& files, std::string_view name);

    // The next record, or nothing at the end of the file. The end is only
    // tested before a record's first number.
    std::optional<CrsRecord> next();
    void close() { file_.close(); }

    // What the records read so far tell of the file's plausibility.
    StationFileCheck check() const;

private:
    TextFileReader file_;
    double shares_ = 0;
    bool readToEnd_ = false;
};

}  // namespace tembrix
