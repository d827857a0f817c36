#include "platform/terminal/terminal_host.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "host/command_choice.h"
#include "host/keys.h"
#include "host/local_date.h"
#include "platform/terminal/chart_image.h"
#include "platform/terminal/command_runner.h"
#include "platform/terminal/inline_image.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/symbol_canvas.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_mouse.h"
#include "screen/screen_image.h"
#include "textio/cp437.h"
#include "ui/pointer_map.h"

namespace tembrix {

namespace {

constexpr int kPollMs = 15;  // an idle program wakes about 65 times a second
constexpr int kEscDelayMs = 25;
constexpr int kSixelLimitWaitMs = 200;
constexpr int kGrowWaitMs = 300;
constexpr int kPaletteWaitMs = 200;
// The code ncurses gives the start of a mouse report: far above its own and
// the extended keys of the terminal database, which it numbers from KEY_MAX.
constexpr int kMouseKey = 0x7000;

std::atomic<TerminalHost*> activeHost{nullptr};

// Leaves the terminal usable, then dies of the signal as if it had not been
// caught, so the shell sees 128 + the signal's number. While a shell or the
// viewer holds the terminal, that child is ended first: runCommand takes the
// terminal back and comes here again once it has gone.
void restoreAndDie(int sig) {
    if (endRunningChild(sig)) return;
    if (TerminalHost* host = activeHost.exchange(nullptr)) host->restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

struct sigaction suspendByCurses {};  // what ncurses does on SIGTSTP: gives the screen back, stops, redraws

// Suspended from outside (raw mode makes Ctrl-Z a key): the terminal's
// mouse reports go off while the shell has it and come back after.
void suspendWithoutMouse(int sig) {
    TerminalHost* host = activeHost.load();
    if (host) host->writeMouseMode(false);
    if (suspendByCurses.sa_handler != SIG_DFL && suspendByCurses.sa_handler != SIG_IGN) {
        suspendByCurses.sa_handler(sig);
    } else {
        signal(sig, SIG_DFL);
        raise(sig);
        struct sigaction again {};
        again.sa_handler = suspendWithoutMouse;
        sigemptyset(&again.sa_mask);
        sigaction(SIGTSTP, &again, nullptr);
    }
    if (host) host->writeMouseMode(true);
}

// The signals that end the program: each restores the terminal first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM};

bool sameAsShown(const PcScreen& a, const PcScreen& b) {
    if (a.mode != b.mode) return false;
    if (a.mode == 12) return a.pixels == b.pixels && a.shadow == b.shadow;
    return a.text == b.text && a.cursorVisible == b.cursorVisible &&
           (!a.cursorVisible || (a.cursorRow == b.cursorRow && a.cursorCol == b.cursorCol));
}

struct CellPixels {
    int width = kCellWidth;
    int height = kCellHeight;
};

// The terminal's cell size in pixels, or the PC's 8 x 16 when it does not say.
CellPixels cellPixels(int fd) {
    winsize ws{};
    CellPixels cell;
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        cell.width = ws.ws_xpixel / ws.ws_col;
        cell.height = ws.ws_ypixel / ws.ws_row;
    }
    return cell;
}

// Hands keys read by the program itself back to ncurses, in their order:
// the escape sequences of the terminal's keys as the key codes they stand
// for (ncurses decodes only what it reads), all else byte by byte.
void giveBackKeys(const std::string& bytes) {
    std::vector<int> codes;
    for (std::size_t i = 0; i < bytes.size();) {
        int best = 0;
        std::size_t length = 0;
        if (bytes[i] == '\033')
            for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
                char* sequence = keybound(code, 0);
                if (!sequence) continue;
                const std::size_t n = std::strlen(sequence);
                if (n > length && bytes.compare(i, n, sequence) == 0) best = code, length = n;
                std::free(sequence);
            }
        if (best == 0)
            codes.push_back(static_cast<unsigned char>(bytes[i++]));
        else
            codes.push_back(best), i += length;
    }
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) ungetch(*it);
}

}  // namespace

