/*
 * Turns a command request into the argument list to execute, asking the file system only whether
 * candidate programs exist. commandToRun settles the empty request and the plain command itself
 * and hands the two-word list request to viewerFor, which tries its candidates in order of
 * preference through findProgram. Nothing is started here, and an empty result tells the caller
 * that no viewer was found.
 */
#include "host/command_choice.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace tembrix {

namespace {

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // Runs of blanks yield no empty words and quotes are ordinary characters: "less  -R" gives
    // {less, -R}, a blank text gives an empty list.
    while ((pos = text.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        const auto end = text.find_first_of(" \t", pos);
        out.emplace_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        pos = end == std::string_view::npos ? text.size() : end;
    }
    return out;
}

bool executable(const std::string& path) {
    std::error_code ec;
    // The file type is tested first because X_OK also succeeds for a directory that may be
    // searched; a failed lookup sets ec and counts as false instead of throwing.
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> findProgram(const std::string& name, std::string_view pathValue) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) return executable(name) ? std::optional(name) : std::nullopt;
    if (pathValue.empty()) pathValue = "/bin:/usr/bin";
    std::size_t pos = 0;
    for (;;) {
        const auto end = pathValue.find(':', pos);
        const std::string dir(pathValue.substr(pos, end == std::string_view::npos ? end : end - pos));
        // An empty entry, as between the colons of "/bin::/usr/bin", stands for the current
        // directory.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (executable(candidate)) return candidate;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return std::nullopt;
}

namespace {

std::vector<std::string> viewerFor(const std::string& file, const CommandEnvironment& env) {
    if (auto list = findProgram("list", env.path)) return {*list, file};
    std::vector<std::string> pager = words(env.pager);
    if (!pager.empty()) {
        if (auto program = findProgram(pager[0], env.path)) {
            pager[0] = *program;
            pager.push_back(file);
            return pager;
        }
    }
    for (const char* fallback : {"less", "more"})
        if (auto program = findProgram(fallback, env.path)) return {*program, file};
    return {};
}

}  // namespace

std::vector<std::string> commandToRun(const std::vector<std::string>& request, const CommandEnvironment& env) {
    if (request.empty()) return {env.shell.empty() ? std::string("/bin/sh") : env.shell};
    if (request.size() == 2 && request[0] == "list") return viewerFor(request[1], env);
    return request;
}

}  // namespace tembrix
