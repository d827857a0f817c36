#include "screen/console.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host/keys.h"
#include "textio/ascii_case.h"
#include "textio/blanks.h"
#include "textio/gcc_false_positives.h"
#include "textio/number_format.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

constexpr int kMaxInputLength = 255;
constexpr int kListingSlot = 18;

[[noreturn]] void illegalCall() { throw RunError(kIllegalFunctionCall); }

// A screen that did not say what it takes takes any key while waitKey or
// pauseUntilKey waits.
KeyWait orAnyKey(const KeyWait& wait) {
    return wait.kind == KeyWait::Kind::Unmapped ? keyWaitOf(KeyWait::Kind::PressAnyKey) : wait;
}

// A comma outside double quotes makes the typed line a list of several
// answers, which a prompt for one text refuses.
bool hasUnquotedComma(const std::string& s) {
    bool quoted = false;
    for (char c : s) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) return true;
    }
    return false;
}

// The answer of a typed line: trimmed, or taken literally between quotes.
std::string answerOf(const std::string& line) {
    std::string t = trimBlanks(line, " \t");
    if (!t.empty() && t.front() == '"') {
        const auto close = t.find('"', 1);
        return t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return t;
}

// Wildcard match of "*" and "?" without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        for (std::size_t i = 0; i <= name.size(); ++i)
            if (wildcardMatch(pattern.substr(1), name.substr(i))) return true;
        return false;
    }
    if (name.empty()) return false;
    const auto up = upperAsciiChar;
    if (pattern.front() != '?' && up(pattern.front()) != up(name.front())) return false;
    return wildcardMatch(pattern.substr(1), name.substr(1));
}

// One entry of a directory listing: name to 8, dot and extension to 4, and
// six characters that mark a directory.
std::string listingEntry(const std::string& fileName, bool directory) {
    std::string stem = fileName;
    std::string ext;
    const auto dot = fileName.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        stem = fileName.substr(0, dot);
        ext = fileName.substr(dot);
    }
    stem.resize(std::max<std::size_t>(stem.size(), 8), ' ');
    ext.resize(std::max<std::size_t>(ext.size(), 4), ' ');
    return stem + ext + (directory ? "<DIR> " : "      ");
}

}  // namespace

Console::Console(Host& host, const Font& font, FileContext files)
    : host_(host), font_(font), files_(std::move(files)) {}

Cell& Console::cell(int row, int col) {
    return screen_.mode == 12 ? screen_.shadowCell(row, col) : screen_.textCell(row, col);
}

void Console::setScreenMode(int mode) {
    if (mode != 0 && mode != 12) illegalCall();
    if (mode == screen_.mode) return;
    screen_.mode = mode;
    screen_.text.fill(Cell{});
    screen_.shadow.fill(Cell{});
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), 0);
    bg_ = 0;
    windowFirst_ = 1;
    windowLast_ = mode == 12 ? kGraphicsRows - 1 : kTextRows - 1;
    vx1_ = 0;
    vy1_ = 0;
    vx2_ = kGraphicsWidth - 1;
    vy2_ = kGraphicsHeight - 1;
    worldSet_ = false;
    worldDownward_ = false;
    lastX_ = lastY_ = 0;
    row_ = col_ = 1;
    touch();
}

void Console::clearScreen() {
    const Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), false};
    for (int r = windowFirst_; r <= windowLast_; ++r)
        for (int c = 1; c <= kTextCols; ++c) {
            cell(r, c) = blank;
            if (screen_.mode == 12) drawGlyph(r, c, blank);
        }
    row_ = windowFirst_;
    col_ = 1;
    touch();
}

void Console::moveCursor(int row, int col) {
    if (row < 1 || row > screen_.rows() || col < 1 || col > kTextCols) illegalCall();
    row_ = row;
    col_ = col;
    screen_.cursorRow = row;
    screen_.cursorCol = col;
}

void Console::setColor(int foreground) {
    if (foreground < 0 || foreground > 31) illegalCall();
    fg_ = foreground & 15;
    blink_ = foreground >= 16;
}

void Console::setColor(int foreground, int background) {
    if (background < 0 || background > 15) illegalCall();
    setColor(foreground);
    bg_ = background;
}

