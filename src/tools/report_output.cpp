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
#include "textio/float_chars.h"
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

// A value with `precision` digits after the point, as %.Nf writes it, with
// none of printf's cost: a report writes a few dozen of them per station.
std::string fixedText(double value, int precision) {
    char buf[400];  // the largest double has 309 digits before the point
    const auto [end, ec] = floatToChars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    return {buf, ec == std::errc() ? end : buf};
}

std::string percentText(double share) { return fixedText(share, 5); }
std::string hoursText(double share, double perYear) { return fixedText(hoursPerYear(share, perYear), 1); }

// A value to the digits asked for, without the sign of a value that rounds to 0.
std::string roundedText(const char* format, double value) {
    std::string text = printf1(format, value);
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}
std::string hoursOnly(double hours) { return roundedText("%.1f", hours); }
// A change with its sign; one that rounds to 0 has none.
std::string changeText(const char* format, double value) {
    const std::string text = roundedText(format, value);
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return text.starts_with('-') || zero ? text : "+" + text;
}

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

// The hours in each class of the temperature-humidity index.
struct ThiLine {
    const char* key;
    std::string label;
    double share;
};

std::vector<ThiLine> thiLines(const ThiShares& t, const ThiLimits& l) {
    const std::string mild = valueText(static_cast<float>(l.mild));
    const std::string moderate = valueText(static_cast<float>(l.moderate));
    const std::string severe = valueText(static_cast<float>(l.severe));
    return {{"none", "none      THI < " + mild, t.none},
            {"mild", "mild      " + mild + " <= THI < " + moderate, t.mild},
            {"moderate", "moderate  " + moderate + " <= THI < " + severe, t.moderate},
            {"severe", "severe    THI >= " + severe, t.severe}};
}

void writeThiBlock(const StationReport& s, const std::optional<ThiLimits>& limits, std::ostream& out) {
    if (!s.thi || !limits) return;
    out << "  heat stress of dairy cattle (THI)            hours/year\n";
    char buf[160];
    for (const ThiLine& l : thiLines(*s.thi, *limits)) {
        std::snprintf(buf, sizeof buf, "    %-38s %12s\n", l.label.c_str(),
                      hoursOnly(l.share * s.hoursPerYear / 100).c_str());
        out << buf;
    }
}

void writeFanBlock(const StationReport& s, std::ostream& out) {
    if (!s.fans) return;
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-18s %12s %14s %16s\n", "fans", "hours/year", "kWh/year", "m3/year");
    out << buf;
    const auto row = [&](const std::string& label, const FanRun& r) {
        std::snprintf(buf, sizeof buf, "    %-16s %12s %14s %16s\n", label.c_str(), hoursOnly(r.hours).c_str(),
                      hoursOnly(r.kwh).c_str(), roundedText("%.0f", r.m3).c_str());
        out << buf;
    };
    for (const FanRun& r : s.fans->stages) row("stage " + std::to_string(r.stage), r);
    row("total", s.fans->total);
    std::snprintf(buf, sizeof buf, "    %-16s %12s\n", "no stage runs", hoursOnly(s.fans->idleHours).c_str());
    out << buf;
    out << "    (in the PS, colder, too dry, too humid or not read by the EEI pass)\n";
}

void writeStationBlock(const StationReport& s, const std::optional<ThiLimits>& thiLimits, std::ostream& out) {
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
        std::snprintf(buf, sizeof buf, "  %-34s %11s %12s\n", label.c_str(), percentText(share).c_str(),
                      hoursText(share, s.hoursPerYear).c_str());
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
    writeThiBlock(s, thiLimits, out);
    writeFanBlock(s, out);
    for (const std::string& f : s.pngFiles) out << "  chart: " << printableText(f) << "\n";
}

