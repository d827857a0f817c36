// The tembrix binary in detached tmux sessions, read back with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

bool tmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// One terminal cell as tmux reports it: colours as ANSI numbers, -1 for the
// default, kRgb | 0xRRGGBB for a 24-bit colour.
constexpr int kRgb = 0x1000000;
struct TermCell {
    char32_t ch = U' ';
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool reverse = false;
    bool bold = false;
};

// The screen of `capture-pane -p -e`: UTF-8 text with SGR sequences.
class Capture {
public:
    Capture(const std::string& raw, int cols) {
        TermCell pen;
        std::vector<TermCell> row;
        for (std::size_t i = 0; i < raw.size();) {
            const unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c == '\n') {
                finishRow(row, cols);
                ++i;
            } else if (c == 0x1B && i + 1 < raw.size() && raw[i + 1] == '[') {
                const auto end = raw.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
                if (raw[end] == 'm') applySgr(raw.substr(i + 2, end - i - 2), pen);
                i = end + 1;
            } else {
                int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
                for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(raw[i + k]) & 0x3F);
                TermCell cell = pen;
                cell.ch = cp;
                row.push_back(cell);
                i += static_cast<std::size_t>(len);
            }
        }
        if (!row.empty()) finishRow(row, cols);
    }

    int rows() const { return static_cast<int>(cells_.size()); }
    int cols() const { return cells_.empty() ? 0 : static_cast<int>(cells_.front().size()); }
    const TermCell& at(int row, int col) const {
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
    }
    // Columns first..last of a row as UTF-8.
    std::string text(int row, int first, int last) const {
        std::string out;
        for (int col = first; col <= last; ++col) appendCp(out, at(row, col).ch);
        return out;
    }

private:
    static void appendCp(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    void finishRow(std::vector<TermCell>& row, int cols) {
        // Trailing blanks in the default colours are left out by tmux.
        while (static_cast<int>(row.size()) < cols) row.push_back(TermCell{});
        cells_.push_back(row);
        row.clear();
    }

    static void applySgr(const std::string& params, TermCell& pen) {
        std::vector<int> p;
        std::size_t pos = 0;
        while (pos <= params.size()) {
            auto end = params.find(';', pos);
            if (end == std::string::npos) end = params.size();
            p.push_back(end == pos ? 0 : std::stoi(params.substr(pos, end - pos)));
            pos = end + 1;
        }
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int v = p[i];
            if (v == 0)
                pen = TermCell{};
            else if (v == 1)
                pen.bold = true;
            else if (v == 22)
                pen.bold = false;
            else if (v == 5)
                pen.blink = true;
            else if (v == 25)
                pen.blink = false;
            else if (v == 7)
                pen.reverse = true;
            else if (v == 27)
                pen.reverse = false;
            else if (v >= 30 && v <= 37)
                pen.fg = v - 30;
            else if (v >= 90 && v <= 97)
                pen.fg = v - 90 + 8;
            else if (v == 39)
                pen.fg = -1;
            else if (v >= 40 && v <= 47)
                pen.bg = v - 40;
            else if (v >= 100 && v <= 107)
                pen.bg = v - 100 + 8;
            else if (v == 49)
                pen.bg = -1;
            else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (v == 38 ? pen.fg : pen.bg) = p[i + 2];
                i += 2;
            } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                (v == 38 ? pen.fg : pen.bg) = kRgb | p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4];
                i += 4;
            }
        }
    }

    std::vector<std::vector<TermCell>> cells_;
};

class TmuxSession {
public:
    TmuxSession(int cols, int rows, const std::string& extraEnv = "") : cols_(cols), rows_(rows) {
        static int counter = 0;
        socket_ = "tembrix-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        const fs::path conf = work_.write("tmux.conf",
                                          "set -g default-terminal tmux-256color\n"
                                          "set -g status off\n"
                                          "set -s escape-time 0\n");
        const std::string program = std::string(TEMBRIX_BIN_DIR) + "/tembrix";
        const std::string command =
            "env -u NO_COLOR -u TEMBRIX_GRAPHICS -u COLORTERM LANG=C.UTF-8 SHELL=/bin/sh PS1='tembrix-shell$ ' " +
            extraEnv + " " + test::shellQuote(program) +
            // The pane stays: tmux may drop the last output of a pane that ends.
            "; echo tembrix-exit-$?; exec sleep 600";
        tmux("-f " + test::shellQuote(conf.string()) + " new-session -d -s t -x " + std::to_string(cols) + " -y " +
             std::to_string(rows) + " -c " + test::shellQuote(work_.path().string()) + " " + test::shellQuote(command));
    }
    ~TmuxSession() { tmux("kill-server"); }

    const fs::path& dir() const { return work_.path(); }
    std::string tmux(const std::string& args) const {
        return test::commandOutput("TERM=xterm-256color LANG=C.UTF-8 tmux -u -L " + socket_ + " " + args + " 2>&1");
    }
    void keys(const std::string& names) const { tmux("send-keys -t t " + names); }
    void literal(const std::string& text) const { tmux("send-keys -t t -l " + test::shellQuote(text)); }
    std::string raw() const { return tmux("capture-pane -p -e -N -t t"); }
    Capture capture() const { return Capture(raw(), cols_); }
    std::string plain() const { return tmux("capture-pane -p -t t"); }
    void resize(int cols, int rows) {
        cols_ = cols;
        rows_ = rows;
        tmux("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
    }
    std::string paneInfo(const std::string& format) const {
        return tmux("display-message -p -t t " + test::shellQuote(format));
    }

    // Polls the pane until the plain text holds `text` (or stops holding it),
    // then lets the rest of that frame arrive: the awaited text may be drawn
    // before other cells of the same update.
    bool waitForText(const std::string& text, bool present = true, int timeoutMs = 15000) const {
        if (!waitUntil([&] { return (plain().find(text) != std::string::npos) == present; }, timeoutMs)) return false;
        waitForQuiet();
        return true;
    }
    // Until two captures 30 ms apart agree, for at most a second; a pane that
    // keeps changing (a progress line) is left as it is.
    void waitForQuiet() const {
        std::string last = raw();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::string now = raw();
            if (now == last) return;
            last = std::move(now);
        }
    }
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // Past the preface, on the main screen with City highlighted.
    void reachMainMenu() const {
        ASSERT_TRUE(waitForText("W_E_A_T_H_E_R")) << plain();
        keys("Enter");
        ASSERT_TRUE(waitForText("[Ver. 2.1]")) << plain();
    }

    // From the main menu: the bar entry of `key` (its description shows), then
    // Enter opens its pull-down, which shows `item`.
    void openPullDown(const std::string& key, const std::string& description, const std::string& item) const {
        keys(key);
        ASSERT_TRUE(waitForText(description)) << plain();
        keys("Enter");
        ASSERT_TRUE(waitForText(item)) << plain();
    }

    // From the main menu: the joint map of the shipped defaults.
    void openJointMap() const {
        reachMainMenu();
        openPullDown("5", "Run the program", "Cross  Probability");
        keys("a");
        keys("Enter");
        ASSERT_TRUE(waitForText("GO for calculation")) << plain();
        keys("1");
        keys("Enter");
        ASSERT_TRUE(waitForText("WEI =")) << plain();
    }

