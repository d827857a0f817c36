// Stages that the EEI pass answers wrongly for are warned of on the status
// row where they come in: after the editor and after an import. The stages
// are kept as entered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace tembrix {
namespace {

namespace fs = std::filesystem;

const std::string kReversed =
    " 2 \r\n 20 90 \r\n 25 90 \r\n 25 40 \r\n 20 40 \r\n 10 90 \r\n 15 90 \r\n 15 40 \r\n 10 40 \r\n";

std::string repeated(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key;
    return keys;
}

TEST(StageWarnings, ShownAfterAnImportAndAfterTheEditor) {
    const struct {
        const char* what;
        std::string keys;
    } cases[] = {
        {"import", "{Enter}4{Enter}b{Enter}REV{Enter}{snap} 9{Enter}"},
        // The editor over the imported stages, every answer Enter.
        {"editor", "{Enter}4{Enter}b{Enter}REV{Enter} 4{Enter}a{Enter}" + repeated("{Enter}", 17) + "{snap} 9{Enter}"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("tembrix.dft", test::readFile(fs::path(TEMBRIX_STATIONS) / "tembrix.dft"));
        dir.write("REV.AWS", kReversed);
        const ScriptOutcome out = test::run(dir.path(), c.keys);
        ASSERT_TRUE(out.quit) << c.what << " " << out.error;
        ASSERT_EQ(out.snaps.size(), 1u) << c.what;
        EXPECT_NE(test::rowBytes(out.snaps[0], 24).find("Stage 2 is colder than stage 1: EEI stops early"),
                  std::string::npos)
            << c.what << "\n"
            << test::rowText(out.snaps[0], 24);
        const auto lines = test::crlfLines(dir.read("tembrix.dft"));
        ASSERT_GT(lines.size(), 6u);
        EXPECT_EQ(lines[5], " 2 ") << c.what;
    }
}

}  // namespace
}  // namespace tembrix
