// loadDefaults on arbitrary bytes. A file that loads is saved and loaded
// again: the saved file has its 30 lines and gives back the same texts and
// stage count; a file that does not load leaves the state as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/defaults_file.h"
#include "fuzz_support.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;

// The fields a save keeps exactly (numbers keep 7 digits only).
bool sameTexts(const AppState& a, const AppState& b) {
    return a.dataFile == b.dataFile && a.stationLabel == b.stationLabel && a.psValuesText == b.psValuesText &&
           a.runOptionsText == b.runOptionsText && a.aws.stageCount == b.aws.stageCount;
}

bool sameCorner(const AwsCorner& a, const AwsCorner& b) {
    return fuzz::same(a.temperature, b.temperature) && fuzz::same(a.humidity, b.humidity);
}

bool unchanged(const AppState& a, const AppState& b) {
    if (!sameTexts(a, b)) return false;
    if (!fuzz::same(a.ps.minTemperature, b.ps.minTemperature) ||
        !fuzz::same(a.ps.maxTemperature, b.ps.maxTemperature) || !fuzz::same(a.ps.minHumidity, b.ps.minHumidity) ||
        !fuzz::same(a.ps.maxHumidity, b.ps.maxHumidity))
        return false;
    for (int s = 0; s < kMaxStages; ++s) {
        const AwsStage& x = a.aws.stages[s];
        const AwsStage& y = b.aws.stages[s];
        if (!sameCorner(x.upperLeft, y.upperLeft) || !sameCorner(x.upperRight, y.upperRight) ||
            !sameCorner(x.lowerRight, y.lowerRight) || !sameCorner(x.lowerLeft, y.lowerLeft))
            return false;
    }
    return true;
}

std::size_t countLineEnds(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
    return n;
}

std::string readAll(const std::filesystem::path& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AppState before = fuzz::shippedState();
    auto& dir = fuzz::ScratchDir::instance();
    dir.write(kDefaultsFileName, data, size);

    AppState state = before;
    try {
        loadDefaults(state, dir.files());
    } catch (const RunError&) {
        FUZZ_CHECK(unchanged(state, before));
        return 0;
    }
    FUZZ_CHECK(state.stationLabel.size() <= 76);
    FUZZ_CHECK(state.aws.stageCount >= 0 && state.aws.stageCount <= kMaxStages);

    saveDefaults(state, dir.files());
    const std::string saved = readAll(dir.path() / kDefaultsFileName);
    FUZZ_CHECK(countLineEnds(saved) == 30);

    AppState again = before;
    loadDefaults(again, dir.files());
    FUZZ_CHECK(sameTexts(again, state));
    return 0;
}
