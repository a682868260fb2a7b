#include "measurement_conditions.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "calc/number_text.h"
#include "conditions_error.h"
#include "field_text.h"
#include "kelvin.h"

namespace conditions {
namespace {

/// How a unit turns the number into W/m² (value·factor) or K (from °C: kelvinOf).
struct Unit {
  const char* text;
  double factor;
  bool celsius;
};

constexpr Unit irradianceUnits[] = {
    {"", 1, false},        {"W/m2", 1, false},     {"W/m^2", 1, false},  {"W/m²", 1, false},
    {"mW/cm2", 10, false}, {"mW/cm^2", 10, false}, {"mW/cm²", 10, false}};
constexpr Unit temperatureUnits[] = {
    {"C", 1, true}, {"°C", 1, true}, {"degC", 1, true}, {"K", 1, false}};

}  // namespace

MeasurementConditions readMeasurementConditions(std::string_view text, const std::string& name) {
  MeasurementConditions conditions;
  int line = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (line == 1 && content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    content = trimmedField(content);
    if (!content.starts_with('#')) continue;
    content = trimmedField(content.substr(1));
    const std::size_t separator = content.find_first_of("=:");
    if (separator == std::string_view::npos) continue;
    const std::string_view key = trimmedField(content.substr(0, separator));
    const bool irradiance = sameName(key, "G") || sameName(key, "irradiance");
    const bool temperature = sameName(key, "T") || sameName(key, "temperature");
    if (!irradiance && !temperature) continue;

    const std::string where = name + ": 行 " + std::to_string(line) + ": ";
    std::optional<double>& slot = irradiance ? conditions.G : conditions.T;
    if (slot) throw ConditionsError(where + (irradiance ? "G" : "T") + " が二度あります");
    const std::string_view rest = trimmedField(content.substr(separator + 1));
    // the number ends at the first blank or at the unit's first letter
    std::size_t numberEnd = 0;
    while (numberEnd < rest.size() &&
           (std::string_view("0123456789+-.eE").find(rest[numberEnd]) != std::string_view::npos)) {
      ++numberEnd;
    }
    const std::string_view unitText = trimmedField(rest.substr(numberEnd));
    double value = 0;
    try {
      // without a number's first character, the message quotes the whole first word
      const std::size_t wordEnd = std::min(rest.find_first_of(" \t"), rest.size());
      value = calc::parseNumber(rest.substr(0, numberEnd ? numberEnd : wordEnd));
    } catch (const std::exception& error) {
      throw ConditionsError(where + error.what());
    }
    const Unit* unit = nullptr;
    for (const Unit& u : irradiance ? std::span<const Unit>(irradianceUnits)
                                    : std::span<const Unit>(temperatureUnits)) {
      if (unitText == u.text) unit = &u;
    }
    if (!unit) {
      throw ConditionsError(
          where +
          (irradiance ? "G の単位は W/m2 または mW/cm2 です (" : "T の単位は C または K です (") +
          std::string(unitText) + ")");
    }
    const double converted = unit->celsius ? kelvinOf(value) : value * unit->factor;
    if (!std::isfinite(converted) || !(converted > 0)) {
      throw ConditionsError(where + (irradiance ? "G は正" : "T は 0 K より上") +
                            "でなければなりません (" + calc::formatShortest(value) + ")");
    }
    slot = converted;
  }
  return conditions;
}

}  // namespace conditions
