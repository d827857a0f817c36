#include <iostream>
#include <string>
#include <vector>

#include "textio/text_file.h"
#include "tools/prep_command.h"

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    std::vector<std::string> args(argv + 1, argv + argc);
    return tembrix::runPrep(args, std::cout, std::cerr);
}
