#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Helpers for tests that drive real windows on a virtual X display (Xvfb)
// with keys sent through XTEST (xdotool).
namespace tembrix::xtest {

// Why these tests cannot run here (Xvfb or xdotool missing), or empty.
std::string missingTools();

// A program started with its own environment and working directory.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::filesystem::path& dir = ".", int keepFd = -1);
    ~Child();  // kills a child that still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    // The exit status once ended within the timeout, else nothing.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    bool running();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// A virtual X display of the given size, for the life of the object.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    const std::string& name() const { return name_; }  // ":N"
    // Runs xdotool with these arguments and returns what it printed.
    std::string xdotool(const std::string& args) const;
    // The id of the first window named exactly title, waiting up to 10 s; 0 if none.
    unsigned long findWindow(const std::string& title) const;
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool requestClose(unsigned long window) const;
    // The window's pixels as the X server holds them (XGetImage).
    std::optional<struct RgbImage> capture(unsigned long window) const;

private:
    std::unique_ptr<Child> server_;
    std::string name_;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel
    std::uint32_t at(int x, int y) const;
    bool operator==(const RgbImage&) const = default;
};

std::optional<RgbImage> readPng(const std::filesystem::path& path);
// The window an image shows in: black, the image scaled by a whole factor and centred.
RgbImage framed(const RgbImage& screen, int windowWidth, int windowHeight, int scale);
// The window an image shows in smoothed to fill it: black, the image at the
// largest real scale that fits, centred, each pixel the mean of the image
// pixels it covers (weighted by the part covered).
RgbImage smoothedInWindow(const RgbImage& screen, int windowWidth, int windowHeight);
// The largest difference of one channel of one pixel; -1 for images of different sizes.
int largestChannelDifference(const RgbImage& a, const RgbImage& b);
// "same", or how many pixels differ and where the first is.
std::string difference(const RgbImage& actual, const RgbImage& expected);
// Reads the snapshot until it satisfies done or the timeout passes; the last image read.
std::optional<RgbImage> waitForSnapshot(const std::filesystem::path& path,
                                        const std::function<bool(const RgbImage&)>& done,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(20));

// CPU time (user + system) the process has used, in seconds.
double cpuSeconds(pid_t pid);

}  // namespace tembrix::xtest
