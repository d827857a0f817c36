#include <iostream>
#include <string>
#include <vector>

#include "textio/data_dir.h"
#include "textio/printable_text.h"
#include "textio/text_file.h"
#include "tools/report_command.h"

int main(int argc, char** argv) {
    tembrix::letFileSizeLimitFailWrites();
    std::vector<std::string> args(argv + 1, argv + argc);
    const tembrix::DataDirSearch data = tembrix::searchDataDir();
    const tembrix::FileContext files{".", data.found};
    const int status = tembrix::runReport(args, std::cout, std::cerr, files);
    if (status == 1)
        if (const std::string note = tembrix::dataDirNote(data); !note.empty())
            std::cerr << "tembrix-report: " << tembrix::printableUtf8Text(note) << "\n";
    return status;
}