void writeDifferenceBlock(const StationDifference& d, std::ostream& out) {
    out << "\n"
        << printableText(d.station->name) << " (" << printableText(d.station->dataFile) << ") against "
        << printableText(d.against->name) << " (" << printableText(d.against->dataFile) << ")\n";
    out << "  WEI " << changeText("%.5f", d.wei) << "   EEI " << changeText("%.5f", d.eei) << "\n";
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-34s %11s %12s\n", "", "change, %", "hours/year");
    out << buf;
    const bool unread = d.station->accounting.unread > 0 || d.against->accounting.unread > 0;
    for (const AccountLine& l : differenceLines(d)) {
        if (l.key == "unread" && !unread) continue;
        std::snprintf(buf, sizeof buf, "  %-34s %11s %12s\n", l.label.c_str(), changeText("%.5f", l.percent).c_str(),
                      changeText("%.1f", l.hours).c_str());
        out << buf;
    }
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
        stages.push_back({{"stage", i},
                          {"percent", jsonNumber(percentText(share))},
                          {"hours", jsonNumber(hoursText(share, perYear))}});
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

// A station's shares, or their changes, in the shape of jsonShares, from its lines.
Json jsonSharesOf(const std::vector<AccountLine>& lines) {
    const auto share = [&](const AccountLine& l) {
        return Json{{"percent", jsonNumber(roundedText("%.5f", l.percent))}, {"hours", jsonNumber(hoursOnly(l.hours))}};
    };
    Json j = Json::object();
    Json stages = Json::array(), joins = Json::array();
    for (const AccountLine& l : lines) {
        if (l.key.starts_with("stage")) {
            Json e = {{"stage", std::stoi(l.key.substr(5))}};
            e.update(share(l));
            stages.push_back(e);
        } else if (l.key.starts_with("join")) {
            const auto bar = l.key.find('_');
            Json e = {{"from", std::stoi(l.key.substr(4, bar - 4))}, {"to", std::stoi(l.key.substr(bar + 1))}};
            e.update(share(l));
            joins.push_back(e);
        }
    }
    for (const AccountLine& l : lines) {
        if (l.key == "ps") {
            j["ps"] = share(l);
            j["stages"] = stages;
            j["joins"] = joins;
        } else if (!l.key.starts_with("stage") && !l.key.starts_with("join")) {
            j[l.key == "too_dry" ? "tooDry" : l.key == "too_humid" ? "tooHumid" : l.key] = share(l);
        }
    }
    return j;
}

Json jsonDifference(const StationDifference& d) {
    Json j;
    j["station"] = d.station->nameIsProgramText ? cp437ToUtf8(d.station->name) : d.station->name;
    j["against"] = d.against->nameIsProgramText ? cp437ToUtf8(d.against->name) : d.against->name;
    j["wei"] = jsonNumber(roundedText("%.5f", d.wei));
    j["eei"] = jsonNumber(roundedText("%.5f", d.eei));
    j["shares"] = jsonSharesOf(differenceLines(d));
    return j;
}

Json jsonFanRun(const FanRun& r) {
    Json j = Json::object();
    if (r.stage > 0) j["stage"] = r.stage;
    j["hours"] = jsonNumber(hoursOnly(r.hours));
    j["kwh"] = jsonNumber(hoursOnly(r.kwh));
    j["m3"] = jsonNumber(roundedText("%.0f", r.m3));
    return j;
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
    if (s.fans) {
        j["fans"] = Json::array();
        for (const FanRun& r : s.fans->stages) j["fans"].push_back(jsonFanRun(r));
        j["fansTotal"] = jsonFanRun(s.fans->total);
    }
    if (s.thi)
        j["thi"] = {{"none", jsonNumber(hoursOnly(s.thi->none * s.hoursPerYear / 100))},
                    {"mild", jsonNumber(hoursOnly(s.thi->mild * s.hoursPerYear / 100))},
                    {"moderate", jsonNumber(hoursOnly(s.thi->moderate * s.hoursPerYear / 100))},
                    {"severe", jsonNumber(hoursOnly(s.thi->severe * s.hoursPerYear / 100))}};
    j["charts"] = s.pngFiles;
    j["chartErrors"] = s.chartErrors;
    return j;
}

}  // namespace

std::vector<AccountLine> accountLines(const StationReport& s) {
    std::vector<AccountLine> lines;
    auto shares = shareLines(s.accounting, true);
    shares.push_back({"total of the file", "total", s.accounting.total});
    for (const ShareLine& l : shares) lines.push_back({l.label, l.key, l.share, l.share * s.hoursPerYear / 100});
    return lines;
}

std::vector<AccountLine> differenceLines(const StationDifference& d) {
    std::vector<AccountLine> lines = accountLines(*d.station);
    const std::vector<AccountLine> base = accountLines(*d.against);
    for (std::size_t i = 0; i < lines.size() && i < base.size(); ++i) {
        lines[i].percent -= base[i].percent;
        lines[i].hours -= base[i].hours;
    }
    return lines;
}

std::vector<StationDifference> stationDifferences(const std::vector<StationReport>& stations) {
    std::vector<StationDifference> out;
    if (stations.empty() || !hasIndices(stations.front().status)) return out;
    const StationReport& base = stations.front();
    for (std::size_t i = 1; i < stations.size(); ++i) {
        const StationReport& s = stations[i];
        if (!hasIndices(s.status)) continue;
        out.push_back({&s, &base, static_cast<double>(s.wei) - base.wei, static_cast<double>(s.eei) - base.eei});
    }
    return out;
}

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
        if (hasIndices(s.status)) writeStationBlock(s, report.thiLimits, out);
    if (report.compare)
        for (const StationDifference& d : stationDifferences(report.stations)) writeDifferenceBlock(d, out);
    const auto ordered = inReportOrder(report);
    if (std::any_of(ordered.begin(), ordered.end(), [](auto* s) { return hasIndices(s->status); }))
        writeRanking(ordered, out);
    writeProblems(report, out);
}

