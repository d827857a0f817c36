#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.h"
#include "textio/text_file.h"

namespace tembrix {

// A typed stage count rounded to a whole number (halves to even), or nothing
// when it lies outside the table of six stages.
std::optional<std::int16_t> stageCountFrom(float value);

// The name a dialogue answer stands for: ".AWS" appended when it has no point.
std::string awsFileName(std::string_view answer);

// The name under which saving keeps the old file: its extension becomes
// ".bak" (STAGE5.AWS keeps STAGE5.bak).
std::string backupName(std::string_view name);

// The name itself when its file exists, else the name of a file in the same
// directory that differs only in letter case (the "*.AWS" listing ignores
// case, so a name typed from it may), else the name itself.
std::string nameIgnoringCase(const FileContext& files, const std::string& name);

// Writes the count and the corner lines of the stages in use; an existing
// file of that name is kept under its backup name.
void writeAwsFile(const FileContext& files, std::string_view name, const AcceptableWeatherSpace& aws);

// Reads an AWS file over a copy of `current` (stages above the file's count
// keep their values). Nothing when the file's count lies outside 0 to 6.
// File failures throw RunError.
std::optional<AcceptableWeatherSpace> readAwsFile(const FileContext& files, std::string_view name,
                                                  const AcceptableWeatherSpace& current);

}  // namespace tembrix
