// Both PRB readers on arbitrary bytes, checked pair by pair against the
// plain model of the reading rules, and the PRB name rule on the same bytes
// taken as a data file name.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "files/prb_file.h"
#include "fuzz_support.h"
#include "text_model.h"
#include "textio/number_format.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;

constexpr const char* kName = "fuzz.PRB";

bool pastEnd(const RunError& e) { return std::string_view(e.what()) == kInputPastEnd; }

struct Expected {
    std::vector<PrbPair> pairs;
    bool pastEnd = false;
};

bool skipHeader(fuzz::TextModel& model) {
    for (int i = 0; i < 3; ++i)
        if (!model.readLine()) return false;
    return true;
}

Expected modelPairs(std::string_view bytes) {
    Expected e;
    fuzz::TextModel model(bytes);
    if (!skipHeader(model)) return {{}, true};
    for (bool first = true;; first = false) {
        if (!first && model.atEnd()) break;
        const auto v = model.readField();
        const auto p = v ? model.readField() : std::nullopt;
        if (!p) return {e.pairs, true};
        if (!first && *v == 0 && *p == 0) break;
        e.pairs.push_back({*v, *p});
    }
    return e;
}

Expected modelLines(std::string_view bytes) {
    Expected e;
    fuzz::TextModel model(bytes);
    if (!skipHeader(model)) return {{}, true};
    while (!model.atEnd()) {
        const std::string line = *model.readLine();
        if (line.find("----") != std::string::npos) break;
        const std::string_view l(line);
        e.pairs.push_back({numberValue(l.substr(0, std::min<std::size_t>(6, l.size()))),
                           l.size() > 6 ? numberValue(l.substr(6)) : 0.0f});
    }
    return e;
}

bool samePair(const PrbPair& a, const PrbPair& b) {
    return fuzz::same(a.classValue, b.classValue) && fuzz::same(a.probability, b.probability);
}

void checkPairReader(const FileContext& files, std::string_view bytes) {
    const Expected expected = modelPairs(bytes);
    std::size_t n = 0;
    try {
        PrbPairReader reader(files, kName);
        FUZZ_CHECK(!expected.pairs.empty() || expected.pastEnd);
        const PrbPair first = reader.first();
        FUZZ_CHECK(n < expected.pairs.size() && samePair(first, expected.pairs[n++]));
        while (const auto p = reader.next()) FUZZ_CHECK(n < expected.pairs.size() && samePair(*p, expected.pairs[n++]));
        FUZZ_CHECK(!expected.pastEnd && n == expected.pairs.size());
        reader.close();
    } catch (const RunError& e) {
        FUZZ_CHECK(pastEnd(e) && expected.pastEnd && n == expected.pairs.size());
    }
}

void checkLineReader(const FileContext& files, std::string_view bytes) {
    const Expected expected = modelLines(bytes);
    std::size_t n = 0;
    try {
        PrbLineReader reader(files, kName);
        while (const auto p = reader.next()) FUZZ_CHECK(n < expected.pairs.size() && samePair(*p, expected.pairs[n++]));
        FUZZ_CHECK(!expected.pastEnd && n == expected.pairs.size());
        reader.close();
    } catch (const RunError& e) {
        FUZZ_CHECK(pastEnd(e) && expected.pastEnd && n == 0);
    }
}

// Any name gives a name or "Illegal function call", never a crash.
void checkNames(std::string_view bytes) {
    const std::string_view name = bytes.substr(0, 64);
    for (PrbVariable v : {PrbVariable::Temperature, PrbVariable::RelativeHumidity, PrbVariable::WetBulbTemperature,
                          PrbVariable::WetBulbDepression}) {
        try {
            const std::string prb = prbFileName(v, name);
            FUZZ_CHECK(prb.ends_with("PRB") && prb.size() <= name.size() + 6);
        } catch (const RunError& e) {
            FUZZ_CHECK(std::string_view(e.what()) == kIllegalFunctionCall);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& dir = fuzz::ScratchDir::instance();
    dir.write(kName, data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkPairReader(dir.files(), bytes);
    checkLineReader(dir.files(), bytes);
    checkNames(bytes);
    return 0;
}