private:
    test::TempDir work_;
    std::string socket_;
    int cols_, rows_;
};

// The differences a person could see: characters, backgrounds, and the
// foreground of every cell that is not blank. Empty when the two look alike.
std::string visibleDifferences(const Capture& a, const Capture& b) {
    if (a.rows() != b.rows()) return "rows " + std::to_string(a.rows()) + " vs " + std::to_string(b.rows());
    if (a.cols() != b.cols()) return "columns " + std::to_string(a.cols()) + " vs " + std::to_string(b.cols());
    std::string out;
    int shown = 0;
    for (int row = 1; row <= a.rows(); ++row)
        for (int col = 1; col <= a.cols(); ++col) {
            const TermCell& x = a.at(row, col);
            const TermCell& y = b.at(row, col);
            const bool same = x.ch == y.ch && x.bg == y.bg && x.blink == y.blink && x.reverse == y.reverse &&
                              (x.ch == U' ' || x.fg == y.fg);
            if (!same && ++shown <= 10)
                out += "row " + std::to_string(row) + " col " + std::to_string(col) + ": U+" +
                       std::to_string(static_cast<unsigned>(x.ch)) + " " + std::to_string(x.fg) + "/" +
                       std::to_string(x.bg) + " vs U+" + std::to_string(static_cast<unsigned>(y.ch)) + " " +
                       std::to_string(y.fg) + "/" + std::to_string(y.bg) + "\n";
        }
    return out;
}

// Whether the pane has button reports on, and in the SGR form.
constexpr const char* kMouseFlags = "#{mouse_standard_flag} #{mouse_sgr_flag}";

#define SKIP_WITHOUT_TMUX() \
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed; the terminal scenarios need it"

std::string today() {
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", std::localtime(&now));
    return text;
}

// ANSI colour numbers of the PC colours the main screen uses.
constexpr int kBlack = 0, kLightCyan = 14, kLightRed = 9, kWhite = 15;

void expectColours(const Capture& screen, int row, int first, int last, int fg, int bg, const char* what) {
    for (int col = first; col <= last; ++col) {
        EXPECT_EQ(screen.at(row, col).fg, fg) << what << " row " << row << " col " << col;
        EXPECT_EQ(screen.at(row, col).bg, bg) << what << " row " << row << " col " << col;
    }
}

void expectMainScreen(const Capture& screen) {
    ASSERT_GE(screen.rows(), 24);
    const std::pair<int, const char*> labels[] = {{3, "City"}, {9, "Prod.Space"}, {21, "Fan"},
                                                  {26, "AWS"}, {31, "Run"},       {36, "List"},
                                                  {42, "Dos"}, {47, "Preface"},   {56, "Quit"}};
    for (const auto& [col, label] : labels) {
        const int len = static_cast<int>(std::string(label).size());
        EXPECT_EQ(screen.text(1, col, col + len - 1), label);
    }
    EXPECT_EQ(screen.text(1, 69, 78), today());
    EXPECT_EQ(screen.text(2, 3, 38), "Select from available weather data. ");
    EXPECT_EQ(screen.text(2, 71, 78), "[Taipei]");
    for (int row = 3; row <= 23; ++row) {
        EXPECT_EQ(screen.text(row, 1, 1), "\u258C") << "row " << row;
        EXPECT_EQ(screen.text(row, 80, 80), "\u2590") << "row " << row;
        EXPECT_EQ(screen.at(row, 1).fg, kLightCyan) << "row " << row;
    }
    std::string blocks;
    for (int i = 0; i < 70; ++i) blocks += "\u2588";
    EXPECT_EQ(screen.text(24, 1, 70), blocks);
    EXPECT_EQ(screen.text(24, 71, 80), "[Ver. 2.1]");

    // Black on light cyan bar, light red hot letters, white on light red highlight and description.
    expectColours(screen, 1, 1, 1, kBlack, kLightCyan, "bar");
    expectColours(screen, 1, 2, 7, kWhite, kLightRed, "highlighted City");
    expectColours(screen, 1, 8, 8, kBlack, kLightCyan, "bar");
    expectColours(screen, 1, 9, 9, kLightRed, kLightCyan, "hot letter P");
    expectColours(screen, 1, 10, 18, kBlack, kLightCyan, "label rest");
    expectColours(screen, 1, 69, 78, kBlack, kLightCyan, "date");
    expectColours(screen, 2, 1, 80, kWhite, kLightRed, "description");
    expectColours(screen, 24, 1, 70, kLightCyan, kBlack, "bottom bar");
    expectColours(screen, 24, 71, 80, kWhite, kLightRed, "version");
    for (int col = 1; col <= 80; ++col) EXPECT_FALSE(screen.at(1, col).blink) << "col " << col;
}

