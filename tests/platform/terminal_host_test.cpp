// The terminal host on a pseudo-terminal: what the keyboard bytes become.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <ctime>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/terminal/terminal_host.h"
#include "screen/font.h"

namespace tembrix {
namespace {

class PtyHost {
public:
    PtyHost() {
        std::setlocale(LC_CTYPE, "C.UTF-8");  // as the program's main sets it
        winsize ws{25, 80, 0, 0};
        openpty(&master_, &slave_, nullptr, nullptr, &ws);
        out_ = fdopen(dup(slave_), "w");
        in_ = fdopen(dup(slave_), "r");
        drain_ = std::thread([this] {
            char buffer[8192];
            while (read(master_, buffer, sizeof buffer) > 0) {
            }
        });
        TerminalOptions options;
        options.out = out_;
        options.in = in_;
        options.term = "xterm-256color";
        host_ = std::make_unique<TerminalHost>(font_, options);
    }
    ~PtyHost() {
        host_.reset();
        std::fclose(out_);
        std::fclose(in_);
        close(slave_);
        drain_.join();
        close(master_);
    }
    TerminalHost& host() { return *host_; }
    void type(const std::string& bytes) const { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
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

private:
    Font font_;
    int master_ = -1, slave_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    std::thread drain_;
    std::unique_ptr<TerminalHost> host_;
};

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(TerminalHost, KeySequencesBecomeOneKeyEach) {
    PtyHost pty;
    const std::pair<const char*, std::string> cases[] = {
        {"\033OA", ext('H')},   {"\033OD", ext('K')}, {"\033OP", ext(59)}, {"\033[21~", ext(68)},
        {"\033[3~", ext(83)},   {"\033OH", ext(71)},  {"\033[6~", ext(81)}, {"\r", "\r"},
        {"\177", "\b"},         {"H", "H"},           {"\xC3\xA9", "\x82"},
    };
    for (const auto& [bytes, key] : cases) {
        pty.type(bytes);
        EXPECT_EQ(pty.nextKey(1000), key) << "bytes " << bytes + 1;
        EXPECT_EQ(pty.host().pollKey(), "") << "after " << bytes + 1;
    }
}

TEST(TerminalHost, EscapeAloneArrivesQuicklyAndArrowsAreNeverEscapePlusLetters) {
    PtyHost pty;
    pty.type("\033");
    double elapsed = 0;
    EXPECT_EQ(pty.nextKey(2000, &elapsed), "\033");
    std::printf("Esc delivered after %.1f ms\n", elapsed);
    EXPECT_LT(elapsed, 150.0);  // 25 ms of ESCDELAY plus one poll; loose for loaded machines
    // An arrow whose bytes arrive in two reads is still one key.
    pty.type("\033");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pty.type("OB");
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pty.host().pollKey(), "");
}

TEST(TerminalHost, TwoEqualKeysArrivingTogetherAreTwoKeystrokes) {
    PtyHost pty;
    pty.type("\033OB\033OB");
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
    EXPECT_EQ(pty.host().pollKey(), "");  // the gap between two keystrokes
    EXPECT_EQ(pty.nextKey(1000), ext('P'));
}

TEST(TerminalHost, ReportsTheLocalDate) {
    PtyHost pty;
    const std::time_t now = std::time(nullptr);
    char expected[16];
    std::strftime(expected, sizeof expected, "%m-%d-%Y", std::localtime(&now));
    EXPECT_EQ(pty.host().currentDate(), expected);
    EXPECT_FALSE(pty.host().displayIsMonochrome());
}

}  // namespace
}  // namespace tembrix
