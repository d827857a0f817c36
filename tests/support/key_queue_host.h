#pragma once
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/host.h"
#include "screen/pc_screen.h"

namespace tembrix::test {

// A keyboard of queued key texts for driving screens directly: one empty poll
// before each key (as when a person types), HostClosed once the queue is used
// up. Keeps the screen the user saw when each key was delivered.
class KeyQueueHost final : public Host {
public:
    KeyQueueHost() = default;
    KeyQueueHost(std::initializer_list<std::string> keys) : keys_(keys) {}

    void push(const std::string& key) { keys_.push_back(key); }
    // Each character of text as one key.
    void type(const std::string& text) {
        for (char ch : text) keys_.emplace_back(1, ch);
    }

    // Text screens only need their cells: the framebuffer is not kept.
    void present(const PcScreen& screen) override {
        presented_ = screen;
        presented_.pixels.clear();
    }
    std::string pollKey() override {
        if (keys_.empty()) throw HostClosed{};
        if ((emptyPolled_ = !emptyPolled_)) return {};
        seenAtKey.push_back(presented_);
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path&) override {
        commands.push_back(argv);
    }
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

    bool exhausted() const { return keys_.empty(); }

    // The screen as last presented when key i (from 0) was delivered.
    std::vector<PcScreen> seenAtKey;
    std::vector<std::vector<std::string>> commands;

private:
    std::deque<std::string> keys_;
    PcScreen presented_;
    bool emptyPolled_ = false;
};

}  // namespace tembrix::test