TEST(TerminalTmux, MainScreenGlyphsAndColours) {
    SKIP_WITHOUT_TMUX();
    // Most terminals open at 80 x 24: the text screens never use the PC's row 25.
    TmuxSession tmux(80, 24);
    tmux.reachMainMenu();
    EXPECT_EQ(tmux.paneInfo("#{pane_width}x#{pane_height}"), "80x24\n");
    expectMainScreen(tmux.capture());
}

TEST(TerminalTmux, LargerTerminalShowsTheScreenAtTheTopLeft) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(120, 40);
    tmux.reachMainMenu();
    const Capture screen = tmux.capture();
    ASSERT_EQ(screen.rows(), 40);
    expectMainScreen(screen);
    for (int row = 1; row <= 40; ++row)
        for (int col = row <= 25 ? 81 : 1; col <= 120; ++col)
            ASSERT_EQ(screen.at(row, col).ch, U' ') << "row " << row << " col " << col;
}

TEST(TerminalTmux, ArrowKeysMoveTheHighlight) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25);
    tmux.reachMainMenu();
    struct Step {
        const char* key;
        int first, last;  // the highlighted entry with its blank on each side
        const char* description;
    };
    const Step steps[] = {
        {"Right", 8, 19, "Define the production Space (PS)"},
        {"Down", 20, 24, "Define the stages of ventilation control"},
        {"Left", 8, 19, "Define the production Space (PS)"},
        {"Up", 2, 7, "Select from available weather data."},
        {"Left", 55, 60, "QUIT this program"},
        {"Right", 2, 7, "Select from available weather data."},
    };
    for (const auto& step : steps) {
        tmux.keys(step.key);
        ASSERT_TRUE(tmux.waitForText(step.description)) << step.key << "\n" << tmux.plain();
        const Capture screen = tmux.capture();
        expectColours(screen, 1, step.first, step.last, kWhite, kLightRed, step.key);
        EXPECT_EQ(screen.at(1, step.first - 1).bg, kLightCyan) << step.key;
        EXPECT_EQ(screen.at(1, step.last + 1).bg, kLightCyan) << step.key;
    }
}

TEST(TerminalTmux, DosOpensAShellAndExitRestoresTheScreen) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25);
    tmux.reachMainMenu();
    tmux.keys("7");
    ASSERT_TRUE(tmux.waitForText("Exit to DOS"));
    const Capture before = tmux.capture();
    EXPECT_EQ(tmux.paneInfo(kMouseFlags), "1 1\n") << "mouse reports in the program";
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]", false)) << tmux.plain();
    ASSERT_TRUE(tmux.waitForText("tembrix-shell$")) << tmux.plain();
    EXPECT_EQ(tmux.paneInfo(kMouseFlags), "0 0\n") << "mouse reports in the shell of Dos";
    tmux.literal("echo dos-$((6*7)) && pwd");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("dos-42")) << tmux.plain();
    EXPECT_NE(tmux.plain().find(fs::canonical(tmux.dir()).string()), std::string::npos) << tmux.plain();
    tmux.literal("exit");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
    ASSERT_TRUE(tmux.waitUntil([&] { return visibleDifferences(tmux.capture(), before).empty(); }))
        << visibleDifferences(tmux.capture(), before);
    EXPECT_EQ(tmux.paneInfo(kMouseFlags), "1 1\n") << "mouse reports back in the program";
}

TEST(TerminalTmux, ListHandsTheFileToTheViewerAndComesBack) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    test::TempDir bin;
    const fs::path viewer = bin.write("list", "#!/bin/sh\nprintf 'viewer got %d [%s]\\n' \"$#\" \"$1\"\nread answer\n");
    fs::permissions(viewer, fs::perms::owner_all);
    TmuxSession tmux(80, 25, "PATH=" + test::shellQuote(bin.path().string()) + ":\"$PATH\"");
    tmux.reachMainMenu();
    tmux.openPullDown("6", "List related data files", "CRS PRB file");
    tmux.keys("c");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("viewer got 1 [")) << tmux.plain();
    EXPECT_NE(tmux.plain().find("r692a28.crs]"), std::string::npos) << tmux.plain();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
    EXPECT_EQ(tmux.plain().find("viewer got"), std::string::npos) << tmux.plain();
}

TEST(TerminalTmux, ListWithoutAnyViewerSaysSoAndComesBack) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    test::TempDir empty;
    TmuxSession tmux(80, 25, "PAGER= PATH=" + test::shellQuote(empty.path().string()));
    tmux.reachMainMenu();
    tmux.openPullDown("6", "List related data files", "CRS PRB file");
    tmux.keys("c");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("no file viewer found")) << tmux.plain();
    EXPECT_NE(tmux.plain().find("Press Enter to return to tembrix."), std::string::npos) << tmux.plain();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
}

// A click is an SGR mouse report (ESC [ < 0 ; col ; row M, then m for the
// release) as a terminal sends it; tmux passes the bytes on as typed.
void click(const TmuxSession& tmux, int row, int col) {
    const std::string at = std::to_string(col) + ";" + std::to_string(row);
    tmux.literal("\033[<0;" + at + "M\033[<0;" + at + "m");
}

