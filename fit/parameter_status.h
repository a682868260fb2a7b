#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fit_options.h"
#include "levenberg_marquardt.h"
#include "parameter_covariance.h"

/// @brief What a fit can say of each parameter it estimates: the rule that gives each its
/// status, its standard error where it has one, and the correlation of the estimates; the cell
/// fit and the fit across conditions both judge their parameters by it.
namespace fit {

/// What the fit can say of one parameter.
///   ok            fitted, with its standard error
///   atBound       fitted onto a bound of the model's domain (Rs = 0, Jph = 0, the Jo or n
///                 limits): no standard error, the optimum lies beyond what the model allows
///   undetermined  the points cannot pin it: its relative standard error exceeds 100 % (for Jo:
///                 that of ln Jo exceeds ln 10, a decade), or it lies in a direction in which
///                 the cost is flat to the precision of the residuals (the scaled JᵀJ's
///                 eigenvalue below 1e-16 of the largest, parameter_covariance.h) or one
///                 pinned only by rounding (a component beyond 0.1 along an eigenvector of the
///                 correlation of the estimates otherwise ok whose eigenvalue exceeds the
///                 smallest by more than 1e10: a line's Jph, Rs and Rsh), or a noise that wanders
///                 over the whole curve leaves its variance unbounded
///                 (UnknownsCovariance::wandering); no standard error
///   held          held at a value given in FitOptions
enum class ParameterStatus { ok, atBound, undetermined, held };

/// "ok", "at_bound", "undetermined", "held": the names in JSON.
const char* parameterStatusName(ParameterStatus status);

/// The rule for one free parameter (neither held nor on a bound) of value `value` and
/// standard error `error` (none where the covariance could not give one): undetermined
/// without an error or with one beyond |value| (beyond ln 10·value for a parameter judged on
/// its logarithm, Jo), ok otherwise.
///   freeParameterStatus(0.3, 0.01, false) -> ok;   freeParameterStatus(0.3, 0.5, false)
///   -> undetermined;   freeParameterStatus(1e-10, 2e-10, true) -> ok (ln Jo ± 2, within
///   ln 10)
ParameterStatus freeParameterStatus(double value, const std::optional<double>& error,
                                    bool logarithmic);

/// The correlation of estimates from their covariance `covariance` (count × count, row by
/// row): ρ_ab = ρ_ba = sign_a·sign_b·½(C_ab + C_ba)/√(C_aa·C_bb), 1 on the diagonal and 0 off it in
/// the rows and columns of parameters not ok. `sign` is −1 for an estimate whose covariance is that
/// of an unknown it falls with (Rsh as Gsh = 1/Rsh), 1 otherwise.
std::vector<std::vector<double>> correlationOf(const std::vector<double>& covariance,
                                               const std::vector<ParameterStatus>& status,
                                               const std::vector<double>& sign);

/// The standard error of parameter `parameter` (fitted:: order) in `errors`.
///   errorOf(errors, fitted::Rs) is errors.Rs
std::optional<double>& errorOf(StandardErrors& errors, int parameter);
const std::optional<double>& errorOf(const StandardErrors& errors, int parameter);

/// The unknowns neither held nor on a bound: x inside the box `bounds`.
std::array<bool, kUnknowns> freeUnknowns(const Unknowns& x, const Bounds& bounds);

/// @brief The five fitted parameters as the rule judges them.
struct AssessedParameters {
  PerParameter<ParameterStatus> status{};
  StandardErrors standardErrors;  ///< of the parameters that are ok only
  /// In fitted:: order; empty where no parameter is ok.
  std::optional<PerParameter<PerParameter<double>>> correlation;
};

/// Jph, Rs, Rsh, Jo and n at the estimate x of the unknowns, with their covariance and the
/// box `bounds` the estimate was found in (S the area [cm²]): held where the box pins an
/// unknown, atBound where x lies on its side, else freeParameterStatus of the standard error
/// (standardErrorsOf), and undetermined where that leaves ok estimates along a direction pinned
/// only by rounding.
AssessedParameters assessParameters(const Unknowns& x, const UnknownsCovariance& covariance,
                                    double S, const Bounds& bounds);

/// The warning line for a parameter named `name` of status `status`, empty for ok and held;
/// `wandering` where its variance is unbounded by a noise wandering over the whole curve:
///   "Rs はこの点からは決まりません (…)",  "Rs がモデルの範囲の端にあります: …",
///   "Jph の誤差はこの点からは決まりません (ノイズが曲線全体に…)" (wandering)
std::string statusWarning(const std::string& name, ParameterStatus status, bool wandering = false);

}  // namespace fit
