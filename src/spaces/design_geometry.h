#pragma once
#include <array>
#include <optional>

#include "state/design_space.h"

namespace tembrix {

// The one geometry of the design on the temperature / humidity plane: the
// PS rectangle, the AWS stages and the gaps that join neighbouring stages.
// The index passes, the joint map and the report's accounting all read it
// from here. Every range includes both ends unless said otherwise; values
// are single precision, as the passes compute them.

// Stage numbers beyond the stored stages would index past the table.
int stagesInUse(const AcceptableWeatherSpace& aws);

enum class Edge { Upper, Lower };
// Humidity at temperature t of the straight line through a and b, in single
// precision (slope first). A vertical line (a and b at one temperature) has no
// slope: it is taken to span the humidities of its two corners, so an upper
// edge bounds at the larger of them and a lower edge at the smaller.
float edgeValue(AwsCorner a, AwsCorner b, float t, Edge edge);

struct EdgeLine {
    AwsCorner from;
    AwsCorner to;
};

// The upper and lower edges of a stage or of a gap, each from its colder
// end. A stage spans the temperatures of its lower corners; a gap joins
// stage h to h + 1 strictly between LR(h) and LL(h + 1).
struct RegionEdges {
    EdgeLine upper;
    EdgeLine lower;
};
RegionEdges stageEdges(const AcceptableWeatherSpace& aws, int i);
RegionEdges gapEdges(const AcceptableWeatherSpace& aws, int h);

// The humidities from lower to upper that a region spans at one temperature.
struct Band {
    float lower = 0;
    float upper = 0;
    bool holds(float rh) const { return lower <= rh && rh <= upper; }
};

// A region's band at t, or nothing when its temperatures do not hold t.
std::optional<Band> psBandAt(const ProductionSpace& ps, float t);
std::optional<Band> stageBandAt(const AcceptableWeatherSpace& aws, int i, float t);
std::optional<Band> gapBandAt(const AcceptableWeatherSpace& aws, int h, float t);

// Point tests: the region's band at t holds rh.
bool insidePs(const ProductionSpace& ps, float t, float rh);
bool insideStage(const AcceptableWeatherSpace& aws, int i, float t, float rh);
bool insideGap(const AcceptableWeatherSpace& aws, int h, float t, float rh);

// Where a point lies, by the rules in their order: colder than both the PS
// and the first stage, in the PS, in the first stage that holds it, in the
// first gap that holds it (so a point in two gaps is placed once), else
// outside. `index` is the stage, or the stage the gap follows.
enum class Region { Colder, Ps, Stage, Gap, Outside };
struct DesignPlace {
    Region region = Region::Outside;
    int index = 0;
};
DesignPlace placeInDesign(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t, float rh);

// The bands at t of the PS, then the stages, then the gaps (at most one per
// region: the PS, six stages, five gaps), each with its region. Computed once
// for a temperature, they place every point of it as placeInDesign does.
struct DesignBands {
    std::array<Band, 2 * kMaxStages> bands{};
    std::array<DesignPlace, 2 * kMaxStages> regions{};
    int count = 0;
    bool colder = false;  // colder than both the PS and the first stage

    DesignPlace place(float rh) const;
};
DesignBands bandsAt(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t);

// Warmer than both the PS and the last stage's lower right corner (than the
// PS alone when there are no stages).
bool warmerThanDesign(const ProductionSpace& ps, const AcceptableWeatherSpace& aws, float t);

}  // namespace tembrix