TEST(TerminalTmux, AClickOnABarEntryOpensWhatItsDigitAndEnterOpen) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25);
    tmux.reachMainMenu();
    // Each entry by a click on its label, then by its digit and Enter: the same screen.
    const struct {
        int col;
        const char* digit;
        const char* shows;
    } entries[] = {
        {4, "1", "A. Taipei"},           {12, "2", "The Minimum Temperature"}, {27, "4", "Edit/View the AWS data"},
        {32, "5", "Cross  Probability"}, {38, "6", "Any ASCII file"},          {50, "8", "W_E_A_T_H_E_R"},
    };
    for (const auto& entry : entries) {
        const std::string before = tmux.plain();
        click(tmux, 1, entry.col);
        ASSERT_TRUE(tmux.waitUntil([&] { return tmux.plain() != before; })) << "column " << entry.col;
        ASSERT_TRUE(tmux.waitForText(entry.shows)) << "column " << entry.col << "\n" << tmux.plain();
        const Capture clicked = tmux.capture();
        tmux.keys("Enter");  // every menu opens on its way back; the preface waits for Enter
        ASSERT_TRUE(tmux.waitUntil([&] { return tmux.plain().find("[Ver. 2.1]") != std::string::npos; }));
        tmux.waitForQuiet();
        const std::string between = tmux.plain();
        tmux.keys(entry.digit);
        tmux.keys("Enter");
        ASSERT_TRUE(tmux.waitUntil([&] { return tmux.plain() != between; })) << "digit " << entry.digit;
        ASSERT_TRUE(tmux.waitForText(entry.shows)) << "digit " << entry.digit << "\n" << tmux.plain();
        EXPECT_EQ(visibleDifferences(clicked, tmux.capture()), "") << "column " << entry.col << " and " << entry.digit;
        tmux.keys("Enter");
        ASSERT_TRUE(tmux.waitUntil([&] { return tmux.plain().find("[Ver. 2.1]") != std::string::npos; }));
        tmux.waitForQuiet();
    }
    // Quit's label ends the program as 9 and Enter do.
    click(tmux, 1, 57);
    EXPECT_TRUE(tmux.waitForText("tembrix-exit-0")) << tmux.plain();
}

TEST(TerminalTmux, QuitEndsTheProgram) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25);
    tmux.reachMainMenu();
    tmux.keys("9");
    ASSERT_TRUE(tmux.waitForText("QUIT this program"));
    tmux.keys("Enter");
    // The shell that started the program reports its exit status on the pane.
    ASSERT_TRUE(tmux.waitForText("tembrix-exit-")) << tmux.plain();
    EXPECT_TRUE(tmux.waitForText("tembrix-exit-0")) << tmux.plain();
    EXPECT_TRUE(fs::exists(tmux.dir() / "tembrix.dft"));
    EXPECT_EQ(tmux.paneInfo(kMouseFlags), "0 0\n");
}

TEST(TerminalTmux, SignalsGiveTheTerminalBack) {
    SKIP_WITHOUT_TMUX();
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        TmuxSession tmux(80, 25);
        tmux.reachMainMenu();
        ASSERT_EQ(tmux.paneInfo("#{alternate_on}"), "1\n");
        const std::string shell = tmux.paneInfo("#{pane_pid}");
        const std::string child = test::commandOutput("pgrep -P " + shell.substr(0, shell.size() - 1) + " -x tembrix");
        ASSERT_FALSE(child.empty()) << "signal " << sig;
        ASSERT_EQ(kill(std::stoi(child), sig), 0);
        ASSERT_TRUE(tmux.waitForText("tembrix-exit-" + std::to_string(128 + sig))) << "signal " << sig << "\n"
                                                                                   << tmux.plain();
        EXPECT_EQ(tmux.paneInfo("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "0 1 0\n") << "signal " << sig;
        EXPECT_EQ(tmux.paneInfo(kMouseFlags), "0 0\n") << "signal " << sig;
    }
}

TEST(TerminalTmux, TooSmallTerminalShowsAMessageThenTheScreenComesBack) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25);
    tmux.reachMainMenu();
    const Capture before = tmux.capture();
    tmux.resize(60, 20);
    ASSERT_TRUE(tmux.waitForText("tembrix needs at least 80 x 24.")) << tmux.plain();
    const std::string message = tmux.plain();
    EXPECT_NE(message.find("This terminal is 60 x 20."), std::string::npos) << message;
    EXPECT_EQ(message.find("City"), std::string::npos) << message;
    // Keys typed blind are not acted on.
    tmux.keys("Right");
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
    ASSERT_TRUE(tmux.waitUntil([&] { return visibleDifferences(tmux.capture(), before).empty(); }))
        << visibleDifferences(tmux.capture(), before);
}

TEST(TerminalTmux, EightColourTerminalShowsTheNearestLook) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25, "TERM=screen");
    tmux.reachMainMenu();
    const Capture screen = tmux.capture();
    // Light cyan bar as cyan; the white-on-light-red entry as bold white on red.
    constexpr int kCyan = 6, kRed = 1, kGrey = 7;
    EXPECT_EQ(screen.at(1, 1).bg, kCyan);
    EXPECT_EQ(screen.at(1, 4).fg, kGrey);
    EXPECT_EQ(screen.at(1, 4).bg, kRed);
    EXPECT_TRUE(screen.at(1, 4).bold);
    EXPECT_EQ(screen.at(1, 9).fg, kRed);  // hot letter P, light red drawn bold
    EXPECT_TRUE(screen.at(1, 9).bold);
    EXPECT_EQ(screen.at(5, 1).fg, kCyan);
    EXPECT_EQ(screen.text(1, 3, 6), "City");
}

