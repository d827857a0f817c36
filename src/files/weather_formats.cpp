// The format table: one row per input format, each defined in a file of its own.
#include <array>

#include "files/weather_format.h"
#include "textio/ascii_case.h"

namespace tembrix {

extern const WeatherFormat kEpwFormat;
extern const WeatherFormat kTmy3Format;
extern const WeatherFormat kCsvFormat;

namespace {

// Tried in this order; the CSV takes any file, so it comes last.
const std::array kFormats{&kEpwFormat, &kTmy3Format, &kCsvFormat};

}  // namespace

std::span<const WeatherFormat* const> weatherFormats() { return kFormats; }

const WeatherFormat& recogniseWeatherFormat(std::string_view first, std::string_view second) {
    for (const WeatherFormat* f : kFormats)
        if (f->recognises(first, second)) return *f;
    return *kFormats.back();
}

const WeatherFormat* weatherFormatOfName(std::string_view fileName) {
    const std::string name = lowerAscii(fileName);
    for (const WeatherFormat* f : kFormats)
        for (std::string_view ending : f->endings)
            if (name.ends_with(ending)) return f;
    return nullptr;
}

std::string weatherFormatNames() {
    std::string text;
    for (std::size_t i = 0; i < kFormats.size(); ++i)
        text += (i == 0 ? "" : i + 1 == kFormats.size() ? " or " : ", ") + std::string(kFormats[i]->name);
    return text;
}

std::string weatherFileEndings() {
    std::string text;
    for (const WeatherFormat* f : kFormats)
        for (std::string_view ending : f->endings) {
            if (!text.empty()) text += ' ';
            text += ending;
        }
    return text;
}

}  // namespace tembrix
