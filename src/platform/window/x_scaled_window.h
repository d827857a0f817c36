#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window/window_frame.h"

struct SDL_Window;

namespace tembrix {

// An X window whose frame is drawn at 1x in a buffer of the program's and
// scaled by the X server (RENDER, nearest pixel) onto the window: the program
// holds one frame-sized buffer in place of a window-sized surface, 4.8 MiB at
// twice the size. Xlib and libXrender are loaded at run time, as SDL loads
// Xlib, so the program runs where they are missing.
class XScaledWindow {
public:
    // Nothing unless the window is an X window on a server with RENDER 0.6
    // (transforms and filters) and 32-bit pixels with 8-bit colours.
    static std::unique_ptr<XScaledWindow> open(SDL_Window* window);
    ~XScaledWindow();
    XScaledWindow(const XScaledWindow&) = delete;
    XScaledWindow& operator=(const XScaledWindow&) = delete;

    const PixelLayout& layout() const { return layout_; }
    // The buffer for a frame of this size; its pixels are undefined after a change of size.
    PixelTarget buffer(int width, int height);
    // Sends the buffer's rows to the server and shows them scaled at the placement.
    void show(RowSpan rows, const Placement& place);
    // Sends the whole buffer and shows it in a window of this size, black around it.
    void showWhole(const Placement& place, int windowWidth, int windowHeight);
    // Shows the window again from what the server holds (its contents were lost).
    void showAgain();

private:
    struct Server;  // the X connection, the functions loaded and the server's resources
    explicit XScaledWindow(std::unique_ptr<Server> server);
    void send(RowSpan rows);
    void composite(RowSpan rows, const Placement& place);

    std::unique_ptr<Server> server_;
    PixelLayout layout_;
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    Placement place_;  // of the last whole show, in a window of this size
    int windowWidth_ = 0;
    int windowHeight_ = 0;
};

}  // namespace tembrix