void writeCsvReport(const Report& report, std::ostream& out) {
    const int n = std::clamp<int>(report.design.aws.stageCount, 0, kMaxStages);
    EeiAccounting shape;
    shape.stageCount = n;
    const bool withThi = report.thiLimits.has_value();
    const bool withFans = std::any_of(report.stations.begin(), report.stations.end(),
                                      [](const StationReport& s) { return s.fans.has_value(); });
    std::vector<std::string> head{"rank", "station"};
    if (report.compare) head.push_back("against");
    for (const char* c : {"file", "status", "message", "wei", "eei"}) head.push_back(c);
    for (const ShareLine& l : shareLines(shape, true)) {
        head.push_back(l.key + "_pct");
        head.push_back(l.key + "_hours");
    }
    for (const char* c : {"total_pct", "total_hours", "ascending"}) head.push_back(c);
    if (withThi)
        for (const char* c : {"thi_none", "thi_mild", "thi_moderate", "thi_severe"}) head.push_back(c);
    if (withFans) {
        for (int i = 1; i <= n; ++i)
            for (const char* c : {"_hours", "_kwh", "_m3"}) head.push_back("fans_stage" + std::to_string(i) + c);
        for (const char* c : {"fans_total_hours", "fans_total_kwh", "fans_total_m3"}) head.push_back(c);
    }
    head.push_back("design_warnings");
    const std::string designWarnings = csvField(joined(report.design.warnings));
    const auto writeRow = [&](std::vector<std::string> row) {
        row.resize(head.size() - 1);
        row.push_back(designWarnings);
        for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << row[i];
        out << "\r\n";
    };
    for (std::size_t i = 0; i < head.size(); ++i) out << (i ? "," : "") << head[i];
    out << "\r\n";
    for (const StationReport* s : inReportOrder(report)) {
        const bool ok = hasIndices(s->status);
        std::vector<std::string> notes = s->chartErrors;
        if (s->status == StationStatus::Suspect) notes.insert(notes.begin(), s->message);
        std::vector<std::string> row{ok ? std::to_string(s->rank) : "", csvField(s->name)};
        if (report.compare) row.emplace_back();
        for (const std::string& f :
             {csvField(s->dataFile), std::string(statusName(s->status)), csvField(ok ? joined(notes) : s->message)})
            row.push_back(f);
        if (ok) {
            row.push_back(indexNumber(s->wei));
            row.push_back(indexNumber(s->eei));
            for (const ShareLine& l : shareLines(s->accounting, true)) {
                row.push_back(percentText(l.share));
                row.push_back(hoursText(l.share, s->hoursPerYear));
            }
            row.push_back(percentText(s->accounting.total));
            row.push_back(hoursText(s->accounting.total, s->hoursPerYear));
            row.push_back(s->accounting.ascending ? "yes" : "no");
            if (withThi) {
                const ThiShares t = s->thi.value_or(ThiShares{});
                for (const double share : {t.none, t.mild, t.moderate, t.severe})
                    row.push_back(s->thi ? hoursOnly(share * s->hoursPerYear / 100) : "");
            }
            if (s->fans) {
                for (const FanRun& r : s->fans->stages)
                    for (const std::string& f : {hoursOnly(r.hours), hoursOnly(r.kwh), roundedText("%.0f", r.m3)})
                        row.push_back(f);
                const FanRun& t = s->fans->total;
                for (const std::string& f : {hoursOnly(t.hours), hoursOnly(t.kwh), roundedText("%.0f", t.m3)})
                    row.push_back(f);
            }
        }
        writeRow(row);
    }
    if (!report.compare) return;
    for (const StationDifference& d : stationDifferences(report.stations)) {
        std::vector<std::string> row{
            "", csvField(d.station->name),  csvField(d.against->name), csvField(d.station->dataFile), "difference",
            "", roundedText("%.5f", d.wei), roundedText("%.5f", d.eei)};
        for (const AccountLine& l : differenceLines(d)) {
            row.push_back(roundedText("%.5f", l.percent));
            row.push_back(roundedText("%.1f", l.hours));
        }
        writeRow(row);
    }
}

void writeJsonReport(const Report& report, std::ostream& out) {
    Json j;
    j["design"] = jsonDesign(report.design);
    j["hoursPerYear"] = jsonNumber(printf1("%.0f", kHoursPerYear));
    j["stations"] = Json::array();
    for (const StationReport* s : inReportOrder(report)) j["stations"].push_back(jsonStation(*s));
    if (report.compare) {
        j["differences"] = Json::array();
        for (const StationDifference& d : stationDifferences(report.stations))
            j["differences"].push_back(jsonDifference(d));
    }
    j["failed"] = std::count_if(report.stations.begin(), report.stations.end(), [](const StationReport& s) {
        return s.status == StationStatus::Failed || !s.chartErrors.empty();
    });
    j["suspect"] = std::count_if(report.stations.begin(), report.stations.end(),
                                 [](const StationReport& s) { return s.status == StationStatus::Suspect; });
    // Bytes that are not UTF-8 (a Latin-1 file name, say) become U+FFFD.
    out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace tembrix