TEST(TerminalTmux, EightColourSymbolMapKeepsItsFifteenClassesApart) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(80, 30, "TERM=xterm");
    ASSERT_NO_FATAL_FAILURE(tmux.openJointMap());
    const Capture chart = tmux.capture();
    // The colour each legend box shows in xterm's 8 colours: its shade's mix of two.
    static constexpr std::uint32_t kXterm[8] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00,
                                                0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5};
    std::vector<std::array<int, 3>> mixes;
    for (int row = 7; row <= 21; ++row) {
        const TermCell& cell = chart.at(row, 78);
        const int fg = cell.fg < 0 ? 7 : cell.fg, bg = cell.bg < 0 ? 0 : cell.bg;
        ASSERT_LT(fg, 8) << "row " << row;
        ASSERT_LT(bg, 8) << "row " << row;
        const double share = cell.ch == U'\u2591'   ? 0.25
                             : cell.ch == U'\u2592' ? 0.5
                             : cell.ch == U'\u2593' ? 0.75
                                                    : 1.0;
        ASSERT_TRUE(share < 1 || cell.ch == U'\u2588')
            << "row " << row << ": U+" << std::hex << static_cast<unsigned>(cell.ch);
        if (share < 1) {
            EXPECT_NE(fg, bg) << "row " << row << " is drawn in its own background";
        }
        std::array<int, 3> mix{};
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            mix[static_cast<std::size_t>(i)] = static_cast<int>(
                std::lround(share * ((kXterm[fg] >> shift) & 255) + (1 - share) * ((kXterm[bg] >> shift) & 255)));
        }
        EXPECT_GE(*std::max_element(mix.begin(), mix.end()), 12) << "row " << row << " is black on black";
        for (std::size_t other = 0; other < mixes.size(); ++other) {
            int apart = 0;
            for (int i = 0; i < 3; ++i)
                apart = std::max(
                    apart, std::abs(mix[static_cast<std::size_t>(i)] - mixes[other][static_cast<std::size_t>(i)]));
            EXPECT_GE(apart, 12) << "rows " << 7 + other << " and " << row;
        }
        mixes.push_back(mix);
    }
}

// With COLORTERM=truecolor every cell of the symbol joint map is in the PC's
// own colours, and each cell of one colour in tembrix-script's frame shows
// exactly that colour.
TEST(TerminalTmux, TrueColourSymbolMapUsesThePcPaletteExactly) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(80, 30, "COLORTERM=truecolor");
    ASSERT_NO_FATAL_FAILURE(tmux.openJointMap());
    const Capture chart = tmux.capture();
    const ScriptOutcome model = test::run(tmux.dir(), "{Enter}5{Enter}a{Enter}1{Enter}");
    ASSERT_EQ(model.screen.mode, 12);
    auto isPc = [](int colour) {
        return colour >= kRgb && std::find(kVgaPalette.begin(), kVgaPalette.end(),
                                           static_cast<std::uint32_t>(colour - kRgb)) != kVgaPalette.end();
    };
    int plainCells = 0;
    for (int row = 1; row <= 30; ++row)
        for (int col = 1; col <= 80; ++col) {
            const TermCell& cell = chart.at(row, col);
            ASSERT_TRUE(isPc(cell.fg) && isPc(cell.bg))
                << "row " << row << " col " << col << ": " << cell.fg << "/" << cell.bg;
            // A cell of one colour in the frame: a blank in it, or a block of it.
            const std::uint8_t first =
                model.screen.pixels[static_cast<std::size_t>((row - 1) * 16) * 640 + (col - 1) * 8];
            bool one = true;
            for (int y = 0; y < 16 && one; ++y)
                for (int x = 0; x < 8 && one; ++x)
                    one = model.screen.pixels[static_cast<std::size_t>((row - 1) * 16 + y) * 640 + (col - 1) * 8 + x] ==
                          first;
            if (!one || (cell.ch != U' ' && cell.ch != U'\u2588')) continue;
            ++plainCells;
            EXPECT_EQ((cell.ch == U' ' ? cell.bg : cell.fg) - kRgb, static_cast<int>(kVgaPalette[first]))
                << "row " << row << " col " << col;
        }
    EXPECT_GT(plainCells, 1000) << "the map's areas";
    // Back on the main screen, ncurses paints every cell again in the terminal's colours.
    tmux.keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
    const Capture menu = tmux.capture();
    for (int row = 1; row <= 30; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_TRUE(menu.at(row, col).fg < kRgb && menu.at(row, col).bg < kRgb) << "row " << row << " col " << col;
}

// On a larger grid too every cell of the chart is painted in the PC's own
// colours, and none beside or below it.
TEST(TerminalTmux, TrueColourSymbolMapOnALargerGridPaintsItsCellsOnly) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(100, 40, "COLORTERM=truecolor");
    ASSERT_NO_FATAL_FAILURE(tmux.openJointMap());
    const Capture chart = tmux.capture();
    auto isPc = [](int colour) {
        return colour >= kRgb && std::find(kVgaPalette.begin(), kVgaPalette.end(),
                                           static_cast<std::uint32_t>(colour - kRgb)) != kVgaPalette.end();
    };
    for (int row = 1; row <= 40; ++row)
        for (int col = 1; col <= 100; ++col) {
            const TermCell& cell = chart.at(row, col);
            if (row <= 36 && col <= 96) {
                ASSERT_TRUE(isPc(cell.fg) && isPc(cell.bg))
                    << "row " << row << " col " << col << ": " << cell.fg << "/" << cell.bg;
            } else {
                ASSERT_TRUE(cell.ch == U' ' && cell.fg < kRgb && cell.bg < kRgb) << "row " << row << " col " << col;
            }
        }
}

TEST(TerminalTmux, NoColorGivesTheMonochromeLook) {
    SKIP_WITHOUT_TMUX();
    TmuxSession tmux(80, 25, "NO_COLOR=1");
    tmux.reachMainMenu();
    const Capture screen = tmux.capture();
    for (int row = 1; row <= 24; ++row)
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(screen.at(row, col).fg, -1) << "row " << row << " col " << col;
            ASSERT_EQ(screen.at(row, col).bg, -1) << "row " << row << " col " << col;
        }
    // The bar is black on white, so reverse video; the highlighted entry is white on black.
    EXPECT_TRUE(screen.at(1, 1).reverse);
    EXPECT_TRUE(screen.at(1, 69).reverse);
    EXPECT_FALSE(screen.at(1, 3).reverse);
    EXPECT_FALSE(screen.at(5, 1).reverse);
    EXPECT_EQ(screen.text(1, 3, 6), "City");
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

