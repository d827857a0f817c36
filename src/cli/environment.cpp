#include "cli/environment.h"

namespace tembrix {

std::string environmentValue(char** environment, std::string_view name) {
    for (char** entry = environment; entry && *entry; ++entry) {
        const std::string_view e(*entry);
        if (e.size() > name.size() && e.substr(0, name.size()) == name && e[name.size()] == '=')
            return std::string(e.substr(name.size() + 1));
    }
    return {};
}

}  // namespace tembrix
