#include "platform/window/x_display.h"

#include <dlfcn.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

extern char** environ;

// The windows these tests open in-process bring in libdbus, whose read buffer
// LeakSanitizer would report at exit (see fixtures/window/lsan.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace tembrix::xtest {

namespace {

using Clock = std::chrono::steady_clock;

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

std::string missingTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!onPath(tool)) missing += std::string(missing.empty() ? "" : " and ") + tool;
    return missing.empty() ? "" : missing + " not installed (Debian packages xvfb, xdotool)";
}

// An empty value in env removes the variable.
Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::filesystem::path& dir, int keepFd) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos && env.count(entry.substr(0, eq))) continue;
        envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = argv;
    for (auto& s : argStrings) args.push_back(s.data());
    args.push_back(nullptr);
    const std::string dirText = dir.string();
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(dirText.c_str()) != 0) _exit(126);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (!waitExit(std::chrono::seconds(3))) {
        kill(pid_, SIGKILL);
        waitExit(std::chrono::seconds(3));
    }
}

std::optional<int> Child::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (reaped_ || Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Child::running() {
    if (reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

VirtualDisplay::VirtualDisplay(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]),
                                                               "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                                      std::map<std::string, std::string>{}, ".", ready[1]);
    close(ready[1]);
    // Xvfb writes its display number there once it accepts clients.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(ready[0], &c, 1) != 1) break;
        number += c;
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
    TEMBRIX_GCC12_RESTRICT_OFF
    name_ = ":" + number.substr(0, number.find('\n'));
    TEMBRIX_GCC12_RESTRICT_ON
}

std::string VirtualDisplay::xdotool(const std::string& args) const {
    const std::string command = "DISPLAY=" + name_ + " xdotool " + args + " 2>&1";
    return test::commandOutput(command);
}

unsigned long VirtualDisplay::findWindow(const std::string& title) const {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        const std::string out = xdotool("search --name '^" + title + "$'");
        if (!out.empty() && std::isdigit(static_cast<unsigned char>(out[0]))) return std::stoul(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

// Xlib is loaded at run time: SDL loads it too, and the tests need no link option for it.
bool VirtualDisplay::requestClose(unsigned long window) const {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, int)>(dlsym(lib, "XInternAtom"));
    auto send = reinterpret_cast<int (*)(Display*, Window, int, long, XEvent*)>(dlsym(lib, "XSendEvent"));
    auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(lib, "XSync"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    bool sent = false;
    if (open && atom && send && sync && closeDisplay) {
        if (Display* d = open(name_.c_str())) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            sent = send(d, window, False, NoEventMask, &event) != 0;
            sync(d, False);
            closeDisplay(d);
        }
    }
    dlclose(lib);
    return sent;
}

std::optional<RgbImage> VirtualDisplay::capture(unsigned long window) const {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return std::nullopt;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto attributes =
        reinterpret_cast<int (*)(Display*, Window, XWindowAttributes*)>(dlsym(lib, "XGetWindowAttributes"));
    auto getImage = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
        dlsym(lib, "XGetImage"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    std::optional<RgbImage> out;
    Display* d = open && attributes && getImage && closeDisplay ? open(name_.c_str()) : nullptr;
    XWindowAttributes a{};
    if (d && attributes(d, window, &a)) {
        if (XImage* image = getImage(d, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                     ~0UL, ZPixmap)) {
            if (image->bits_per_pixel == 32) {
                auto shift = [](unsigned long mask) {
                    int s = 0;
                    while (mask && !(mask & 1)) {
                        mask >>= 1;
                        ++s;
                    }
                    return s;
                };
                RgbImage rgb{a.width, a.height, {}};
                rgb.rgb.reserve(static_cast<std::size_t>(a.width) * a.height * 3);
                for (int y = 0; y < a.height; ++y)
                    for (int x = 0; x < a.width; ++x) {
                        std::uint32_t p;
                        std::memcpy(&p, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4,
                                    4);
                        rgb.rgb.push_back(static_cast<std::uint8_t>(p >> shift(image->red_mask)));
                        rgb.rgb.push_back(static_cast<std::uint8_t>(p >> shift(image->green_mask)));
                        rgb.rgb.push_back(static_cast<std::uint8_t>(p >> shift(image->blue_mask)));
                    }
                out = std::move(rgb);
            }
            image->f.destroy_image(image);
        }
    }
    if (d) closeDisplay(d);
    dlclose(lib);
    return out;
}

std::uint32_t RgbImage::at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

std::optional<RgbImage> readPng(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

RgbImage framed(const RgbImage& screen, int windowWidth, int windowHeight, int scale) {
    RgbImage out{windowWidth, windowHeight,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(windowWidth) * windowHeight * 3, 0)};
    const int left = (windowWidth - screen.width * scale) / 2;
    const int top = (windowHeight - screen.height * scale) / 2;
    for (int y = 0; y < screen.height * scale; ++y)
        for (int x = 0; x < screen.width * scale; ++x) {
            const int wx = left + x, wy = top + y;
            if (wx < 0 || wy < 0 || wx >= windowWidth || wy >= windowHeight) continue;
            const std::size_t from = (static_cast<std::size_t>(y / scale) * screen.width + x / scale) * 3;
            const std::size_t to = (static_cast<std::size_t>(wy) * windowWidth + wx) * 3;
            for (int c = 0; c < 3; ++c) out.rgb[to + c] = screen.rgb[from + c];
        }
    return out;
}

RgbImage smoothedInWindow(const RgbImage& screen, int windowWidth, int windowHeight) {
    RgbImage out{windowWidth, windowHeight,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(windowWidth) * windowHeight * 3, 0)};
    const double scale = std::min(windowWidth / 640.0, windowHeight / 480.0);
    const int width = static_cast<int>(std::lround(screen.width * scale));
    const int height = static_cast<int>(std::lround(screen.height * scale));
    const int left = (windowWidth - width) / 2, top = (windowHeight - height) / 2;
    // The overlap of [a0, a1) with the image pixel [p, p + 1).
    auto overlap = [](double a0, double a1, int p) {
        return std::max(0.0, std::min(a1, p + 1.0) - std::max(a0, double(p)));
    };
    for (int y = 0; y < height; ++y) {
        const double y0 = double(y) * screen.height / height, y1 = double(y + 1) * screen.height / height;
        for (int x = 0; x < width; ++x) {
            const double x0 = double(x) * screen.width / width, x1 = double(x + 1) * screen.width / width;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int sy = static_cast<int>(y0); sy < std::min(screen.height, static_cast<int>(std::ceil(y1))); ++sy)
                for (int sx = static_cast<int>(x0); sx < std::min(screen.width, static_cast<int>(std::ceil(x1)));
                     ++sx) {
                    const double part = overlap(y0, y1, sy) * overlap(x0, x1, sx);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += part * screen.rgb[(static_cast<std::size_t>(sy) * screen.width + sx) * 3 + c];
                    area += part;
                }
            const std::size_t to = (static_cast<std::size_t>(top + y) * windowWidth + left + x) * 3;
            for (int c = 0; c < 3; ++c) out.rgb[to + c] = static_cast<std::uint8_t>(std::lround(sum[c] / area));
        }
    }
    return out;
}

int largestChannelDifference(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) largest = std::max(largest, std::abs(a.rgb[i] - b.rgb[i]));
    return largest;
}

std::string difference(const RgbImage& actual, const RgbImage& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
               std::to_string(expected.width) + "x" + std::to_string(expected.height);
    long count = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.at(x, y) != expected.at(x, y)) {
                if (count++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, " first at (%d,%d): %06X, expected %06X", x, y, actual.at(x, y),
                                  expected.at(x, y));
                    first = text;
                }
            }
    return count == 0 ? "same" : std::to_string(count) + " pixels differ," + first;
}

std::optional<RgbImage> waitForSnapshot(const std::filesystem::path& path,
                                        const std::function<bool(const RgbImage&)>& done,
                                        std::chrono::milliseconds timeout) {
    std::optional<RgbImage> last;
    const auto deadline = Clock::now() + timeout;
    do {
        if (auto image = readPng(path)) {
            last = std::move(image);
            if (done(*last)) return last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    } while (Clock::now() < deadline);
    return last;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields 3.. follow the command name; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace tembrix::xtest
