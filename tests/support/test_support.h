#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script_runner.h"
#include "screen/pc_screen.h"

namespace tembrix::test {

// A fresh directory under the system temp dir, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file (bytes as given) and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
std::filesystem::path fixture(const std::string& name);

// Row r (from 1) of the screen in force as code page 437 bytes, or as UTF-8.
std::string rowBytes(const PcScreen& screen, int row);
std::string rowText(const PcScreen& screen, int row);
// Columns first..last (from 1) of a row as code page 437 bytes.
std::string cellsAt(const PcScreen& screen, int row, int first, int last);
// The attribute string of one cell: background, foreground hex, '*' or '.'.
std::string attrAt(const PcScreen& screen, int row, int col);

// The lines of a text, each ended by CR LF (text after the last CR LF is dropped).
std::vector<std::string> crlfLines(const std::string& text);

// The fields of a line split at each comma, as written (no quoting).
std::vector<std::string> commaFields(const std::string& line);

// The records of a CRS text with their fields joined by `separator`, each
// ended by `end`, the shares multiplied by `factor`; empty lines dropped.
std::string rewrittenCrs(const std::string& crs, const std::string& separator, const std::string& end,
                         double factor = 1);

// What a shell command writes to its standard output.
std::string commandOutput(const std::string& command);
// The text as one single-quoted shell word.
std::string shellQuote(const std::string& text);

// Runs a key script in a directory with the shipped stations' data dir.
ScriptOutcome run(const std::filesystem::path& dir, std::string_view keys, bool mono = false);

// A NULL-terminated NAME=value list, as a front-end's option parser reads
// the process's environ.
class EnvironmentList {
public:
    EnvironmentList(std::initializer_list<std::string> entries) : entries_(entries) {
        for (std::string& e : entries_) pointers_.push_back(e.data());
        pointers_.push_back(nullptr);
    }
    EnvironmentList(const EnvironmentList&) = delete;
    EnvironmentList& operator=(const EnvironmentList&) = delete;
    char** list() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

}  // namespace tembrix::test
