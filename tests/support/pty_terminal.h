#pragma once
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/terminal_host.h"
#include "screen/font.h"

namespace tembrix::test {

// The terminal front-end's host on a pseudo-terminal of cols x rows cells of
// 8 x 16 pixels, as the tests and the benchmarks drive it: what the host
// writes is drained and counted, type() is the keyboard.
class PtyTerminal {
public:
    explicit PtyTerminal(int cols = 80, int rows = 25, GraphicsMode graphics = GraphicsMode::Symbols) {
        std::setlocale(LC_CTYPE, "C.UTF-8");  // as the program's main sets it
        winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols),
                   static_cast<unsigned short>(cols * 8), static_cast<unsigned short>(rows * 16)};
        openpty(&master_, &slave_, nullptr, nullptr, &ws);
        out_ = fdopen(dup(slave_), "w");
        in_ = fdopen(dup(slave_), "r");
        drain_ = std::thread([this] {
            char buffer[65536];
            std::string tail;  // the end of the last read, for a request split across two
            for (;;) {
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                bytes_ += static_cast<std::size_t>(n);
                std::lock_guard<std::mutex> lock(mutex_);
                if (recording_) output_.append(buffer, static_cast<std::size_t>(n));
                tail.append(buffer, static_cast<std::size_t>(n));
                // Each device attributes request is answered, after the answers to what came before it.
                for (std::size_t at; (at = tail.find("\033[c")) != std::string::npos; tail.erase(0, at + 3))
                    if (!answers_.empty()) type(answers_);
                if (resizes_) resizeAsAsked(tail);
                if (tail.size() > 16) tail.erase(0, tail.size() - 16);
            }
        });
        TerminalOptions options;
        options.out = out_;
        options.in = in_;
        options.term = "xterm-256color";
        options.graphics = graphics;
        host_ = std::make_unique<TerminalHost>(defaultFont(), options);
    }
    ~PtyTerminal() {
        host_.reset();
        std::fclose(out_);
        std::fclose(in_);
        close(slave_);
        drain_.join();
        close(master_);
    }
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    TerminalHost& host() { return *host_; }

    // What the terminal answers to each device attributes request (and the
    // queries sent with it); empty: nothing, as a terminal that ignores them.
    void answerQueriesWith(const std::string& answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_ = answers;
    }
    // Whether the terminal takes the size the host asks for (CSI 8 ; rows ; cols t).
    void allowResizing(bool allow) {
        std::lock_guard<std::mutex> lock(mutex_);
        resizes_ = allow;
    }
    // Ends the host, as the program's end does; what it writes stays readable.
    void closeHost() { host_.reset(); }
    int rows() const {
        winsize ws{};
        ioctl(master_, TIOCGWINSZ, &ws);
        return ws.ws_row;
    }
    // Keeps what the host writes from now on.
    void record() {
        std::lock_guard<std::mutex> lock(mutex_);
        recording_ = true;
        output_.clear();
    }
    std::string output() {
        bytes();
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }

    // Keyboard bytes as the terminal would send them; false when not all went.
    bool type(const std::string& bytes) const {
        return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // The first key within timeoutMs, and how long it took.
    std::string nextKey(int timeoutMs, double* elapsedMs = nullptr) {
        const auto start = std::chrono::steady_clock::now();
        std::string key;
        while (key.empty()) {
            key = host_->pollKey();
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) break;
        }
        if (elapsedMs)
            *elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return key;
    }

    // Bytes written so far, once the reader has caught up.
    std::size_t bytes() {
        std::size_t seen = 0;
        do {
            seen = bytes_;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } while (seen != bytes_);
        return seen;
    }

private:
    // Takes each size request in `tail` and drops it from there.
    void resizeAsAsked(std::string& tail) {
        for (std::size_t at; (at = tail.find("\033[8;")) != std::string::npos;) {
            const std::size_t end = tail.find('t', at);
            if (end == std::string::npos) return;
            int rows = 0, cols = 0;
            if (std::sscanf(tail.c_str() + at, "\033[8;%d;%dt", &rows, &cols) == 2 && rows > 0 && cols > 0) {
                winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols),
                           static_cast<unsigned short>(cols * 8), static_cast<unsigned short>(rows * 16)};
                ioctl(master_, TIOCSWINSZ, &ws);
            }
            tail.erase(0, end + 1);
        }
    }

    int master_ = -1, slave_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    std::thread drain_;
    std::atomic<std::size_t> bytes_{0};
    std::mutex mutex_;
    std::string answers_ = "\033[?62;4c";
    bool recording_ = false;
    bool resizes_ = false;
    std::string output_;
    std::unique_ptr<TerminalHost> host_;
};

}  // namespace tembrix::test
