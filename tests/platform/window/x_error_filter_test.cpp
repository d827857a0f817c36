// X errors on the window's connections: an event that cannot reach a window
// already gone (SDL's wake-up racing the close) is no fault; anything else is.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "platform/window/x_display.h"
#include "platform/window/x_error_filter.h"

namespace tembrix {
namespace {

enum class Request { SendEvent, MapWindow };

// Makes a window, destroys it, then asks the X server to use it and waits
// for the answer, as a second connection of the same program would.
void useGoneWindow(const std::string& displayName, Request request) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) _exit(3);
    auto load = [&](const char* name) {
        void* f = dlsym(lib, name);
        if (!f) _exit(3);
        return f;
    };
    auto open = reinterpret_cast<Display* (*)(const char*)>(load("XOpenDisplay"));
    auto create = reinterpret_cast<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                              unsigned long)>(load("XCreateSimpleWindow"));
    auto destroy = reinterpret_cast<int (*)(Display*, Window)>(load("XDestroyWindow"));
    auto send = reinterpret_cast<int (*)(Display*, Window, int, long, XEvent*)>(load("XSendEvent"));
    auto map = reinterpret_cast<int (*)(Display*, Window)>(load("XMapWindow"));
    auto sync = reinterpret_cast<int (*)(Display*, int)>(load("XSync"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(load("XCloseDisplay"));
    Display* d = open(displayName.c_str());
    if (!d) _exit(4);
    const Window gone = create(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    destroy(d, gone);
    if (request == Request::SendEvent) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = gone;
        event.xclient.format = 8;
        send(d, gone, False, NoEventMask, &event);
    } else {
        map(d, gone);
    }
    sync(d, False);
    closeDisplay(d);
}

struct Case {
    const char* what;
    Request request;
    bool filtered;        // a filter lives while the request is answered
    bool filteredBefore;  // a filter lived and ended before
    int exitCode;
    const char* stderrPattern;
};

const Case kCases[] = {
    {"an event for a gone window is ignored", Request::SendEvent, true, false, 0, ""},
    {"without the filter that error ends the program", Request::SendEvent, false, false, 1, "X_SendEvent"},
    {"a filter that ended leaves the error fatal again", Request::SendEvent, false, true, 1, "X_SendEvent"},
    {"another request on a gone window stays fatal", Request::MapWindow, true, false, 1, "X_MapWindow"},
};

TEST(XErrorFilterDeathTest, IgnoresOnlyEventsForWindowsAlreadyGone) {
    if (const std::string missing = xtest::missingTools(); !missing.empty())
        GTEST_SKIP() << "no virtual display: " << missing;
    xtest::VirtualDisplay display(200, 200);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                if (c.filteredBefore) {
                    XErrorFilter ended;
                }
                std::optional<XErrorFilter> filter;
                if (c.filtered) filter.emplace();
                useGoneWindow(display.name(), c.request);
                _exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), c.stderrPattern);
    }
}

}  // namespace
}  // namespace tembrix
