/*
 * Builds the report of one fit as a JSON object and as text, from the same fit::FitResult. fitJson
 * grows a single string with the json_text append helpers: files, counts, sign, every parameter
 * table entry, the fitted parameters' standard errors and 95 % intervals, RMSE, figures, then the
 * fit details. fitJsonDocument wraps that object as the lone element of a "fits" array. fitText
 * streams the same data as lines, with fitDetailsText where the JSON has its detail members.
 */
#include "fit_output.h"

#include <sstream>

#include "calc/number_text.h"
#include "cell_output.h"
#include "fit_details.h"
#include "json_text.h"
#include "model/quantity_table.h"

namespace report {
namespace {

// Any convention other than generator is written as "load".
const char* signName(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? "generator" : "load";
}

}  // namespace

std::string fitJson(const std::vector<std::string>& files, const fit::FitResult* r,
                    const std::string& error) {
  // One string grown in place: a batch writes hundreds of these, each of some 2 kB.
  std::string out;
  out.reserve(4096);
  out += "{\"files\": ";
  appendJsonStringArray(out, files);
  out += ", ";
  // With no result, every member after "files" is null and the detail members take their empty
  // values, so the key set matches a successful fit.
  if (!r) {
    out +=
        "\"points\": null, \"skipped_lines\": null, \"sign\": null, \"parameters\": null, "
        "\"standard_errors\": null, \"intervals_95\": null, \"rmse\": null, "
        "\"figures\": null, ";
    appendFitDetailsJson(out, nullptr);
    out += ", \"error\": ";
    appendJsonString(out, error);
    out += '}';
    return out;
  }
  out += "\"points\": ";
  appendJsonInteger(out, r->points);
  out += ", \"skipped_lines\": ";
  appendJsonInteger(out, r->skippedLines);
  out += ", \"sign\": \"";
  out += signName(r->sign);
  out += "\", \"parameters\": {";
  for (const model::ParameterEntry& parameter : model::parameterTable) {
    // The first entry, found by its address in the table, gets no leading comma.
    appendJsonKey(out, parameter.name, &parameter == model::parameterTable.data());
    appendJsonNumber(out, r->cell.*parameter.value);
  }
  out += "}, \"standard_errors\": {";
  for (int k = 0; k < fit::fitted::count; ++k) {
    appendJsonKey(out, fit::fittedParameterName(k), k == 0);
    appendJsonNumber(out, r->standardErrors[k]);
  }
  out += "}, \"intervals_95\": ";
  appendIntervalsJson(out, fit::intervals95(r->cell, r->standardErrors));
  out += ", \"rmse\": ";
  appendJsonNumber(out, r->rmse);
  out += ", \"figures\": ";
  appendFiguresJson(out, r->figures);
  out += ", ";
  appendFitDetailsJson(out, r);
  // With a result present, the `error` argument is not written.
  out += ", \"error\": null}";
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
  const auto intervals = fit::intervals95(r.cell, r.standardErrors);
  for (int k = 0; k < fit::fitted::count; ++k) {
    const model::ParameterEntry& parameter = fit::fittedParameter(k);
    std::string name = parameter.name;
    // Pads the name to five characters, or cuts a longer one, so the "=" signs line up: "Jph"
    // becomes "Jph  ".
    name.resize(5, ' ');
    out << "  " << name << "= " << calc::formatGeneral(r.cell.*parameter.value)
        << model::unitAfterNumber(parameter.unit)
        << uncertaintyText(r.status[k], r.standardErrors[k])
        << intervalText(intervals[std::size_t(k)]) << '\n';
  }
  out << "  RMSE = " << calc::formatGeneral(r.rmse) << " A\n";
  out << fitDetailsText(r);
  out << "当てはめた電池の厳密な値:\n" << figuresText(r.figures, "  ");
  out << parameterTexts(r.cell) << '\n';
  return out.str();
}

}  // namespace report
