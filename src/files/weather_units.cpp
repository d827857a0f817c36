#include "files/weather_units.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "models/psychrometrics.h"
#include "textio/ascii_case.h"

namespace tembrix {

namespace {

constexpr std::array<double, 5> kMissingCodes{99.9, 999.0, -999.0, 9999.0, -9900.0};

std::vector<double> usable(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        if (!std::isnan(v) && !isMissingCode(v)) out.push_back(v);
    return out;
}

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Strips a bracketed part "(...)" or "[...]" from name and returns what stood inside.
std::string bracketed(std::string& name) {
    std::string inside;
    for (;;) {
        const auto open = name.find_first_of("([");
        if (open == std::string::npos) return inside;
        const char close = name[open] == '(' ? ')' : ']';
        const auto end = name.find(close, open);
        inside += name.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1) + " ";
        name.erase(open, end == std::string::npos ? std::string::npos : end - open + 1);
    }
}

// The degree sign as code page 437, Latin-1 and UTF-8 write it.
std::string withoutDegreeSigns(std::string text) {
    for (std::string_view sign : {"\xC2\xB0", "\xF8", "\xB0", "\xBA"}) {
        for (auto at = text.find(sign); at != std::string::npos; at = text.find(sign))
            text.replace(at, sign.size(), "deg");
    }
    return text;
}

bool isSeparator(char c) { return c == ' ' || c == '_' || c == '-' || c == '.' || c == '\t' || c == '/'; }

// The unit words that may end a name after a blank or underscore.
constexpr std::array<std::string_view, 17> kUnitWords{"c",          "f",      "k",   "degc",    "degf",    "celsius",
                                                      "fahrenheit", "kelvin", "pa",  "hpa",     "kpa",     "mbar",
                                                      "mb",         "inhg",   "pct", "percent", "fraction"};

bool isUnitWord(std::string_view word) {
    return std::find(kUnitWords.begin(), kUnitWords.end(), word) != kUnitWords.end();
}

// The name's last word when it is a unit word, split off; "" otherwise.
std::string trailingUnit(std::string& name) {
    const auto end = name.find_last_not_of(" \t");
    if (end == std::string::npos) return {};
    const auto start = name.find_last_of(" _\t", end);
    if (start == std::string::npos) return {};
    const std::string word = name.substr(start + 1, end - start);
    if (!isUnitWord(word)) return {};
    name.erase(start);
    return word;
}

void readUnitWords(std::string_view text, NamedUnits& units) {
    std::string word;
    const auto take = [&] {
        if (word == "f" || word == "degf" || word == "fahrenheit")
            units.temperature = TemperatureUnit::Fahrenheit;
        else if (word == "k" || word == "kelvin")
            units.temperature = TemperatureUnit::Kelvin;
        else if (word == "c" || word == "degc" || word == "celsius")
            units.temperature = TemperatureUnit::Celsius;
        else if (word == "%" || word == "pct" || word == "percent")
            units.humidity = HumidityUnit::Percent;
        else if (word == "fraction" || word == "0-1")
            units.humidity = HumidityUnit::Fraction;
        else if (word == "pa")
            units.pressureScale = 1, units.pressureUnit = "Pa";
        else if (word == "hpa" || word == "mbar" || word == "mb")
            units.pressureScale = 100, units.pressureUnit = "hPa";
        else if (word == "kpa")
            units.pressureScale = 1000, units.pressureUnit = "kPa";
        else if (word == "inhg")
            units.pressureScale = 3386.389, units.pressureUnit = "inHg";
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '_')
            take();
        else
            word += c;
    }
    take();
}

}  // namespace

const char* unitFoundText(UnitFound how) {
    switch (how) {
    case UnitFound::Format: return "by the format";
    case UnitFound::Name: return "from the column's name";
    case UnitFound::Option: return "as given";
    case UnitFound::Plausibility: return "from the values";
    case UnitFound::Default: return "by default";
    }
    return "";
}

const char* temperatureUnitText(TemperatureUnit unit) {
    switch (unit) {
    case TemperatureUnit::Fahrenheit:
        return "\xF8"
               "F";
    case TemperatureUnit::Kelvin: return "K";
    default:
        return "\xF8"
               "C";
    }
}

const char* humidityUnitText(HumidityUnit unit) { return unit == HumidityUnit::Fraction ? "fraction" : "%"; }

