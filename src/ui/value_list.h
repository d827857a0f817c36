#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// One '@' value list of the state (the PS limits, the map options) read
// once: each field as typed and as a number, fields 1..n as in menuLines.
// A field the list lacks is empty. The value menu edits the fields in
// place; the caller writes the list back only when a field changed, and a
// typed value keeps its text, so "12.50" stays "12.50".
class ValueList {
public:
    ValueList(std::string_view text, int fields);

    const std::string& text(int field) const;
    float number(int field) const;
    int size() const { return static_cast<int>(fields_.size()) - 1; }

    // Takes a new text for a field; only a different text marks the list changed.
    void set(int field, std::string text);
    bool changed() const { return changed_; }

    // Fields 1..n, each without its trailing blanks and followed by "@".
    std::string joined() const;

private:
    std::vector<std::string> fields_;
    bool changed_ = false;
};

}  // namespace tembrix
