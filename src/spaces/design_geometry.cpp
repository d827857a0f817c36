#include "spaces/design_geometry.h"

#include <algorithm>

namespace tembrix {

int stagesInUse(const AcceptableWeatherSpace& aws) { return std::clamp<int>(aws.stageCount, 0, kMaxStages); }

float edgeValue(AwsCorner a, AwsCorner b, float t, Edge edge) {
    if (a.temperature == b.temperature) {
        return edge == Edge::Upper ? std::max(a.humidity, b.humidity) : std::min(a.humidity, b.humidity);
    }
    const float slope = (a.humidity - b.humidity) / (a.temperature - b.temperature);
    const float rise = (t - a.temperature) * slope;
    return a.humidity + rise;
}

RegionEdges stageEdges(const AcceptableWeatherSpace& aws, int i) {
    const AwsStage& s = aws.stage(i);
    return {{s.upperLeft, s.upperRight}, {s.lowerLeft, s.lowerRight}};
}

RegionEdges gapEdges(const AcceptableWeatherSpace& aws, int h) {
    const AwsStage& from = aws.stage(h);
    const AwsStage& to = aws.stage(h + 1);
    return {{from.upperRight, to.upperLeft}, {from.lowerRight, to.lowerLeft}};
}

namespace {

Band bandOf(const RegionEdges& e, float t) {
    return {edgeValue(e.lower.from, e.lower.to, t, Edge::Lower), edgeValue(e.upper.from, e.upper.to, t, Edge::Upper)};
}

}  // namespace

std::optional<Band> psBandAt(const ProductionSpace& ps, float t) {
    if (!(ps.minTemperature <= t && t <= ps.maxTemperature)) return std::nullopt;
    return Band{ps.minHumidity, ps.maxHumidity};
}

std::optional<Band> stageBandAt(const AcceptableWeatherSpace& aws, int i, float t) {
    const RegionEdges e = stageEdges(aws, i);
    if (!(e.lower.from.temperature <= t && t <= e.lower.to.temperature)) return std::nullopt;
    return bandOf(e, t);
}

std::optional<Band> gapBandAt(const AcceptableWeatherSpace& aws, int h, float t) {
    const RegionEdges e = gapEdges(aws, h);
    if (!(e.lower.from.temperature < t && t < e.lower.to.temperature)) return std::nullopt;
    return bandOf(e, t);
}

bool insidePs(const ProductionSpace& ps, float t, float rh) {
    const auto band = psBandAt(ps, t);
    return band && band->holds(rh);
}

bool insideStage(const AcceptableWeatherSpace& aws, int i, float t, float rh) {
    const auto band = stageBandAt(aws, i, t);
    return band && band->holds(rh);
}

bool insideGap(const AcceptableWeatherSpace& aws, int h, float t, float rh) {
    const auto band = gapBandAt(aws, h, t);
    return band && band->holds(rh);
}

namespace {

bool colderThanDesign(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t) {
    const int n = stagesInUse(aws);
    return t < ps.minTemperature && (n == 0 || t < aws.stage(1).lowerLeft.temperature);
}

}  // namespace

DesignBands bandsAt(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t) {
    DesignBands d;
    const auto add = [&d](std::optional<Band> band, Region region, int index) {
        if (!band) return;
        const auto at = static_cast<std::size_t>(d.count++);
        d.bands[at] = *band;
        d.regions[at] = {region, index};
    };
    add(psBandAt(ps, t), Region::Ps, 0);
    const int n = stagesInUse(aws);
    for (int i = 1; i <= n; ++i) add(stageBandAt(aws, i, t), Region::Stage, i);
    for (int h = 1; h < n; ++h) add(gapBandAt(aws, h, t), Region::Gap, h);
    d.colder = colderThanDesign(ps, aws, t);
    return d;
}

DesignPlace DesignBands::place(float rh) const {
    if (colder) return {Region::Colder, 0};
    for (int b = 0; b < count; ++b)
        if (bands[static_cast<std::size_t>(b)].holds(rh)) return regions[static_cast<std::size_t>(b)];
    return {Region::Outside, 0};
}

DesignPlace placeInDesign(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh) {
    const int n = stagesInUse(aws);
    if (colderThanDesign(ps, aws, t)) return {Region::Colder, 0};
    if (insidePs(ps, t, rh)) return {Region::Ps, 0};
    for (int i = 1; i <= n; ++i) {
        if (insideStage(aws, i, t, rh)) return {Region::Stage, i};
    }
    for (int h = 1; h < n; ++h) {
        if (insideGap(aws, h, t, rh)) return {Region::Gap, h};
    }
    return {Region::Outside, 0};
}

bool warmerThanDesign(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t) {
    const int n = stagesInUse(aws);
    if (n == 0) return t > ps.maxTemperature;
    return t > aws.stage(n).lowerRight.temperature && t > ps.maxTemperature;
}

}  // namespace tembrix
