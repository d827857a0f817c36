// File names typed in code page 437 through whole sessions: UTF-8 on disk,
// as typed in the listing and on screen, and the UTF-8 name for the viewer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

bool shows(const PcScreen& screen, const std::string& bytes) {
    for (int row = 1; row <= screen.rows(); ++row)
        if (test::rowBytes(screen, row).find(bytes) != std::string::npos) return true;
    return false;
}

TEST(FileNames, SavedAsTypedListedAsTypedAndImportedWhateverTheCase) {
    test::TempDir dir;
    dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
    // Save as "caf\x82" (0x82 is e acute in code page 437), then open the
    // import dialogue to see the listing.
    const ScriptOutcome saved =
        test::run(dir.path(), "{Enter}4{Enter}c{Enter}caf\x82{Enter}4{Enter}b{Enter}{snap}{Enter}9{Enter}");
    ASSERT_TRUE(saved.quit) << saved.error;
    EXPECT_TRUE(fs::exists(dir.path() / "caf\xC3\xA9.AWS"));
    EXPECT_FALSE(fs::exists(dir.path() / "caf\x82.AWS"));
    ASSERT_EQ(saved.snaps.size(), 1u);
    EXPECT_TRUE(shows(saved.snaps[0], "caf\x82    .AWS")) << test::rowText(saved.snaps[0], 14);

    // The listing ignores case, so does the import: "stage5" finds stage5.aws.
    dir.write("stage5.aws", " 1 \r\n 1 2 \r\n 3 4 \r\n 5 6 \r\n 7 8 \r\n");
    const ScriptOutcome imported = test::run(dir.path(), "{Enter}4{Enter}b{Enter}STAGE5.AWS{Enter}9{Enter}");
    ASSERT_TRUE(imported.quit) << imported.error;
    const std::vector<std::string> lines = test::crlfLines(dir.read("tembrix.dft"));
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[5], " 1 ");

    // Saving over the file keeps its old content.
    const ScriptOutcome again = test::run(dir.path(), "{Enter}4{Enter}c{Enter}stage5.aws{Enter}9{Enter}");
    ASSERT_TRUE(again.quit) << again.error;
    EXPECT_EQ(dir.read("stage5.bak"), " 1 \r\n 1 2 \r\n 3 4 \r\n 5 6 \r\n 7 8 \r\n");

    // Saved as "lower" beside lower.aws: that file is written, as import finds it, and no lower.AWS beside it.
    dir.write("lower.aws", " 1 \r\n 1 2 \r\n 3 4 \r\n 5 6 \r\n 7 8 \r\n");
    const ScriptOutcome lower = test::run(dir.path(), "{Enter}4{Enter}c{Enter}lower{Enter}9{Enter}");
    ASSERT_TRUE(lower.quit) << lower.error;
    EXPECT_FALSE(fs::exists(dir.path() / "lower.AWS"));
    EXPECT_EQ(dir.read("lower.aws").substr(0, 5), " 1 \r\n") << "the stages of the session were saved";
    EXPECT_NE(dir.read("lower.aws"), dir.read("lower.bak"));
}

TEST(FileNames, TheViewerIsGivenTheNameAsItIsOnDisk) {
    test::TempDir dir;
    dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
    dir.write("caf\xC3\xA9.txt", "plain text\r\n");
    ScriptOptions o;
    o.dir = dir.path();
    o.dataDir = TEMBRIX_STATIONS;
    o.keys = "{Enter}6{Enter}d{Enter}caf\x82.txt{Enter}9{Enter}";
    o.commandsOut = (dir.path() / "commands.log").string();
    const ScriptOutcome out = runScript(o);
    ASSERT_TRUE(out.quit) << out.error;
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_EQ(out.commands[0], "list caf\xC3\xA9.txt");
}

}  // namespace
}  // namespace tembrix
