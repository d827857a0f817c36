#include "platform/web/web_options.h"

#include <ostream>
#include <stdexcept>

#include "host/key_script.h"
#include "host/local_date.h"

namespace tembrix {

WebOptions parseWebOptions(const std::vector<std::string>& args, std::ostream& err) {
    WebOptions options;
    std::string keys;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool valued = i + 1 < args.size();
        if (arg == "--mono")
            options.monochrome = true;
        else if (arg == "--keys" && valued)
            keys = args[++i];
        else if (arg == "--date" && valued)
            options.date = args[++i];
    }
    try {
        options.script = parseKeyScript(keys);
    } catch (const std::invalid_argument& e) {
        err << "keys: " << e.what() << '\n';
    }
    if (!options.date.empty() && !validDate(options.date)) {
        err << "date: " << options.date << " is no day of the calendar (MM-DD-YYYY); today's is shown\n";
        options.date.clear();
    }
    return options;
}

}  // namespace tembrix
