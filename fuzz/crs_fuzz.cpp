// The CRS reader on arbitrary bytes, checked record by record against the
// plain model of readField; then the index passes and the map screen over
// the same file, for a design space picked from a small table.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "charts/effectiveness_indices.h"
#include "charts/joint_map.h"
#include "files/crs_reader.h"
#include "fuzz_support.h"
#include "screen/font.h"
#include "text_model.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;

constexpr const char* kName = "fuzz.crs";

// Design spaces with the shapes that make the point tests work hardest: the
// shipped one, none at all, a PS turned inside out, vertical and crossing
// stage edges, stages out of order, corners at the ends of the float range.
std::vector<AppState> designSpaces() {
    std::vector<AppState> spaces;
    AppState shipped = fuzz::shippedState();
    shipped.dataFile = kName;
    spaces.push_back(shipped);

    AppState none = shipped;
    none.aws.stageCount = 0;
    none.ps = {30, 10, 85, 55};
    spaces.push_back(none);

    AppState odd = shipped;
    odd.aws.stageCount = 6;
    odd.aws.stages[0] = {{10, 90}, {10, 40}, {10, 40}, {10, 90}};
    odd.aws.stages[1] = {{20, 40}, {12, 90}, {12, 90}, {20, 40}};
    odd.aws.stages[2] = {{5, 50}, {5, 50}, {5, 50}, {5, 50}};
    odd.aws.stages[3] = {{-3e38f, 3e38f}, {3e38f, 3e38f}, {3e38f, -3e38f}, {-3e38f, -3e38f}};
    spaces.push_back(odd);

    AppState wide = shipped;
    wide.ps = {-3e38f, 3e38f, -3e38f, 3e38f};
    wide.aws.stageCount = 32767;
    spaces.push_back(wide);
    return spaces;
}

// The records the model reads, and whether it runs out inside a record.
struct Expected {
    std::vector<CrsRecord> records;
    bool pastEnd = false;
};

Expected modelRecords(std::string_view bytes) {
    Expected e;
    fuzz::TextModel model(bytes);
    while (!model.atEnd()) {
        const auto t = model.readField();
        const auto rh = model.readField();
        const auto p = model.readField();
        if (!t || !rh || !p) {
            e.pastEnd = true;
            break;
        }
        e.records.push_back({*t, *rh, *p});
    }
    return e;
}

void checkReader(const FileContext& files, std::string_view bytes) {
    const Expected expected = modelRecords(bytes);
    CrsReader reader(files, kName);
    std::size_t n = 0;
    try {
        while (const auto r = reader.next()) {
            FUZZ_CHECK(n < expected.records.size());
            const CrsRecord& e = expected.records[n++];
            FUZZ_CHECK(fuzz::same(r->temperature, e.temperature) && fuzz::same(r->humidity, e.humidity) &&
                       fuzz::same(r->probability, e.probability));
        }
        FUZZ_CHECK(!expected.pastEnd && n == expected.records.size());
    } catch (const RunError& e) {
        FUZZ_CHECK(std::string_view(e.what()) == kInputPastEnd && expected.pastEnd && n == expected.records.size());
    }
}

// The map screen for one design space: colour index, overlays and both
// indices, or the indices alone (the WEI-only pass).
void drawMap(const AppState& state, bool full) {
    fuzz::FuzzHost host;
    Console con(host, defaultFont(), fuzz::ScratchDir::instance().files());
    ChartFrame frame;
    try {
        if (full)
            drawJointMap(state, con, frame, {1, 1, 1, 1, 1});
        else
            drawJointMap(state, con, frame, {0, 0, 0, 1, 1});
    } catch (const RunError& e) {
        // Only a file that ends inside a record may stop the map.
        FUZZ_CHECK(std::string_view(e.what()) == kInputPastEnd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<AppState> spaces = designSpaces();
    auto& dir = fuzz::ScratchDir::instance();
    dir.write(kName, data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkReader(dir.files(), bytes);

    const AppState& state = spaces[size % spaces.size()];
    try {
        const float wei = weiOnlyPass(dir.files(), kName, state.ps);
        const float eei = eeiPass(dir.files(), kName, state.ps, state.aws);
        FUZZ_CHECK(!std::isnan(wei) && !std::isnan(eei));
    } catch (const RunError& e) {
        FUZZ_CHECK(std::string_view(e.what()) == kInputPastEnd);
    }
    drawMap(state, size / spaces.size() % 2 == 0);
    return 0;
}
