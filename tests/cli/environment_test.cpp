#include "cli/environment.h"

#include <gtest/gtest.h>

namespace tembrix {
namespace {

TEST(Environment, ReadsTheValueOfExactlyThatName) {
    char a[] = "TEMBRIX_GRAPHICSX=kitty";
    char b[] = "TEMBRIX_GRAPHICS=sixel";
    char c[] = "NO_COLOR=";
    char* env[] = {a, b, c, nullptr};
    EXPECT_EQ(environmentValue(env, "TEMBRIX_GRAPHICS"), "sixel");
    EXPECT_EQ(environmentValue(env, "NO_COLOR"), "");
    EXPECT_EQ(environmentValue(env, "PAGER"), "");
    EXPECT_EQ(environmentValue(nullptr, "PAGER"), "");
}

}  // namespace
}  // namespace tembrix
