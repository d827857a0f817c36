#include "tools/report_output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>

#include "charts/effectiveness_indices.h"
#include "textio/cp437.h"
#include "textio/number_format.h"
#include "textio/printable_text.h"

namespace tembrix {

namespace {

constexpr const char* kIndexTemplate = "###.#####";

std::string printf1(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string percentText(double share) { return printf1("%.5f", share); }
std::string hoursText(double share, double perYear) { return printf1("%.1f", hoursPerYear(share, perYear)); }

// A design value in its shortest exact form ("8", "12.5").
std::string valueText(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "?";
}

const char* statusName(StationStatus s) {
    switch (s) {
        case StationStatus::Ok: return "ok";
        case StationStatus::Suspect: return "suspect";
        case StationStatus::Missing: return "missing";
        case StationStatus::Failed: return "failed";
    }
    return "failed";
}

// One line of the accounting: what it is and its share.
struct ShareLine {
    std::string label;  // text form
    std::string key;    // csv column stem
    double share = 0;
};

std::vector<ShareLine> shareLines(const EeiAccounting& a, bool withUnread) {
    std::vector<ShareLine> lines;
    lines.push_back({"in the PS", "ps", a.inPs});
    for (int i = 1; i <= a.stageCount; ++i)
        lines.push_back({"in stage " + std::to_string(i) + ", outside the PS", "stage" + std::to_string(i),
                         a.inStage[static_cast<std::size_t>(i - 1)]});
    for (int h = 1; h < a.stageCount; ++h)
        lines.push_back({"joining stages " + std::to_string(h) + " and " + std::to_string(h + 1),
                         "join" + std::to_string(h) + "_" + std::to_string(h + 1),
                         a.inJoin[static_cast<std::size_t>(h - 1)]});
    lines.push_back({"outside the AWS, colder", "colder", a.colder});
    lines.push_back({"outside the AWS, warmer", "warmer", a.warmer});
    lines.push_back({"outside the AWS, too dry", "too_dry", a.tooDry});
    lines.push_back({"outside the AWS, too humid", "too_humid", a.tooHumid});
    if (withUnread) lines.push_back({"not read by the EEI pass", "unread", a.unread});
    return lines;
}

std::vector<const StationReport*> inReportOrder(const Report& report) {
    std::vector<const StationReport*> ranked, others;
    for (const StationReport& s : report.stations) (hasIndices(s.status) ? ranked : others).push_back(&s);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const StationReport* a, const StationReport* b) { return a->rank < b->rank; });
    ranked.insert(ranked.end(), others.begin(), others.end());
    return ranked;
}

// ------------------------------------------------------------------ text

void writeDesign(const ReportDesign& d, std::ostream& out) {
    out << "Design: " << printableText(d.source) << "\n";
    out << "  PS: " << valueText(d.ps.minTemperature) << " to " << valueText(d.ps.maxTemperature) << " degC, "
        << valueText(d.ps.minHumidity) << " to " << valueText(d.ps.maxHumidity) << " %RH\n";
    const int n = std::clamp<int>(d.aws.stageCount, 0, kMaxStages);
    out << "  AWS: " << n << (n == 1 ? " stage" : " stages");
    out << (n > 0 ? ", corners UL UR LR LL as degC/%RH\n" : "\n");
    for (int i = 1; i <= n; ++i) {
        const AwsStage& s = d.aws.stage(i);
        out << "    stage " << i << ":";
        for (const AwsCorner& c : {s.upperLeft, s.upperRight, s.lowerRight, s.lowerLeft})
            out << "  " << valueText(c.temperature) << "/" << valueText(c.humidity);
        out << "\n";
    }
    for (const std::string& w : d.warnings) out << "  warning: " << w << "\n";
}

void writeStationBlock(const StationReport& s, std::ostream& out) {
    out << "\n" << printableText(s.name) << " (" << printableText(s.dataFile) << ")\n";
    if (s.status == StationStatus::Suspect) out << "  suspect: " << printableText(s.message) << "\n";
    // A station of stated hours says what its hours a year are.
    if (!s.filter.empty() || s.hoursPerYear != kHoursPerYear)
        out << "  " << (s.filter.empty() ? "all hours" : printableText(s.filter)) << ": "
            << printf1("%.0f", s.hoursPerYear) << " hours a year\n";
    const float wei = s.wei, eei = s.eei;
    out << "  " << formatTemplate(kWeiTemplate, std::span<const float>(&wei, 1)) << "  "
        << formatTemplate(kEeiTemplate, std::span<const float>(&eei, 1)) << "\n";
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-34s %11s %12s\n", "", "share, %", "hours/year");
    out << buf;
    const EeiAccounting& a = s.accounting;
    auto line = [&](const std::string& label, double share) {
        std::snprintf(buf, sizeof buf, "  %-34s %11.5f %12.1f\n", label.c_str(), share,
                      hoursPerYear(share, s.hoursPerYear));
        out << buf;
    };
    for (const ShareLine& l : shareLines(a, a.unread > 0)) {
        // After the shares that make up EEI: EEI itself, as the pass sums it.
        if (l.key == "colder") line("in the AWS (EEI)", a.eei);
        line(l.label, l.share);
    }
    line("total of the file", a.total);
    if (!a.ascending)
        out << "  note: the file is not in ascending temperature order; the EEI pass stops at\n"
               "  its first record warmer than both PS and AWS and never reads the rest\n";
    for (const std::string& f : s.pngFiles) out << "  chart: " << printableText(f) << "\n";
}

void writeRanking(const std::vector<const StationReport*>& ranked, std::ostream& out) {
    std::size_t width = 7;
    for (const StationReport* s : ranked)
        if (hasIndices(s->status)) width = std::max(width, s->name.size());
    out << "\nRanking by EEI, then WEI\n";
    char buf[200];
    std::snprintf(buf, sizeof buf, "  rank  %-*s %10s %10s\n", static_cast<int>(width), "station", "EEI", "WEI");
    out << buf;
    for (const StationReport* s : ranked) {
        if (!hasIndices(s->status)) continue;
        std::snprintf(buf, sizeof buf, "  %4d  %-*s %10s %10s%s\n", s->rank, static_cast<int>(width),
                      printableText(s->name).c_str(), indexDigits(s->eei).c_str(), indexDigits(s->wei).c_str(),
                      s->status == StationStatus::Suspect ? "  suspect" : "");
        out << buf;
    }
}

void writeProblems(const Report& report, std::ostream& out) {
    bool first = true;
    auto head = [&] {
        if (first) out << "\n";
        first = false;
    };
    for (const StationReport& s : report.stations) {
        const std::string who = printableText(s.name) + " (" + printableText(s.dataFile) + ")";
        if (s.status == StationStatus::Missing) {
            head();
            out << "Missing: " << who << ": no station file\n";
        } else if (s.status == StationStatus::Failed) {
            head();
            out << "Failed: " << who << ": " << printableText(s.message) << "\n";
        } else if (s.status == StationStatus::Suspect) {
            head();
            out << "Suspect: " << who << ": " << printableText(s.message) << "\n";
        }
        for (const std::string& e : s.chartErrors) {
            head();
            out << "Chart failed: " << who << ": " << printableText(e) << "\n";
        }
    }
}

// ------------------------------------------------------------------- csv

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string s = "\"";
    for (char c : text) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + "\"";
}

