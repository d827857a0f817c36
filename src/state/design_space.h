#pragma once
#include <array>
#include <cstdint>

namespace tembrix {

// The rectangle of the Production Space. No relation between the limits is
// enforced: a minimum may exceed its maximum.
struct ProductionSpace {
    float minTemperature = 0;
    float maxTemperature = 0;
    float minHumidity = 0;
    float maxHumidity = 0;
};

struct AwsCorner {
    float temperature = 0;
    float humidity = 0;
};

// One stage of temperature control, clockwise from the upper left.
struct AwsStage {
    AwsCorner upperLeft;
    AwsCorner upperRight;
    AwsCorner lowerRight;
    AwsCorner lowerLeft;
};

inline constexpr int kMaxStages = 6;

struct AcceptableWeatherSpace {
    std::int16_t stageCount = 0;
    // Stages 1..6 are stages[0..5]; those above stageCount keep their values.
    std::array<AwsStage, kMaxStages> stages{};
    AwsStage& stage(int number) { return stages.at(number - 1); }
    const AwsStage& stage(int number) const { return stages.at(number - 1); }
};

}  // namespace tembrix
