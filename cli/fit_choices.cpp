#include "fit_choices.h"

#include "calc/errors.h"
#include "calc/number_text.h"

namespace cli {
namespace {

std::optional<double> numberIn(const std::string& text, const std::string& option,
                               std::string& problem) {
  try {
    return calc::parseNumber(text);
  } catch (const calc::Error& e) {
    problem = option + ": " + e.what();
    return std::nullopt;
  }
}

/// "Jph=0,n=1.2" into `held`.
bool readHeld(const std::string& list, fit::PerParameter<std::optional<double>>& held,
              std::string& problem) {
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string item = list.substr(from, comma - from);
    const std::size_t equals = item.find('=');
    const std::optional<int> parameter = equals == std::string::npos
                                             ? std::nullopt
                                             : fit::fittedParameterNamed(item.substr(0, equals));
    if (!parameter) {
      problem = "--hold takes NAME=VALUE,… with NAME one of " + fit::fittedParameterNames();
      return false;
    }
    const auto value = numberIn(item.substr(equals + 1), "--hold", problem);
    if (!value) return false;
    held[*parameter] = value;
    from = comma + 1;
  }
  return true;
}

/// "VMIN:VMAX", either side empty for no limit there.
bool readRange(const std::string& text, fit::FitOptions& options, std::string& problem) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    problem = "--range is VMIN:VMAX";
    return false;
  }
  fit::VoltageRange range;
  const std::string low = text.substr(0, colon), high = text.substr(colon + 1);
  if (!low.empty()) {
    const auto value = numberIn(low, "--range", problem);
    if (!value) return false;
    range.low = *value;
  }
  if (!high.empty()) {
    const auto value = numberIn(high, "--range", problem);
    if (!value) return false;
    range.high = *value;
  }
  if (!(range.low <= range.high)) {
    problem = "--range: VMIN must not exceed VMAX";
    return false;
  }
  options.range = range;
  return true;
}

}  // namespace

bool readFitChoice(const std::string& option, ArgumentCursor& values, fit::FitOptions& options,
                   std::string& problem) {
  if (option != "--hold" && option != "--range" && option != "--residual" &&
      option != "--estimator") {
    return false;
  }
  const std::optional<std::string> value = values.value();
  if (!value) {
    problem = option + " needs a value";
    return false;
  }
  if (option == "--hold") return readHeld(*value, options.held, problem);
  if (option == "--range") return readRange(*value, options, problem);
  if (option == "--residual") {
    const auto choice = fit::residualChoiceNamed(*value);
    if (!choice) problem = "--residual is absolute, relative or auto";
    if (choice) options.residual = *choice;
    return bool(choice);
  }
  const auto estimator = fit::estimatorNamed(*value);
  if (!estimator) problem = "--estimator is ls, fgls or region";
  if (estimator) options.estimator = *estimator;
  return bool(estimator);
}

}  // namespace cli
