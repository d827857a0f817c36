#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

TEST(Preface, StartUpShowsTheLayoutAndOnlyEnterEndsIt) {
    test::TempDir dir;
    const auto out = test::run(dir.path(), "{snap}xq {Esc}{Up}{F1}{Backspace}{Tab}{snap}{Enter}{snap}");
    ASSERT_EQ(out.snaps.size(), 3u);
    EXPECT_EQ(out.snaps[0].mode, 0);
    EXPECT_TRUE(test::matchesGolden("preface", out.snaps[0]));
    EXPECT_EQ(out.snaps[1].text, out.snaps[0].text) << "a key other than Enter changed the page";
    EXPECT_NE(test::rowText(out.snaps[2], 1).find("City"), std::string::npos) << "Enter leads to the main menu";
    EXPECT_EQ(test::rowText(out.snaps[2], 2).find("W_E_A_T_H_E_R"), std::string::npos);
}

TEST(Preface, FromTheMainMenuLooksAsAtStartUp) {
    test::TempDir dir;
    // Left from City wraps to Quit, once more reaches Preface.
    const auto out = test::run(dir.path(), "{snap}{Enter}{Left}{Left}{Enter}{snap}x{Enter}{snap}");
    ASSERT_EQ(out.snaps.size(), 3u);
    EXPECT_TRUE(test::matchesGolden("preface", out.snaps[1]));
    EXPECT_EQ(out.snaps[1].text, out.snaps[0].text);
    EXPECT_NE(test::rowText(out.snaps[2], 1).find("City"), std::string::npos) << "back in the main menu";
    EXPECT_FALSE(out.quit);
}

}  // namespace
}  // namespace tembrix
