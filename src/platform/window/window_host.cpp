#include "platform/window/window_host.h"

#include <SDL.h>
#include <poll.h>
#include <vterm_keycodes.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "host/keys.h"
#include "host/local_date.h"
#include "platform/window/command_screen.h"
#include "platform/window/pty_process.h"
#include "platform/window/window_keys.h"
#include "screen/screen_image.h"
#include "ui/pointer_map.h"

namespace tembrix {

namespace {

constexpr int kIdleWaitMs = 15;     // an idle program wakes about 65 times a second
constexpr int kCommandWaitMs = 10;  // between looks at a command's output
constexpr const char* kCommandTerm = "xterm-256color";

[[noreturn]] void sdlFailure(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError() + " (tembrix-window needs a desktop, or Xvfb)");
}

KeyModifiers modifiersOf(const SDL_Keysym& key) { return {(key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_NUM) != 0}; }

int terminalModifiers(const SDL_Keysym& key) {
    int mods = VTERM_MOD_NONE;
    if (key.mod & KMOD_SHIFT) mods |= VTERM_MOD_SHIFT;
    if (key.mod & KMOD_ALT) mods |= VTERM_MOD_ALT;
    if (key.mod & KMOD_CTRL) mods |= VTERM_MOD_CTRL;
    return mods;
}

}  // namespace

WindowHost::WindowHost(const Font& font, WindowOptions options) : font_(font), options_(std::move(options)) {
    // An idle program may stay open all day: let the screen saver and the compositor work.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) sdlFailure("cannot open a window");
    // Without a display SDL falls back to drawing nowhere; a window nobody sees is no use.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((driver == "offscreen" || driver == "dummy") && !(chosen && driver == chosen)) {
        SDL_Quit();
        throw std::runtime_error("cannot open a window: no display (tembrix-window needs a desktop, or Xvfb)");
    }
    // Under X the window's pixels go straight to the server, only the rows
    // that changed; a GPU texture would redraw the whole window for each change.
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, kGraphicsWidth, kGraphicsHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kGraphicsWidth, kGraphicsHeight};
    const bool fixed = options_.scale.mode == ScaleChoice::Mode::Fixed;
    const int scale = fixed ? options_.scale.factor : fittingScale(usable.w, usable.h);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kGraphicsWidth * scale, kGraphicsHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        SDL_Quit();
        sdlFailure("cannot open a window");
    }
    SDL_SetWindowMinimumSize(window_, kGraphicsWidth, kGraphicsHeight);
    // At twice the size and more SDL's surface would be the largest part of
    // the program's memory: under X the server scales a 1x frame instead.
    if (driver == "x11" && scale >= 2) scaled_ = XScaledWindow::open(window_);
    const SDL_Surface* surface = scaled_ ? nullptr : SDL_GetWindowSurface(window_);
    if (!scaled_ && (!surface || surface->format->BytesPerPixel != 4)) {
        const std::string error = surface ? "the display has fewer than 24-bit colours" : SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("cannot draw in the window: " + error);
    }
    SDL_StartTextInput();
    std::vector<std::uint8_t>().swap(screen_.pixels);
    refresh(true);
}

