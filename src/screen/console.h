#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.h"
#include "screen/font.h"
#include "screen/pc_screen.h"
#include "textio/text_file.h"

namespace tembrix {

// A point in the world window's coordinates.
struct WorldPoint {
    double x = 0;
    double y = 0;
};

// How writeNumber ends the number it writes.
enum class Separator { Tight, Zone, EndOfLine };

// The console and graphics services of the PC: every screen of the program is
// drawn, and every key read, through these operations. They change the
// PcScreen model and ask the Host to present it, deliver keys and run commands.
// Arguments out of range throw RunError("Illegal function call").
class Console {
public:
    Console(Host& host, const Font& font, FileContext files = {});

    PcScreen& screen() { return screen_; }
    const PcScreen& screen() const { return screen_; }
    Host& host() { return host_; }
    const FileContext& files() const { return files_; }

    // Text console
    void setScreenMode(int mode);
    void clearScreen();
    void moveCursor(int row, int col);
    int cursorRow() const { return row_; }
    int cursorColumn() const { return col_; }
    void setColor(int foreground);
    void setColor(int foreground, int background);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    void writeText(std::string_view text);
    void writeLine(std::string_view text = {});
    void writeNumber(float value, Separator sep = Separator::Tight);
    void writeInteger(std::int16_t value, Separator sep = Separator::Tight);
    void writeFormatted(std::string_view templ, std::initializer_list<float> numbers, bool endOfLine = false);
    void setTextWindow(int first, int last);
    void setTextWindow();
    int textWindowFirst() const { return windowFirst_; }
    int textWindowLast() const { return windowLast_; }

    // Keyboard
    std::string readKey();
    char waitKey();
    // One poll of the keyboard while work goes on that waits for no key: Esc
    // answers true; any other key is kept for the next key request, in order.
    // Input that has ended is no key (the next key request meets its end).
    bool pollForEscape();
    void pauseUntilKey();
    // With a fieldWidth above 0 the typed text is shown in that many columns
    // after the prompt, scrolled so that its end and the cursor stay inside.
    std::string inputText(std::string_view prompt, int fieldWidth = 0);
    // What the screen takes while the program waits for a key, for pointer
    // presses; a change counts as a change of the screen.
    void setKeyWait(KeyWait wait);
    const KeyWait& keyWait() const { return screen_.wait; }

    // Graphics screen (mode 12)
    void setViewport(int x1, int y1, int x2, int y2);
    void resetViewport();
    // downward: y grows from the top edge of the viewport (the legend's form).
    void setWorldWindow(double x1, double y1, double x2, double y2, bool downward = false);
    void drawLine(double x1, double y1, double x2, double y2, int colour = -1, std::uint16_t pattern = 0xFFFF);
    void drawLineTo(double x, double y, int colour = -1);
    void drawBox(double x1, double y1, double x2, double y2, int colour = -1, std::uint16_t pattern = 0xFFFF);
    void fillBox(double x1, double y1, double x2, double y2, int colour = -1);
    // A convex polygon of world points, filled with every pixel it touches, so
    // even a sliver narrower than a pixel shows.
    void fillConvexPolygon(std::span<const WorldPoint> points, int colour = -1);
    void plotPoint(double x, double y);
    void drawCircle(double x, double y, double radius, int colour = -1);
    // World point to pixel, rounded to nearest (for tests and the window front-end).
    int pixelX(double x) const;
    int pixelY(double y) const;

    // System
    void runCommand(const std::vector<std::string>& argv);
    void listFiles(std::string_view pattern);
    std::string currentDate();
    bool displayIsMonochrome();
    [[noreturn]] void endProgram();

private:
    void putChar(std::uint8_t ch);
    void newLine();
    void padToZone();
    void scrollWindow();
    Cell& cell(int row, int col);
    void drawGlyph(int row, int col, const Cell& c);
    void touch() { ++screen_.version; }
    std::string pollHost();
    void showInputField(int row, int col, int width, const std::string& line);
    void setPixel(int x, int y, int colour);
    void drawPixelLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern);
    void lineWithPattern(double x1, double y1, double x2, double y2, int colour, std::uint16_t pattern);
    int resolveColour(int colour) const;
    void checkGraphics() const;

    Host& host_;
    const Font& font_;
    FileContext files_;
    PcScreen screen_;
    std::uint64_t presentedVersion_ = ~0ull;
    std::deque<std::string> pendingKeys_;  // read ahead, for the next key requests in order
    bool hostClosed_ = false;              // a poll of work in progress met the end of input
    int row_ = 1;
    int col_ = 1;
    int fg_ = 7;
    int bg_ = 0;
    bool blink_ = false;
    int windowFirst_ = 1;
    int windowLast_ = 24;
    int vx1_ = 0, vy1_ = 0, vx2_ = kGraphicsWidth - 1, vy2_ = kGraphicsHeight - 1;
    double wx1_ = 0, wy1_ = 0, wx2_ = kGraphicsWidth - 1, wy2_ = kGraphicsHeight - 1;
    bool worldSet_ = false;
    bool worldDownward_ = false;
    double lastX_ = 0, lastY_ = 0;
};

// Sets what the screen takes for as long as it lives, then puts back what
// was there before.
class KeyWaitScope {
public:
    KeyWaitScope(Console& con, KeyWait wait) : con_(con), saved_(con.keyWait()) { con.setKeyWait(std::move(wait)); }
    ~KeyWaitScope() { con_.setKeyWait(std::move(saved_)); }
    KeyWaitScope(const KeyWaitScope&) = delete;
    KeyWaitScope& operator=(const KeyWaitScope&) = delete;

private:
    Console& con_;
    KeyWait saved_;
};

// A key wait of that kind alone.
inline KeyWait keyWaitOf(KeyWait::Kind kind) {
    KeyWait wait;
    wait.kind = kind;
    return wait;
}

// moveCursor, then writeText.
void writeAt(Console& con, int row, int col, std::string_view text);

}  // namespace tembrix
