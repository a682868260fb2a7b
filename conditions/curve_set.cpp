#include "curve_set.h"

#include "conditions_error.h"
#include "manifest.h"
#include "measurement_conditions.h"

namespace conditions {

CurveAtConditions readCurveWithHeader(const std::string& file, const fit::ReadOptions& reading) {
  const std::string text = fit::readCurveText(file);
  const MeasurementConditions header = readMeasurementConditions(text, file);
  if (!header.G || !header.T) {
    throw ConditionsError(file + ": 測定の G と T がありません (# G = … W/m2、# T = … C)");
  }
  return {fit::parseCurve(text, file, reading), {*header.G, *header.T}};
}

std::vector<CurveAtConditions> readManifestSet(const std::string& manifest,
                                               const fit::ReadOptions& reading) {
  std::vector<CurveAtConditions> set;
  for (const ManifestEntry& entry : parseManifest(fit::readCurveText(manifest), manifest)) {
    const std::string text = fit::readCurveText(entry.file);
    const MeasurementConditions header = readMeasurementConditions(text, entry.file);
    auto differs = [](const std::optional<double>& stated, double given) {
      return stated && *stated != given;
    };
    if (differs(header.G, entry.at.G) || differs(header.T, entry.at.T)) {
      throw ConditionsError(entry.file + ": 見出しの G、T が目録 " + manifest + " の行 " +
                            std::to_string(entry.line) + " と違います");
    }
    set.push_back({fit::parseCurve(text, entry.file, reading), entry.at});
  }
  return set;
}

}  // namespace conditions
