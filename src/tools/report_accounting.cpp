#include "tools/report_accounting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

EeiPlace humidityPlace(const DesignBands& d, float middle, float rh) {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    float toMoister = kNone;  // how far below the nearest lower edge above it
    float toDrier = kNone;    // how far above the nearest upper edge below it
    for (int b = 0; b < d.count; ++b) {
        const Band& band = d.bands[static_cast<std::size_t>(b)];
        if (band.lower > rh) toMoister = std::min(toMoister, band.lower - rh);
        if (band.upper < rh) toDrier = std::min(toDrier, rh - band.upper);
    }
    if (toMoister == kNone && toDrier == kNone) return rh < middle ? EeiPlace::TooDry : EeiPlace::TooHumid;
    return toMoister < toDrier ? EeiPlace::TooDry : EeiPlace::TooHumid;
}

// The rules of the EEI pass, in its order, over the design at one temperature.
EeiPlacement placeIn(const DesignBands& d, float middle, float rh) {
    const DesignPlace where = d.place(rh);
    switch (where.region) {
    case Region::Colder: return {EeiPlace::Colder, 0};
    case Region::Ps: return {EeiPlace::Ps, 0};
    case Region::Stage: return {EeiPlace::Stage, where.index};
    case Region::Gap: return {EeiPlace::Join, where.index};
    case Region::Outside: break;
    }
    return {humidityPlace(d, middle, rh), 0};
}

// Places the records of a file, which come in runs of one temperature: the
// design's bands are worked out once for each run.
class EeiPlacer {
public:
    EeiPlacer(const ProductionSpace& ps, const AcceptableWeatherSpace& aws)
        : ps_(ps), aws_(aws), middle_(designHumidityMiddle(ps, aws)) {}

    EeiPlacement place(float t, float rh) {
        // The same bits, not an equal value: -0 and 0, or a NaN, are worked out afresh.
        const auto bits = std::bit_cast<std::uint32_t>(t);
        if (!cached_ || bits != cachedBits_) {
            bands_ = bandsAt(ps_, aws_, t);
            cachedBits_ = bits;
            cached_ = true;
        }
        return placeIn(bands_, middle_, rh);
    }

private:
    const ProductionSpace& ps_;
    const AcceptableWeatherSpace& aws_;
    float middle_;
    DesignBands bands_;
    std::uint32_t cachedBits_ = 0;
    bool cached_ = false;
};

}  // namespace

EeiPlacement placeForEei(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh) {
    return placeIn(bandsAt(ps, aws, t), designHumidityMiddle(ps, aws), rh);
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
    EeiPlacer placer(ps, aws);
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
        const EeiPlacement where = placer.place(r->temperature, r->humidity);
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
