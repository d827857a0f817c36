#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// One key of a key script; repeat: delivered with no empty poll before it
// (a key held down).
struct ScriptKey {
    std::string key;
    bool repeat = false;
    bool snap = false;  // not a key: dump the screen at this point
};

// Parses a key script: each character is a key, {Enter} {Esc} {Up} ... name
// keys, {snap} and {repeat} are directives; line ends are ignored. Throws
// std::invalid_argument on an unknown {name}.
std::vector<ScriptKey> parseKeyScript(std::string_view script);

}  // namespace tembrix
