#include "tools/fan_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>

#include "textio/blanks.h"

namespace tembrix {

namespace {

constexpr std::string_view kBlanks = " \t\r";

bool parseNumber(std::string_view text, double& value) {
    text = trimmedView(text, kBlanks);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto comma = line.find(',');
        out.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) return out;
        line.remove_prefix(comma + 1);
    }
}

}  // namespace

std::vector<FanStage> readFanFile(const std::filesystem::path& path, const std::string& shownName, int stageCount) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FanFileError(shownName + ": cannot be read");
    std::vector<FanStage> fans;
    std::set<int> seen;
    std::string line;
    int lineNo = 0;
    bool first = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::string_view text = trimmedView(line, kBlanks);
        if (text.empty()) continue;
        const auto f = fields(text);
        const auto fail = [&](const std::string& why) {
            return FanFileError(shownName + ", line " + std::to_string(lineNo) + ": " + why);
        };
        std::array<double, 3> v{};
        const bool numbers =
            f.size() == 3 && parseNumber(f[0], v[0]) && parseNumber(f[1], v[1]) && parseNumber(f[2], v[2]);
        // The column names may head the file.
        const bool names = first && !parseNumber(f[0], v[0]);
        first = false;
        if (names) continue;
        if (!numbers) throw fail("wants stage,airflow m3/h,power kW");
        if (!(v[0] >= 1 && v[0] <= stageCount && v[0] == std::floor(v[0])))
            throw fail("stage " + std::string(trimmedView(f[0], kBlanks)) + " is not a stage of the design (1 to " +
                       std::to_string(stageCount) + ")");
        const int stage = static_cast<int>(v[0]);
        if (!seen.insert(stage).second) throw fail("stage " + std::to_string(stage) + " is given twice");
        if (v[1] < 0 || v[2] < 0) throw fail("airflow and power must not be negative");
        fans.push_back({stage, v[1], v[2]});
    }
    for (int i = 1; i <= stageCount; ++i)
        if (!seen.contains(i)) throw FanFileError(shownName + ": no line for stage " + std::to_string(i));
    return fans;
}

FanAccount fanAccount(const EeiAccounting& a, const std::vector<FanStage>& fans, double hoursPerYear) {
    FanAccount account;
    const auto hours = [&](double share) { return share * hoursPerYear / 100; };
    const int n = a.stageCount;
    double running = 0;
    for (int i = 1; i <= n; ++i) {
        double share = a.inStage[static_cast<std::size_t>(i - 1)];
        if (i > 1) share += a.inJoin[static_cast<std::size_t>(i - 2)];
        if (i == n) share += a.warmer;
        running += share;
        FanRun run{i, hours(share), 0, 0};
        for (const FanStage& f : fans)
            if (f.stage == i) {
                run.kwh = run.hours * f.power;
                run.m3 = run.hours * f.airflow;
            }
        account.total.hours += run.hours;
        account.total.kwh += run.kwh;
        account.total.m3 += run.m3;
        account.stages.push_back(run);
    }
    account.idleHours = hours(a.sum() - running);
    return account;
}

}  // namespace tembrix
