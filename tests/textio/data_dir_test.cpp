#include "textio/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

TEST(DataDir, FoundFromTheProgramTheEnvironmentOrTheBuildTreeAndTheTriedOnesNamed) {
    // An install under prefix/, a build tree build/ and a source tree's stations.
    test::TempDir root;
    const fs::path prefix = root.path() / "prefix", build = root.path() / "build", source = root.path() / "stations";
    for (const fs::path& d : {prefix / "bin", prefix / "share" / "tembrix", build / "src", source, root.path() / "own"})
        fs::create_directories(d);
    const fs::path installed = prefix / "bin" / "tembrix", built = build / "src" / "tembrix";
    const fs::path elsewhere = root.path() / "elsewhere" / "bin" / "tembrix";
    const fs::path share = prefix / "share" / "tembrix", own = root.path() / "own", none = root.path() / "none";
    const fs::path elsewhereShare = root.path() / "elsewhere" / "share" / "tembrix";
    const fs::path buildShare = build / "share" / "tembrix";

    const struct {
        const char* what;
        std::optional<std::string> environment;
        fs::path program;
        fs::path found;
        std::vector<fs::path> tried;
    } cases[] = {
        {"installed", std::nullopt, installed, share, {share}},
        {"TEMBRIX_DATA first", own.string(), installed, own, {own}},
        {"TEMBRIX_DATA only", none.string(), installed, {}, {none}},
        {"empty TEMBRIX_DATA is unset", "", installed, share, {share}},
        {"build tree", std::nullopt, built, source, {buildShare, source}},
        // A moved or copied program never reads a source tree it may not have.
        {"neither", std::nullopt, elsewhere, {}, {elsewhereShare}},
        {"unknown program", std::nullopt, fs::path(), {}, {}},
    };
    for (const auto& c : cases) {
        const DataDirSearch s = findDataDir(c.environment, c.program, build, source);
        EXPECT_EQ(s.found, c.found) << c.what;
        EXPECT_EQ(s.tried, c.tried) << c.what;
        EXPECT_EQ(dataDirNote(s).empty(), !c.found.empty()) << c.what;
    }
    const std::string note = dataDirNote(findDataDir(none.string(), installed, build, source));
    EXPECT_NE(note.find(none.string()), std::string::npos) << note;
    EXPECT_NE(note.find("TEMBRIX_DATA"), std::string::npos) << note;
}

TEST(DataDir, TheTestsThemselvesRunFromTheBuildTree) {
    unsetenv("TEMBRIX_DATA");
    EXPECT_EQ(defaultDataDir(), fs::path(TEMBRIX_STATIONS));
}

}  // namespace
}  // namespace tembrix
