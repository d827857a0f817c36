#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tembrix {

struct PcScreen;

// What a front-end does for the program: present the screen model, deliver
// keys, run external commands, tell the date and the display kind. The program
// never talks to a terminal, a window or the clock except through this.
class Host {
public:
    virtual ~Host() = default;
    // Shows the model; called when the program asks for a key and the model changed.
    virtual void present(const PcScreen& screen) = 0;
    // The next key text, or empty when none is pending. Returns soon; may sleep
    // a few milliseconds first so that an idle program does not burn a core.
    virtual std::string pollKey() = 0;
    // Runs argv (argv[0] looked up on PATH) in dir with the screen and keyboard
    // handed over; an empty argv starts an interactive command shell.
    virtual void runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir) = 0;
    // Today's date as MM-DD-YYYY.
    virtual std::string currentDate() = 0;
    // True when the display can only show one colour on black.
    virtual bool displayIsMonochrome() = 0;
};

}  // namespace tembrix

namespace tembrix {

// Thrown by a host's pollKey when no key will ever come again (the key script
// is used up, the window was closed, the terminal hung up).
struct HostClosed {};

}  // namespace tembrix
