#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pc_screen.h"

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

struct ScriptOptions {
    std::filesystem::path dir = ".";      // working directory of the program
    std::filesystem::path dataDir;        // empty: the build's data directory
    std::string date = "12-22-2026";
    bool mono = false;
    std::string keys;                     // the key script
    std::string textOut, attrsOut, pngOut, snapPrefix, commandsOut;
};

struct ScriptOutcome {
    int exitCode = 0;                     // 0 ended or script used up, 1 fatal error, 3 endless polling
    std::string error;                    // the message of a fatal run-time error
    std::string errorFile;                // the file it concerns, if any
    bool quit = false;                    // the program ended through Quit
    PcScreen screen;                      // the screen at the end
    std::vector<PcScreen> snaps;          // the screens at each {snap}
    std::vector<std::string> commands;    // external commands, argv joined by blanks
};

// Runs the program headless over a key script, in this process.
ScriptOutcome runScript(const ScriptOptions& options);

}  // namespace tembrix
