// A save under a file-size limit, in a process that nothing else prepared:
// the program ignores SIGXFSZ itself, so the limit is the "Disk full"
// message with the session kept, the old file whole and no temporary left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileSizeLimit, AwsSaveSaysDiskFullAndKeepsTheOldFile) {
    const std::string script = std::string(TEMBRIX_BIN_DIR) + "/tembrix-script";
    if (!fs::exists(script)) GTEST_SKIP() << script << " is not built";
    test::TempDir dir;
    dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
    const std::string old =
        " 1 \r\n 5             90 \r\n 9             90 \r\n 9             40 \r\n 5             40 \r\n";
    dir.write("OLD.AWS", old);
    // No file may grow; the screen goes to the pipe, which the limit does not bind.
    const std::string out = test::commandOutput(
        "ulimit -f 0; " + test::shellQuote(script) + " --dir " + test::shellQuote(dir.path().string()) +
        " --keys '{Enter}4{Enter}c{Enter}OLD{Enter}' --text /dev/stdout; echo \"exit=$?\"");
    EXPECT_NE(out.find("Disk full"), std::string::npos) << out;
    EXPECT_NE(out.find("OLD.AWS"), std::string::npos) << out;
    EXPECT_NE(out.find("Hit any key to return to the menu"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
    EXPECT_EQ(dir.read("OLD.AWS"), old);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"OLD.AWS", "tembrix.dft"}));
}

}  // namespace
}  // namespace tembrix
