#include "support/golden.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "screen/screen_image.h"
#include "support/test_support.h"
#include "textio/gcc_false_positives.h"

namespace tembrix::test {

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// One line of the edit script: ' ' kept, '-' only expected, '+' only actual.
struct Edit {
    char op;
    std::size_t a, b;  // line indices into expected and actual
};

// The edit script from the expected lines to the actual ones. Texts of as
// many lines, as two pictures of one screen are, are compared row by row, so
// a changed row stays in its place among rows that repeat; a longest common
// subsequence would match it away and show the change rows apart. Otherwise
// the longest common subsequence: screens have at most 30 lines, so the
// quadratic table is small.
std::vector<Edit> editScript(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    if (a.size() == b.size()) {
        std::vector<Edit> edits;
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k] == b[k]) {
                edits.push_back({' ', k, k});
            } else {
                edits.push_back({'-', k, k});
                edits.push_back({'+', k + 1, k});
            }
        }
        return edits;
    }
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::vector<Edit> edits;
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            edits.push_back({' ', i++, j++});
        } else if (i < a.size() && (j == b.size() || lcs[i + 1][j] >= lcs[i][j + 1])) {
            edits.push_back({'-', i++, j});
        } else {
            edits.push_back({'+', i, j++});
        }
    }
    return edits;
}

// The characters of a UTF-8 line, one string_view a character.
std::vector<std::string_view> charactersOf(std::string_view line) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t next = i + 1;
        while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
        chars.push_back(line.substr(i, next - i));
        i = next;
    }
    return chars;
}

// "?" and a '^' under each character that differs; empty when the lines are
// not of one length, as then no column lines up.
std::string caretLine(std::string_view was, std::string_view now) {
    const std::vector<std::string_view> a = charactersOf(was), b = charactersOf(now);
    if (a.size() != b.size()) return {};
    std::string marks;
    for (std::size_t k = 0; k < a.size(); ++k) marks += a[k] == b[k] ? ' ' : '^';
    TEMBRIX_GCC12_RESTRICT_OFF
    return "?" + marks.substr(0, marks.find_last_not_of(' ') + 1) + "\n";
    TEMBRIX_GCC12_RESTRICT_ON
}

std::string hunkRange(std::size_t first, std::size_t count) {
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

// The attribute cells that differ, by row and column, as the attribute
// lines are hard to read by eye; at most ten.
std::string changedCells(std::string_view golden, std::string_view now) {
    const std::vector<std::string_view> a = linesOf(golden), b = linesOf(now);
    std::string out;
    int shown = 0;
    for (std::size_t row = 0; row < std::min(a.size(), b.size()); ++row)
        for (std::size_t cell = 0; cell + 3 <= std::min(a[row].size(), b[row].size()); cell += 3) {
            if (a[row].substr(cell, 3) == b[row].substr(cell, 3)) continue;
            if (++shown > 10) return out + "and more\n";
            out += "row " + std::to_string(row + 1) + ", column " + std::to_string(cell / 3 + 1) + ": " +
                   std::string(a[row].substr(cell, 3)) + " is now " + std::string(b[row].substr(cell, 3)) + "\n";
        }
    return out;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The framebuffer of a graphics screen read back from its golden PNG: the
// colour index of each pixel, or nothing when the file is no 640 x 480
// picture in the VGA palette.
std::optional<std::vector<std::uint8_t>> readGoldenPixels(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    const bool whole = png.width == kGraphicsWidth && png.height == kGraphicsHeight;
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) || !whole) {
        png_image_free(&png);
        return std::nullopt;
    }
    std::vector<std::uint8_t> pixels(rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t colour =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        const auto at = std::find(kVgaPalette.begin(), kVgaPalette.end(), colour);
        if (at == kVgaPalette.end()) return std::nullopt;
        pixels[i] = static_cast<std::uint8_t>(at - kVgaPalette.begin());
    }
    return pixels;
}

IndexedImage framebufferOf(const PcScreen& screen) { return {kGraphicsWidth, kGraphicsHeight, screen.pixels}; }

// Where a picture differs from its golden one: those pixels in light red,
// the rest dimmed (dark grey where the golden picture is not black).
IndexedImage differenceImage(const std::vector<std::uint8_t>& golden, const std::vector<std::uint8_t>& now) {
    IndexedImage d{kGraphicsWidth, kGraphicsHeight, std::vector<std::uint8_t>(now.size(), 0)};
    for (std::size_t i = 0; i < now.size(); ++i) d.pixels[i] = golden[i] != now[i] ? 12 : golden[i] != 0 ? 8 : 0;
    return d;
}

