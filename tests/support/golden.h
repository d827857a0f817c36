#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "screen/pc_screen.h"

namespace tembrix::test {

// The unified diff that turns `expected` into `actual`, both split at '\n',
// with `context` unchanged lines around each change; empty when they are
// equal. A changed line that keeps its length is followed by a "?" line
// with '^' under the characters that differ.
std::string unifiedDiff(std::string_view expected, std::string_view actual, std::string_view expectedName,
                        std::string_view actualName, int context = 2);

// Compares the screen's text and attributes (as tembrix-script writes them)
// with tests/golden/<name>.txt and <name>.attrs, and fails with their diffs;
// a graphics screen's pixels also with <name>.png, a failure writing the
// picture as it is and a difference picture into the build tree. With
// TEMBRIX_UPDATE_GOLDEN=1 in the environment it writes the files instead
// (scripts/update-golden).
::testing::AssertionResult matchesGolden(const std::string& name, const PcScreen& screen);
// The same against the golden files of another directory.
::testing::AssertionResult matchesGolden(const std::filesystem::path& dir, const std::string& name,
                                         const PcScreen& screen);

}  // namespace tembrix::test
