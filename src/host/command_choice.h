#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix {

// The environment values that decide which program a command request runs.
struct CommandEnvironment {
    std::string shell;  // $SHELL
    std::string pager;  // $PAGER
    std::string path;   // $PATH
};

// The argument list a runCommand request runs: an empty request is the
// command shell ($SHELL, else /bin/sh); {"list", file} shows the file with
// `list` on PATH, else $PAGER (its words, no shell), else less, else more,
// the file always one argument of its own; anything else runs as given.
// Empty when no viewer exists.
std::vector<std::string> commandToRun(const std::vector<std::string>& request, const CommandEnvironment& env);

// The program a name resolves to through a PATH value, when it exists and
// may be executed; a name with a '/' stands as it is. An empty PATH searches
// the system's directories, as execvp does, never the current one.
std::optional<std::string> findProgram(const std::string& name, std::string_view pathValue);

}  // namespace tembrix
