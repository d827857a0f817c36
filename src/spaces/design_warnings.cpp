#include "spaces/design_warnings.h"

#include "spaces/aws_dialogue.h"
#include "spaces/design_geometry.h"

namespace tembrix {

std::vector<std::string> stageWarnings(const AcceptableWeatherSpace& aws) {
    std::vector<std::string> warnings;
    const int n = stagesInUse(aws);
    for (int h = 1; h < n; ++h) {
        const AwsStage& from = aws.stage(h);
        const AwsStage& to = aws.stage(h + 1);
        const std::string a = std::to_string(h);
        const std::string b = std::to_string(h + 1);
        if (to.lowerLeft.temperature < from.lowerLeft.temperature)
            warnings.push_back("Stage " + b + " is colder than stage " + a + ": EEI stops early");
        else if (from.lowerRight.temperature > to.lowerLeft.temperature)
            warnings.push_back("Stage " + a + " reaches past stage " + b + "'s lower left: EEI counts no gap");
    }
    return warnings;
}

std::vector<std::string> psWarnings(const ProductionSpace& ps) {
    std::vector<std::string> warnings;
    if (ps.minTemperature > ps.maxTemperature)
        warnings.emplace_back("PS minimum temperature exceeds its maximum: WEI is 0");
    if (ps.minHumidity > ps.maxHumidity) warnings.emplace_back("PS minimum humidity exceeds its maximum: WEI is 0");
    return warnings;
}

std::vector<std::string> designWarnings(const ProductionSpace& ps, const AcceptableWeatherSpace& aws) {
    std::vector<std::string> warnings = psWarnings(ps);
    for (std::string& w : stageWarnings(aws)) warnings.push_back(std::move(w));
    return warnings;
}

void showFirstWarning(Console& con, const std::vector<std::string>& warnings) {
    if (!warnings.empty()) refuseOnStatusRow(con, " " + warnings.front() + " ");
}

}  // namespace tembrix
