#include "app/program_exit.h"

#include <exception>
#include <ostream>
#include <string>

#include "textio/printable_text.h"

namespace tembrix {

const Font* loadFontOrReport(std::string_view program, std::ostream& err) {
    try {
        return &defaultFont();
    } catch (const std::exception& e) {
        err << program << ": " << printableUtf8Text(e.what()) << '\n';
        return nullptr;
    }
}

int reportFatalError(std::string_view program, const ProgramResult& result, const DataDirSearch& data,
                     std::ostream& err) {
    err << program << ": " << (result.fatalFile.empty() ? "" : printableUtf8Text(result.fatalFile) + ": ")
        << result.fatalError << '\n';
    if (const std::string note = dataDirNote(data); !note.empty())
        err << program << ": " << printableUtf8Text(note) << '\n';
    return 1;
}

}  // namespace tembrix
