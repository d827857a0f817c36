#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace tembrix {

// A host for screens that are only drawn: nothing is shown, no key ever
// comes (asking for one ends the program), no command runs.
class DrawingHost final : public Host {
public:
    explicit DrawingHost(std::string date = "12-22-2026") : date_(std::move(date)) {}
    void present(const PcScreen&) override {}
    std::string pollKey() override { throw HostClosed{}; }
    void runCommand(const std::vector<std::string>&, const std::filesystem::path&) override {}
    std::string currentDate() override { return date_; }
    bool displayIsMonochrome() override { return false; }

private:
    std::string date_;
};

}  // namespace tembrix
