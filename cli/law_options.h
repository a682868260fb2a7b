#pragma once

#include <optional>
#include <string>

#include "conditions/conditions_law.h"
#include "option_table.h"

/// @brief The operating-conditions law as a call chooses it, read and checked alike by
/// solariv-fit --conditions and solariv-translate: --law desoto|pvsyst, De Soto's --adjust %
/// (the CEC variant's) and PVsyst's --cells Ns, --rsh-0 ohm, --rsh-exp X and --mu-gamma 1/K.
/// An option that the chosen law does not use is refused, not passed over.
namespace cli {

struct LawOptions {
  std::optional<bool> pvsyst;  ///< --law: true for pvsyst; nothing when not given (De Soto)
  std::optional<double> adjust, cells, RshZero, RshExp, muGamma;  ///< each as given, if given

  bool isPvsyst() const { return pvsyst.value_or(false); }

  /// The law chosen, αsc `alphaSc` and the coefficients given: De Soto's Adjust 0 unless
  /// given; PVsyst's Rsh_exp 5.5 and μγ 0 unless given (Ns and Rsh_0 must be, lawProblem).
  conditions::ConditionsLaw law(double alphaSc) const;
};

/// Adds the six options to `table`, stored into `law`; --cells, --rsh-0 and --rsh-exp must be
/// positive ("--rsh-0 must be positive").
void addLawOptions(OptionTable& table, LawOptions& law);

/// What is wrong with the law as given, or "" when nothing is; the first of:
///   --rsh-0 2000 (no --law pvsyst)      "--rsh-0 belongs to --law pvsyst" (so --rsh-exp,
///                                       --mu-gamma and, where `cellsOnlyForPvsyst`, --cells)
///   --law pvsyst --cells 60             "--law pvsyst needs --cells and --rsh-0"
///   --law pvsyst ... --adjust 0         "--adjust belongs to the De Soto law"
/// `cellsOnlyForPvsyst` is false where the command takes --cells for something else too
/// (solariv-translate's procedure 4).
std::string lawProblem(const LawOptions& law, bool cellsOnlyForPvsyst);

}  // namespace cli