bool isSymbol(char32_t ch) { return ch >= 0x2500 && ch <= 0x259F; }
// Line-drawing characters and the one-eighth blocks that stand for a line along a cell's edge.
bool isLine(char32_t ch) {
    return (ch >= 0x2500 && ch <= 0x257F) || ch == U'\u2581' || ch == U'\u2594' || ch == U'\u258F' || ch == U'\u2595';
}

// A chart drawn as symbols on a grid of cols x rows cells: the cell (from 1)
// that shows a pixel, cell k covering pixels [k * 640 / cols, (k + 1) * 640 / cols).
struct ChartGrid {
    int cols = 80, rows = 30;
    static int cellOf(int pixel, int cells, int extent) {
        int k = 0;
        while ((k + 1) * extent / cells <= pixel) ++k;
        return k + 1;
    }
    int col(double x) const { return cellOf(static_cast<int>(x), cols, 640); }
    int row(double y) const { return cellOf(static_cast<int>(y), rows, 480); }
};

// Each label where it belongs, in its colours on black.
struct Label {
    int row, col;
    const char* text;
    int fg;
};
void expectLabels(const Capture& chart, std::initializer_list<Label> labels, const std::string& where) {
    for (const Label& label : labels) {
        const std::string expected = label.text;
        // One cell per character: the bytes that do not continue one in UTF-8.
        const auto cells = std::count_if(expected.begin(), expected.end(), [](char c) { return (c & 0xC0) != 0x80; });
        const std::string text = chart.text(label.row, label.col, label.col + static_cast<int>(cells) - 1);
        EXPECT_EQ(text, expected) << where << " row " << label.row;
        EXPECT_EQ(chart.at(label.row, label.col).fg, label.fg) << where << " " << label.text;
        EXPECT_EQ(chart.at(label.row, label.col).bg, kBlack) << where << " " << label.text;
    }
}

// Nothing right of or below the chart's grid.
void expectBlankBeyond(const Capture& chart, ChartGrid grid, int cols, int rows) {
    for (int row = 1; row <= rows; ++row)
        for (int col = row <= grid.rows ? grid.cols + 1 : 1; col <= cols; ++col)
            ASSERT_EQ(chart.at(row, col).ch, U' ') << "row " << row << " col " << col;
}

