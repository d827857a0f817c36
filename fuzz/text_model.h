#pragma once
// The reading rules of text files written out plainly over a whole string,
// to check the streamed reader against: a Ctrl-Z ends the data; a line ends
// at CR LF, a lone CR or a lone LF; a field ends at a blank, a tab, a comma
// or a line end, NUL bytes are ignored, and one comma or one line end after
// it is consumed.
#include <optional>
#include <string>
#include <string_view>

#include "textio/number_format.h"

namespace tembrix::fuzz {

class TextModel {
public:
    explicit TextModel(std::string_view bytes) : data_(bytes.substr(0, bytes.find('\x1A'))) {}

    bool atEnd() const { return pos_ >= data_.size(); }

    // Nothing when no data is left (the reader's "Input past end of file").
    std::optional<std::string> readLine() {
        if (atEnd()) return std::nullopt;
        const auto end = data_.find_first_of("\r\n", pos_);
        std::string line(data_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_));
        if (end == std::string_view::npos) {
            pos_ = data_.size();
        } else {
            pos_ = end + 1;
            if (data_[end] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        }
        return line;
    }

    std::optional<float> readField() {
        const auto blank = [this] { return data_[pos_] == ' ' || data_[pos_] == '\t'; };
        const auto lineEnd = [this] { return data_[pos_] == '\r' || data_[pos_] == '\n'; };
        while (!atEnd() && (blank() || data_[pos_] == '\0')) ++pos_;
        if (atEnd()) return std::nullopt;
        std::string field;
        while (!atEnd() && !blank() && data_[pos_] != ',' && !lineEnd()) {
            if (data_[pos_] != '\0') field += data_[pos_];
            ++pos_;
        }
        while (!atEnd() && blank()) ++pos_;
        if (!atEnd() && data_[pos_] == ',') {
            ++pos_;
        } else if (!atEnd() && lineEnd()) {
            const bool cr = data_[pos_] == '\r';
            ++pos_;
            if (cr && !atEnd() && data_[pos_] == '\n') ++pos_;
        }
        return numberValue(field);
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

}  // namespace tembrix::fuzz
