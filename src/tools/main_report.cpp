#include <iostream>
#include <string>
#include <vector>

#include "textio/text_file.h"
#include "tools/report_command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const tembrix::FileContext files{".", tembrix::defaultDataDir()};
    return tembrix::runReport(args, std::cout, std::cerr, files);
}