// On 120 x 40 the chart takes 104 x 39 cells, the largest grid of its 8 : 3
// shape there; each label's middle stays where it is in the picture (middle
// column m of 80 -> m * 104 / 80), its text row's middle pixel gives its row.
TEST(TerminalTmux, ChartTitlesAndLabelsReadAsTextOverSymbols) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(120, 40);
    ASSERT_NO_FATAL_FAILURE(tmux.openJointMap());

    const Capture chart = tmux.capture();
    const ChartGrid grid{104, 39};
    constexpr int kYellow = 11;  // ANSI number of PC colour 14
    expectLabels(chart,
                 {
                     {1, 44, "Weather of [Taipei]", kYellow},     // columns 32-50 of 80
                     {34, 46, "Temperature, \u00B0C", kYellow},   // row 26, columns 34-48
                     {35, 44, "Press <Esc> to exit", kLightRed},  // row 27, columns 32-50
                     {6, 94, "Prob,%", kYellow},                  // row 5, columns 72-77
                 },
                 "104 x 39");
    expectBlankBeyond(chart, grid, 120, 40);
    // The map in block and line symbols of the 16 PC colours only.
    int symbols = 0;
    for (int row = 1; row <= grid.rows; ++row)
        for (int col = 1; col <= grid.cols; ++col) {
            const TermCell& cell = chart.at(row, col);
            if (row >= grid.row(56) && row <= grid.row(384) && col >= grid.col(96) && col <= grid.col(554) &&
                isSymbol(cell.ch))
                ++symbols;
            ASSERT_LE(cell.fg, 15) << "row " << row << " col " << col;
            ASSERT_LE(cell.bg, 15) << "row " << row << " col " << col;
        }
    EXPECT_GT(symbols, 300);
    // The legend: fifteen colour boxes (pixels 615-631 across, 10 high one
    // below the other) that all look different, the PS and AWS entries in their colours.
    std::set<std::string> looks;
    for (int k = 1; k <= 15; ++k) {
        std::string look;
        const int row = grid.row(87 + 15.9 * k);
        for (int col = grid.col(615); col <= grid.col(631); ++col) {
            const TermCell& cell = chart.at(row, col);
            look += std::to_string(static_cast<unsigned>(cell.ch)) + "/" + std::to_string(cell.fg) + "/" +
                    std::to_string(cell.bg) + " ";
        }
        looks.insert(look);
    }
    EXPECT_EQ(looks.size(), 15u);
    constexpr int kLightGreen = 10, kLightMagenta = 13, kBrightWhite = 15;
    auto lineIn = [&](int row, int col, int fg) {
        const TermCell& cell = chart.at(row, col);
        return isLine(cell.ch) && cell.fg == fg;
    };
    // Any cell showing a part of the 8 x 16 cell (row, col) of the chart's own grid.
    auto lineInCellOf = [&](int row, int col, int fg) {
        for (int r = grid.row((row - 1) * 16); r <= grid.row(row * 16 - 1); ++r)
            for (int c = grid.col((col - 1) * 8); c <= grid.col(col * 8 - 1); ++c)
                if (lineIn(r, c, fg)) return true;
        return false;
    };
    EXPECT_TRUE(lineInCellOf(22, 78, kLightGreen)) << "PS legend";
    EXPECT_TRUE(lineInCellOf(23, 78, kBrightWhite) || lineInCellOf(23, 78, kLightMagenta)) << "AWS legend";
    // The frame (pixels 96-554 across, 56-384 down), its four sides whole:
    // the bottom one shares its row with the axis labels, and above a label
    // it is a bottom-eighth block in the row above.
    const int top = grid.row(56), bottom = grid.row(384), left = grid.col(96), right = grid.col(554);
    for (int col = left; col <= right; ++col) EXPECT_TRUE(lineIn(top, col, kYellow)) << "top, col " << col;
    for (int row = top; row < bottom; ++row) {
        EXPECT_TRUE(lineIn(row, left, kYellow)) << "left, row " << row;
        EXPECT_TRUE(lineIn(row, right, kYellow)) << "right, row " << row;
    }
    for (int col = left + 1; col < right; ++col)
        EXPECT_TRUE(lineIn(bottom, col, kYellow) ||
                    (chart.at(bottom - 1, col).ch == U'\u2581' && chart.at(bottom - 1, col).fg == kYellow))
            << "bottom, col " << col;
    // The PS outline and the AWS edges as line characters in their colours.
    int psLines = 0, awsLines = 0;
    for (int row = top; row <= bottom; ++row)
        for (int col = left + 1; col < right; ++col) {
            psLines += lineIn(row, col, kLightGreen);
            awsLines += lineIn(row, col, kBrightWhite);
        }
    EXPECT_GT(psLines, 25);
    EXPECT_GT(awsLines, 100);
    // Each edge of the shipped defaults' PS and AWS stages: most cells it
    // crosses show it as a line character in its colour (where another line
    // crosses the same cell, one of them shows).
    auto edgeShown = [&](double t1, double rh1, double t2, double rh2, int fg) {
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i <= 200; ++i) {
            const double t = t1 + (t2 - t1) * i / 200, rh = rh1 + (rh2 - rh1) * i / 200;
            // Pixels rounded as the PC rounds, halves to the even neighbour.
            const double x = std::nearbyint(50 + (t + 15) * 550 / 60), y = std::nearbyint(400 - (rh + 5) * 360 / 110);
            cells.insert({grid.row(y), grid.col(x)});
        }
        int shown = 0;
        for (const auto& [row, col] : cells) shown += lineIn(row, col, fg);
        return static_cast<double>(shown) / static_cast<double>(cells.size());
    };
    const double stages[5][4][2] = {{{8, 95}, {13, 95}, {13, 45}, {8, 45}},
                                    {{14, 95}, {18, 92}, {18, 45}, {14, 45}},
                                    {{19, 90}, {23, 86}, {23, 45}, {19, 45}},
                                    {{24, 84}, {28, 78}, {28, 45}, {24, 45}},
                                    {{29, 75}, {33, 65}, {33, 40}, {29, 42}}};
    for (int st = 0; st < 5; ++st)
        for (int e = 0; e < 4; ++e) {
            const double* a = stages[st][e];
            const double* b = stages[st][(e + 1) % 4];
            EXPECT_GE(edgeShown(a[0], a[1], b[0], b[1], kBrightWhite), 0.6)
                << "AWS stage " << st + 1 << " edge " << e + 1;
        }
    const double ps[4][2] = {{10, 85}, {30, 85}, {30, 55}, {10, 55}};
    for (int e = 0; e < 4; ++e)
        EXPECT_GE(edgeShown(ps[e][0], ps[e][1], ps[(e + 1) % 4][0], ps[(e + 1) % 4][1], kLightGreen), 0.6)
            << "PS edge " << e + 1;

    // 80 x 25 is too small for the 30 rows of a chart; the chart returns when it fits again.
    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.waitForText("Charts drawn as symbols need 80 x 30; the menus need 80 x 24.")) << tmux.plain();
    tmux.resize(120, 40);
    ASSERT_TRUE(tmux.waitUntil([&] { return visibleDifferences(tmux.capture(), chart).empty(); }))
        << visibleDifferences(tmux.capture(), chart);

    // A key for the map, one for the analysis menu's own wait: back on the main
    // screen, with nothing of the chart left behind.
    tmux.keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
    const Capture text = tmux.capture();
    EXPECT_EQ(text.text(2, 3, 17), "Run the program");
    for (int row = 26; row <= 40; ++row)
        for (int col = 1; col <= 120; ++col) ASSERT_EQ(text.at(row, col).ch, U' ') << "row " << row << " col " << col;
}

// On 100 x 40, which holds no whole multiple of 80 x 30, the chart takes the
// largest grid of its shape, 96 x 36, from the top left; resized to 160 x 60
// it is drawn again on 160 x 60.
TEST(TerminalTmux, SymbolChartTakesTheLargestGridOfItsShapeAndFollowsAResize) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(100, 40);
    ASSERT_NO_FATAL_FAILURE(tmux.openJointMap());
    constexpr int kYellow = 11;
    const Capture chart = tmux.capture();
    expectLabels(chart,
                 {
                     {1, 40, "Weather of [Taipei]", kYellow},     // middle 40.5 of 80 -> 48.6 of 96
                     {6, 87, "Prob,%", kYellow},                  // 74 -> 88.8
                     {32, 40, "Press <Esc> to exit", kLightRed},  // text row 27's middle pixel, 424
                 },
                 "96 x 36");
    expectBlankBeyond(chart, ChartGrid{96, 36}, 100, 40);
    const ChartGrid grid{96, 36};
    std::set<std::string> looks;
    for (int k = 1; k <= 15; ++k) {
        const TermCell& cell = chart.at(grid.row(87 + 15.9 * k), grid.col(623));
        looks.insert(std::to_string(static_cast<unsigned>(cell.ch)) + "/" + std::to_string(cell.fg) + "/" +
                     std::to_string(cell.bg));
    }
    EXPECT_EQ(looks.size(), 15u) << "legend";

    tmux.resize(160, 60);
    ASSERT_TRUE(tmux.waitUntil([&] { return tmux.capture().text(2, 73, 91) == "Weather of [Taipei]"; }))
        << tmux.plain();
    tmux.waitForQuiet();
    expectLabels(tmux.capture(),
                 {
                     {2, 73, "Weather of [Taipei]", kYellow},  // pixel row 8 starts row 2 of 8-pixel rows
                     {10, 146, "Prob,%", kYellow},
                     {54, 73, "Press <Esc> to exit", kLightRed},
                 },
                 "160 x 60");
}