WindowHost::~WindowHost() {
    scaled_.reset();  // its pictures and pixmap go while the window and the connection last
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WindowHost::present(const PcScreen& screen) {
    // The graphics plane is the frame itself; only the text screen is drawn from the copy.
    screen_.mode = screen.mode;
    screen_.text = screen.text;
    screen_.shadow = screen.shadow;
    screen_.cursorRow = screen.cursorRow;
    screen_.cursorCol = screen.cursorCol;
    screen_.cursorVisible = screen.cursorVisible;
    screen_.version = screen.version;
    screen_.wait = screen.wait;
    if (screen.mode == 12) {
        frame_ = {};
        frame_ = packFrame(screen.pixels, kGraphicsWidth);
    }
    haveScreen_ = true;
    if (!command_) renderCurrent();
}

// Draws what is shown now (the program's screen or a command's) in the current blink phase.
void WindowHost::renderCurrent() {
    phase_ = blinkPhaseAt(now());
    if (command_) {
        command_->render(commandFrame_, font_, phase_.characters);
        frameWidth_ = command_->cols() * kCellWidth;
        frameHeight_ = command_->rows() * kCellHeight;
        blinks_ = command_->blinks();
        cursorVisible_ = command_->cursorVisible();
        cursor_ = {cursorVisible_, command_->cursorRow(), command_->cursorCol(),
                   command_->cell(command_->cursorRow(), command_->cursorCol()).fg};
    } else if (haveScreen_) {
        if (screen_.mode != 12) {
            // The old frame goes first, so two are never held at once.
            frame_ = {};
            frame_ = packFrame(renderScreen(screen_, font_, phase_.characters).pixels, kGraphicsWidth);
        }
        frameWidth_ = frame_.width;
        frameHeight_ = frame_.height;
        blinks_ = screenBlinks(screen_);
        const int row = screen_.cursorRow, col = screen_.cursorCol;
        cursorVisible_ = screen_.cursorVisible && row >= 1 && row <= screen_.rows() && col >= 1 && col <= kTextCols;
        cursor_ = {cursorVisible_, row, col, cursorVisible_ ? kVgaPalette[screen_.cellAt(row, col).fg & 15] : 0};
    }
    refresh(false);
}

// Brings the window up to the frame and the cursor phase: only the rows that
// changed, or everything when whole or when the placement moved.
void WindowHost::refresh(bool whole) {
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;
    if (scaled_) {
        SDL_GetWindowSizeInPixels(window_, &width, &height);
    } else {
        surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->format->BytesPerPixel != 4) return;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        width = surface->w;
        height = surface->h;
    }
    const Placement place = placeScreen(width, height, frameWidth_, frameHeight_, options_.scale);
    // Where the frame is drawn in the target and where that is shown in the
    // window: under X a sharp frame is drawn at 1x for the server to scale,
    // a smoothed one at its own size for the server to copy.
    Placement drawn = place, served = place;
    if (scaled_ && place.smoothed()) {
        drawn = {0, 0, 0, place.width, place.height};
        served = {1, place.x, place.y, place.width, place.height};
    } else if (scaled_) {
        drawn = {1, 0, 0, frameWidth_, frameHeight_};
    }
    const PixelTarget target =
        scaled_ ? scaled_->buffer(drawn.width, drawn.height)
                : PixelTarget{static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4, width, height};
    const PixelLayout layout = scaled_ ? scaled_->layout()
                                       : PixelLayout{surface->format->Rshift, surface->format->Gshift,
                                                     surface->format->Bshift, surface->format->Amask};
    CursorMark wanted = cursor_;
    wanted.shown = cursorVisible_ && phase_.cursor;

    std::vector<RowSpan> bands;  // the frame's rows painted, when not all of them
    bool all = false;
    auto paint = [&](RowSpan rows) {
        paintRows(rows, drawn, target, layout);
        bands.push_back(rows);
    };
    auto cursorLines = [](const CursorMark& m) {
        const int top = (m.row - 1) * kCellHeight;
        return RowSpan{top, top + kCellHeight};
    };
    const bool moved = place != placed_;
    placed_ = place;
    const bool command = command_ != nullptr;
    const bool resized = command ? commandShown_.size() != commandFrame_.size() : shownHeight_ != frameHeight_;
    if (whole || moved || command != shownIsCommand_ || shownWidth_ != frameWidth_ || resized) {
        for (int y = 0; y < target.height; ++y)
            std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch, target.width, layout.alpha);
        drawnCursor_ = wanted;
        if (command || haveScreen_) paintRows({0, frameHeight_}, drawn, target, layout);
        all = true;
    } else {
        const PixelRect cover =
            drawnCursor_.shown ? cursorRect(drawn, drawnCursor_.row, drawnCursor_.col) : PixelRect{};
        const RowSpan band = command            ? changedRows(commandShown_, commandFrame_, frameWidth_)
                             : drawn.smoothed() ? changedRows(smoothShown_.bytes, frame_.bytes, frame_.rowBytes())
                                                : changedRowsOnTarget(frame_, drawn, target, layout, cover);
        const CursorMark old = std::exchange(drawnCursor_, wanted);
        if (!band.empty()) paint(band);
        if (old != wanted) {
            if (old.shown) paint(cursorLines(old));
            if (wanted.shown) paint(cursorLines(wanted));
        }
    }
    if (command) {
        commandShown_ = commandFrame_;
    } else {
        // A command's frames are not needed once the program's screen is back.
        std::vector<std::uint32_t>().swap(commandFrame_);
        std::vector<std::uint32_t>().swap(commandShown_);
    }
    if (!command && drawn.smoothed())
        smoothShown_ = frame_;
    else
        smoothShown_ = {};
    shownIsCommand_ = command;
    shownWidth_ = frameWidth_;
    shownHeight_ = frameHeight_;
    if ((all || !bands.empty()) && !options_.snapshotPath.empty()) writeSnapshot(target, layout, served, width, height);
    if (scaled_) {
        if (all) scaled_->showWhole(served, width, height);
        for (const RowSpan rows : bands)
            scaled_->show(drawn.smoothed() ? placedRows(drawn, rows, frameHeight_) : rows, served);
        return;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect bounds{0, 0, width, height};
    std::vector<SDL_Rect> rects;
    if (all) rects = {bounds};
    for (const RowSpan rows : bands) {
        const RowSpan shown = placedRows(place, rows, frameHeight_);
        const SDL_Rect band{place.x, place.y + shown.first, place.width, shown.last - shown.first};
        SDL_Rect visible;
        if (SDL_IntersectRect(&band, &bounds, &visible)) rects.push_back(visible);
    }
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// The frame's rows into the target at the placement, and the cursor where it falls in them.
void WindowHost::paintRows(RowSpan rows, const Placement& place, const PixelTarget& target, const PixelLayout& layout) {
    if (place.smoothed()) return smoothPaint(rows, place, target, layout);
    if (command_)
        scaleRows(commandFrame_, frameWidth_, rows, place, target, layout);
    else
        scaleRows(frame_, rows, place, target, layout);
    if (!drawnCursor_.shown) return;
    const int top = (drawnCursor_.row - 1) * kCellHeight;
    if (top + kCellHeight <= rows.first || top >= rows.last) return;
    const PixelRect r = cursorRect(place, drawnCursor_.row, drawnCursor_.col);
    const std::uint32_t c = drawnCursor_.colour;
    const std::uint32_t pixel = layout.alpha | (((c >> 16) & 0xFF) << layout.redShift) |
                                (((c >> 8) & 0xFF) << layout.greenShift) | ((c & 0xFF) << layout.blueShift);
    for (int y = std::max(0, r.y); y < std::min(target.height, r.y + r.height); ++y)
        for (int x = std::max(0, r.x); x < std::min(target.width, r.x + r.width); ++x)
            target.pixels[static_cast<std::ptrdiff_t>(y) * target.pitch + x] = pixel;
}

// The same, smoothed: the cursor is drawn into the frame's pixels before they are averaged.
void WindowHost::smoothPaint(RowSpan rows, const Placement& place, const PixelTarget& target,
                             const PixelLayout& layout) {
    const PixelRect cursor = drawnCursor_.shown ? cursorRect(Placement{1, 0, 0, frameWidth_, frameHeight_},
                                                             drawnCursor_.row, drawnCursor_.col)
                                                : PixelRect{};
    if (command_)
        smoothRows(commandFrame_, frameWidth_, rows, place, target, layout, cursor, drawnCursor_.colour);
    else
        smoothRows(frame_, rows, place, target, layout, cursor, drawnCursor_.colour);
}

// The window as it shows, width x height pixels: the surface itself, or the
// 1x frame as the X server scales it to the placement, black around it.
void WindowHost::writeSnapshot(const PixelTarget& target, const PixelLayout& layout, const Placement& place, int width,
                               int height) {
    auto shown = [&](int x, int y) -> std::uint32_t {
        if (!scaled_) return target.pixels[static_cast<std::ptrdiff_t>(y) * target.pitch + x];
        if (x < place.x || y < place.y || x >= place.x + place.width || y >= place.y + place.height) return 0;
        return target.pixels[static_cast<std::ptrdiff_t>((y - place.y) / place.scale) * target.pitch +
                             (x - place.x) / place.scale];
    };
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = shown(x, y);
            rgb.push_back(static_cast<std::uint8_t>(p >> layout.redShift));
            rgb.push_back(static_cast<std::uint8_t>(p >> layout.greenShift));
            rgb.push_back(static_cast<std::uint8_t>(p >> layout.blueShift));
        }
    try {
        writeRgbPng(options_.snapshotPath, width, height, rgb);
    } catch (const std::exception& e) {
        std::cerr << "tembrix-window: " << e.what() << "; no more snapshots\n";
        options_.snapshotPath.clear();
    }
}

