// tembrix-script: the program headless, driven by a key script, writing
// screen dumps.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/headless/script_runner.h"
#include "host/local_date.h"
#include "textio/text_file.h"

namespace {

constexpr const char* kUsage =
    "usage: tembrix-script [--dir DIR] [--date MM-DD-YYYY] [--mono] (--keys KEYS | --keys-file F)\n"
    "                      [--text OUT] [--attrs OUT] [--png OUT] [--snap PREFIX] [--commands OUT]\n"
    "\n"
    "Runs tembrix without a terminal. Each character of KEYS is a key; {Enter} {Esc} {Tab}\n"
    "{Backspace} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F10}\n"
    "{LBrace} {RBrace} name keys; {snap} dumps the screen (PREFIX-01.txt/.attrs/.png, ...);\n"
    "{repeat} delivers the previous key again as if held down. Line ends in a keys file are\n"
    "ignored. When the keys are used up and the program waits for a key, the screen is dumped:\n"
    "  --text   the screen as UTF-8, one line per row\n"
    "  --attrs  per cell: background and foreground hex digit, '*' blinking or '.'\n"
    "  --png    640 x 400 (text screen) or 640 x 480 (graphics screen), VGA palette\n"
    "  --commands  external commands are not run but logged, one per line\n"
    "Exit status: 0 done, 1 a run-time error ended the program, 2 bad arguments.\n";

bool validDate(const std::string& d) {
    if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}

int usageError(const std::string& message) {
    std::cerr << "tembrix-script: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tembrix::ScriptOptions options;
    options.date = tembrix::localDateText();
    bool haveKeys = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--mono") {
            options.mono = true;
            continue;
        }
        if (i + 1 >= argc) return usageError("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--dir") {
            options.dir = value;
        } else if (arg == "--date") {
            if (!validDate(value)) return usageError("--date needs MM-DD-YYYY, got " + value);
            options.date = value;
        } else if (arg == "--keys") {
            options.keys = value;
            haveKeys = true;
        } else if (arg == "--keys-file") {
            std::ifstream in(value, std::ios::binary);
            if (!in) return usageError("cannot read keys file " + value);
            std::ostringstream s;
            s << in.rdbuf();
            options.keys = s.str();
            haveKeys = true;
        } else if (arg == "--text") {
            options.textOut = value;
        } else if (arg == "--attrs") {
            options.attrsOut = value;
        } else if (arg == "--png") {
            options.pngOut = value;
        } else if (arg == "--snap") {
            options.snapPrefix = value;
        } else if (arg == "--commands") {
            options.commandsOut = value;
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (!haveKeys) return usageError("give --keys or --keys-file");
    try {
        const tembrix::ScriptOutcome outcome = tembrix::runScript(options);
        if (outcome.exitCode == 1)
            std::cerr << (outcome.errorFile.empty() ? "" : tembrix::printableName(outcome.errorFile) + ": ") << outcome.error
                      << "\n";
        return outcome.exitCode;
    } catch (const std::invalid_argument& e) {
        return usageError(e.what());
    } catch (const std::exception& e) {
        std::cerr << "tembrix-script: " << e.what() << "\n";
        return 1;
    }
}
