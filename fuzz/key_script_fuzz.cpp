// The key-script parser of tembrix-script on arbitrary text: it returns keys
// or refuses the script with std::invalid_argument, and a script without
// braces is one key per character, line ends left out.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz_support.h"
#include "platform/headless/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tembrix;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptKey> keys;
    try {
        keys = parseKeyScript(script);
    } catch (const std::invalid_argument&) {
        FUZZ_CHECK(script.find('{') != std::string_view::npos);
        return 0;
    }
    FUZZ_CHECK(keys.size() <= size);
    for (const ScriptKey& k : keys) FUZZ_CHECK(k.snap ? k.key.empty() : !k.key.empty());
    if (script.find('{') == std::string_view::npos) {
        std::size_t n = 0;
        for (char c : script)
            if (c != '\r' && c != '\n') FUZZ_CHECK(n < keys.size() && keys[n++].key == std::string(1, c));
        FUZZ_CHECK(n == keys.size());
    }
    return 0;
}
