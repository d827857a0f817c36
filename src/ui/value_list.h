#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// One '@' value list of the state (the PS limits, the map options) read
// once: each field as typed and as a number, fields 1..n as in menuLines.
// A field the list lacks is empty. Callers take the numbers from here and
// write the list back from the typed texts, so "12.50" stays "12.50".
class ValueList {
public:
    ValueList(std::string_view text, int fields);

    const std::string& text(int field) const;
    float number(int field) const;
    int size() const { return static_cast<int>(fields_.size()) - 1; }

private:
    std::vector<std::string> fields_;
};

}  // namespace tembrix
