#pragma once

namespace tembrix {

// Moist-air properties after the ASHRAE Handbook Fundamentals formulation.
// Temperatures in degrees Celsius, relative humidity in per cent (0-100),
// pressures in pascal, humidity ratio in kg of water per kg of dry air.

// Where saturation over ice gives way to saturation over water.
inline constexpr double kTriplePoint = 0.01;  // degC
// wetBulbTemperature bisects until its bracket is this narrow.
inline constexpr double kWetBulbTolerance = 0.001;  // degC

// ln of the saturation pressure over one phase and its slope by
// temperature, each form taken at any temperature.
struct LogPressure {
    double value, slope;
};
LogPressure logPressureOverIce(double temperature);
LogPressure logPressureOverWater(double temperature);

// Saturation vapour pressure over ice at or below the triple point (0.01 degC),
// over liquid water above it.
double saturationVapourPressure(double temperature);

// Temperature at which the vapour pressure saturates the air (-100 for dry air).
double dewPointTemperature(double dryBulb, double vapourPressure);

// Mass of water vapour per mass of dry air at equal partial pressures.
inline constexpr double kWaterToAirMass = 0.621945;

// Humidity ratio of air with the given partial vapour pressure (inline:
// binning computes one for every sample of a spread hour).
inline double humidityRatio(double vapourPressure, double pressure) {
    return kWaterToAirMass * vapourPressure / (pressure - vapourPressure);
}

// Humidity ratio that an adiabatic saturation at the wet-bulb temperature
// gives for the dry-bulb temperature (the psychrometer equation).
double humidityRatioFromWetBulb(double dryBulb, double wetBulb, double pressure);

// Wet-bulb temperature, solved by bisection to kWetBulbTolerance.
double wetBulbTemperature(double dryBulb, double relativeHumidity, double pressure);

// Humidity ratio of air at a dry-bulb temperature and relative humidity.
double humidityRatioAt(double dryBulb, double relativeHumidity, double pressure);

// Specific enthalpy of moist air in kJ per kg of dry air.
double moistAirEnthalpy(double dryBulb, double humidityRatio);

// Pressure of the standard atmosphere at an elevation in metres.
double standardPressure(double elevation);

}  // namespace tembrix
