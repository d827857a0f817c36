#include "platform/terminal/graphics_detect.h"

#include <chafa.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/terminal/terminal_replies.h"

namespace tembrix {

std::optional<GraphicsMode> parseGraphicsMode(std::string_view value) {
    std::string name(value);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "symbols") return GraphicsMode::Symbols;
    if (name == "sixel") return GraphicsMode::Sixel;
    if (name == "kitty") return GraphicsMode::Kitty;
    if (name == "iterm") return GraphicsMode::Iterm;
    return std::nullopt;
}

const char* graphicsModeName(GraphicsMode mode) {
    switch (mode) {
    case GraphicsMode::Sixel: return "sixel";
    case GraphicsMode::Kitty: return "kitty";
    case GraphicsMode::Iterm: return "iterm";
    case GraphicsMode::Symbols: break;
    }
    return "symbols";
}

bool da1ReportsSixel(std::string_view reply) {
    const auto start = reply.find("\033[?");
    if (start == std::string_view::npos) return false;
    const auto end = reply.find('c', start);
    if (end == std::string_view::npos) return false;
    std::string_view params = reply.substr(start + 3, end - start - 3);
    while (!params.empty()) {
        const auto semi = params.find(';');
        if (params.substr(0, semi) == "4") return true;
        if (semi == std::string_view::npos) break;
        params.remove_prefix(semi + 1);
    }
    return false;
}

GraphicsMode chooseGraphicsMode(const GraphicsClues& clues) {
    if (auto forced = parseGraphicsMode(clues.override)) return *forced;
    if (clues.kitty) return GraphicsMode::Kitty;
    if (clues.iterm) return GraphicsMode::Iterm;
    if (clues.sixel || da1ReportsSixel(clues.da1Reply)) return GraphicsMode::Sixel;
    return GraphicsMode::Symbols;
}

namespace {

constexpr long long kCutOffAnswerMs = 1000;  // more time for an answer the timeout cut off

long long nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

DeviceAttributesAnswer queryDeviceAttributes(int fd, int timeoutMs) {
    termios saved{};
    if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return {};
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    std::string bytes;
    TerminalReplies replies;
    if (write(fd, "\033[c", 3) == 3) {
        long long deadline = nowMs() + timeoutMs;
        bool extended = false;
        while (!replies.deviceAttributes) {
            long long left = deadline - nowMs();
            // An answer begun is waited for to its end, so that its rest never reaches the program as keys.
            if (left <= 0 && !extended && bytes.find("\033[?") != std::string::npos) {
                extended = true;
                deadline += kCutOffAnswerMs;
                left = deadline - nowMs();
            }
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) break;
            if (ready == 0) continue;
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            replies = splitReplies(bytes);
        }
    }
    tcsetattr(fd, TCSANOW, &saved);
    DeviceAttributesAnswer answer;
    answer.keys = splitReplies(bytes).keys;
    for (const std::string& a : replies.answers)
        if (a.compare(0, 3, "\033[?") == 0 && a.back() == 'c') answer.reply = a;
    return answer;
}

GraphicsClues detectGraphicsClues(std::string_view override, char** environment, int ttyFd) {
    GraphicsClues clues;
    clues.override = override;
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    if (info) {
        clues.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
        clues.iterm = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
        clues.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
        chafa_term_info_unref(info);
    }
    // The environment never reveals xterm's sixel support; the terminal itself does.
    const bool decided = parseGraphicsMode(clues.override) || clues.kitty || clues.iterm || clues.sixel;
    if (!decided) {
        DeviceAttributesAnswer answer = queryDeviceAttributes(ttyFd, 250);
        clues.da1Reply = std::move(answer.reply);
        clues.typedKeys = std::move(answer.keys);
    }
    return clues;
}

}  // namespace tembrix
