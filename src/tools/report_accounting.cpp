#include "tools/report_accounting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "charts/effectiveness_indices.h"
#include "files/crs_reader.h"
#include "spaces/design_geometry.h"

namespace tembrix {

double stationHoursPerYear(const StationSource& source) {
    if (source.kind != StationSource::Kind::WeatherFiles || source.hours <= 0) return kHoursPerYear;
    const double years = std::max(1.0, std::nearbyint(double(source.hoursRead) / kHoursPerYear));
    return double(source.hours) / years;
}

namespace {

// The middle of the lowest and the highest humidity of the design.
float designHumidityMiddle(const ProductionSpace& ps, const AcceptableWeatherSpace& aws) {
    float low = std::min(ps.minHumidity, ps.maxHumidity);
    float high = std::max(ps.minHumidity, ps.maxHumidity);
    for (int i = 1; i <= stagesInUse(aws); ++i) {
        const AwsStage& s = aws.stage(i);
        for (const AwsCorner& c : {s.upperLeft, s.upperRight, s.lowerRight, s.lowerLeft}) {
            low = std::min(low, c.humidity);
            high = std::max(high, c.humidity);
        }
    }
    return (low + high) / 2;
}

EeiPlace humidityPlace(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh) {
    const DesignBands d = bandsAt(ps, aws, t);
    constexpr float kNone = std::numeric_limits<float>::infinity();
    float toMoister = kNone;  // how far below the nearest lower edge above it
    float toDrier = kNone;    // how far above the nearest upper edge below it
    for (int b = 0; b < d.count; ++b) {
        const Band& band = d.bands[static_cast<std::size_t>(b)];
        if (band.lower > rh) toMoister = std::min(toMoister, band.lower - rh);
        if (band.upper < rh) toDrier = std::min(toDrier, rh - band.upper);
    }
    if (toMoister == kNone && toDrier == kNone)
        return rh < designHumidityMiddle(ps, aws) ? EeiPlace::TooDry : EeiPlace::TooHumid;
    return toMoister < toDrier ? EeiPlace::TooDry : EeiPlace::TooHumid;
}

}  // namespace

EeiPlacement placeForEei(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh) {
    // The rules of the EEI pass, in its order.
    const DesignPlace where = placeInDesign(ps, aws, t, rh);
    switch (where.region) {
    case Region::Colder: return {EeiPlace::Colder, 0};
    case Region::Ps: return {EeiPlace::Ps, 0};
    case Region::Stage: return {EeiPlace::Stage, where.index};
    case Region::Gap: return {EeiPlace::Join, where.index};
    case Region::Outside: break;
    }
    return {humidityPlace(ps, aws, t, rh), 0};
}

double EeiAccounting::counted() const {
    return inPs + std::accumulate(inStage.begin(), inStage.end(), 0.0) +
           std::accumulate(inJoin.begin(), inJoin.end(), 0.0);
}

double EeiAccounting::outside() const { return colder + warmer + tooDry + tooHumid; }

double EeiAccounting::sum() const { return counted() + outside() + unread; }

EeiAccounting accountForEei(const FileContext& files, std::string_view dataFile, const ProductionSpace& ps,
                            const AcceptableWeatherSpace& aws, StationFileCheck* check) {
    // Read once, kept by none.
    CrsRecords records(files, dataFile, 0);
    return accountForEei(records, ps, aws, check);
}

EeiAccounting accountForEei(CrsRecords& records, const ProductionSpace& ps, const AcceptableWeatherSpace& aws,
                            StationFileCheck* check) {
    EeiAccounting a;
    a.stageCount = stagesInUse(aws);
    bool stopped = false;
    float inPs = 0;
    float lastTemperature = -std::numeric_limits<float>::infinity();
    CrsRecords::Pass pass = records.pass();
    while (const CrsRecord* r = pass.next()) {
        ++a.records;
        if (r->temperature < lastTemperature) a.ascending = false;
        lastTemperature = r->temperature;
        // The EEI pass stops at the first record beyond its limit, whatever its probability.
        const bool beyond = eeiStopsAt(ps, aws, r->temperature);
        stopped = stopped || beyond;
        const double p = r->probability;
        if (!(r->probability > 0)) {
            ++a.emptyRecords;
            continue;
        }
        a.total += p;
        weiStep(ps, *r, a.wei);
        if (stopped) {
            (beyond ? a.warmer : a.unread) += p;
            continue;
        }
        const EeiPlacement where = placeForEei(ps, aws, r->temperature, r->humidity);
        // EEI and the PS's share summed as the passes sum EEI and WEI: in file
        // order, in single precision, so the report prints one number for each.
        if (where.place == EeiPlace::Ps || where.place == EeiPlace::Stage || where.place == EeiPlace::Join)
            a.eei += r->probability;
        if (where.place == EeiPlace::Ps) inPs += r->probability;
        switch (where.place) {
            case EeiPlace::Colder: a.colder += p; break;
            case EeiPlace::Ps: break;  // in single precision, above
            case EeiPlace::Stage: a.inStage[static_cast<std::size_t>(where.index - 1)] += p; break;
            case EeiPlace::Join: a.inJoin[static_cast<std::size_t>(where.index - 1)] += p; break;
            case EeiPlace::TooDry: a.tooDry += p; break;
            case EeiPlace::TooHumid: a.tooHumid += p; break;
        }
    }
    if (check) *check = records.check();
    a.inPs = inPs;
    return a;
}

}  // namespace tembrix
