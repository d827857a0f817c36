// The conversion of a weather file typed under City / User, in a folder that
// already holds station files of clashing codes: of another source, of this
// file's digest but a mixed or partial set, of an earlier version, and links
// planted at the staging names of earlier versions. Seeded with weather files.
//
// First byte: which of those the folder holds (one bit each); second byte:
// the ending of the weather file's name. The rest is the weather file.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "files/prb_file.h"
#include "files/station_files.h"
#include "files/weather_conversion.h"
#include "fuzz_support.h"
#include "textio/text_file.h"

namespace {

namespace fs = std::filesystem;
using tembrix::fuzz::ScratchDir;

constexpr const char* kEndings[] = {".epw", ".csv", ".tmy3", ".EPW"};
constexpr const char* kPrbEndings[] = {"a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"};

std::uint64_t fnv(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// As a set's header names a file: FNV-1a of each 1 MiB block from the start,
// the blocks' digests (8 bytes each, low byte first) digested again in order.
std::string setDigest(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kBlock = 1 << 20;
    std::uint64_t joined = 0xCBF29CE484222325ull;
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::uint64_t block = fnv(data + at, std::min(kBlock, size - at));
        for (int shift = 0; shift < 64; shift += 8) joined = (joined ^ ((block >> shift) & 0xFF)) * 0x100000001B3ull;
    }
    return "blocks " + hex(joined);
}

void writeFile(const fs::path& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
}

// A PRB file of this program's making, from `files`, of the given identity and set.
std::string prb(const std::string& files, const std::string& identity, const std::string& set) {
    return "Station x\r\nSource: " + files +
           "; 2 hours read, 2 valid\r\nMade by tembrix from the hourly values of file " + identity +
           (set.empty() ? "" : "; set " + set) + ": what\r\n    20 100.0000\r\n------ --------\r\n";
}

// Writes the five files of a code; the PRB headers from make(i).
template <typename Make>
void writeSet(const fs::path& dir, const std::string& code, bool withCrs, Make make) {
    if (withCrs) writeFile(dir / (code + "a28.crs"), " 20  60  100 \r\n");
    for (int i = 0; i < 4; ++i) writeFile(dir / (code + kPrbEndings[i]), make(i));
}

std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string text;
        if (std::FILE* f = std::fopen(e.path().c_str(), "rb")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            std::fclose(f);
        }
        all[e.path().filename().string()] = e.is_symlink() ? "link" : text;
    }
    return all;
}

std::string methodOf(const fs::path& file) {
    tembrix::TextFileReader in(tembrix::FileContext{file.parent_path(), {}}, file.filename().string());
    in.readLine();
    in.readLine();
    const std::string line = in.readLine();
    return line.substr(0, line.find(": "));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t setup = data[0];
    const std::string name = std::string("same") + kEndings[data[1] % 4];
    ScratchDir& scratch = ScratchDir::instance();
    scratch.clear();
    const fs::path dir = scratch.path() / "work";
    fs::create_directories(dir);
    const fs::path file = scratch.add(name, data + 2, size - 2);
    const fs::path outside = scratch.add("outside.txt", reinterpret_cast<const std::uint8_t*>("kept"), 4);
    const std::string digest = setDigest(data + 2, size - 2);

    // The folder as the conversion finds it.
    if (setup & 1) writeSet(dir, "same", true, [&](int) { return prb("other.epw", digest, "1"); });
    if (setup & 2) writeSet(dir, "same", true, [&](int i) { return prb(name, digest, i == 3 ? "2" : "1"); });
    if (setup & 4) writeSet(dir, "sam1", (setup & 8) == 0, [&](int) { return prb(name, digest, "3"); });
    if (setup & 16) writeSet(dir, "same", true, [&](int) { return prb(name, digest, ""); });
    if (setup & 32) writeSet(dir, "sam2", true, [&](int) { return prb(name, setDigest(data, size), "4"); });
    if (setup & 64)
        for (const char* ending : {"a28.crs", "a28.PRB", "a43.PRB", "TWB.PRB", "WBD.PRB"})
            fs::create_symlink(outside, dir / (std::string(".same") + ending + ".part"));
    if (setup & 128) writeSet(dir, "same", true, [&](int) { return prb(name, digest + ", elevation 5 m", "5"); });
    const auto before = contents(dir);

    tembrix::ConvertedStation station;
    bool converted = false;
    try {
        station = tembrix::convertWeatherFile(file, dir);
        converted = true;
    } catch (const tembrix::ConversionError&) {
    }
    const auto after = contents(dir);
    FUZZ_CHECK(contents(scratch.path())["outside.txt"] == "kept");
    // No lock file and no staging file is left; only the planted links may stay.
    for (const auto& [entry, text] : after) {
        FUZZ_CHECK(!entry.ends_with(".lock"));
        if (entry.starts_with(".") && entry.ends_with(".part")) FUZZ_CHECK(before.count(entry) && text == "link");
    }
    if (!converted) {
        for (const auto& [entry, text] : after) FUZZ_CHECK(before.count(entry) && before.at(entry) == text);
        return 0;
    }
    // Every file but those of the code taken is as it was (the planted links may be gone).
    for (const auto& [entry, text] : before)
        if (!entry.starts_with(station.code) && text != "link")
            FUZZ_CHECK(after.count(entry) && after.at(entry) == text);
    // The set returned is whole: five files, four headers of one identity and set.
    FUZZ_CHECK(after.count(station.dataFile));
    std::string method;
    for (const char* ending : kPrbEndings) {
        const fs::path prbFile = dir / (station.code + ending);
        FUZZ_CHECK(after.count(prbFile.filename().string()));
        const std::string m = methodOf(prbFile);
        FUZZ_CHECK(m.find("; set ") != std::string::npos);
        FUZZ_CHECK(method.empty() || m == method);
        method = m;
    }
    FUZZ_CHECK(method.starts_with("Made by tembrix from the hourly values of file " + digest));
    return 0;
}
