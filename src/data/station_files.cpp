#include "data/station_files.h"

#include <cstdio>
#include <vector>

#include "textio/number_format.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace tembrix {

namespace {

constexpr const char* kRuleLine = "------ --------";

struct VariableText {
    PrbVariable variable;
    const char* description;
};

constexpr VariableText kVariables[] = {
    {PrbVariable::Temperature, "dry bulb temperature, % of hours per 1 \xF8" "C class"},
    {PrbVariable::RelativeHumidity, "relative humidity, % of hours per 1 % class"},
    {PrbVariable::WetBulbTemperature, "wet bulb temperature, % of hours per 1 \xF8" "C class"},
    {PrbVariable::WetBulbDepression, "wet bulb depression, % of hours per 1 \xF8" "C class"},
};

double share(std::int64_t count, std::int64_t total) { return 100.0 * double(count) / double(total); }

void writeHeader(TextFileWriter& out, const StationHeader& header, std::string_view what) {
    out.text(header.station).endRecord();
    out.text(header.source).endRecord();
    out.text(header.method).text(": ").text(what).endRecord();
}

void writeCrs(const FileContext& files, const std::string& name, const StationBins& bins) {
    TextFileWriter out(files, name);
    for (const auto& [cell, count] : bins.cells())
        out.number(float(cell.first)).number(float(cell.second)).number(float(share(count, bins.hours()))).endRecord();
    out.close();
}

void writePrb(const FileContext& files, const std::string& name, const StationBins& bins,
              const StationHeader& header, const VariableText& variable) {
    TextFileWriter out(files, name);
    writeHeader(out, header, variable.description);
    const auto& classes = bins.classes(variable.variable);
    if (!classes.empty()) {
        const int first = classes.begin()->first;
        const int last = classes.rbegin()->first;
        for (int k = first; k <= last; ++k) {
            auto it = classes.find(k);
            double p = it == classes.end() ? 0.0 : share(it->second, bins.hours());
            std::string line = prbDataLine(k, p);
            // A class 0 line reading as probability 0 would end the pair reader's data.
            if (k == 0 && k != first && numberValue(std::string_view(line).substr(6)) == 0.0f) continue;
            out.text(line).endRecord();
        }
    }
    out.text(kRuleLine).endRecord();
    out.close();
}

}  // namespace

std::string crsFileName(std::string_view code) { return std::string(code) + "a28.crs"; }

std::string prbDataLine(int classValue, double probability) {
    char head[16];
    std::snprintf(head, sizeof head, "%6d ", classValue);
    float p = static_cast<float>(probability);
    std::string value = formatTemplate("###.####", std::span<const float>(&p, 1));
    return head + value.substr(value.find_first_not_of(' '));
}

void writeStationFiles(const StationBins& bins, const StationHeader& header, const std::filesystem::path& dir,
                       std::string_view code) {
    const FileContext files{dir, {}};
    const std::string crs = crsFileName(code);
    std::vector<std::string> names{crs};
    for (const VariableText& v : kVariables) names.push_back(prbFileName(v.variable, crs));
    auto staged = [](const std::string& name) { return "." + name + ".part"; };
    // A target that cannot be replaced would stop the renames half way.
    for (const std::string& name : names)
        if (std::filesystem::is_directory(dir / name)) throw RunError(kPathFileAccessError);

    try {
        writeCrs(files, staged(names[0]), bins);
        for (std::size_t i = 0; i < 4; ++i) writePrb(files, staged(names[i + 1]), bins, header, kVariables[i]);
    } catch (...) {
        std::error_code ec;
        for (const std::string& name : names) std::filesystem::remove(dir / staged(name), ec);
        throw;
    }
    for (const std::string& name : names) {
        std::error_code ec;
        std::filesystem::rename(dir / staged(name), dir / name, ec);
        if (ec) throw RunError(fileErrorMessage(ec.value()));
    }
}

}  // namespace tembrix