// An index for the machine formats: the digits without the template's
// overflow mark, so that an index of 1000 or more reads as its number.
std::string indexNumber(float value) {
    const std::string digits = indexDigits(value);
    return digits.starts_with('%') ? digits.substr(1) : digits;
}

std::string joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) s += (s.empty() ? "" : "; ") + i;
    return s;
}

// ------------------------------------------------------------------ json

using Json = nlohmann::ordered_json;

// A number as the text and CSV reports write it, kept to those digits; a
// whole number without a point stays an integer ("8", not "8.0").
Json jsonNumber(const std::string& text) {
    long long whole = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (ec == std::errc() && end == text.data() + text.size()) return whole;
    return std::strtod(text.c_str(), nullptr);
}

Json jsonShare(double share, double perYear) {
    return {{"percent", jsonNumber(percentText(share))}, {"hours", jsonNumber(hoursText(share, perYear))}};
}

Json jsonCorner(const AwsCorner& c) {
    return {{"temperature", jsonNumber(valueText(c.temperature))}, {"humidity", jsonNumber(valueText(c.humidity))}};
}

Json jsonDesign(const ReportDesign& d) {
    Json stages = Json::array();
    const int n = std::clamp<int>(d.aws.stageCount, 0, kMaxStages);
    for (int i = 1; i <= n; ++i) {
        const AwsStage& s = d.aws.stage(i);
        stages.push_back({{"upperLeft", jsonCorner(s.upperLeft)},
                          {"upperRight", jsonCorner(s.upperRight)},
                          {"lowerRight", jsonCorner(s.lowerRight)},
                          {"lowerLeft", jsonCorner(s.lowerLeft)}});
    }
    return {{"source", d.source},
            {"ps",
             {{"minTemperature", jsonNumber(valueText(d.ps.minTemperature))},
              {"maxTemperature", jsonNumber(valueText(d.ps.maxTemperature))},
              {"minHumidity", jsonNumber(valueText(d.ps.minHumidity))},
              {"maxHumidity", jsonNumber(valueText(d.ps.maxHumidity))}}},
            {"stages", stages},
            {"warnings", d.warnings}};
}

