#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/key_script.h"
#include "screen/font.h"
#include "screen/pc_screen.h"

namespace tembrix {

// What the conversion of an uploaded weather file gives the page: the line
// the page tells the user, and the conversion's summary screen, shown until
// a key as City / User shows it (none for a set converted before or a file
// that cannot be).
struct UploadConversion {
    std::string status;
    std::optional<PcScreen> summary;
};

// What the page passes to the program.
struct WebOptions {
    std::vector<ScriptKey> script;  // replayed before the keyboard's keys
    std::string date;               // MM-DD-YYYY; empty: today
    bool monochrome = false;
    // Turns an uploaded hourly weather file into a station in the working
    // directory.
    std::function<UploadConversion(const std::string& path)> convertWeather;
};

// The program in a browser page (built with emscripten): the PC screen on a
// canvas, keys from keyboard events, waits for a key handed to the browser
// through asyncify, so the program's blocking key waits stay plain calls.
// The page's script (web_page.js) draws, blinks and queues events.
class WebHost final : public Host {
public:
    WebHost(const Font& font, WebOptions options);

    void present(const PcScreen& screen) override;
    std::string pollKey() override;
    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) override;
    std::string currentDate() override;
    bool displayIsMonochrome() override;
    // Shows a screen at once: the one the program left when it ended.
    void showNow(const PcScreen& screen) { show(screen); }

private:
    struct QueuedKey {
        std::string key;
        bool repeat = false;  // from {repeat}: no empty poll before it
    };

    void show(const PcScreen& screen);
    void showPending();
    void takeEvent(bool wait);
    std::string nextKey();
    void showUntilKey(const PcScreen& screen);
    void showOver(const PcScreen& screen);
    void viewFile(const std::string& name, const std::filesystem::path& dir);
    void press(const std::string& where);

    const Font& font_;
    WebOptions options_;
    PcScreen pending_;
    PcScreen shown_;  // the screen on the canvas: its wait for presses, itself to show again
    bool havePending_ = false;
    std::deque<QueuedKey> keys_;
    bool keyGap_ = false;
};

// Tells the page that the program has ended: through Quit, or with a fatal
// error (empty when none).
void reportProgramEnd(bool quit, const std::string& error);

}  // namespace tembrix
