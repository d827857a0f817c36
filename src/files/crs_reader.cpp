#include "files/crs_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "textio/run_error.h"

namespace tembrix {

namespace {

// Room for the records of a station file of the usual size at once.
constexpr std::size_t kFirstReserve = 4096;

}  // namespace

CrsReader::CrsReader(const FileContext& files, std::string_view name) : file_(files, name) {}

std::optional<CrsRecord> CrsReader::next() {
    CrsRecord r;
    if (!read(r)) return std::nullopt;
    return r;
}

bool CrsReader::read(CrsRecord& r) {
    if (file_.atEndOfFile()) {
        readToEnd_ = true;
        return false;
    }
    const int line = file_.lineNumber();
    // A record of three plain numbers on its line is read in one step.
    std::array<float, 3> values{};
    if (file_.readPlainFields(values)) {
        r = {values[0], values[1], values[2]};
    } else {
        r.temperature = file_.readField();
        r.humidity = file_.readField();
        r.probability = file_.readField();
    }
    if (r.probability > 0) shares_ += r.probability;
    // The passes stop at the first record beyond their limit: a colder one after it would be lost unseen.
    if (orderLine_ == 0 && !first_ && !(r.temperature >= lastTemperature_)) orderLine_ = line;
    if (negativeLine_ == 0 && (r.probability < 0 || !std::isfinite(r.probability))) negativeLine_ = line;
    first_ = false;
    lastTemperature_ = r.temperature;
    return true;
}

StationFileCheck CrsReader::check() const {
    StationFileCheck c;
    c.name = file_.name();
    c.textLine = file_.firstTextLine();
    c.orderLine = orderLine_;
    c.negativeLine = negativeLine_;
    c.shares = shares_;
    c.readToEnd = readToEnd_;
    return c;
}

CrsRecords::CrsRecords(const FileContext& files, std::string_view name, std::size_t keptLimit)
    : files_(files), name_(name), keptLimit_(keptLimit) {
    kept_.reserve(std::min<std::size_t>(keptLimit_, kFirstReserve));
    checked_.name = name_;
}

CrsRecords::Pass::~Pass() {
    if (own_) records_->note(own_->check());
}

CrsRecords::Pass CrsRecords::pass() {
    Pass p(*this);
    if (overflowed_) {
        if (reader_) note(reader_->check());
        reader_.reset();
        p.own_ = std::make_unique<CrsReader>(files_, name_);
    } else if (!reader_ && !ended_)
        reader_.emplace(files_, name_);
    return p;
}

bool CrsRecords::readOn(CrsRecord& r) {
    if (ended_ || !reader_) return false;
    if (!reader_->read(r)) {
        note(reader_->check());
        reader_.reset();  // closes the file
        ended_ = true;
        return false;
    }
    ++read_;
    if (!overflowed_ && read_ > keptLimit_) {
        overflowed_ = true;
        kept_.clear();
        kept_.shrink_to_fit();
    }
    if (!overflowed_) kept_.push_back(r);
    return true;
}

void CrsRecords::note(const StationFileCheck& c) {
    checked_.merge(c);
    if (c.readToEnd) {
        checked_.readToEnd = true;
        checked_.shares = c.shares;
    }
}

StationFileCheck CrsRecords::check() const {
    StationFileCheck c = checked_;
    if (reader_) c.merge(reader_->check());
    return c;
}

StationFileCheck CrsRecords::fullCheck() {
    if (!checked_.readToEnd) {
        try {
            Pass rest = pass();
            while (rest.next()) {
            }
        } catch (const RunError&) {
        }
    }
    return check();
}

const CrsRecord* CrsRecords::Pass::readOn() {
    // Every record before index_ is kept, or none is: only the pass that
    // reads on comes here.
    if (own_) return own_->read(current_) ? &current_ : nullptr;
    if (!records_->readOn(current_)) return nullptr;
    ++index_;
    return &current_;
}

}  // namespace tembrix
