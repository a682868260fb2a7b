#include "law_options.h"

#include <utility>

namespace cli {

conditions::ConditionsLaw LawOptions::law(double alphaSc) const {
  if (isPvsyst()) {
    model::PvsystLaw law;
    law.alphaSc = alphaSc;
    law.cells = cells.value_or(law.cells);
    law.RshZero = RshZero.value_or(law.RshZero);
    law.RshExp = RshExp.value_or(law.RshExp);
    law.muGamma = muGamma.value_or(law.muGamma);
    return law;
  }
  model::DeSotoLaw law;
  law.alphaSc = alphaSc;
  law.adjust = adjust.value_or(0);
  return law;
}

void addLawOptions(OptionTable& table, LawOptions& law) {
  table.choice("--law", {"desoto", "pvsyst"}, [&law](std::size_t k) { law.pvsyst = k == 1; });
  table.number("--adjust", [&law](double v) { law.adjust = v; });
  table.number(
      "--cells", [&law](double v) { law.cells = v; }, true);
  table.number(
      "--rsh-0", [&law](double v) { law.RshZero = v; }, true);
  table.number(
      "--rsh-exp", [&law](double v) { law.RshExp = v; }, true);
  table.number("--mu-gamma", [&law](double v) { law.muGamma = v; });
}

std::string lawProblem(const LawOptions& law, bool cellsOnlyForPvsyst) {
  if (!law.isPvsyst()) {
    const std::pair<const char*, bool> pvsystsOwn[] = {
        {"--rsh-0", bool(law.RshZero)},
        {"--rsh-exp", bool(law.RshExp)},
        {"--mu-gamma", bool(law.muGamma)},
        {"--cells", cellsOnlyForPvsyst && law.cells}};
    for (const auto& [name, given] : pvsystsOwn) {
      if (given) return std::string(name) + " belongs to --law pvsyst";
    }
    return "";
  }
  if (!law.cells || !law.RshZero) return "--law pvsyst needs --cells and --rsh-0";
  if (law.adjust) return "--adjust belongs to the De Soto law";
  return "";
}

}  // namespace cli
