#pragma once

namespace tembrix {

// The part of the --help text (and so of the man page) that the programs
// showing the screen share: the keys to a first chart, the keys of every
// screen, one's own weather file, the files written and the data directory.
const char* programGuide();

}  // namespace tembrix
