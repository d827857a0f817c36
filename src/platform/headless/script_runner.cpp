#include "platform/headless/script_runner.h"

#include <cstdio>
#include <stdexcept>

#include "app/start_up.h"
#include "host/host.h"
#include "screen/font.h"
#include "screen/screen_image.h"
#include "textio/data_dir.h"
#include "textio/text_file.h"

namespace tembrix {

namespace {

// The keyboard of a key script: delivers one key per poll with one empty
// poll between two keys, as when a person types; records snapshots and logs
// external commands instead of running them.
class ScriptHost final : public Host {
public:
    ScriptHost(std::vector<ScriptKey> keys, const ScriptOptions& options, ScriptOutcome& outcome)
        : keys_(std::move(keys)), options_(options), outcome_(outcome) {}

    void present(const PcScreen& screen) override { screen_ = &screen; }

    std::string pollKey() override {
        while (next_ < keys_.size() && keys_[next_].snap) {
            if (screen_) outcome_.snaps.push_back(*screen_);
            ++next_;
        }
        if (next_ >= keys_.size()) throw HostClosed{};
        if (delivered_ && !keys_[next_].repeat) {
            delivered_ = false;
            return {};
        }
        delivered_ = true;
        return keys_[next_++].key;
    }

    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path&) override {
        std::string line;
        for (const auto& a : argv) line += (line.empty() ? "" : " ") + a;
        outcome_.commands.push_back(line);
    }

    std::string currentDate() override { return options_.date; }
    bool displayIsMonochrome() override { return options_.monochrome; }

private:
    std::vector<ScriptKey> keys_;
    const ScriptOptions& options_;
    ScriptOutcome& outcome_;
    const PcScreen* screen_ = nullptr;
    std::size_t next_ = 0;
    bool delivered_ = false;
};

void writeFileText(const std::string& path, const std::string& text) {
    if (path.empty()) return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

void writeDumps(const PcScreen& screen, const std::string& text, const std::string& attrs, const std::string& png) {
    writeFileText(text, screenText(screen));
    writeFileText(attrs, screenAttrs(screen));
    if (!png.empty()) writePng(png, renderScreen(screen, defaultFont()));
}

}  // namespace

ScriptOutcome runScript(const ScriptOptions& options) {
    ScriptOutcome outcome;
    ScriptHost host(parseKeyScript(options.keys), options, outcome);
    FileContext files{options.dir, options.dataDir.empty() ? defaultDataDir() : options.dataDir};
    ProgramResult result = runProgram(host, defaultFont(), files);
    outcome.quit = result.quit;
    outcome.error = result.fatalError;
    outcome.errorFile = result.fatalFile;
    outcome.exitCode = result.fatalError.empty() ? 0 : 1;
    outcome.screen = std::move(result.screen);
    writeDumps(outcome.screen, options.textOut, options.attrsOut, options.pngOut);
    if (!options.snapPrefix.empty()) {
        for (std::size_t i = 0; i < outcome.snaps.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            const std::string base = options.snapPrefix + (number.size() < 2 ? "-0" : "-") + number;
            writeDumps(outcome.snaps[i], base + ".txt", base + ".attrs", base + ".png");
        }
    }
    if (!options.commandsOut.empty()) {
        std::string log;
        for (const auto& c : outcome.commands) log += c + "\n";
        writeFileText(options.commandsOut, log);
    }
    return outcome;
}

}  // namespace tembrix
