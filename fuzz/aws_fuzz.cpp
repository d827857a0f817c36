// The AWS import on arbitrary bytes, checked against the plain model of the
// reading rules; a file that imports is saved and imported again, which must
// give the same stage count.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "files/aws_file.h"
#include "fuzz_support.h"
#include "text_model.h"
#include "textio/number_format.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;

constexpr const char* kName = "FUZZ.AWS";
constexpr const char* kCopy = "COPY.AWS";

bool pastEnd(const RunError& e) { return std::string_view(e.what()) == kInputPastEnd; }

// What the import should give: the count of line 1 (nothing when it lies
// outside the table) and whether the numbers run out.
struct Expected {
    std::optional<int> count;
    bool pastEnd = false;
    AcceptableWeatherSpace aws;
};

Expected modelImport(std::string_view bytes, const AcceptableWeatherSpace& current) {
    Expected e;
    e.aws = current;
    fuzz::TextModel model(bytes);
    const auto line = model.readLine();
    if (!line) return {std::nullopt, true, current};
    const double whole = std::nearbyint(static_cast<double>(numberValue(*line)));
    if (!(whole >= 0 && whole <= kMaxStages)) return e;
    e.count = static_cast<int>(whole);
    e.aws.stageCount = static_cast<std::int16_t>(whole);
    for (int s = 1; s <= *e.count; ++s) {
        AwsStage& st = e.aws.stage(s);
        for (AwsCorner* c : {&st.upperLeft, &st.upperRight, &st.lowerRight, &st.lowerLeft}) {
            const auto t = model.readField();
            const auto rh = t ? model.readField() : std::nullopt;
            if (!rh) {
                e.pastEnd = true;
                return e;
            }
            *c = {*t, *rh};
        }
    }
    return e;
}

bool sameAws(const AcceptableWeatherSpace& a, const AcceptableWeatherSpace& b) {
    if (a.stageCount != b.stageCount) return false;
    for (int s = 0; s < kMaxStages; ++s) {
        const AwsStage& x = a.stages[s];
        const AwsStage& y = b.stages[s];
        for (auto [p, q] : {std::pair{&x.upperLeft, &y.upperLeft},
                            {&x.upperRight, &y.upperRight},
                            {&x.lowerRight, &y.lowerRight},
                            {&x.lowerLeft, &y.lowerLeft}})
            if (!fuzz::same(p->temperature, q->temperature) || !fuzz::same(p->humidity, q->humidity)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AcceptableWeatherSpace current = fuzz::shippedState().aws;
    auto& dir = fuzz::ScratchDir::instance();
    dir.write(kName, data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Expected expected = modelImport(bytes, current);

    std::optional<AcceptableWeatherSpace> imported;
    try {
        imported = readAwsFile(dir.files(), kName, current);
        FUZZ_CHECK(!expected.pastEnd);
    } catch (const RunError& e) {
        FUZZ_CHECK(pastEnd(e) && expected.pastEnd);
        return 0;
    }
    FUZZ_CHECK(imported.has_value() == expected.count.has_value());
    if (!imported) return 0;
    FUZZ_CHECK(sameAws(*imported, expected.aws));

    writeAwsFile(dir.files(), kCopy, *imported);
    const auto again = readAwsFile(dir.files(), kCopy, current);
    FUZZ_CHECK(again && again->stageCount == imported->stageCount);
    return 0;
}
