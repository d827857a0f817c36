#include "ui/value_list.h"

#include <gtest/gtest.h>

#include "ui/hot_keys.h"

namespace tembrix {
namespace {

TEST(ValueList, FieldsAsTypedAndAsNumbersReadOnce) {
    const std::size_t before = menuTextReads();
    const ValueList list("12.50@ 30@-5@>>>@", 4);
    EXPECT_EQ(menuTextReads() - before, 1u);
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.text(1), "12.50") << "a typed value keeps its text";
    EXPECT_EQ(list.number(1), 12.5f);
    EXPECT_EQ(list.text(2), " 30");
    EXPECT_EQ(list.number(2), 30.0f);
    EXPECT_EQ(list.number(3), -5.0f);
    EXPECT_EQ(list.text(4), ">>>");
    EXPECT_EQ(list.number(4), 0.0f);
    const ValueList shortList("7@", 3);
    EXPECT_EQ(shortList.text(1), "7");
    EXPECT_EQ(shortList.text(2), "") << "a field the list lacks is empty";
    EXPECT_EQ(shortList.number(3), 0.0f);
}

TEST(ValueList, OnlyADifferentTextIsAChangeAndTheListComesBackAsTyped) {
    ValueList list("12.50@30  @>>>@", 3);
    list.set(1, "12.50");
    EXPECT_FALSE(list.changed()) << "the same text again";
    list.set(2, "28.0");
    EXPECT_TRUE(list.changed());
    EXPECT_EQ(list.number(2), 28.0f);
    EXPECT_EQ(list.joined(), "12.50@28.0@>>>@");
    // Written back, each field loses its trailing blanks and nothing else.
    ValueList blanks(" 7 @30  @", 2);
    EXPECT_EQ(blanks.joined(), " 7@30@");
}

}  // namespace
}  // namespace tembrix
