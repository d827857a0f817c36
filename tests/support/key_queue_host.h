#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/host.h"
#include "host/key_script.h"
#include "screen/pc_screen.h"

namespace tembrix::test {

// A keyboard of queued key texts for driving screens directly: one empty poll
// before each key (as when a person types), HostClosed once the queue is used
// up. Keeps the screen the user saw when each key was delivered. Actions may
// stand between keys: one runs when the program asks for the key after it,
// that is once the keys before it have been handled.
class KeyQueueHost final : public Host {
public:
    KeyQueueHost() = default;
    KeyQueueHost(std::initializer_list<std::string> keys) : steps_(keys.begin(), keys.end()) {}

    void push(const std::string& key) { steps_.emplace_back(key); }
    // Each character of text as one key.
    void type(const std::string& text) {
        for (char ch : text) steps_.emplace_back(std::string(1, ch));
    }
    // The keys of a key script ({Enter}, {Up}, ...).
    KeyQueueHost& keys(std::string_view script) {
        for (const ScriptKey& k : parseKeyScript(script))
            if (!k.snap) steps_.emplace_back(k.key);
        return *this;
    }
    KeyQueueHost& then(std::function<void()> action) {
        steps_.emplace_back(std::move(action));
        return *this;
    }

    // Text screens only need their cells: the framebuffer is not kept.
    void present(const PcScreen& screen) override {
        presented_ = screen;
        presented_.pixels.clear();
    }
    std::string pollKey() override {
        while (!steps_.empty() && std::holds_alternative<std::function<void()>>(steps_.front())) {
            auto action = std::get<std::function<void()>>(std::move(steps_.front()));
            steps_.pop_front();
            action();
        }
        if (steps_.empty()) throw HostClosed{};
        if ((emptyPolled_ = !emptyPolled_)) return {};
        seenAtKey.push_back(presented_);
        std::string key = std::get<std::string>(std::move(steps_.front()));
        steps_.pop_front();
        return key;
    }
    void runCommand(const std::vector<std::string>& argv, const std::filesystem::path&) override {
        commands.push_back(argv);
    }
    std::string currentDate() override { return "12-22-2026"; }
    bool displayIsMonochrome() override { return false; }

    bool exhausted() const { return steps_.empty(); }
    // The screen as the user saw it last.
    const PcScreen& screen() const { return presented_; }

    // The screen as last presented when key i (from 0) was delivered.
    std::vector<PcScreen> seenAtKey;
    std::vector<std::vector<std::string>> commands;

private:
    std::deque<std::variant<std::string, std::function<void()>>> steps_;
    PcScreen presented_;
    bool emptyPolled_ = false;
};

}  // namespace tembrix::test
