#include "data/data_file_viewer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/blanks.h"
#include "textio/cp437.h"

namespace tembrix {

namespace {

// The data file name without its last two characters before the first point
// ("r692a28.crs" gives "r692a"); none when the point is missing or too near the start.
std::optional<std::string> dataFileStem(const std::string& dataFile) {
    const auto point = dataFile.find('.');
    if (point == std::string::npos || point < 2) return std::nullopt;
    return dataFile.substr(0, point - 2);
}

// A station file the working directory lacks is shown from the data
// directory, where the charts read it too. The name is the file system's,
// as the viewer is given it.
std::string stationFileToShow(const FileContext& files, const std::string& name) {
    std::error_code ec;
    const std::string disk = files.onDisk(name);
    if (std::filesystem::exists(files.workDir / disk, ec)) return disk;
    // Absolute, as the viewer runs in the working directory.
    const std::filesystem::path found = std::filesystem::absolute(files.resolveForRead(name), ec);
    if (!ec && std::filesystem::exists(found, ec)) return found.string();
    return disk;
}

// A name that starts like an option is passed as a path, so the viewer
// never takes it for one.
std::string viewerArgument(const std::string& name) { return name.starts_with('-') ? "./" + name : name; }

constexpr std::size_t kCopyBuffer = 1 << 16;

// Calls use with each block of the file; false when it cannot be read.
template <class Use>
bool readBlocks(const std::filesystem::path& path, Use use) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<char> buffer(kCopyBuffer);
    std::size_t n = 0;
    bool more = true;
    while (more && (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        more = use(std::string_view(buffer.data(), n));
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool holdsHighBytes(const std::filesystem::path& path) {
    bool high = false;
    const bool read = readBlocks(path, [&](std::string_view block) {
        for (char c : block) high |= static_cast<unsigned char>(c) >= 0x80;
        return !high;
    });
    return read && high;
}

// The viewer shows the file's code page 437 bytes of 0x80 and above (the
// PRB headers' degree sign) on a UTF-8 terminal from a copy in which they
// are UTF-8, made in a temporary folder only the user can open and removed
// with it. Files without such bytes, and files that cannot be read, are
// shown as they are.
class ViewerCopy {
public:
    ViewerCopy(const FileContext& files, const std::string& name) {
        std::filesystem::path source(name);
        if (source.is_relative()) source = files.workDir / source;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(source, ec) || !holdsHighBytes(source)) return;
        std::string folder = (std::filesystem::temp_directory_path(ec) / "tembrix-view-XXXXXX").string();
        if (ec || !mkdtemp(folder.data())) return;
        folder_ = folder;
        const std::filesystem::path copy = folder_ / source.filename();
        if (convert(source, copy)) path_ = copy.string();
    }
    ~ViewerCopy() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    ViewerCopy(const ViewerCopy&) = delete;
    ViewerCopy& operator=(const ViewerCopy&) = delete;

    const std::optional<std::string>& path() const { return path_; }

private:
    static bool convert(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::FILE* out = std::fopen(to.c_str(), "wb");
        if (!out) return false;
        std::string text;
        bool written = true;
        const bool read = readBlocks(from, [&](std::string_view block) {
            text.clear();
            for (char c : block) {
                if (static_cast<unsigned char>(c) < 0x80)
                    text += c;
                else
                    appendUtf8(text, cp437ToUnicode()[static_cast<unsigned char>(c)]);
            }
            written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
            return written;
        });
        return std::fclose(out) == 0 && read && written;
    }

    std::filesystem::path folder_;
    std::optional<std::string> path_;
};

void showNoStem(AppState& state, Console& con) {
    con.moveCursor(20, 10);
    con.writeLine("No PRB file name can be made from the data file name " + state.dataFile);
    con.moveCursor(21, 10);
    con.writeText("Hit any key to return to the menu");
    con.waitKey();
}

std::optional<std::string> prbFileToShow(AppState& state, Console& con, const char* suffix) {
    const std::optional<std::string> stem = dataFileStem(state.dataFile);
    if (!stem) {
        showNoStem(state, con);
        return std::nullopt;
    }
    return stationFileToShow(con.files(), *stem + suffix);
}

std::optional<std::string> temperatureFile(AppState& state, Console& con) {
    return prbFileToShow(state, con, "28.PRB");
}

std::optional<std::string> humidityFile(AppState& state, Console& con) { return prbFileToShow(state, con, "43.PRB"); }

std::optional<std::string> crsFile(AppState& state, Console& con) {
    return stationFileToShow(con.files(), state.dataFile);
}

std::optional<std::string> askedFile(AppState&, Console& con) {
    con.moveCursor(20, 10);
    std::string answer = trimBlanks(con.inputText("Enter data filename: "));
    if (answer.empty()) return std::nullopt;
    return con.files().onDisk(answer);
}

constexpr std::array<MenuEntry<ViewerAction>, 5> kViewerMenu = {{
    {" A  1 city's   T PRB file ", "aA1", &temperatureFile},
    {" B  1 city's  RH PRB file ", "Bb2", &humidityFile},
    {" C  1 city's CRS PRB file ", "Cc3", &crsFile},
    {" D  Any ASCII file ", "dD4", &askedFile},
    {" E  Return to main menu ", "eE5"},
}};

}  // namespace

std::span<const MenuEntry<ViewerAction>> viewerMenuEntries() { return kViewerMenu; }

void viewDataFile(AppState& state, Console& con) {
    const ViewerAction action = actionOf(kViewerMenu, pullDownMenu(state, con, 35, kViewerMenu));
    if (!action) {
        state.redrawMenu = 0;
        return;
    }
    state.redrawMenu = 1;
    if (const std::optional<std::string> file = action(state, con)) {
        const ViewerCopy copy(con.files(), *file);
        con.runCommand({"list", copy.path() ? *copy.path() : viewerArgument(*file)});
    }
    con.clearScreen();
}

}  // namespace tembrix
