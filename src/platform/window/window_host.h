#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/command_choice.h"
#include "host/host.h"
#include "platform/window/window_frame.h"
#include "platform/window/x_error_filter.h"
#include "platform/window/x_scaled_window.h"
#include "screen/font.h"
#include "screen/pc_screen.h"

struct SDL_Window;
union SDL_Event;

namespace tembrix {

class CommandScreen;
class PtyProcess;

// What the window host takes from the process environment.
struct WindowOptions {
    bool monochrome = false;      // NO_COLOR is set: a monochrome display
    CommandEnvironment commands;  // $SHELL, $PAGER, $PATH
    std::string snapshotPath;     // TEMBRIX_WINDOW_SNAPSHOT: each frame written as PNG
    ScaleChoice scale;            // --scale
    std::string title = "tembrix";
    // Milliseconds for the blink phases; empty: since SDL started. Tests step it.
    std::function<std::uint64_t()> clock;
};

// The program in an SDL2 window: the PC screen pixel for pixel, scaled by a
// whole factor, or smoothed to fill the window (ScaleChoice); keys from the keyboard; the shell and the file viewer on
// a pseudo-terminal shown in the same window.
class WindowHost : public Host {
public:
    // Opens the window; throws std::runtime_error when there is no display.
    WindowHost(const Font& font, WindowOptions options);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void present(const PcScreen& screen) override;
    std::string pollKey() override;
    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) override;
    std::string currentDate() override;
    bool displayIsMonochrome() override;

private:
    // The cursor as drawn in the window.
    struct CursorMark {
        bool shown = false;
        int row = 1;
        int col = 1;
        std::uint32_t colour = 0;
        bool operator==(const CursorMark&) const = default;
    };

    void renderCurrent();
    void refresh(bool whole);
    void paintRows(RowSpan rows, const Placement& place, const PixelTarget& target, const PixelLayout& layout);
    void smoothPaint(RowSpan rows, const Placement& place, const PixelTarget& target, const PixelLayout& layout);
    void writeSnapshot(const PixelTarget& target, const PixelLayout& layout, const Placement& place, int width,
                       int height);
    std::uint64_t now() const;
    void updateBlink();
    int waitMilliseconds() const;
    void handleProgramEvent(const SDL_Event& event);
    void pressAt(int windowX, int windowY);
    bool handleWindowEvent(const SDL_Event& event);
    void handleCommandEvent(const SDL_Event& event, CommandScreen& screen);
    void runSession(CommandScreen& screen, PtyProcess& process);
    void waitForEnter();

    const Font& font_;
    WindowOptions options_;
    XErrorFilter xErrors_;  // from before SDL starts until after it quits
    SDL_Window* window_ = nullptr;
    std::unique_ptr<XScaledWindow> scaled_;  // the X server scales the frame, else SDL's surface holds it scaled

    PcScreen screen_;  // the program's screen as last presented, without its graphics plane
    bool haveScreen_ = false;
    CommandScreen* command_ = nullptr;  // shown instead while a command runs
    // What is to be shown (without the cursor): the program's screen in its
    // 16 colour numbers, two a byte; what the window shows of it is compared
    // with the window's pixels (SDL's surface, or the 1x buffer the X server
    // scales), the only full-colour copy. A command's screen
    // (which has other colours) is kept in 0xRRGGBB, with what is shown of it,
    // only while it runs.
    NibbleFrame frame_;
    std::vector<std::uint32_t> commandFrame_;
    std::vector<std::uint32_t> commandShown_;
    NibbleFrame smoothShown_;  // the program's frame a smoothed window shows; empty when sharp
    bool shownIsCommand_ = false;
    int frameWidth_ = kGraphicsWidth;
    int frameHeight_ = kGraphicsHeight;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    Placement placed_;
    BlinkPhase phase_;            // the phase the frame was drawn in
    bool blinks_ = false;         // the frame has blinking characters
    bool cursorVisible_ = false;  // the frame has a cursor (blinking)
    CursorMark cursor_;           // the cursor the frame has
    CursorMark drawnCursor_;      // the cursor the window shows

    std::deque<std::string> keys_;
    std::optional<std::pair<int, int>> held_;  // a press that repeats until released, in window pixels
    bool keyGap_ = false;
};

}  // namespace tembrix