TerminalHost::TerminalHost(const Font& font, TerminalOptions options) : font_(font), options_(std::move(options)) {
    term_ = newterm(options_.term.empty() ? nullptr : options_.term.c_str(), options_.out, options_.in);
    if (!term_) throw std::runtime_error("cannot drive this terminal (TERM=" + options_.term + ")");
    set_term(term_);
    active_ = true;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(kEscDelayMs);
    curs_set(0);
    if (!options_.monochrome && has_colors()) start_color();
    level_ = colourLevelFor(options_.monochrome || !has_colors() ? 0 : COLORS, COLOR_PAIRS, options_.monochrome);
    trueColour_ = options_.trueColour && level_ != ColourLevel::Mono;
    if (options_.graphics == GraphicsMode::Symbols)
        symbols_ = std::make_unique<SymbolCanvas>(trueColour_ || level_ == ColourLevel::Full);
    else
        chart_ = std::make_unique<ChartImage>(options_.graphics);
    activeHost = this;
    struct sigaction action {};
    action.sa_handler = restoreAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);
    struct sigaction suspend {};
    suspend.sa_handler = suspendWithoutMouse;
    sigemptyset(&suspend.sa_mask);
    sigaction(SIGTSTP, &suspend, &suspendByCurses);
    define_key(kMouseReportStart, kMouseKey);
    writeMouseMode(true);
    giveBackKeys(options_.typedKeys);
}

TerminalHost::~TerminalHost() {
    TerminalHost* self = this;
    activeHost.compare_exchange_strong(self, nullptr);
    restore();
    if (term_) delscreen(term_);
}

void TerminalHost::restore() {
    if (!active_) return;
    active_ = false;
    if (imageShown_ && options_.graphics == GraphicsMode::Kitty) writeRaw(std::string(kKittyDeleteAll));
    writeMouseMode(false);
    curs_set(1);
    endwin();
    if (!restoreSize_.empty()) writeRaw(restoreSize_);
}

void TerminalHost::present(const PcScreen& screen) {
    if (haveLast_ && sameAsShown(last_, screen)) return;
    last_ = screen;
    haveLast_ = true;
    draw();
}

void TerminalHost::draw() {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    const bool graphics = last_.mode == 12;
    const bool symbols = options_.graphics == GraphicsMode::Symbols;
    const int needRows = graphics && symbols ? kGraphicsRows : kTerminalTextRows;
    if (graphics) {
        // An image shown at its own pixels needs the rows it covers and one for the cursor.
        const CellPixels cell = cellPixels(fileno(options_.out));
        const int wantCols = symbols ? kTextCols : (kGraphicsWidth + cell.width - 1) / cell.width;
        const int wantRows = symbols ? kGraphicsRows : (kGraphicsHeight + cell.height - 1) / cell.height + 1;
        if (cols < wantCols || rows < wantRows) {
            askToGrow(wantCols, wantRows);
            getmaxyx(stdscr, rows, cols);
        }
    }
    if (cols < kTextCols || rows < needRows) {
        // A chart in symbols needs more rows than the menus; they would still fit.
        chartOnlyTooSmall_ = graphics && cols >= kTextCols && rows >= kTerminalTextRows;
        drawTooSmall(kTextCols, needRows, rows, cols);
        return;
    }
    // The 30 rows of a chart must not linger under the 25 of the text screen.
    if (tooSmall_ || drawnMode_ != last_.mode) eraseScreen();
    tooSmall_ = false;
    drawnMode_ = last_.mode;
    if (!graphics) {
        removeImages();
        dropTrueColours();
        drawText(last_);
    } else if (options_.graphics == GraphicsMode::Symbols) {
        removeImages();
        drawSymbols(last_);
    } else {
        drawImage(last_);
    }
}

void TerminalHost::drawText(const PcScreen& screen) {
    const int rows = std::min(kTextRows, getmaxy(stdscr));
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= kTextCols; ++col) {
            const Cell& cell = screen.textCell(row, col);
            putCell(row, col, cp437ToUnicode()[cell.ch], cellLook(cell, level_));
        }
    if (screen.cursorVisible) {
        wmove(stdscr, screen.cursorRow - 1, screen.cursorCol - 1);
        curs_set(1);
    } else {
        curs_set(0);
    }
    wrefresh(stdscr);
}

