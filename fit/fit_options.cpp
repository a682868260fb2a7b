/*
 * Maps the five fitted parameters onto their rows of model::parameterTable, and turns parameter,
 * residual and estimator choices into text names and back. A compile-time check pins the table's
 * order, so fittedParameter finds a row by offset alone. Each name lookup searches the same list
 * its printer spells, so every printed name parses back to its value.
 */
#include "fit_options.h"

namespace fit {
namespace {

/// The fitted five stand in the parameter table between S and T, in fitted:: order.
constexpr int firstFittedRow = 1;
constexpr bool fittedRowsInOrder() {
  constexpr double model::CellParameters::*members[fitted::count] = {
      &model::CellParameters::Jph, &model::CellParameters::Rs, &model::CellParameters::Rsh,
      &model::CellParameters::Jo, &model::CellParameters::n};
  for (int k = 0; k < fitted::count; ++k) {
    // Compares member pointers, so renaming or reordering the table's rows fails the build at the
    // static_assert.
    if (model::parameterTable[firstFittedRow + k].value != members[k]) return false;
  }
  return true;
}
static_assert(fittedRowsInOrder());

}  // namespace

const model::ParameterEntry& fittedParameter(int parameter) {
  // Unchecked: parameter must be 0…4 (fitted::count excluded), e.g. fitted::Jo gives row 4.
  return model::parameterTable[firstFittedRow + parameter];
}

const char* fittedParameterName(int parameter) {
  return parameter >= 0 && parameter < fitted::count ? fittedParameter(parameter).name : "";
}

std::optional<int> fittedParameterNamed(const std::string& name) {
  for (int k = 0; k < fitted::count; ++k) {
    if (name == fittedParameter(k).name) return k;
  }
  return std::nullopt;
}

std::string fittedParameterNames() {
  std::string names;
  for (int k = 0; k < fitted::count; ++k)
    names += (k ? ", " : "") + std::string(fittedParameterName(k));
  return names;
}

const char* residualChoiceName(ResidualChoice choice) {
  switch (choice) {
    case ResidualChoice::absolute:
      return "absolute";
    case ResidualChoice::relative:
      return "relative";
    case ResidualChoice::automatic:
      return "auto";
  }
  // Reached only for a value outside the enum, which no name matches back.
  return "";
}

const char* estimatorName(Estimator estimator) {
  switch (estimator) {
    case Estimator::leastSquares:
      return "ls";
    case Estimator::whitened:
      return "fgls";
    case Estimator::region:
      return "region";
  }
  return "";
}

std::optional<ResidualChoice> residualChoiceNamed(const std::string& name) {
  for (ResidualChoice choice :
       {ResidualChoice::absolute, ResidualChoice::relative, ResidualChoice::automatic}) {
    // The text "auto", not "automatic", gives ResidualChoice::automatic.
    if (name == residualChoiceName(choice)) return choice;
  }
  return std::nullopt;
}

std::optional<Estimator> estimatorNamed(const std::string& name) {
  for (Estimator estimator : {Estimator::leastSquares, Estimator::whitened, Estimator::region}) {
    if (name == estimatorName(estimator)) return estimator;
  }
  return std::nullopt;
}

}  // namespace fit
