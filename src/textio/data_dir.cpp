/*
 * Tests candidate directories in a fixed order and records each one tested, so that a failed
 * search can be reported. searchDataDir reads the process state and passes it to findDataDir,
 * which works from its arguments and the file system alone; dataDirNote turns the recorded list
 * into a message.
 */
#include "textio/data_dir.h"

#include <cstdlib>
#include <system_error>

namespace tembrix {

namespace {

namespace fs = std::filesystem;

bool isDirectory(const fs::path& p) {
    // The error code keeps a missing or unreadable path from throwing; it simply counts as no
    // directory.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// True when path lies inside dir, symbolic links resolved.
bool isInside(const fs::path& path, const fs::path& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    // /b/bin/app seen from /b is bin/app, but from /c it is ../b/bin/app, so a first component of
    // ".." means outside.
    const fs::path relative = fs::weakly_canonical(path, ec).lexically_relative(fs::weakly_canonical(dir, ec));
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

DataDirSearch findDataDir(const std::optional<std::string>& environment, const fs::path& program,
                          const fs::path& buildTree, const fs::path& sourceStations) {
    DataDirSearch search;
    auto tryDir = [&](const fs::path& dir) {
        search.tried.push_back(dir);
        if (isDirectory(dir)) search.found = dir;
        return !search.found.empty();
    };
    if (environment && !environment->empty()) {
        // A name given here ends the search even when no such directory exists, so the note shows
        // it and no fallback hides it.
        tryDir(*environment);
        return search;
    }
    if (!program.empty() && tryDir((program.parent_path() / ".." / "share" / "tembrix").lexically_normal()))
        return search;
    if (!program.empty() && isInside(program, buildTree)) tryDir(sourceStations);
    return search;
}

DataDirSearch searchDataDir() {
    const char* value = std::getenv("TEMBRIX_DATA");
    std::error_code ec;
    // On failure this is an empty path, which leaves only the environment to try.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return findDataDir(value ? std::optional<std::string>(value) : std::nullopt, program, TEMBRIX_BUILD_TREE,
                       TEMBRIX_SOURCE_STATIONS);
}

fs::path defaultDataDir() { return searchDataDir().found; }

std::string dataDirNote(const DataDirSearch& search) {
    if (!search.found.empty()) return "";
    std::string note = "no data directory with the shipped stations was found (tried ";
    for (std::size_t i = 0; i < search.tried.size(); ++i) note += (i ? ", " : "") + search.tried[i].string();
    if (search.tried.empty()) note += "nothing: the program's own path is unknown";
    return note + "); set TEMBRIX_DATA to one";
}

}  // namespace tembrix