// The graphics plane against tests/golden/<name>.png: nothing when it
// matches; else the actual and the difference images are written into the
// build tree and the failure names them and the first pixels that differ.
std::string pixelFailures(const std::filesystem::path& golden, const std::string& name, const PcScreen& screen) {
    if (!std::filesystem::exists(golden)) return golden.string() + " is missing\n";
    const std::optional<std::vector<std::uint8_t>> was = readGoldenPixels(golden);
    if (!was) return golden.string() + " is no 640 x 480 picture in the VGA palette\n";
    if (*was == screen.pixels) return {};
    const std::filesystem::path out = TEMBRIX_GOLDEN_OUT;
    std::filesystem::create_directories(out);
    const std::filesystem::path actual = out / (name + ".actual.png");
    const std::filesystem::path difference = out / (name + ".diff.png");
    writePng(actual.string(), framebufferOf(screen));
    writePng(difference.string(), differenceImage(*was, screen.pixels));
    std::string text = "tests/golden/" + name + ".png: the graphics plane differs (light red in " +
                       difference.string() + ", the picture now in " + actual.string() + ")\n";
    std::size_t count = 0;
    for (std::size_t i = 0; i < was->size(); ++i) {
        if ((*was)[i] == screen.pixels[i]) continue;
        if (++count <= 10)
            text += "pixel (" + std::to_string(i % kGraphicsWidth) + ", " + std::to_string(i / kGraphicsWidth) +
                    "): colour " + std::to_string((*was)[i]) + " is now " + std::to_string(screen.pixels[i]) + "\n";
    }
    if (count > 10) text += "and " + std::to_string(count - 10) + " more pixels\n";
    return text;
}

}  // namespace

std::string unifiedDiff(std::string_view expected, std::string_view actual, std::string_view expectedName,
                        std::string_view actualName, int context) {
    const std::vector<std::string_view> a = linesOf(expected), b = linesOf(actual);
    const std::vector<Edit> edits = editScript(a, b);
    const std::size_t n = edits.size();
    const auto around = static_cast<std::size_t>(std::max(context, 0));
    std::string out;
    for (std::size_t k = 0; k < n;) {
        if (edits[k].op == ' ') {
            ++k;
            continue;
        }
        // One hunk takes in the changes that stand at most two contexts apart.
        std::size_t last = k;
        for (std::size_t e = k + 1; e < n && e - last <= 2 * around + 1; ++e)
            if (edits[e].op != ' ') last = e;
        const std::size_t from = k >= around ? k - around : 0;
        const std::size_t to = std::min(n, last + 1 + around);
        std::size_t aCount = 0, bCount = 0;
        for (std::size_t e = from; e < to; ++e) {
            aCount += edits[e].op != '+';
            bCount += edits[e].op != '-';
        }
        if (out.empty()) out = "--- " + std::string(expectedName) + "\n+++ " + std::string(actualName) + "\n";
        out += "@@ -" + hunkRange(edits[from].a, aCount) + " +" + hunkRange(edits[from].b, bCount) + " @@\n";
        for (std::size_t e = from; e < to;) {
            if (edits[e].op == ' ') {
                TEMBRIX_GCC12_RESTRICT_OFF
                out += " " + std::string(a[edits[e].a]) + "\n";
                TEMBRIX_GCC12_RESTRICT_ON
                ++e;
                continue;
            }
            // A run of removed lines and the run of added lines after it; as
            // many of each, they are shown pairwise, marked where they differ.
            std::size_t removed = e;
            while (removed < to && edits[removed].op == '-') ++removed;
            std::size_t added = removed;
            while (added < to && edits[added].op == '+') ++added;
            if (removed - e == added - removed) {
                for (std::size_t i = 0; i < removed - e; ++i) {
                    const std::string_view was = a[edits[e + i].a], now = b[edits[removed + i].b];
                    TEMBRIX_GCC12_RESTRICT_OFF
                    out += "-" + std::string(was) + "\n+" + std::string(now) + "\n" + caretLine(was, now);
                    TEMBRIX_GCC12_RESTRICT_ON
                }
            } else {
                TEMBRIX_GCC12_RESTRICT_OFF
                for (std::size_t i = e; i < removed; ++i) out += "-" + std::string(a[edits[i].a]) + "\n";
                for (std::size_t i = removed; i < added; ++i) out += "+" + std::string(b[edits[i].b]) + "\n";
                TEMBRIX_GCC12_RESTRICT_ON
            }
            e = added;
        }
        k = last + 1;
    }
    return out;
}

::testing::AssertionResult matchesGolden(const std::string& name, const PcScreen& screen) {
    const std::filesystem::path dir = TEMBRIX_GOLDEN;
    const char* update = std::getenv("TEMBRIX_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        writeFile(dir / (name + ".txt"), screenText(screen));
        writeFile(dir / (name + ".attrs"), screenAttrs(screen));
        if (screen.mode == 12) writePng((dir / (name + ".png")).string(), framebufferOf(screen));
        return ::testing::AssertionSuccess();
    }
    return matchesGolden(dir, name, screen);
}

::testing::AssertionResult matchesGolden(const std::filesystem::path& dir, const std::string& name,
                                         const PcScreen& screen) {
    std::string failures;
    for (const auto& [extension, now] : {std::pair{".txt", screenText(screen)}, {".attrs", screenAttrs(screen)}}) {
        const std::filesystem::path path = dir / (name + extension);
        if (!std::filesystem::exists(path)) {
            failures += path.string() + " is missing\n";
            continue;
        }
        const std::string golden = readFile(path);
        if (golden == now) continue;
        failures += unifiedDiff(golden, now, "tests/golden/" + name + extension, "screen now");
        if (std::string_view(extension) == ".attrs") failures += changedCells(golden, now);
    }
    if (screen.mode == 12) failures += pixelFailures(dir / (name + ".png"), name, screen);
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen " << name << " is not its golden picture"
                                         << " (scripts/update-golden rewrites it if the change is intended):\n"
                                         << failures;
}

}  // namespace tembrix::test