std::uint64_t WindowHost::now() const { return options_.clock ? options_.clock() : SDL_GetTicks64(); }

void WindowHost::updateBlink() {
    const BlinkPhase phase = blinkPhaseAt(now());
    if (blinks_ && phase.characters != phase_.characters) {
        renderCurrent();
    } else if (cursorVisible_ && phase.cursor != phase_.cursor) {
        phase_ = phase;
        refresh(false);
    }
}

int WindowHost::waitMilliseconds() const {
    if (!blinks_ && !cursorVisible_) return kIdleWaitMs;
    const auto untilChange = millisecondsToBlinkChange(now(), cursorVisible_);
    return static_cast<int>(std::clamp<std::uint64_t>(untilChange, 1, kIdleWaitMs));
}

// Window events that do not depend on what is shown; true when handled.
bool WindowHost::handleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) throw HostClosed{};
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: throw HostClosed{};
    case SDL_WINDOWEVENT_SIZE_CHANGED: refresh(true); break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (scaled_)
            scaled_->showAgain();
        else
            SDL_UpdateWindowSurface(window_);
        break;
    default: break;
    }
    return true;
}

void WindowHost::handleProgramEvent(const SDL_Event& event) {
    if (handleWindowEvent(event)) return;
    if (event.type == SDL_KEYDOWN) {
        std::string key = keyForScancode(event.key.keysym.scancode, modifiersOf(event.key.keysym));
        if (!key.empty()) keys_.push_back(std::move(key));
    } else if (event.type == SDL_TEXTINPUT) {
        for (auto& key : keysForText(event.text.text)) keys_.push_back(std::move(key));
    } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        // A press while the keys of the last are still to come is dropped.
        if (keys_.empty()) pressAt(event.button.x, event.button.y);
    } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        held_.reset();
    }
}

