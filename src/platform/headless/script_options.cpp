#include "platform/headless/script_options.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli/command_line.h"
#include "host/key_script.h"
#include "host/local_date.h"

namespace tembrix {

namespace {

constexpr const char* kUsage =
    "Usage: tembrix-script [--dir DIR] [--date MM-DD-YYYY] [--mono] (--keys KEYS | --keys-file F)\n"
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
    "  --help     show this text\n"
    "  --version  show the version\n"
    "Exit status: 0 done, 1 a run-time error ended the program, 2 bad arguments.\n";

}  // namespace

std::optional<int> parseScriptOptions(const std::vector<std::string>& args, ScriptOptions& options, std::ostream& out,
                                      std::ostream& err) {
    CommandLine commandLine("tembrix-script", kUsage);
    CLI::App& app = commandLine.app();
    std::string dir;
    std::optional<std::string> date, keys, keysFile;
    app.add_option("--dir", dir);
    app.add_option("--date", date);
    app.add_flag("--mono", options.monochrome);
    auto* keysOption = app.add_option("--keys", keys);
    app.add_option("--keys-file", keysFile)->excludes(keysOption);
    app.add_option("--text", options.textOut);
    app.add_option("--attrs", options.attrsOut);
    app.add_option("--png", options.pngOut);
    app.add_option("--snap", options.snapPrefix);
    app.add_option("--commands", options.commandsOut);
    if (const auto status = commandLine.parse(args, out, err)) return status;

    if (!dir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec))
            return commandLine.usageError("--dir needs a directory, got " + dir, err);
        options.dir = dir;
    }
    if (date) {
        if (!validDate(*date)) return commandLine.usageError("--date needs MM-DD-YYYY, got " + *date, err);
        options.date = *date;
    }
    if (keys) {
        options.keys = *keys;
    } else if (keysFile) {
        std::ifstream in(*keysFile, std::ios::binary);
        if (!in) return commandLine.usageError("cannot read keys file " + *keysFile, err);
        std::ostringstream s;
        s << in.rdbuf();
        options.keys = s.str();
    } else {
        return commandLine.usageError("give --keys or --keys-file", err);
    }
    try {
        parseKeyScript(options.keys);
    } catch (const std::invalid_argument& e) {
        return commandLine.usageError(e.what(), err);
    }
    return std::nullopt;
}

}  // namespace tembrix
