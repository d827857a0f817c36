#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "textio/text_file.h"

namespace tembrix {

// tembrix-report: WEI, EEI and the accounting behind EEI of one design at one
// or many stations. Station files and the defaults file are looked up in
// files.workDir, then in files.dataDir; AWS files and the --png directory are
// the user's own, in files.workDir. The report goes to out, errors to err.
// Returns the exit status: 0 all stations read, 1 some station or chart
// failed (or the design could not be read), 2 bad usage.
int runReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const FileContext& files);

}  // namespace tembrix
