#pragma once

#include <string>
#include <vector>

#include "conditions_fit.h"
#include "fit/measured_curve.h"

/// @brief A device's curves with the conditions each was measured at, read from their files:
/// the conditions from each file's header lines (measurement_conditions.h) or from a manifest
/// (manifest.h), whose rows a header may repeat but not contradict.
namespace conditions {

/// The curve file `file` with the G and T of its header lines. Throws ConditionsError
/// "FILE: 測定の G と T がありません …" when either is missing; what fit::readCurveFile
/// throws for the file and its points.
CurveAtConditions readCurveWithHeader(const std::string& file, const fit::ReadOptions& reading);

/// The curves the manifest at `manifest` names, each at its row's G and T. A curve whose
/// header lines give a G or T other than its row's is an error naming both:
///   "c1.txt: 見出しの G、T が目録 runs.csv の行 3 と違います"
/// (ConditionsError); so are the manifest's own errors (parseManifest) and a file's.
std::vector<CurveAtConditions> readManifestSet(const std::string& manifest,
                                               const fit::ReadOptions& reading);

}  // namespace conditions
