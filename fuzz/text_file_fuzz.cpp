// readLine, readField and atEndOfFile on arbitrary bytes: three passes (lines
// only, fields only, a mix steered by the input's own bytes), each checked
// against the plain model of the reading rules.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "text_model.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;
using tembrix::fuzz::TextModel;

bool pastEnd(const RunError& e) { return std::string_view(e.what()) == kInputPastEnd; }

void checkLine(TextFileReader& in, TextModel& model) {
    const auto expected = model.readLine();
    try {
        const std::string line = in.readLine();
        FUZZ_CHECK(expected && line == *expected);
        FUZZ_CHECK(line.find('\r') == std::string::npos && line.find('\x1A') == std::string::npos);
    } catch (const RunError& e) {
        FUZZ_CHECK(pastEnd(e) && !expected);
    }
}

void checkField(TextFileReader& in, TextModel& model) {
    const auto expected = model.readField();
    try {
        const float value = in.readField();
        FUZZ_CHECK(expected && fuzz::same(value, *expected));
        FUZZ_CHECK(std::isfinite(value));
    } catch (const RunError& e) {
        FUZZ_CHECK(pastEnd(e) && !expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& dir = fuzz::ScratchDir::instance();
    dir.write("input.txt", data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (int pass = 0; pass < 3; ++pass) {
        TextFileReader in(dir.files(), "input.txt");
        TextModel model(bytes);
        std::size_t step = 0;
        for (;;) {
            const bool end = in.atEndOfFile();
            FUZZ_CHECK(end == model.atEnd());
            if (end) break;
            bool line = pass == 0;
            if (pass == 2) line = (data[step % size] & 1) != 0;
            if (line)
                checkLine(in, model);
            else
                checkField(in, model);
            ++step;
        }
        // Reading on at the end fails cleanly, and keeps failing.
        checkField(in, model);
        checkLine(in, model);
        in.close();
    }
    return 0;
}