Json jsonShares(const EeiAccounting& a, double perYear) {
    Json stages = Json::array(), joins = Json::array();
    for (int i = 1; i <= a.stageCount; ++i) {
        const double share = a.inStage[static_cast<std::size_t>(i - 1)];
        stages.push_back(
            {{"stage", i}, {"percent", jsonNumber(percentText(share))}, {"hours", jsonNumber(hoursText(share, perYear))}});
    }
    for (int h = 1; h < a.stageCount; ++h) {
        const double share = a.inJoin[static_cast<std::size_t>(h - 1)];
        joins.push_back({{"from", h},
                         {"to", h + 1},
                         {"percent", jsonNumber(percentText(share))},
                         {"hours", jsonNumber(hoursText(share, perYear))}});
    }
    return {{"ps", jsonShare(a.inPs, perYear)},
            {"stages", stages},
            {"joins", joins},
            {"colder", jsonShare(a.colder, perYear)},
            {"warmer", jsonShare(a.warmer, perYear)},
            {"tooDry", jsonShare(a.tooDry, perYear)},
            {"tooHumid", jsonShare(a.tooHumid, perYear)},
            {"unread", jsonShare(a.unread, perYear)},
            {"total", jsonShare(a.total, perYear)}};
}

Json jsonStation(const StationReport& s) {
    Json j;
    j["rank"] = hasIndices(s.status) ? Json(s.rank) : Json(nullptr);
    // A catalogue name is program text; a file name and what is made of it
    // are the file system's bytes, which the output replaces where they are
    // not UTF-8.
    j["station"] = s.nameIsProgramText ? cp437ToUtf8(s.name) : s.name;
    j["file"] = s.dataFile;
    j["status"] = statusName(s.status);
    if (s.status != StationStatus::Ok) j["message"] = s.message;
    if (!hasIndices(s.status)) return j;
    j["wei"] = jsonNumber(indexNumber(s.wei));
    j["eei"] = jsonNumber(indexNumber(s.eei));
    j["ascending"] = s.accounting.ascending;
    j["hoursPerYear"] = jsonNumber(printf1("%.1f", s.hoursPerYear));
    if (!s.filter.empty()) j["filter"] = s.filter;
    j["shares"] = jsonShares(s.accounting, s.hoursPerYear);
    j["charts"] = s.pngFiles;
    j["chartErrors"] = s.chartErrors;
    return j;
}

}  // namespace