// A click on a cumulative chart drawn on a larger grid moves the cross hair
// towards the pixel under it: column 85 of 96 is right of it, column 10 left.
// The chart's read-out box stays whole there.
TEST(TerminalTmux, AClickOnALargerChartMovesTheCrossHairTowardsIt) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(100, 40);
    tmux.reachMainMenu();
    tmux.openPullDown("5", "Run the program", "Cross  Probability");
    tmux.keys("d");
    tmux.keys("Enter");
    // The read-out box whole, as the chart writes it.
    ASSERT_TRUE(tmux.waitForText("step =  0.10")) << tmux.plain();
    ASSERT_TRUE(tmux.waitForText(" 15.00 \u00B0C")) << tmux.plain();
    click(tmux, 20, 85);
    EXPECT_TRUE(tmux.waitForText(" 15.10 \u00B0C")) << tmux.plain();
    click(tmux, 20, 10);
    EXPECT_TRUE(tmux.waitForText(" 15.00 \u00B0C")) << tmux.plain();
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

// The columns of rows 5 to 23 that show the cross-hair glyph, and whether each
// of its cells there has the one look.
std::vector<int> crossHairColumns(const Capture& chart, bool& sameLook) {
    std::set<int> columns;
    sameLook = true;
    for (int row = 5; row <= 23; ++row)
        for (int col = 1; col <= 80; ++col) {
            const TermCell& cell = chart.at(row, col);
            if (cell.ch != U'\u2503') continue;
            columns.insert(col);
            sameLook = sameLook && cell.fg == 13 && cell.bg == kBlack;
        }
    return {columns.begin(), columns.end()};
}

TEST(TerminalTmux, CrossHairKeepsOneGlyphAlongAWholeSweep) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(80, 30);
    tmux.reachMainMenu();
    tmux.openPullDown("5", "Run the program", "Cross  Probability");
    tmux.keys("d");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("step =  0.10")) << tmux.plain();
    // A step of 1 degree: 47 steps from 15 to 38, round to -8 and on to 15 again.
    for (int i = 0; i < 18; ++i) {
        tmux.keys("Up");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(tmux.waitForText("step =  1.00")) << tmux.plain();
    std::set<int> visited;
    for (int step = 0; step <= 47; ++step) {
        if (step > 0) tmux.keys("Right");
        const int expected = step <= 23 ? 15 + step : step - 32;
        char readOut[16];
        std::snprintf(readOut, sizeof readOut,
                      "%6.2f \xC2\xB0"
                      "C",
                      static_cast<double>(expected));
        ASSERT_TRUE(tmux.waitForText(readOut)) << "step " << step << "\n" << tmux.plain();
        bool sameLook = false;
        std::vector<int> columns;
        // The read-out box may reach the pane before the cross hair's columns do.
        tmux.waitUntil([&] { return (columns = crossHairColumns(tmux.capture(), sameLook)).size() == 1; }, 3000);
        ASSERT_EQ(columns.size(), 1u) << "at " << expected << " degrees\n" << tmux.plain();
        EXPECT_TRUE(sameLook) << "at " << expected << " degrees";
        visited.insert(columns[0]);
        // Every row of the data area shows it, but those of the read-out box written over it.
        const Capture chart = tmux.capture();
        for (int row = 5; row <= 23; ++row) {
            if (row >= 6 && row <= 9 && columns[0] >= 15 && columns[0] <= 39) continue;
            EXPECT_EQ(chart.at(row, columns[0]).ch, U'\u2503') << "at " << expected << " degrees, row " << row;
        }
    }
    EXPECT_GT(visited.size(), 40u);
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
}

}  // namespace
}  // namespace tembrix

namespace tembrix {
namespace {

TEST(TerminalTmux, ChartOnAMenuSizedTerminalSaysWhatItNeedsAndEnterLeavesIt) {
    SKIP_WITHOUT_TMUX();
    if (!fs::exists(fs::path(TEMBRIX_STATIONS) / "r692a28.crs"))
        GTEST_SKIP() << "the shipped Taipei station is missing";
    TmuxSession tmux(80, 24);
    tmux.reachMainMenu();
    tmux.keys("5");
    ASSERT_TRUE(tmux.waitForText("Run the program"));
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("Cross  Probability")) << tmux.plain();
    tmux.keys("a");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("GO for calculation")) << tmux.plain();
    tmux.keys("1");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("Charts drawn as symbols need 80 x 30; the menus need 80 x 24.")) << tmux.plain();
    EXPECT_NE(tmux.plain().find("This terminal is 80 x 24."), std::string::npos) << tmux.plain();
    EXPECT_NE(tmux.plain().find("press Enter to leave it"), std::string::npos) << tmux.plain();
    // Other keys are not acted on blind; Enter ends the map, and again the analysis menu's wait.
    tmux.keys("Right");
    tmux.keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.waitForText("[Ver. 2.1]")) << tmux.plain();
    EXPECT_EQ(tmux.plain().find("Charts drawn as symbols"), std::string::npos) << tmux.plain();
}

}  // namespace
}  // namespace tembrix