void Console::scrollWindow() {
    const Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), false};
    for (int r = windowFirst_; r < windowLast_; ++r)
        for (int c = 1; c <= kTextCols; ++c) cell(r, c) = cell(r + 1, c);
    for (int c = 1; c <= kTextCols; ++c) cell(windowLast_, c) = blank;
    if (screen_.mode == 12) {
        const auto rowBytes = static_cast<std::ptrdiff_t>(kGraphicsWidth) * kCellHeight;
        auto top = screen_.pixels.begin() + (windowFirst_ - 1) * rowBytes;
        auto end = screen_.pixels.begin() + windowLast_ * rowBytes;
        std::copy(top + rowBytes, end, top);
        std::fill(end - rowBytes, end, static_cast<std::uint8_t>(bg_));
    }
    touch();
}

void Console::newLine() {
    col_ = 1;
    if (row_ < windowLast_) {
        ++row_;
    } else {
        scrollWindow();
        row_ = windowLast_;
    }
}

void Console::putChar(std::uint8_t ch) {
    if (col_ > kTextCols) newLine();
    const Cell c{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
    cell(row_, col_) = c;
    if (screen_.mode == 12) drawGlyph(row_, col_, c);
    ++col_;
    touch();
}

void Console::writeText(std::string_view text) {
    for (char ch : text) putChar(static_cast<std::uint8_t>(ch));
    screen_.cursorRow = row_;
    screen_.cursorCol = std::min(col_, kTextCols);
}

void Console::writeLine(std::string_view text) {
    writeText(text);
    newLine();
    screen_.cursorRow = row_;
    screen_.cursorCol = col_;
}

// Blanks to the next print zone. The padding stops at the end of the row:
// past the last zone of a row the next zone is column 1 of the next row.
void Console::padToZone() {
    if (col_ > kTextCols) return;
    writeText(std::string(std::min(zonePadding(col_ - 1), kTextCols + 1 - col_), ' '));
}

void Console::writeNumber(float value, Separator sep) {
    writeText(numberText(value) + " ");
    if (sep == Separator::Zone) padToZone();
    if (sep == Separator::EndOfLine) writeLine();
}

void Console::writeInteger(std::int16_t value, Separator sep) {
    writeText(integerText(value) + " ");
    if (sep == Separator::Zone) padToZone();
    if (sep == Separator::EndOfLine) writeLine();
}

void Console::writeFormatted(std::string_view templ, std::initializer_list<float> numbers, bool endOfLine) {
    writeText(formatTemplate(templ, std::span<const float>(numbers.begin(), numbers.size())));
    if (endOfLine) writeLine();
}

void Console::setTextWindow(int first, int last) {
    if (first < 1 || last < first || last > screen_.rows()) illegalCall();
    windowFirst_ = first;
    windowLast_ = last;
    moveCursor(first, 1);
}

void Console::setTextWindow() { setTextWindow(1, screen_.mode == 12 ? kGraphicsRows - 1 : kTextRows - 1); }

std::string Console::pollHost() {
    if (screen_.version != presentedVersion_) {
        host_.present(screen_);
        presentedVersion_ = screen_.version;
    }
    if (!pendingKeys_.empty()) {
        std::string key = std::move(pendingKeys_.front());
        pendingKeys_.pop_front();
        return key;
    }
    return host_.pollKey();
}

std::string Console::readKey() { return pollHost(); }

bool Console::pollForEscape() {
    if (hostClosed_) return false;
    if (screen_.version != presentedVersion_) {
        host_.present(screen_);
        presentedVersion_ = screen_.version;
    }
    std::string key;
    try {
        key = host_.pollKey();
    } catch (const HostClosed&) {
        hostClosed_ = true;
        return false;
    }
    if (key.size() == 1 && key.front() == kEsc) return true;
    if (!key.empty()) pendingKeys_.push_back(std::move(key));
    return false;
}

void Console::setKeyWait(KeyWait wait) {
    if (wait == screen_.wait) return;
    screen_.wait = std::move(wait);
    touch();
}

char Console::waitKey() {
    const KeyWaitScope scope(*this, orAnyKey(keyWait()));
    for (;;) {
        std::string key = pollHost();
        if (!key.empty()) return key.front();
    }
}

void Console::pauseUntilKey() {
    const KeyWaitScope scope(*this, orAnyKey(keyWait()));
    for (;;) {
        std::string key = pollHost();
        if (!key.empty()) {
            pendingKeys_.push_front(std::move(key));
            return;
        }
    }
}

void Console::showInputField(int row, int col, int width, const std::string& line) {
    // The last width - 1 characters, so the cursor cell after them stays in the field.
    const std::size_t shown = std::min(line.size(), static_cast<std::size_t>(width - 1));
    const std::string text = line.substr(line.size() - shown);
    moveCursor(row, col);
    writeText(text + std::string(static_cast<std::size_t>(width) - text.size(), ' '));
    moveCursor(row, col + static_cast<int>(text.size()));
}

std::string Console::inputText(std::string_view prompt, int fieldWidth) {
    const KeyWaitScope scope(*this, keyWaitOf(KeyWait::Kind::Typing));
    for (;;) {
        writeText(prompt);
        writeText("? ");
        std::string line;
        const int fieldRow = row_, fieldCol = col_;
        const int width = std::min(fieldWidth, kTextCols + 1 - fieldCol);
        screen_.cursorVisible = true;
        touch();
        for (;;) {
            const std::string key = pollHost();
            if (key.empty() || key.front() == 0) continue;
            const auto ch = static_cast<unsigned char>(key.front());
            if (ch == kEnter) break;
            if (width > 1) {
                if (ch == kBackspace && !line.empty()) line.pop_back();
                if (ch >= 32 && line.size() < kMaxInputLength) line += static_cast<char>(ch);
                showInputField(fieldRow, fieldCol, width, line);
                continue;
            }
            if (ch == kBackspace) {
                if (line.empty()) continue;
                line.pop_back();
                if (col_ > 1) {
                    --col_;
                } else if (row_ > windowFirst_) {
                    --row_;
                    col_ = kTextCols;
                }
                putChar(' ');
                --col_;
                screen_.cursorRow = row_;
                screen_.cursorCol = col_;
                continue;
            }
            if (ch < 32 || line.size() >= kMaxInputLength) continue;
            line += static_cast<char>(ch);
            writeText(std::string(1, static_cast<char>(ch)));
        }
        screen_.cursorVisible = false;
        touch();
        writeLine();
        if (!hasUnquotedComma(line)) return answerOf(line);
        writeLine("Redo from start");
    }
}

void Console::runCommand(const std::vector<std::string>& argv) {
    host_.present(screen_);
    presentedVersion_ = screen_.version;
    host_.runCommand(argv, files_.workDir);
    // The command has drawn over the display; the next key request shows the model again.
    touch();
}

void Console::listFiles(std::string_view pattern) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::absolute(files_.workDir, ec).lexically_normal();
    writeLine(files_.inProgram(dir.string()));
    std::vector<std::pair<std::string, bool>> entries;
    for (const auto& entry : fs::directory_iterator(files_.workDir, ec)) {
        // Shown as typed: a name that is UTF-8 on disk is code page 437 here.
        const std::string name = files_.inProgram(entry.path().filename().string());
        if (wildcardMatch(pattern, name)) entries.emplace_back(name, entry.is_directory(ec));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return upperAscii(a.first) < upperAscii(b.first); });
    // Entries stand in slots of 18 columns; a long name takes more than one
    // slot, and an entry that does not fit the rest of the line starts a new one.
    int used = 0;
    for (const auto& [name, isDir] : entries) {
        std::string entry = listingEntry(name, isDir);
        const auto slots = (entry.size() + kListingSlot - 1) / kListingSlot;
        entry.resize(slots * kListingSlot, ' ');
        const int width = static_cast<int>(entry.size());
        if (used > 0 && used + width > kTextCols) {
            writeLine();
            used = 0;
        }
        writeText(entry);
        used += width;
        if (used + kListingSlot > kTextCols) {
            writeLine();
            used = 0;
        }
    }
    if (used > 0) writeLine();
    const auto space = fs::space(files_.workDir, ec);
    TEMBRIX_GCC12_RESTRICT_OFF
    writeLine(" " + std::to_string(ec ? 0 : space.available) + " Bytes free");
    TEMBRIX_GCC12_RESTRICT_ON
}

std::string Console::currentDate() { return host_.currentDate(); }

bool Console::displayIsMonochrome() { return host_.displayIsMonochrome(); }

void Console::endProgram() { throw ProgramEnd{}; }

void writeAt(Console& con, int row, int col, std::string_view text) {
    con.moveCursor(row, col);
    con.writeText(text);
}

}  // namespace tembrix