// The keys of a press at a window position, on the screen last presented.
void WindowHost::pressAt(int windowX, int windowY) {
    held_.reset();
    if (!haveScreen_ || placed_.width < 1 || placed_.height < 1) return;
    if (windowX < placed_.x || windowY < placed_.y) return;
    const int x = static_cast<int>(static_cast<long long>(windowX - placed_.x) * frameWidth_ / placed_.width);
    const int y = static_cast<int>(static_cast<long long>(windowY - placed_.y) * frameHeight_ / placed_.height);
    if (x >= frameWidth_ || y >= frameHeight_) return;
    const PointerKeys press = pointerKeys(screen_, PointerPress::atPixel(x, y));
    keys_.insert(keys_.end(), press.keys.begin(), press.keys.end());
    if (press.repeat && !press.keys.empty()) held_ = std::pair{windowX, windowY};
}

std::string WindowHost::pollKey() {
    if (keyGap_) {
        // One empty poll after each key, as between two keystrokes: two keys that
        // arrive together are both acted on, not taken for a key held down.
        keyGap_ = false;
        return {};
    }
    SDL_Event event;
    // Events are taken only until a key turns up, so keys typed ahead wait in order.
    while (keys_.empty() && SDL_PollEvent(&event)) handleProgramEvent(event);
    if (keys_.empty() && SDL_WaitEventTimeout(&event, waitMilliseconds())) {
        handleProgramEvent(event);
        while (keys_.empty() && SDL_PollEvent(&event)) handleProgramEvent(event);
    }
    updateBlink();
    // A press held where it repeats (the cross hair) presses again once its keys are handled.
    if (keys_.empty() && held_) {
        const auto [x, y] = *held_;
        pressAt(x, y);
    }
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    keyGap_ = true;
    return key;
}

