#pragma once
#include <string>

namespace tembrix {

// What a pass over a station file learns about whether the file is what it
// claims to be: text where a number belongs (a tab- or semicolon-separated
// table, a weather file typed as a CRS name), or shares that do not add up
// to 100 % (an empty file, a file of counts instead of shares). Such a file
// still reads; the check turns its silent wrong result into a named warning.
struct StationFileCheck {
    std::string name;         // the file as the program named it
    int textLine = 0;         // the first line holding text where a number belongs
    int orderLine = 0;        // the first record colder than the one before it
    int negativeLine = 0;     // the first record whose share is negative or no finite number
    double shares = 0;        // the sum of the probabilities above 0 read
    bool readToEnd = false;   // the pass read the whole file
    bool checkShares = true;  // whether the shares must add up to 100

    // Empty when nothing is wrong, else one line naming the file and the reason:
    // "Check x.crs: line 3 holds text where a number belongs",
    // "Check x.crs: line 7 is out of temperature order",
    // "Check x.crs: line 2 holds a negative share",
    // "Check r692a28.crs: its shares add up to 150000.0 %, not 100".
    std::string warning() const;
    // Takes the first of each fault that another pass over the same file met.
    void merge(const StationFileCheck& other);
};

// How far the shares of a file read to its end may lie from 100 %.
inline constexpr double kShareTolerance = 0.5;

}  // namespace tembrix
