#pragma once
#include <string>

namespace tembrix {

// What a pass over a station file learns about whether the file is what it
// claims to be: text where a number belongs (a tab- or semicolon-separated
// table, a weather file typed as a CRS name), or shares that do not add up
// to 100 % (an empty file, a file of counts instead of shares). Such a file
// still reads; the check turns its silent wrong result into a named warning.
struct StationFileCheck {
    std::string name;        // the file as the program named it
    int textLine = 0;        // the first line holding text where a number belongs
    double shares = 0;       // the sum of the probabilities above 0 read
    bool readToEnd = false;  // the pass read the whole file
    bool checkShares = true; // whether the shares must add up to 100

    // Empty when nothing is wrong, else one line naming the file and the reason:
    // "Check x.crs: line 3 holds text where a number belongs",
    // "Check r692a28.crs: its shares add up to 150000.0 %, not 100".
    std::string warning() const;
};

// How far the shares of a file read to its end may lie from 100 %.
inline constexpr double kShareTolerance = 0.5;

}  // namespace tembrix
