#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/local_date.h"
#include "platform/web/page_text.h"
#include "platform/web/web_keys.h"
#include "screen/screen_image.h"
#include "ui/pointer_map.h"

// The page's side of the host, in web_page.js.
// clang-format off
EM_JS(void, web_show, (const std::uint8_t* on, const std::uint8_t* off, int width, int height,
                       int cursorShown, int cursorRow, int cursorCol, int cursorColour, const char* text, int wait), {
    Module.tembrixPage.show(on, off, width, height, cursorShown, cursorRow, cursorCol, cursorColour,
                            UTF8ToString(text), wait);
});
EM_JS(int, web_take_event, (char* buffer, int size), {
    return Module.tembrixPage.takeEvent(buffer, size);
});
EM_JS(int, web_wait_event, (char* buffer, int size), {
    return Asyncify.handleSleep(function(wakeUp) {
        Module.tembrixPage.waitEvent(function() { wakeUp(Module.tembrixPage.takeEvent(buffer, size)); });
    });
});
EM_JS(void, web_report, (const char* text), {
    Module.tembrixPage.report(UTF8ToString(text));
});
EM_JS(void, web_program_ended, (int quit, const char* error), {
    Module.tembrixPage.programEnded(quit != 0, UTF8ToString(error));
});
// clang-format on

namespace tembrix {

namespace {

constexpr int kEventBytes = 4096;

bool screenBlinks(const PcScreen& screen) {
    return screen.mode != 12 &&
           std::any_of(screen.text.begin(), screen.text.end(), [](const Cell& c) { return c.blink; });
}

}  // namespace

WebHost::WebHost(const Font& font, WebOptions options) : font_(font), options_(std::move(options)) {
    for (const ScriptKey& k : options_.script)
        if (!k.snap) keys_.push_back({k.key, k.repeat});
}

void WebHost::present(const PcScreen& screen) {
    pending_ = screen;
    havePending_ = true;
}

// Drawn only when the program is about to wait, so a replayed script does
// not draw every screen it passes.
void WebHost::showPending() {
    if (!havePending_) return;
    havePending_ = false;
    show(pending_);
}

void WebHost::show(const PcScreen& screen) {
    const IndexedImage on = renderScreen(screen, font_, true);
    IndexedImage off;
    if (screenBlinks(screen)) off = renderScreen(screen, font_, false);
    const int row = screen.cursorRow, col = screen.cursorCol;
    const bool cursor = screen.cursorVisible && row >= 1 && row <= screen.rows() && col >= 1 && col <= kTextCols;
    web_show(on.pixels.data(), off.pixels.empty() ? nullptr : off.pixels.data(), on.width, on.height, cursor, row, col,
             cursor ? screen.cellAt(row, col).fg & 15 : 0, screenText(screen).c_str(),
             static_cast<int>(screen.wait.kind));
    shown_ = screen;
}

// A press on the canvas, at a pixel of the screen shown, becomes the keys it
// stands for; one that comes while the keys of the last are still queued is
// dropped, since it was aimed at a screen that is about to change.
void WebHost::press(const std::string& where) {
    const auto comma = where.find(',');
    if (comma == std::string::npos || !keys_.empty()) return;
    const int x = std::atoi(where.substr(0, comma).c_str());
    const int y = std::atoi(where.substr(comma + 1).c_str());
    for (std::string& key : pointerKeys(shown_, PointerPress::atPixel(x, y)).keys) keys_.push_back({std::move(key)});
}

// One event of the page: a key ('k' and the browser's key name), a press on
// the screen ('p' and "x,y" in its pixels) or an uploaded weather file to
// convert ('w' and its path). With wait, the program sleeps until the page
// has one.
void WebHost::takeEvent(bool wait) {
    std::string event(kEventBytes, '\0');
    const int length = wait ? web_wait_event(event.data(), kEventBytes) : web_take_event(event.data(), kEventBytes);
    if (length <= 0) return;
    event.resize(static_cast<std::size_t>(length));
    const std::string body = event.substr(1);
    if (event[0] == 'k') {
        std::string key = keyForBrowserKey(body);
        if (!key.empty()) keys_.push_back({std::move(key)});
    } else if (event[0] == 'p') {
        press(body);
    } else if (event[0] == 'w' && options_.convertWeather) {
        const UploadConversion done = options_.convertWeather(body);
        web_report(done.status.c_str());
        if (done.summary) showOver(*done.summary);
    }
}

std::string WebHost::pollKey() {
    if (keyGap_) {
        // One empty poll after each key, as between two keystrokes, unless
        // the next key is the same key held down.
        keyGap_ = false;
        if (keys_.empty() || !keys_.front().repeat) return {};
    }
    if (keys_.empty()) takeEvent(false);
    while (keys_.empty()) {
        showPending();
        takeEvent(true);
    }
    std::string key = std::move(keys_.front().key);
    keys_.pop_front();
    keyGap_ = true;
    return key;
}

// The next key, for the page's own screens.
std::string WebHost::nextKey() {
    while (keys_.empty()) takeEvent(true);
    std::string key = std::move(keys_.front().key);
    keys_.pop_front();
    return key;
}

void WebHost::showUntilKey(const PcScreen& screen) {
    show(screen);
    nextKey();
}

// A screen of the page's own over the program's until a key, then the
// program's screen again as it was: the program itself waits on.
void WebHost::showOver(const PcScreen& screen) {
    showPending();
    const PcScreen under = shown_;
    showUntilKey(screen);
    show(under);
}

void WebHost::viewFile(const std::string& name, const std::filesystem::path& dir) {
    const std::filesystem::path path =
        std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : dir / name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in) {
        showUntilKey(noticeScreen({"Cannot open " + name + ".", "", "Press any key to return to tembrix."}));
        return;
    }
    TextViewer viewer(path.filename().string(), bytes.str());
    do show(viewer.screen());
    while (viewer.press(nextKey()));
}

void WebHost::runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    showPending();
    if (argv.empty()) {
        showUntilKey(noticeScreen({"The browser has no command shell, so Dos has nothing to start here.", "",
                                   "Files are added and downloaded with the buttons beside the screen.", "",
                                   "Press any key to return to tembrix."}));
    } else if (argv.size() == 2 && argv[0] == "list") {
        viewFile(argv[1], dir);
    } else {
        showUntilKey(
            noticeScreen({"The browser cannot run " + argv[0] + ".", "", "Press any key to return to tembrix."}));
    }
    keyGap_ = false;
}

std::string WebHost::currentDate() { return options_.date.empty() ? localDateText() : options_.date; }

bool WebHost::displayIsMonochrome() { return options_.monochrome; }

void reportProgramEnd(bool quit, const std::string& error) { web_program_ended(quit, error.c_str()); }

}  // namespace tembrix
