#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "textio/text_file.h"
#include "tools/prep_command.h"

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    std::vector<std::string> args(argv + 1, argv + argc);
    // The progress line rewrites itself with CR: for a terminal only.
    return tembrix::runPrep(args, std::cout, std::cerr, isatty(STDERR_FILENO) ? tembrix::kProgressDelay : tembrix::kNoProgress);
}
