#pragma once

namespace tembrix {

// The four single-variable probability files of a station.
enum class PrbVariable { Temperature, RelativeHumidity, WetBulbTemperature, WetBulbDepression };

}  // namespace tembrix
