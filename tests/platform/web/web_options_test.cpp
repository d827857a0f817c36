#include "platform/web/web_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tembrix {
namespace {

TEST(WebOptions, ThePagesArgumentsBecomeSettings) {
    std::ostringstream err;
    const WebOptions o = parseWebOptions({"--mono", "--keys", "2{Enter}", "--date", "02-29-2028"}, err);
    EXPECT_TRUE(o.monochrome);
    EXPECT_EQ(o.script.size(), 2u);
    EXPECT_EQ(o.date, "02-29-2028");
    EXPECT_EQ(err.str(), "");

    const WebOptions plain = parseWebOptions({"--keys"}, err);
    EXPECT_FALSE(plain.monochrome);
    EXPECT_TRUE(plain.script.empty()) << "a flag without its value is ignored";
    EXPECT_EQ(plain.date, "");
}

TEST(WebOptions, UnusableKeysOrDateAreDroppedSoThePageStillStarts) {
    std::ostringstream err;
    const WebOptions o = parseWebOptions({"--keys", "{Bogus}", "--date", "02-30-2027"}, err);
    EXPECT_TRUE(o.script.empty());
    EXPECT_EQ(o.date, "");
    EXPECT_TRUE(err.str().starts_with("keys: ")) << err.str();
    EXPECT_NE(err.str().find("date: 02-30-2027 is no day of the calendar (MM-DD-YYYY); today's is shown\n"),
              std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace tembrix
