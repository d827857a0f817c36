// tembrix-script: the program headless, driven by a key script, writing
// screen dumps.
#include <exception>
#include <iostream>
#include <string>

#include "cli/command_line.h"
#include "host/local_date.h"
#include "platform/headless/script_options.h"
#include "platform/headless/script_runner.h"
#include "textio/data_dir.h"
#include "textio/printable_text.h"
#include "textio/text_file.h"

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    tembrix::ScriptOptions options;
    options.date = tembrix::localDateText();
    if (const auto status =
            tembrix::parseScriptOptions(tembrix::programArguments(argc, argv), options, std::cout, std::cerr))
        return *status;
    const tembrix::DataDirSearch data = tembrix::searchDataDir();
    options.dataDir = data.found;
    try {
        const tembrix::ScriptOutcome outcome = tembrix::runScript(options);
        if (outcome.exitCode == 1) {
            std::cerr << (outcome.errorFile.empty() ? "" : tembrix::printableUtf8Text(outcome.errorFile) + ": ")
                      << tembrix::printableUtf8Text(outcome.error) << "\n";
            if (const std::string note = tembrix::dataDirNote(data); !note.empty())
                std::cerr << "tembrix-script: " << tembrix::printableUtf8Text(note) << "\n";
        }
        return outcome.exitCode;
    } catch (const std::exception& e) {
        std::cerr << "tembrix-script: " << tembrix::printableUtf8Text(e.what()) << "\n";
        return 1;
    }
}
