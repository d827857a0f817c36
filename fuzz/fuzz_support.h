#pragma once
// Shared pieces of the fuzz targets: a scratch directory for the input file
// (the readers read files), a keyboard for the screens, and a check that
// aborts so libFuzzer records the input.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/host.h"
#include "screen/pc_screen.h"
#include "state/app_state.h"
#include "textio/text_file.h"

namespace tembrix::fuzz {

// Fails the run when an invariant does not hold.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

// Two floats alike (a zero of either sign, or two NaNs, count as alike).
inline bool same(float a, float b) { return a == b || (a != a && b != b); }

// A directory of this process on a memory file system where each run writes
// its input; removed when the process ends normally.
class ScratchDir {
public:
    static ScratchDir& instance() {
        static ScratchDir dir;
        return dir;
    }
    const std::filesystem::path& path() const { return path_; }
    // The working directory of the readers, without a data-directory fallback.
    FileContext files() const { return {path_, {}}; }

    // Empties the directory, then writes the bytes as the file name.
    std::filesystem::path write(std::string_view name, const std::uint8_t* data, std::size_t size) {
        clear();
        return add(name, data, size);
    }
    // Writes one more file without emptying the directory.
    std::filesystem::path add(std::string_view name, const std::uint8_t* data, std::size_t size) {
        const auto file = path_ / std::string(name);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        if (std::fclose(f) != 0) std::abort();
        return file;
    }
    void clear() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(entry, ec);
    }

    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    ScratchDir() {
        std::error_code ec;
        const char* base = std::getenv("TEMBRIX_FUZZ_TMP");
        std::filesystem::path root = base ? base : "/dev/shm";
        if (!std::filesystem::is_directory(root, ec)) root = std::filesystem::temp_directory_path();
        path_ = root / ("tembrix-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    std::filesystem::path path_;
};

// A keyboard of queued keys, one empty poll before each as when a person
// types; HostClosed once they are used up, so no screen can wait forever.
class FuzzHost final : public Host {
public:
    explicit FuzzHost(std::vector<std::string> keys = {}) : keys_(keys.begin(), keys.end()) {}
    void present(const PcScreen&) override {}
    std::string pollKey() override {
        if (keys_.empty() || ++polls_ > kMaxPolls) throw HostClosed{};
        if ((emptyPolled_ = !emptyPolled_)) return {};
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void runCommand(const std::vector<std::string>&, const std::filesystem::path&) override {}
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

private:
    static constexpr long kMaxPolls = 100000;
    std::deque<std::string> keys_;
    bool emptyPolled_ = false;
    long polls_ = 0;
};

// The state of the shipped defaults file: Taipei, PS 10..30 / 55..85 and
// five stages.
inline AppState shippedState() {
    AppState s;
    s.dataFile = "r692a28.crs";
    s.stationLabel = "[Taipei]";
    s.psValuesText = "10@30@55@85@>>>@";
    s.runOptionsText = ">>>@1@1@1@1@1@>>>@";
    s.ps = {10, 30, 55, 85};
    s.aws.stageCount = 5;
    s.aws.stages[0] = {{8, 95}, {13, 95}, {13, 45}, {8, 45}};
    s.aws.stages[1] = {{14, 95}, {18, 92}, {18, 45}, {14, 45}};
    s.aws.stages[2] = {{19, 90}, {23, 86}, {23, 45}, {19, 45}};
    s.aws.stages[3] = {{24, 84}, {28, 78}, {28, 45}, {24, 45}};
    s.aws.stages[4] = {{29, 75}, {33, 65}, {33, 40}, {29, 42}};
    s.aws.stages[5] = {{34, 60}, {36, 55}, {36, 40}, {34, 40}};
    s.stageWidth = 4;
    return s;
}

}  // namespace tembrix::fuzz
