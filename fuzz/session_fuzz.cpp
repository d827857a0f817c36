// Whole sessions driven by arbitrary keys over the files of a small station:
// every menu, editor and chart is reachable. A session may only end by Quit
// or by running out of keys, never by a run-time error or an exception; a
// Quit leaves a defaults file that loads again.
#include <cstdint>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "files/defaults_file.h"
#include "fuzz_support.h"
#include "host/keys.h"
#include "screen/font.h"
#include "textio/run_error.h"

namespace {

using namespace tembrix;

struct File {
    const char* name;
    const char* text;
};

const File kFiles[] = {
    {"tembrix.dft",
     "t001a28.crs\r\n[Test]\r\n10@30@50@90@>>>@\r\n>>>@1@1@1@1@1@>>>@\r\n"
     " 10            30            50            90 \r\n 2 \r\n"
     " 30            90 \r\n 40            90 \r\n 40            40 \r\n 30            40 \r\n"
     " 41            80 \r\n 45            80 \r\n 45            45 \r\n 41            45 \r\n"
     " 0             0 \r\n 0             0 \r\n 0             0 \r\n 0             0 \r\n"
     " 0             0 \r\n 0             0 \r\n 0             0 \r\n 0             0 \r\n"
     " 0             0 \r\n 0             0 \r\n 0             0 \r\n 0             0 \r\n"
     " 0             0 \r\n 0             0 \r\n 0             0 \r\n 0             0 \r\n"},
    {"t001a28.crs", "-5 50 1\r\n20 30 2\r\n20 70 10\r\n35 60 5\r\n45 99 1\r\n"},
    {"t001a28.PRB", "T\r\nfuzz\r\nclasses\r\n   -10 10.0000\r\n    15 50.0000\r\n    40 40.0000\r\n------ -------\r\n"},
    {"t001a43.PRB",
     "RH\r\nfuzz\r\nclasses\r\n     0 10.0000\r\n    50 50.0000\r\n   100 40.0000\r\n------ -------\r\n"},
    {"t001TWB.PRB", "Twb\r\nfuzz\r\nclasses\r\n    -5 30.0000\r\n    15 70.0000\r\n"},
    {"t001WBD.PRB", "WBD\r\nfuzz\r\nclasses\r\n     0 60.0000\r\n    22 40.0000\r\n------ -------\r\n"},
    {"TWO.AWS", " 2 \r\n 10 90\r\n 20 90\r\n 20 40\r\n 10 40\r\n 21 80\r\n 25 80\r\n 25 45\r\n 21 45\r\n"},
};

// Bytes 0x80 and up are the extended keys; the rest are ordinary keys.
std::vector<std::string> keysOf(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> extended = {
        kKeyUp,   kKeyDown, kKeyLeft, kKeyRight,      kKeyHome,       kKeyEnd,        kKeyPgUp,
        kKeyPgDn, kKeyIns,  kKeyDel,  functionKey(1), functionKey(2), functionKey(10)};
    std::vector<std::string> keys{"\r"};  // past the preface
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b >= 0x80)
            keys.push_back(extended[(b - 0x80) % extended.size()]);
        else
            keys.emplace_back(1, static_cast<char>(b));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 400) return 0;  // long sessions add little but time
    auto& dir = fuzz::ScratchDir::instance();
    dir.clear();
    for (const File& f : kFiles)
        dir.add(f.name, reinterpret_cast<const std::uint8_t*>(f.text), std::char_traits<char>::length(f.text));

    fuzz::FuzzHost host(keysOf(data, size));
    const ProgramResult result = runProgram(host, defaultFont(), dir.files());
    if (!result.fatalError.empty()) {
        std::fprintf(stderr, "session ended by: %s\n", result.fatalError.c_str());
        std::abort();
    }
    if (result.quit) {
        AppState loaded;
        loadDefaults(loaded, dir.files());
        FUZZ_CHECK(loaded.aws.stageCount >= 0 && loaded.aws.stageCount <= kMaxStages);
    }
    return 0;
}
