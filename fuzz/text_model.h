#pragma once
// The reading rules of text files written out plainly over a whole string,
// to check the streamed reader against: a Ctrl-Z ends the data; a line ends
// at CR (a LF right after it is consumed); a field ends at a blank, a comma
// or a CR, NUL bytes are ignored, and one comma or one line end after it is
// consumed.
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
        const auto cr = data_.find('\r', pos_);
        std::string line(data_.substr(pos_, cr == std::string_view::npos ? std::string_view::npos : cr - pos_));
        if (cr == std::string_view::npos) {
            pos_ = data_.size();
        } else {
            pos_ = cr + 1;
            if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        }
        return line;
    }

    std::optional<float> readField() {
        while (!atEnd() && (data_[pos_] == ' ' || data_[pos_] == '\0')) ++pos_;
        if (atEnd()) return std::nullopt;
        std::string field;
        while (!atEnd() && data_[pos_] != ' ' && data_[pos_] != ',' && data_[pos_] != '\r') {
            if (data_[pos_] != '\0') field += data_[pos_];
            ++pos_;
        }
        while (!atEnd() && data_[pos_] == ' ') ++pos_;
        if (!atEnd() && data_[pos_] == ',') {
            ++pos_;
        } else if (!atEnd() && data_[pos_] == '\r') {
            ++pos_;
            if (!atEnd() && data_[pos_] == '\n') ++pos_;
        }
        return numberValue(field);
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

}  // namespace tembrix::fuzz
