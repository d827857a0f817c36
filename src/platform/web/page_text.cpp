#include "platform/web/page_text.h"

#include <algorithm>

#include "host/keys.h"

namespace tembrix {

namespace {

constexpr int kTabWidth = 8;
constexpr int kSideStep = 8;

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
        } else if (c == '\t') {
            line.append(kTabWidth - line.size() % kTabWidth, ' ');
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

void put(PcScreen& screen, int row, int col, std::string_view text, std::uint8_t fg, std::uint8_t bg) {
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= kTextCols; ++i)
        screen.textCell(row, col + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), fg, bg, false};
}

}  // namespace

TextViewer::TextViewer(std::string name, std::string_view bytes) : name_(std::move(name)), lines_(splitLines(bytes)) {
    for (const auto& line : lines_) widest_ = std::max(widest_, static_cast<int>(line.size()));
}

void TextViewer::scrollTo(int top, int left) {
    top_ = std::clamp(top, 0, std::max(0, lineCount() - kPageRows));
    left_ = std::clamp(left, 0, std::max(0, (widest_ - kTextCols + kSideStep - 1) / kSideStep * kSideStep));
}

bool TextViewer::press(const std::string& key) {
    if (key == std::string(1, kEsc)) return false;
    if (key == kKeyUp)
        scrollTo(top_ - 1, left_);
    else if (key == kKeyDown)
        scrollTo(top_ + 1, left_);
    else if (key == kKeyPgUp)
        scrollTo(top_ - kPageRows, left_);
    else if (key == kKeyPgDn)
        scrollTo(top_ + kPageRows, left_);
    else if (key == kKeyHome)
        scrollTo(0, 0);
    else if (key == kKeyEnd)
        scrollTo(lineCount(), left_);
    else if (key == kKeyLeft)
        scrollTo(top_, left_ - kSideStep);
    else if (key == kKeyRight)
        scrollTo(top_, left_ + kSideStep);
    return true;
}

PcScreen TextViewer::screen() const {
    PcScreen screen;
    for (int row = 1; row <= kPageRows && top_ + row - 1 < lineCount(); ++row) {
        const std::string& line = lines_[static_cast<std::size_t>(top_ + row - 1)];
        if (static_cast<int>(line.size()) > left_) put(screen, row, 1, std::string_view(line).substr(left_), 7, 0);
    }
    std::string where = lines_.empty() ? "empty"
                                       : "lines " + std::to_string(top_ + 1) + "-" +
                                             std::to_string(std::min(lineCount(), top_ + kPageRows)) + " of " +
                                             std::to_string(lineCount());
    if (left_ > 0) where += ", from column " + std::to_string(left_ + 1);
    const std::string help = "\x18\x19 PgUp PgDn Home End \x1B\x1A  Esc returns ";
    std::string status = " " + name_ + "  " + where;
    const std::size_t room = kTextCols - help.size();
    if (status.size() > room) status = status.substr(0, room);
    status.resize(room, ' ');
    put(screen, kTextRows, 1, status + help, 0, 7);
    return screen;
}

PcScreen noticeScreen(const std::vector<std::string>& lines) {
    PcScreen screen;
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) + 2 <= kTextRows; ++i)
        put(screen, static_cast<int>(i) + 2, 3, lines[i], 7, 0);
    screen.wait.kind = KeyWait::Kind::PressAnyKey;
    return screen;
}

}  // namespace tembrix