void WindowHost::handleCommandEvent(const SDL_Event& event, CommandScreen& screen) {
    if (handleWindowEvent(event)) return;
    if (event.type == SDL_KEYDOWN) {
        const SDL_Keysym& k = event.key.keysym;
        const int mods = terminalModifiers(k);
        if (const int key = terminalKeyForScancode(k.scancode, modifiersOf(k))) {
            screen.typeKey(key, mods);
        } else if ((mods & VTERM_MOD_CTRL) && k.sym > 0 && k.sym < 128) {
            // Control characters come with no text input.
            screen.typeCharacter(static_cast<char32_t>(k.sym), mods);
        }
    } else if (event.type == SDL_TEXTINPUT) {
        for (char32_t cp : decodeUtf8(event.text.text)) screen.typeCharacter(cp);
    }
}

void WindowHost::runSession(CommandScreen& screen, PtyProcess& process) {
    for (;;) {
        screen.feed(process.readOutput());
        const bool ended = process.ended();
        if (ended) screen.feed(process.readOutput());  // what it wrote last
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleCommandEvent(event, screen);
        if (const std::string input = screen.takeInput(); !input.empty()) process.write(input);
        if (screen.takeChanged())
            renderCurrent();
        else
            updateBlink();
        if (ended) return;
        if (process.fd() >= 0) {
            pollfd output{process.fd(), POLLIN, 0};
            poll(&output, 1, kCommandWaitMs);
        } else if (SDL_WaitEventTimeout(&event, kCommandWaitMs)) {
            handleCommandEvent(event, screen);
        }
    }
}

void WindowHost::waitForEnter() {
    renderCurrent();
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, waitMilliseconds())) {
            updateBlink();
            continue;
        }
        if (handleWindowEvent(event)) continue;
        if (event.type == SDL_KEYDOWN && keyForScancode(event.key.keysym.scancode) == std::string(1, kEnter)) return;
    }
}

void WindowHost::runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    const std::vector<std::string> command = commandToRun(argv, options_.commands);
    CommandScreen screen;
    std::string problem;
    std::unique_ptr<PtyProcess> process;
    if (command.empty()) {
        problem = "no file viewer found to show " + argv[1] + " (looked for list, $PAGER, less and more).";
    } else {
        try {
            process = std::make_unique<PtyProcess>(command, dir, screen.rows(), screen.cols(), kCommandTerm);
        } catch (const std::runtime_error& e) {
            problem = "cannot run " + command[0] + " in " + dir.string() + ": " + e.what();
        }
    }
    command_ = &screen;
    try {
        renderCurrent();
        if (process) runSession(screen, *process);
        if (!problem.empty()) {
            screen.feed("tembrix: " + problem + "\r\nPress Enter to return to tembrix. ");
            waitForEnter();
        }
    } catch (...) {
        command_ = nullptr;
        throw;
    }
    command_ = nullptr;
    keyGap_ = false;
    renderCurrent();
}

std::string WindowHost::currentDate() { return localDateText(); }

bool WindowHost::displayIsMonochrome() { return options_.monochrome; }

}  // namespace tembrix
