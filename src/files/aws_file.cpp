#include "files/aws_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "textio/ascii_case.h"
#include "textio/number_format.h"
#include "textio/run_error.h"

namespace tembrix {

namespace {

// The corners of a stage in file order.
std::array<AwsCorner*, 4> cornersOf(AwsStage& s) { return {&s.upperLeft, &s.upperRight, &s.lowerRight, &s.lowerLeft}; }
std::array<const AwsCorner*, 4> cornersOf(const AwsStage& s) {
    return {&s.upperLeft, &s.upperRight, &s.lowerRight, &s.lowerLeft};
}

}  // namespace

std::optional<std::int16_t> stageCountFrom(float value) {
    const double whole = std::nearbyint(static_cast<double>(value));
    if (!(whole >= 0 && whole <= kMaxStages)) return std::nullopt;
    return static_cast<std::int16_t>(whole);
}

std::string awsFileName(std::string_view answer) {
    std::string name(answer);
    if (name.find('.') == std::string::npos) name += ".AWS";
    return name;
}

std::string backupName(std::string_view name) { return std::filesystem::path(name).replace_extension(".bak").string(); }

std::string nameIgnoringCase(const FileContext& files, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(files.resolveForRead(name), ec)) return name;
    const std::filesystem::path typed(name);
    const std::filesystem::path dir =
        files.resolveForRead(typed.has_parent_path() ? typed.parent_path().string() : ".");
    const std::string wanted = upperAscii(files.onDisk(typed.filename().string()));
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string disk = entry.path().filename().string();
        if (upperAscii(disk) != wanted || !entry.is_regular_file(ec)) continue;
        const std::string found = files.inProgram(disk);
        return typed.has_parent_path() ? (typed.parent_path() / found).string() : found;
    }
    return name;
}

void writeAwsFile(const FileContext& files, std::string_view name, const AcceptableWeatherSpace& aws) {
    // Only the six stages of the table exist, whatever the count says.
    const auto count = static_cast<std::int16_t>(std::clamp<int>(aws.stageCount, 0, kMaxStages));
    TextFileWriter out(files, name);
    out.keepOldAs(backupName(name));
    out.integer(count).endRecord();
    for (int s = 1; s <= count; ++s)
        for (const AwsCorner* c : cornersOf(aws.stage(s)))
            out.number(c->temperature).zone().number(c->humidity).endRecord();
    out.close();
}

std::optional<AcceptableWeatherSpace> readAwsFile(const FileContext& files, std::string_view name,
                                                  const AcceptableWeatherSpace& current) {
    TextFileReader in(files, name);
    // An empty file holds no count: not a file of no stages.
    if (in.atEndOfFile()) throw RunError(kInputPastEnd, std::string(name));
    const auto count = stageCountFrom(numberValue(in.readLine()));
    if (!count) return std::nullopt;
    AcceptableWeatherSpace aws = current;
    aws.stageCount = *count;
    for (int s = 1; s <= *count; ++s)
        for (AwsCorner* c : cornersOf(aws.stage(s))) {
            c->temperature = in.readField();
            c->humidity = in.readField();
        }
    in.close();
    return aws;
}

}  // namespace tembrix
