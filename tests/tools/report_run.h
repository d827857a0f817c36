#pragma once
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/report_command.h"

namespace tembrix::test {

// What one run of tembrix-report said and how it ended.
struct ReportRun {
    int status = 0;
    std::string out, err;
};

// Runs tembrix-report in-process in workDir, with station files looked up in dataDir.
inline ReportRun report(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                        const std::filesystem::path& dataDir = TEMBRIX_STATIONS) {
    std::ostringstream out, err;
    const int status = runReport(args, out, err, FileContext{workDir, dataDir});
    return {status, out.str(), err.str()};
}

}  // namespace tembrix::test
