#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/report_accounting.h"

namespace tembrix {

// The fans that run in one stage of the ventilation control.
struct FanStage {
    int stage = 0;
    double airflow = 0;  // m3/h
    double power = 0;    // kW
};

class FanFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a fan file: one line per stage, "stage,airflow,power" (m3/h, kW),
// blanks around the fields ignored; a first line of column names, blank
// lines and lines from '#' on are skipped. Each of the stages 1..stageCount
// must be given once, and no other. Throws FanFileError naming the file and
// the line.
std::vector<FanStage> readFanFile(const std::filesystem::path& path, const std::string& shownName, int stageCount);

// A stage's run in a year (or the totals of all stages).
struct FanRun {
    int stage = 0;  // 0 for the totals
    double hours = 0;
    double kwh = 0;
    double m3 = 0;
};

struct FanAccount {
    std::vector<FanRun> stages;
    FanRun total;
    double idleHours = 0;  // in the PS, colder, too dry, too humid, or not read: no stage runs
};

// Which stage runs when: an hour in stage i, or in the region joining stage
// i - 1 to it, runs stage i; an hour warmer than the AWS runs the last
// stage; the others run none.
FanAccount fanAccount(const EeiAccounting& a, const std::vector<FanStage>& fans, double hoursPerYear);

}  // namespace tembrix
