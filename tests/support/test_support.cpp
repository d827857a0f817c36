#include "support/test_support.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "textio/cp437.h"

namespace tembrix::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tembrix-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view bytes) const {
    auto p = path_ / name;
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::read(const std::string& name) const { return readFile(path_ / name); }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path fixture(const std::string& name) { return std::filesystem::path(TEMBRIX_FIXTURES) / name; }

std::string rowBytes(const PcScreen& screen, int row) { return cellsAt(screen, row, 1, kTextCols); }

std::string rowText(const PcScreen& screen, int row) { return cp437ToUtf8(rowBytes(screen, row)); }

std::string cellsAt(const PcScreen& screen, int row, int first, int last) {
    std::string out;
    for (int c = first; c <= last; ++c) out += static_cast<char>(screen.cellAt(row, c).ch);
    return out;
}

std::string attrAt(const PcScreen& screen, int row, int col) {
    const Cell& c = screen.cellAt(row, col);
    const char* hex = "0123456789abcdef";
    return {hex[c.bg & 15], hex[c.fg & 15], c.blink ? '*' : '.'};
}

std::vector<std::string> commaFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, ',')) fields.push_back(f);
    return fields;
}

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

std::string rewrittenCrs(const std::string& crs, const std::string& separator, const std::string& end, double factor) {
    std::string out;
    for (const std::string& line : crlfLines(crs)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        double t = 0, rh = 0, p = 0;
        fields >> t >> rh >> p;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g%s%g%s%.9g", t, separator.c_str(), rh, separator.c_str(), p * factor);
        out += buf + end;
    }
    return out;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ScriptOutcome run(const std::filesystem::path& dir, std::string_view keys, bool mono) {
    ScriptOptions o;
    o.dir = dir;
    o.dataDir = TEMBRIX_STATIONS;
    o.keys = std::string(keys);
    o.monochrome = mono;
    return runScript(o);
}

}  // namespace tembrix::test
