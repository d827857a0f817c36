#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/station_file_check.h"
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
    // The same into r; false at the end.
    bool read(CrsRecord& r);
    void close() { file_.close(); }

    // What the records read so far tell of the file's plausibility.
    StationFileCheck check() const;

private:
    TextFileReader file_;
    double shares_ = 0;
    bool readToEnd_ = false;
    bool first_ = true;
    float lastTemperature_ = 0;
    int orderLine_ = 0;
    int negativeLine_ = 0;
};

// The records of one CRS file for the passes of one visit of the map. The
// file is read once: records are read as the first pass that reaches them
// asks for them, and kept for the passes after it, so each pass sees every
// record from the first in file order, and the end or a failure of a damaged
// file comes at the record where a pass reading the file itself would meet
// it. The file is opened by the first pass. A file of more records than
// `keptLimit` is not kept whole: each later pass then reads it afresh.
class CrsRecords {
public:
    static constexpr std::size_t kKeptLimit = 1 << 18;

    CrsRecords(const FileContext& files, std::string_view name, std::size_t keptLimit = kKeptLimit);

    class Pass {
    public:
        Pass(Pass&&) = default;
        Pass& operator=(Pass&&) = delete;
        ~Pass();
        // The next record, valid until the next call, or nullptr at the end.
        const CrsRecord* next() {
            if (!own_ && index_ < records_->kept_.size()) return &records_->kept_[index_++];
            return readOn();
        }

    private:
        friend class CrsRecords;
        explicit Pass(CrsRecords& records) : records_(&records) {}
        const CrsRecord* readOn();
        CrsRecords* records_;
        std::size_t index_ = 0;
        std::unique_ptr<CrsReader> own_;  // when the records are not kept
        CrsRecord current_;
    };

    // A pass from the first record; throws RunError when the file cannot be opened.
    Pass pass();

    // What the passes so far learned of the file's plausibility: the first
    // line of text met, and the shares once a pass read to the end.
    StationFileCheck check() const;
    // The check of the whole file: the records that no pass reached are
    // read for it (a pass that stops early would miss a record out of
    // order after its stop). A failure of the file there is no part of it.
    StationFileCheck fullCheck();

private:
    // Reads the record after the ones read so far into r; false at the end.
    bool readOn(CrsRecord& r);
    void note(const StationFileCheck& c);

    FileContext files_;
    std::string name_;
    std::size_t keptLimit_;
    std::optional<CrsReader> reader_;
    std::vector<CrsRecord> kept_;
    std::size_t read_ = 0;  // records read from reader_
    bool ended_ = false;
    bool overflowed_ = false;
    StationFileCheck checked_;  // of the readers closed so far
};

}  // namespace tembrix
