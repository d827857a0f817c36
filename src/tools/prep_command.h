#pragma once
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace tembrix {

// How long reading may run before progress is shown; kNoProgress: never,
// as when err is no terminal (a log file or a pipe would fill with lines
// that a terminal overwrites).
inline constexpr std::chrono::milliseconds kProgressDelay{1000};
inline constexpr std::chrono::milliseconds kNoProgress = std::chrono::milliseconds::max();

// tembrix-prep: turns hourly observations into a station's CRS and PRB files.
// Returns the exit status: 0 done, 1 bad input or failed write, 2 bad usage.
// The summary goes to out, progress and errors to err.
int runPrep(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            std::chrono::milliseconds progressDelay = kProgressDelay);

}  // namespace tembrix
