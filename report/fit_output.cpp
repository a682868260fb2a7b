#include "fit_output.h"

#include <sstream>

#include "calc/number_text.h"
#include "cell_output.h"
#include "fit_details.h"
#include "json_text.h"
#include "model/quantity_table.h"

namespace report {
namespace {

const char* signName(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? "generator" : "load";
}

std::string withError(double value, fit::ParameterStatus status, const std::optional<double>& error,
                      const char* unit) {
  return calc::formatGeneral(value) + unit + uncertaintyText(status, error);
}

}  // namespace

std::string fitJson(const std::vector<std::string>& files, const fit::FitResult* r,
                    const std::string& error) {
  std::string out = "{\"files\": " + jsonStringArray(files) + ", ";
  if (r) {
    const fit::StandardErrors& se = r->standardErrors;
    std::string parameters;
    for (const model::ParameterEntry& parameter : model::parameterTable)
      parameters += (parameters.empty() ? "" : ", ") + jsonString(parameter.name) + ": " +
                    jsonNumber(r->cell.*parameter.value);
    out += "\"points\": " + std::to_string(r->points) +
           ", \"skipped_lines\": " + std::to_string(r->skippedLines) + ", \"sign\": \"" +
           signName(r->sign) + "\", \"parameters\": {" + parameters +
           "}, \"standard_errors\": {\"Jph\": " + jsonNumber(se.Jph) +
           ", \"Rs\": " + jsonNumber(se.Rs) + ", \"Rsh\": " + jsonNumber(se.Rsh) +
           ", \"Jo\": " + jsonNumber(se.Jo) + ", \"n\": " + jsonNumber(se.n) +
           "}, \"rmse\": " + jsonNumber(r->rmse) + ", \"figures\": " + figuresJson(r->figures) +
           ", " + fitDetailsJson(r) + ", \"error\": null}";
  } else {
    out +=
        "\"points\": null, \"skipped_lines\": null, \"sign\": null, \"parameters\": null, "
        "\"standard_errors\": null, \"rmse\": null, \"figures\": null, " +
        fitDetailsJson(nullptr) + ", \"error\": " + jsonString(error) + "}";
  }
  return out;
}

std::string fitJsonDocument(const fit::FitResult& result) {
  return "{\"fits\": [" + fitJson(result.files, &result, {}) + "]}\n";
}

std::string fitText(const fit::FitResult& r) {
  std::ostringstream out;
  out << "ファイル: ";
  for (std::size_t k = 0; k < r.files.size(); ++k) out << (k ? ", " : "") << r.files[k];
  out << "\n点: " << r.points << "  読み飛ばした行: " << r.skippedLines
      << "  符号: " << signName(r.sign) << '\n';
  out << "S = " << calc::formatGeneral(r.cell.S) << " cm²  T = " << calc::formatGeneral(r.cell.T)
      << " K (与えられた値)\n";
  out << "  Jph  = "
      << withError(r.cell.Jph, r.status[fit::fitted::Jph], r.standardErrors.Jph, " A/cm²") << '\n';
  out << "  Rs   = " << withError(r.cell.Rs, r.status[fit::fitted::Rs], r.standardErrors.Rs, " Ω")
      << '\n';
  out << "  Rsh  = "
      << withError(r.cell.Rsh, r.status[fit::fitted::Rsh], r.standardErrors.Rsh, " Ω") << '\n';
  out << "  Jo   = "
      << withError(r.cell.Jo, r.status[fit::fitted::Jo], r.standardErrors.Jo, " A/cm²") << '\n';
  out << "  n    = " << withError(r.cell.n, r.status[fit::fitted::n], r.standardErrors.n, "")
      << '\n';
  out << "  RMSE = " << calc::formatGeneral(r.rmse) << " A\n";
  out << fitDetailsText(r);
  out << "当てはめた電池の厳密な値:\n" << figuresText(r.figures, "  ");
  out << parameterTexts(r.cell) << '\n';
  return out.str();
}

}  // namespace report
