#include "host/key_script.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "host/keys.h"
#include "textio/gcc_false_positives.h"

namespace tembrix {

namespace {

const std::map<std::string, std::string>& namedKeys() {
    static const std::map<std::string, std::string> keys = [] {
        std::map<std::string, std::string> k = {
            {"Enter", "\r"},    {"Esc", "\x1B"},    {"Tab", "\t"},      {"Backspace", "\b"},
            {"Up", kKeyUp},     {"Down", kKeyDown}, {"Left", kKeyLeft}, {"Right", kKeyRight},
            {"Home", kKeyHome}, {"End", kKeyEnd},   {"PgUp", kKeyPgUp}, {"PgDn", kKeyPgDn},
            {"Ins", kKeyIns},   {"Del", kKeyDel},   {"LBrace", "{"},    {"RBrace", "}"},
        };
        TEMBRIX_GCC12_RESTRICT_OFF
        for (int n = 1; n <= 10; ++n) k["F" + std::to_string(n)] = functionKey(n);
        TEMBRIX_GCC12_RESTRICT_ON
        return k;
    }();
    return keys;
}

}  // namespace

std::vector<ScriptKey> parseKeyScript(std::string_view script) {
    std::vector<ScriptKey> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\n' || c == '\r') continue;
        if (c != '{') {
            keys.push_back({std::string(1, c)});
            continue;
        }
        const auto close = script.find('}', i);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
        const std::string name(script.substr(i + 1, close - i - 1));
        i = close;
        if (name == "snap") {
            keys.push_back({{}, false, true});
        } else if (name == "repeat") {
            auto previous = std::find_if(keys.rbegin(), keys.rend(), [](const ScriptKey& k) { return !k.snap; });
            if (previous == keys.rend()) throw std::invalid_argument("{repeat} before any key");
            keys.push_back({previous->key, true});
        } else {
            const auto it = namedKeys().find(name);
            if (it == namedKeys().end()) throw std::invalid_argument("unknown key {" + name + "} in key script");
            keys.push_back({it->second});
        }
    }
    return keys;
}

}  // namespace tembrix
