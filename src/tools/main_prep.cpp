#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "textio/text_file.h"
#include "tools/prep_command.h"

int main(int argc, char** argv) {
    // A large file's records are held by the reading threads in vectors that
    // grow and are freed: mapped, they go back when freed. glibc would raise
    // this limit at the first such free and keep the freed blocks in each
    // thread's heap, some megabytes more on many threads.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    tembrix::letFileSizeLimitFailWrites();
    std::vector<std::string> args(argv + 1, argv + argc);
    // The progress line rewrites itself with CR: for a terminal only.
    return tembrix::runPrep(args, std::cout, std::cerr,
                            isatty(STDERR_FILENO) ? tembrix::kProgressDelay : tembrix::kNoProgress);
}
