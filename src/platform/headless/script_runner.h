#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_script.h"
#include "screen/pc_screen.h"

namespace tembrix {

struct ScriptOptions {
    std::filesystem::path dir = ".";  // working directory of the program
    std::filesystem::path dataDir;    // empty: the build's data directory
    std::string date = "12-22-2026";
    bool monochrome = false;
    std::string keys;  // the key script
    std::string textOut, attrsOut, pngOut, snapPrefix, commandsOut;
};

struct ScriptOutcome {
    int exitCode = 0;                   // 0 ended or script used up, 1 fatal error, 3 endless polling
    std::string error;                  // the message of a fatal run-time error
    std::string errorFile;              // the file it concerns, if any
    bool quit = false;                  // the program ended through Quit
    PcScreen screen;                    // the screen at the end
    std::vector<PcScreen> snaps;        // the screens at each {snap}
    std::vector<std::string> commands;  // external commands, argv joined by blanks
};

// Runs the program headless over a key script, in this process.
ScriptOutcome runScript(const ScriptOptions& options);

}  // namespace tembrix
