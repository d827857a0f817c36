#pragma once
#include <iosfwd>
#include <string_view>

#include "app/start_up.h"
#include "screen/font.h"
#include "textio/data_dir.h"

namespace tembrix {

// The font every front-end draws with; when it cannot be read, writes
// "PROGRAM: why" to err and returns null, so the front-end ends before any
// screen is set up.
const Font* loadFontOrReport(std::string_view program, std::ostream& err);

// Writes the run-time error that ended the program, with the file it concerns
// and, when no data directory was found, the directories tried; returns the
// exit status 1.
int reportFatalError(std::string_view program, const ProgramResult& result, const DataDirSearch& data,
                     std::ostream& err);

}  // namespace tembrix
