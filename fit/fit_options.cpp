#include "fit_options.h"

namespace fit {

const char* fittedParameterName(int parameter) {
  static const char* const names[fitted::count] = {"Jph", "Rs", "Rsh", "Jo", "n"};
  return parameter >= 0 && parameter < fitted::count ? names[parameter] : "";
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
