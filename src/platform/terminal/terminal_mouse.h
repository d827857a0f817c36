#pragma once
#include <optional>
#include <string_view>

namespace tembrix {

// Mouse reports in the SGR form (CSI < b ; col ; row M or m), with button
// presses and releases reported: switched on at the start and off whenever
// the terminal is handed back (exit, signals, suspend, Dos and List).
inline constexpr std::string_view kMouseOn = "\033[?1000h\033[?1006h";
inline constexpr std::string_view kMouseOff = "\033[?1006l\033[?1000l";
// What ncurses sees first of a report; the rest it gives as characters.
inline constexpr const char* kMouseReportStart = "\033[<";

// One report, cells from 1.
struct MouseReport {
    int button = 0;  // 0 left, 1 middle, 2 right, 64 / 65 wheel up / down
    int col = 0;
    int row = 0;
    bool pressed = false;
    bool operator==(const MouseReport&) const = default;
};

// The report from what follows CSI <: "b;col;row" and the final M (press)
// or m (release); modifier bits (shift 4, meta 8, control 16) are dropped.
// Nothing for text that is no report, or a drag (bit 32).
std::optional<MouseReport> parseMouseReport(std::string_view afterStart);

}  // namespace tembrix
