#pragma once

namespace tembrix {

// While it lives, an X error saying an event could not be sent because its
// window is gone is ignored instead of ending the program; every other X
// error goes on to the handler it replaced (by default: print and exit 1).
// SDL wakes its own event wait by sending an event to the window over a
// second X connection, and when the window is closed that event can reach
// the X server after the window was destroyed.
class XErrorFilter {
public:
    XErrorFilter();  // does nothing without libX11
    ~XErrorFilter();
    XErrorFilter(const XErrorFilter&) = delete;
    XErrorFilter& operator=(const XErrorFilter&) = delete;

private:
    void* lib_ = nullptr;
};

}  // namespace tembrix
