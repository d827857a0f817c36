#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tembrix {

// Where the shipped stations and the first-run defaults were looked for.
struct DataDirSearch {
    std::filesystem::path found;               // empty: none of them exists
    std::vector<std::filesystem::path> tried;  // in the order looked at
};

// The data directory of a program: TEMBRIX_DATA when set (and then only
// that); else share/tembrix beside the program's bin/ directory, so an
// install works wherever its prefix is moved; else, for a program of the
// build tree only, the source tree's stations/.
DataDirSearch findDataDir(const std::optional<std::string>& environment, const std::filesystem::path& program,
                          const std::filesystem::path& buildTree, const std::filesystem::path& sourceStations);

// findDataDir for this process: its TEMBRIX_DATA and its executable.
DataDirSearch searchDataDir();

// The data directory of this process, or an empty path when none exists.
std::filesystem::path defaultDataDir();

// What to tell the user when no data directory exists: the directories
// tried and how to name one; empty when one was found.
std::string dataDirNote(const DataDirSearch& search);

}  // namespace tembrix
