// tembrix-prep's CSV with named columns (seeded with such files), with the
// column options a user gives: --temp-col T --rh-col RH --pressure-col P.
#include "prep_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tembrix::WeatherOptions options = [] {
        tembrix::WeatherOptions o;
        o.columns = {"T", "RH", "P"};
        return o;
    }();
    return tembrix::fuzz::prepOneInput(data, size, "input.csv", options);
}