void TerminalHost::drawSymbols(const PcScreen& screen) {
    if (!paletteAsked_) learnPalette();
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    symbolGrid_ = symbolGridFor(cols, rows);
    const std::vector<SymbolCell>& cells = symbols_->render(screen, font_, symbolGrid_);
    const ColourLevel level = trueColour_ ? ColourLevel::Full : level_;
    // Cells ncurses holds already need not be given again: on a large grid
    // that is most of the time of a cross-hair step. The last cell always is,
    // so that the cursor ends where it always has.
    const bool all = putSymbols_.size() != cells.size();
    for (int row = 1; row <= symbolGrid_.rows; ++row)
        for (int col = 1; col <= symbolGrid_.cols; ++col) {
            const std::size_t i = static_cast<std::size_t>((row - 1) * symbolGrid_.cols + col - 1);
            if (!all && putSymbols_[i] == cells[i] && i + 1 < cells.size()) continue;
            const TerminalSymbol shown = terminalSymbol(cells[i], looks_, level);
            putCell(row, col, shown.ch, shown.look);
        }
    putSymbols_ = cells;
    curs_set(0);
    wrefresh(stdscr);
    if (!trueColour_) return;
    // ncurses knows the terminal's 256 colours only: the same cells again in
    // the PC's own, and the cursor back where ncurses believes it is.
    const std::string exact = trueColourCells(cells, trueShown_, symbolGrid_.cols);
    trueShown_ = cells;
    if (exact.empty()) return;
    int y = 0, x = 0;
    getyx(curscr, y, x);
    writeRaw(exact + "\033[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H');
}

void TerminalHost::eraseScreen() {
    werase(stdscr);
    putSymbols_.clear();
}

// The terminal shows colours ncurses does not know of: it is to paint every cell again.
void TerminalHost::dropTrueColours() {
    if (trueShown_.empty()) return;
    trueShown_.clear();
    clearok(curscr, TRUE);
}

void TerminalHost::drawImage(const PcScreen& screen) {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    const CellPixels cell = cellPixels(fileno(options_.out));
    TerminalGeometry geometry{cols, rows, cell.width, cell.height};
    if (options_.graphics == GraphicsMode::Sixel) {
        if (!sixelLimit_) learnSixelLimit();
        geometry.maxWidth = sixelLimit_->width;
        geometry.maxHeight = sixelLimit_->height;
    }
    const std::string image = chart_->update(screen.pixels, geometry);
    eraseScreen();
    if (chart_->size().cramped()) {
        static constexpr char kHint[] = "A larger window or a smaller font shows the chart better.";
        mvwaddnstr(stdscr, std::min(rows - 1, chart_->rowsCovered()), 0, kHint, std::min<int>(cols, sizeof kHint - 1));
    }
    curs_set(0);
    wrefresh(stdscr);
    if (image.empty()) return;
    // Put the cursor back where ncurses believes it is.
    int y = 0, x = 0;
    getyx(curscr, y, x);
    writeRaw(image + "\033[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H');
    imageShown_ = true;
}

void TerminalHost::drawTooSmall(int needCols, int needRows, int rows, int cols) {
    removeImages();
    dropTrueColours();
    tooSmall_ = true;
    eraseScreen();
    const std::string size = std::to_string(needCols) + " x " + std::to_string(needRows);
    const std::string lines[] = {
        "This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".",
        chartOnlyTooSmall_ ? "Charts drawn as symbols need " + size + "; the menus need " + std::to_string(kTextCols) +
                                 " x " + std::to_string(kTerminalTextRows) + "."
                           : "tembrix needs at least " + size + ".",
        chartOnlyTooSmall_ ? "Enlarge it to see the chart, or press Enter to leave it."
                           : "Enlarge it to go on, or press Ctrl-C to end.",
    };
    const int top = std::max(0, (rows - 3) / 2);
    for (int i = 0; i < 3; ++i) {
        const int len = static_cast<int>(lines[i].size());
        const int left = std::max(0, (cols - len) / 2);
        mvwaddnstr(stdscr, top + i, left, lines[i].c_str(), std::min(len, cols));
    }
    curs_set(0);
    wrefresh(stdscr);
}

void TerminalHost::putCell(int row, int col, char32_t ch, const CellLook& look) {
    wchar_t text[2] = {look.hidden || ch == 0 ? L' ' : static_cast<wchar_t>(ch), 0};
    attr_t attrs = A_NORMAL;
    if (look.blink) attrs |= A_BLINK;
    if (look.bold) attrs |= A_BOLD;
    if (look.reverse) attrs |= A_REVERSE;
    int pair = level_ == ColourLevel::Mono ? 0 : pairFor(look.fg, look.bg);
    cchar_t cc;
    setcchar(&cc, text, attrs, 0, &pair);
    mvwadd_wch(stdscr, row - 1, col - 1, &cc);  // the bottom-right cell reports ERR but is drawn
}

int TerminalHost::pairFor(int fg, int bg) {
    // With 64 pairs, white on black takes pair 0 so the other 63 combinations fit.
    if (level_ == ColourLevel::Eight && fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
    const int pair = alloc_pair(fg, bg);
    return pair < 0 ? 0 : pair;
}

void TerminalHost::removeImages() {
    if (chart_) chart_->forget();
    if (!imageShown_) return;
    if (options_.graphics == GraphicsMode::Kitty) writeRaw(std::string(kKittyDeleteAll));
    clearok(curscr, TRUE);
    imageShown_ = false;
}

void TerminalHost::writeRaw(const std::string& bytes) {
    std::fflush(options_.out);
    const int fd = fileno(options_.out);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string TerminalHost::pollKey() {
    if (keyGap_) {
        // One empty poll after each key, as between two keystrokes: two keys that
        // arrive together are both acted on, not taken for a key held down.
        keyGap_ = false;
        return {};
    }
    if (!pointerKeys_.empty()) return nextPointerKey();
    pollfd waitFor{fileno(options_.in), POLLIN, 0};
    const int ready = poll(&waitFor, 1, kPollMs);
    if (ready > 0 && (waitFor.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(waitFor.revents & POLLIN))
        throw HostClosed{};
    wint_t code = 0;
    const int status = wget_wch(stdscr, &code);
    if (status == ERR) {
        // Readable yet no key, again and again: the input has ended.
        if (ready > 0 && ++emptyReads_ > 50) throw HostClosed{};
        // A press held where it repeats (the cross hair) presses again once its keys are handled.
        if (held_) press(*held_);
        return pointerKeys_.empty() ? std::string() : nextPointerKey();
    }
    emptyReads_ = 0;
    if (status == KEY_CODE_YES && code == static_cast<wint_t>(kMouseKey)) {
        if (const auto report = readMouseReport(); report && report->button == 0) {
            if (!report->pressed)
                held_.reset();
            else if (pointerKeys_.empty() && !tooSmall_)
                press(pressAt(report->row, report->col));
        }
        return pointerKeys_.empty() ? std::string() : nextPointerKey();
    }
    if (status == KEY_CODE_YES && code == KEY_RESIZE) {
        if (chart_) chart_->forget();
        dropTrueColours();
        eraseScreen();
        clearok(curscr, TRUE);
        if (haveLast_) draw();
        return {};
    }
    std::string key = decodeCursesKey(status == KEY_CODE_YES, static_cast<std::uint32_t>(code));
    if (tooSmall_) {
        // Keys typed blind are dropped; Ctrl-C is the way out of a terminal that
        // cannot grow, and Enter leaves a chart the menus' 25 rows have no room for.
        if (key == "\x03") {
            interrupted_ = true;
            throw HostClosed{};
        }
        if (!(chartOnlyTooSmall_ && key == std::string(1, kEnter))) return {};
    }
    keyGap_ = !key.empty();
    return key;
}

// A press on a chart drawn on a larger grid is one at the middle of its cell's pixels.
PointerPress TerminalHost::pressAt(int row, int col) const {
    const bool scaledChart = last_.mode == 12 && options_.graphics == GraphicsMode::Symbols && !symbolGrid_.native();
    if (!scaledChart) return PointerPress::atCell(row, col);
    if (row > symbolGrid_.rows || col > symbolGrid_.cols) return PointerPress::atPixel(-1, -1);  // beside the chart
    const PixelBox box = cellBox(symbolGrid_, row - 1, col - 1);
    return PointerPress::atPixel(box.x0 + box.width / 2, box.y0 + box.height / 2);
}

// The keys of a press on the screen last shown, queued to come one at a time.
void TerminalHost::press(const PointerPress& at) {
    if (!haveLast_) return;
    const PointerKeys keys = pointerKeys(last_, at);
    pointerKeys_.assign(keys.keys.begin(), keys.keys.end());
    if (keys.repeat && !keys.keys.empty())
        held_ = at;
    else
        held_.reset();
}

std::string TerminalHost::nextPointerKey() {
    std::string key = std::move(pointerKeys_.front());
    pointerKeys_.pop_front();
    keyGap_ = true;
    return key;
}

void TerminalHost::writeMouseMode(bool on) {
    const std::string_view bytes = on ? kMouseOn : kMouseOff;
    // Also from a signal handler: one write, no allocation.
    [[maybe_unused]] const ssize_t n = write(fileno(options_.out), bytes.data(), bytes.size());
}

// The rest of a report ncurses has begun ("b;col;row" and M or m), read as
// characters so that none of it is taken for keys.
std::optional<MouseReport> TerminalHost::readMouseReport() {
    std::string text;
    for (int i = 0; i < 24; ++i) {
        wint_t c = 0;
        if (wget_wch(stdscr, &c) != OK) break;
        text += static_cast<char>(c);
        if (c == 'M' || c == 'm') break;
    }
    return parseMouseReport(text);
}

void TerminalHost::syncSize() {
    winsize ws{};
    if (ioctl(fileno(options_.out), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
        resizeterm(ws.ws_row, ws.ws_col);
        dropTrueColours();
    }
}

// Sends the query and a device attributes request, which every terminal
// answers last, and reads until that answer or timeoutMs; keys typed
// meanwhile go back to the key decoder in their order.
TerminalReplies TerminalHost::ask(std::string_view query, int timeoutMs) {
    writeRaw(std::string(query) + "\033[c");
    const int fd = fileno(options_.in);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes;
    TerminalReplies replies;
    while (!replies.deviceAttributes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        replies = splitReplies(bytes);
    }
    replies = splitReplies(bytes);
    giveBackKeys(replies.keys);
    return replies;
}

// xterm drops a sixel image larger than its limit, leaving the screen black.
void TerminalHost::learnSixelLimit() { sixelLimit_ = sixelLimit(ask(kSixelLimitQuery, kSixelLimitWaitMs)); }

// The chart's colour classes must stay apart in the colours the terminal
// really shows: its own palette where it says, else xterm's.
void TerminalHost::learnPalette() {
    paletteAsked_ = true;
    if (trueColour_) {
        looks_ = areaLooks(ColourLevel::Full, pcPaletteInAnsiOrder());
        return;
    }
    TerminalPalette palette = xtermPalette();
    if (level_ != ColourLevel::Mono) readPalette(ask(paletteQuery(), kPaletteWaitMs), palette);
    looks_ = areaLooks(level_, palette);
}

// Asks once for a terminal of at least needCols x needRows (many refuse:
// xterm does unless window operations are allowed) and waits a moment for
// it; a terminal that grew is given its size back at the end.
void TerminalHost::askToGrow(int needCols, int needRows) {
    if (growAsked_) return;
    growAsked_ = true;
    const auto reported = reportedTextArea(ask("\033[18t", kGrowWaitMs));
    const int rows = reported ? reported->first : LINES, cols = reported ? reported->second : COLS;
    writeRaw("\033[8;" + std::to_string(std::max(rows, needRows)) + ';' + std::to_string(std::max(cols, needCols)) +
             't');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGrowWaitMs);
    winsize ws{};
    while (std::chrono::steady_clock::now() < deadline) {
        if (ioctl(fileno(options_.out), TIOCGWINSZ, &ws) == 0 && ws.ws_row >= needRows && ws.ws_col >= needCols) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    syncSize();
    if (LINES != rows || COLS != cols)
        restoreSize_ = "\033[8;" + std::to_string(rows) + ';' + std::to_string(cols) + 't';
}

void TerminalHost::showMessageAndWait(const std::string& message) {
    const std::string text = "\r\ntembrix: " + message + "\r\nPress Enter to return to tembrix. ";
    writeRaw(text);
    const int fd = fileno(options_.in);
    char ch = 0;
    for (;;) {
        const ssize_t n = read(fd, &ch, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || ch == '\n' || ch == '\r') break;
    }
}

void TerminalHost::runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    std::vector<std::string> command;
    std::string problem;
    command = commandToRun(argv, options_.commands);
    if (command.empty())
        problem = "no file viewer found to show " + argv.back() + " (looked for list, $PAGER, less and more).";
    if (imageShown_ && options_.graphics == GraphicsMode::Kitty) writeRaw(std::string(kKittyDeleteAll));
    imageShown_ = false;
    if (chart_) chart_->forget();
    writeMouseMode(false);
    def_prog_mode();
    endwin();
    if (problem.empty()) {
        const ChildOutcome outcome = runChild(command, dir);
        if (outcome.endingSignal != 0) restoreAndDie(outcome.endingSignal);
        if (!outcome.started) problem = "cannot run " + command[0] + " in " + dir.string() + ": " + outcome.error;
    }
    if (!problem.empty()) showMessageAndWait(problem);
    reset_prog_mode();
    writeMouseMode(true);
    syncSize();
    dropTrueColours();
    eraseScreen();
    clearok(curscr, TRUE);
    keyGap_ = false;
    if (haveLast_)
        draw();
    else
        wrefresh(stdscr);
}

std::string TerminalHost::currentDate() { return localDateText(); }

bool TerminalHost::displayIsMonochrome() { return level_ == ColourLevel::Mono; }

}  // namespace tembrix
