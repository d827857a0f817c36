#include "platform/window/window_host.h"

#include <SDL.h>
#include <poll.h>
#include <vterm_keycodes.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/window/command_screen.h"
#include "platform/window/pty_process.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_snapshot.h"
#include "screen/keys.h"
#include "screen/screen_image.h"

namespace tembrix {

namespace {

constexpr int kIdleWaitMs = 15;     // an idle program wakes about 65 times a second
constexpr int kCommandWaitMs = 10;  // between looks at a command's output
constexpr const char* kCommandTerm = "xterm-256color";

[[noreturn]] void sdlFailure(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError() + " (tembrix-window needs a desktop, or Xvfb)");
}

std::uint64_t now() { return SDL_GetTicks64(); }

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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) sdlFailure("cannot open a window");
    SDL_Rect usable{0, 0, kGraphicsWidth, kGraphicsHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kGraphicsWidth, kGraphicsHeight};
    const int scale = fittingScale(usable.w, usable.h);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kGraphicsWidth * scale, kGraphicsHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        SDL_Quit();
        sdlFailure("cannot open a window");
    }
    SDL_SetWindowMinimumSize(window_, kGraphicsWidth, kGraphicsHeight);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kGraphicsWidth,
                                     kGraphicsHeight);
    if (!texture_) {
        const std::string error = SDL_GetError();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("cannot draw in the window: " + error);
    }
    SDL_StartTextInput();
    argb_.assign(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight, 0xFF000000u);
    upload(kGraphicsWidth, kGraphicsHeight);
    redraw();
}

WindowHost::~WindowHost() {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WindowHost::present(const PcScreen& screen) {
    screen_ = screen;
    haveScreen_ = true;
    if (!command_) renderCurrent();
}

// Draws what is shown now (the program's screen or a command's) in the current blink phase.
void WindowHost::renderCurrent() {
    phase_ = blinkPhaseAt(now());
    if (command_) {
        command_->render(argb_, font_, phase_.characters);
        upload(command_->cols() * kCellWidth, command_->rows() * kCellHeight);
        blinks_ = command_->blinks();
        cursorShown_ = command_->cursorVisible();
        cursorRow_ = command_->cursorRow();
        cursorCol_ = command_->cursorCol();
        cursorColour_ = command_->cell(cursorRow_, cursorCol_).fg;
    } else if (haveScreen_) {
        const IndexedImage image = renderScreen(screen_, font_, phase_.characters);
        expandToArgb(image, argb_);
        upload(image.width, image.height);
        blinks_ = screenBlinks(screen_);
        cursorShown_ = screen_.cursorVisible && screen_.cursorRow >= 1 && screen_.cursorRow <= screen_.rows() &&
                       screen_.cursorCol >= 1 && screen_.cursorCol <= kTextCols;
        cursorRow_ = screen_.cursorRow;
        cursorCol_ = screen_.cursorCol;
        cursorColour_ = cursorShown_ ? kVgaPalette[screen_.cellAt(cursorRow_, cursorCol_).fg & 15] : 0;
    }
    redraw();
}

void WindowHost::upload(int width, int height) {
    imageWidth_ = width;
    imageHeight_ = height;
    const SDL_Rect area{0, 0, width, height};
    SDL_UpdateTexture(texture_, &area, argb_.data(), width * static_cast<int>(sizeof(std::uint32_t)));
}

// Shows the uploaded image, placed and with the cursor; no new rendering.
void WindowHost::redraw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Placement place = placeScreen(width, height, imageWidth_, imageHeight_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect source{0, 0, imageWidth_, imageHeight_};
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer_, texture_, &source, &target);
    if (cursorShown_ && phase_.cursor) {
        const PixelRect r = cursorRect(place, cursorRow_, cursorCol_);
        const SDL_Rect cursor{r.x, r.y, r.width, r.height};
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(cursorColour_ >> 16), static_cast<Uint8>(cursorColour_ >> 8),
                               static_cast<Uint8>(cursorColour_), 255);
        SDL_RenderFillRect(renderer_, &cursor);
    }
    if (!options_.snapshotPath.empty()) writeSnapshot();
    SDL_RenderPresent(renderer_);
}

void WindowHost::writeSnapshot() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    try {
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) != 0)
            throw std::runtime_error(std::string("cannot read the window: ") + SDL_GetError());
        writeRgbPng(options_.snapshotPath, width, height, rgb);
    } catch (const std::exception& e) {
        std::cerr << "tembrix-window: " << e.what() << "; no more snapshots\n";
        options_.snapshotPath.clear();
    }
}

void WindowHost::updateBlink() {
    const BlinkPhase phase = blinkPhaseAt(now());
    if (blinks_ && phase.characters != phase_.characters) {
        renderCurrent();
    } else if (cursorShown_ && phase.cursor != phase_.cursor) {
        phase_ = phase;
        redraw();
    }
}

int WindowHost::waitMilliseconds() const {
    if (!blinks_ && !cursorShown_) return kIdleWaitMs;
    const auto untilChange = millisecondsToBlinkChange(now(), cursorShown_);
    return static_cast<int>(std::clamp<std::uint64_t>(untilChange, 1, kIdleWaitMs));
}

// Window events that do not depend on what is shown; true when handled.
bool WindowHost::handleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) throw HostClosed{};
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE: throw HostClosed{};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: redraw(); break;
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
    }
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
        if (screen.takeChanged()) renderCurrent();
        else updateBlink();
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

std::string WindowHost::currentDate() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

bool WindowHost::displayIsMonochrome() { return options_.noColor; }

}  // namespace tembrix
