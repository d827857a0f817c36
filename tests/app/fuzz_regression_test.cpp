// Inputs the fuzz targets found, kept as fixtures under fuzz/.
#include <gtest/gtest.h>

#include "files/defaults_file.h"
#include "support/test_support.h"

namespace tembrix {
namespace {

// A label longer than 76 characters whose 76th character is a blank: cut
// there, it must not keep the blanks before the cut, or saving and loading
// again would change it.
TEST(FuzzRegression, LongLabelCutAtBlanksLoadsTheSameAfterASave) {
    test::TempDir dir;
    const std::string file = test::readFile(test::fixture("fuzz/defaults_long_label.dft"));
    dir.write(kDefaultsFileName, file);
    const FileContext files{dir.path(), {}};
    AppState loaded;
    loadDefaults(loaded, files);
    // The label of the file is "[", 70 x, 6 blanks, "y]": cut to 76, the blanks go.
    EXPECT_EQ(loaded.stationLabel, "[" + std::string(70, 'x'));
    saveDefaults(loaded, files);
    AppState again;
    loadDefaults(again, files);
    EXPECT_EQ(again.stationLabel, loaded.stationLabel);
}

}  // namespace
}  // namespace tembrix
