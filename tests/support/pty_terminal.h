#pragma once
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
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
            for (;;) {
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                bytes_ += static_cast<std::size_t>(n);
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
    int master_ = -1, slave_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    std::thread drain_;
    std::atomic<std::size_t> bytes_{0};
    std::unique_ptr<TerminalHost> host_;
};

}  // namespace tembrix::test
