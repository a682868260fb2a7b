#pragma once

#include <cstddef>

/// @brief The explicit solutions of the single-diode model through Lambert's W, in double:
/// the starts that SingleDiode refines, the chart's curve (drawingCurve) and the fit's residuals.
///
/// Relative error about 1e-15 where no
/// term cancels, up to about 1e-8 for a very large Rsh (the W form subtracts two numbers near
/// Rsh·IL), and each of them finite wherever the true solution is.
namespace model {

/// W0(exp(L)) for any finite L, without forming exp(L) where it is no double, nor where
/// exp(L) ≥ 18: W0's series below exp(L) = 0.05, boost::math::lambert_w0 up to 18, Boost's
/// rational forms in ln z taken at L up to L = 700, Newton's method on w + ln w = L beyond.
/// Within a few ulps.
///   lambertW0OfExp(1) -> 1.0 (W(e) = 1)    lambertW0OfExp(1000) -> 993.1 (about L − ln L)
double lambertW0OfExp(double logArgument);

/// The model's parameters as the explicit forms use them, all in SI units.
struct DiodeTerms {
  double IL;   ///< photocurrent Jph·S [A]
  double Io;   ///< saturation current Jo·S [A], ≥ 0
  double a;    ///< modified thermal voltage n·k·T/q [V], > 0
  double Rs;   ///< [Ω], ≥ 0
  double Rsh;  ///< [Ω], > 0
};

/// @brief lambertCurrent for many voltages of one cell: the terms that do not depend on V are
/// computed once, the divisions by them turned into products.
class LambertCurrent {
 public:
  explicit LambertCurrent(const DiodeTerms& terms);
  /// The same with ln Io given, where the caller has it (the fit's unknowns hold ln Io): the
  /// constructor then takes one logarithm instead of four.
  LambertCurrent(const DiodeTerms& terms, double logIo);
  double operator()(double V) const;
  /// I[k] = operator()(V[k]) for k < n, the same values, in passes over the points (θ's
  /// logarithm, its exponential, the W, the current) instead of one point after another: each
  /// point's work is a chain of dependent operations, which the processor can then overlap for
  /// several points. `scratch` holds n values meanwhile.
  /// `scratch` then holds W(θ) at each point where viaW().
  void currents(const double* V, std::size_t n, double* I, double* scratch) const;

  /// True where the current comes from W(θ): Io > 0 and Rs > 0.
  bool viaW() const { return t_.Io != 0 && t_.Rs != 0; }
  /// W(θ) at V, where viaW(): operator()(V) is fromW(V, w(V)).
  double w(double V) const { return lambertW0OfExp(logTheta(V)); }
  /// The current from W(θ) at V: in the header, so that currents()' loops inline it.
  double fromW(double V, double w) const {
    return -((t_.IL + t_.Io - V / t_.Rsh) * inverseDenominator_ - aOverRs_ * w);
  }

 private:
  DiodeTerms t_;
  double logFactor_ = 0;             ///< ln(Rs·Io/(a·(1 + Rs/Rsh)))
  double inverseDenominator_ = 1;    ///< 1/(1 + Rs/Rsh)
  double inverseExponentScale_ = 0;  ///< 1/(a·(1 + Rs/Rsh))
  double aOverRs_ = 0;               ///< a/Rs

  /// ln θ at V: in the header, so that currents()' loops inline it.
  double logTheta(double V) const {
    return logFactor_ + (t_.Rs * (t_.IL + t_.Io) + V) * inverseExponentScale_;
  }
};

/// I(V) [A]:
///   I = −[(IL + Io − V/Rsh)/(1 + Rs/Rsh) − (a/Rs)·W(θ)],
///   θ = Rs·Io/(a·(1 + Rs/Rsh)) · exp((Rs·(IL + Io) + V)/(a·(1 + Rs/Rsh)));
/// with Rs = 0 the explicit I = Io·(exp(V/a) − 1) − IL + V/Rsh, with Io = 0 the line
/// I = (V − IL·Rsh)/(Rsh + Rs).
double lambertCurrent(const DiodeTerms& terms, double V);

/// V(I) [V], with i = −I:
///   V = (IL + Io − i)·Rsh − i·Rs − a·W(ψ),   ψ = (Io·Rsh/a) · exp(Rsh·(IL + Io − i)/a);
/// where that overflows (Rsh far beyond the diode's own resistance) the limit Rsh → ∞,
/// V = a·ln(1 + (IL − i)/Io) − i·Rs; with Io = 0 the line V = (IL − i)·Rsh − i·Rs.
double lambertVoltage(const DiodeTerms& terms, double I);

}  // namespace model