std::string indexDigits(float value) {
    std::string text = formatTemplate(kIndexTemplate, std::span<const float>(&value, 1));
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? text : text.substr(first);
}

void rankStations(std::vector<StationReport>& stations) {
    std::vector<StationReport*> ok;
    for (StationReport& s : stations) {
        s.rank = 0;
        if (hasIndices(s.status)) ok.push_back(&s);
    }
    std::stable_sort(ok.begin(), ok.end(), [](const StationReport* a, const StationReport* b) {
        const bool aSuspect = a->status == StationStatus::Suspect, bSuspect = b->status == StationStatus::Suspect;
        if (aSuspect != bSuspect) return bSuspect;
        if (a->eei != b->eei) return a->eei > b->eei;
        return a->wei > b->wei;
    });
    for (std::size_t i = 0; i < ok.size(); ++i) ok[i]->rank = static_cast<int>(i + 1);
}

void writeTextReport(const Report& report, std::ostream& out) {
    writeDesign(report.design, out);
    for (const StationReport& s : report.stations)
        if (hasIndices(s.status)) writeStationBlock(s, out);
    const auto ordered = inReportOrder(report);
    if (std::any_of(ordered.begin(), ordered.end(), [](auto* s) { return hasIndices(s->status); }))
        writeRanking(ordered, out);
    writeProblems(report, out);
}

void writeCsvReport(const Report& report, std::ostream& out) {
    const int n = std::clamp<int>(report.design.aws.stageCount, 0, kMaxStages);
    EeiAccounting shape;
    shape.stageCount = n;
    out << "rank,station,file,status,message,wei,eei";
    for (const ShareLine& l : shareLines(shape, true)) out << "," << l.key << "_pct," << l.key << "_hours";
    out << ",total_pct,total_hours,ascending,design_warnings\r\n";
    const std::string designWarnings = csvField(joined(report.design.warnings));
    for (const StationReport* s : inReportOrder(report)) {
        const bool ok = hasIndices(s->status);
        std::vector<std::string> notes = s->chartErrors;
        if (s->status == StationStatus::Suspect) notes.insert(notes.begin(), s->message);
        const std::string message = ok ? joined(notes) : s->message;
        out << (ok ? std::to_string(s->rank) : "") << "," << csvField(s->name) << "," << csvField(s->dataFile) << ","
            << statusName(s->status) << "," << csvField(message);
        if (ok) {
            out << "," << indexNumber(s->wei) << "," << indexNumber(s->eei);
            for (const ShareLine& l : shareLines(s->accounting, true))
                out << "," << percentText(l.share) << "," << hoursText(l.share, s->hoursPerYear);
            out << "," << percentText(s->accounting.total) << "," << hoursText(s->accounting.total, s->hoursPerYear)
                << ","
                << (s->accounting.ascending ? "yes" : "no");
        } else {
            out << std::string(static_cast<std::size_t>(2 + 2 * shareLines(shape, true).size() + 3), ',');
        }
        out << "," << designWarnings << "\r\n";
    }
}

void writeJsonReport(const Report& report, std::ostream& out) {
    Json j;
    j["design"] = jsonDesign(report.design);
    j["hoursPerYear"] = jsonNumber(printf1("%.0f", kHoursPerYear));
    j["stations"] = Json::array();
    for (const StationReport* s : inReportOrder(report)) j["stations"].push_back(jsonStation(*s));
    j["failed"] = std::count_if(report.stations.begin(), report.stations.end(), [](const StationReport& s) {
        return s.status == StationStatus::Failed || !s.chartErrors.empty();
    });
    j["suspect"] = std::count_if(report.stations.begin(), report.stations.end(),
                                 [](const StationReport& s) { return s.status == StationStatus::Suspect; });
    // Bytes that are not UTF-8 (a Latin-1 file name, say) become U+FFFD.
    out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace tembrix