std::string columnKey(std::string_view name) {
    std::string text = lowerAscii(withoutDegreeSigns(std::string(name)));
    bracketed(text);
    trailingUnit(text);
    std::string key;
    for (char c : text)
        if (!isSeparator(c)) key += c;
    return key;
}

NamedUnits unitsOfName(std::string_view name) {
    std::string text = lowerAscii(withoutDegreeSigns(std::string(name)));
    NamedUnits units;
    readUnitWords(bracketed(text), units);
    readUnitWords(trailingUnit(text), units);
    // "Fahrenheit" or "degF" may stand anywhere in the name.
    std::string word;
    for (char c : text + " ") {
        if (isSeparator(c) || c == ',') {
            if (word == "degf" || word == "fahrenheit" || word == "degc" || word == "celsius" || word == "kelvin")
                readUnitWords(word, units);
            word.clear();
        } else {
            word += c;
        }
    }
    return units;
}

bool isMissingCode(double value) {
    return std::any_of(kMissingCodes.begin(), kMissingCodes.end(), [value](double code) { return value == code; });
}

TemperatureUnit temperatureUnitOfValues(const std::vector<double>& temperature, const std::vector<double>& humidity,
                                        const std::vector<double>& dewPoint) {
    const std::vector<double> t = usable(temperature);
    if (t.empty()) return TemperatureUnit::Unknown;
    const double middle = median(t);
    if (middle >= 200 && middle <= 340) return TemperatureUnit::Kelvin;
    const auto above60 = std::count_if(t.begin(), t.end(), [](double v) { return v > 60; });
    if (100 * above60 > static_cast<std::ptrdiff_t>(t.size()) || middle > 40) return TemperatureUnit::Fahrenheit;
    if (!dewPoint.empty() && !humidity.empty()) {
        // The unit under which temperature and dew point give the humidity
        // written beside them, over the rows that hold all three.
        double errC = 0, errF = 0;
        std::size_t n = 0;
        const bool fraction = humidityUnitOfValues(humidity) == HumidityUnit::Fraction;
        for (std::size_t i = 0; i < temperature.size() && i < dewPoint.size() && i < humidity.size(); ++i) {
            const double ti = temperature[i], di = dewPoint[i], hi = humidity[i] * (fraction ? 100 : 1);
            if (std::isnan(ti) || std::isnan(di) || std::isnan(hi) || isMissingCode(ti) || isMissingCode(di) ||
                isMissingCode(humidity[i]))
                continue;
            const auto rh = [](double tc, double dc) {
                return 100 * saturationVapourPressure(dc) / saturationVapourPressure(tc);
            };
            errC += std::abs(rh(ti, di) - hi);
            errF += std::abs(rh((ti - 32) / 1.8, (di - 32) / 1.8) - hi);
            ++n;
        }
        if (n > 0 && errF < errC) return TemperatureUnit::Fahrenheit;
    }
    return TemperatureUnit::Unknown;
}

HumidityUnit humidityUnitOfValues(const std::vector<double>& humidity) {
    const std::vector<double> h = usable(humidity);
    if (h.empty()) return HumidityUnit::Unknown;
    const auto small = std::count_if(h.begin(), h.end(), [](double v) { return v <= 1.05; });
    return 100 * small >= 99 * static_cast<std::ptrdiff_t>(h.size()) ? HumidityUnit::Fraction : HumidityUnit::Unknown;
}

std::optional<std::pair<double, std::string>> pressureScaleOfValues(const std::vector<double>& pressure) {
    const std::vector<double> p = usable(pressure);
    if (p.empty()) return std::nullopt;
    const double m = median(p);
    if (m >= 15 && m < 32) return std::pair{3386.389, std::string("inHg")};
    if (m >= 32 && m <= 120) return std::pair{1000.0, std::string("kPa")};
    if (m >= 300 && m <= 1200) return std::pair{100.0, std::string("hPa")};
    if (m >= 30000 && m <= 120000) return std::pair{1.0, std::string("Pa")};
    return std::nullopt;
}

double toCelsius(double value, TemperatureUnit unit) {
    switch (unit) {
    case TemperatureUnit::Fahrenheit: return (value - 32) / 1.8;
    case TemperatureUnit::Kelvin: return value - 273.15;
    default: return value;
    }
}

}  // namespace tembrix
