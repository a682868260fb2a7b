#include "lambert_w_solutions.h"

#include <boost/math/special_functions/lambert_w.hpp>
#include <cmath>

#include "double_exponential.h"

namespace model {

namespace {

/// Up to this, exp(L) is a finite double and Boost's W0 is accurate to a few ulps.
constexpr double largestExponential = 700;

/// Below this, W0's Taylor series to z⁷ is within 1e-19 of it (the next term is 52·z⁸), where
/// Boost sums seventeen terms of it up to 0.05.
constexpr double smallArgument = 1e-3;

/// W0(z) for z ≥ 0.
double lambertW0(double z) {
  if (!(z < smallArgument)) return boost::math::lambert_w0(z);
  // Σ (−k)^(k−1)/k!·z^k as z − z²·q, so that only the small correction z²·q carries q's
  // rounding; q in pairs of terms (Estrin's scheme), which need not wait for each other.
  const double z2 = z * z;
  const double low = (1 - 1.5 * z) + z2 * (8.0 / 3 - (125.0 / 24) * z);
  const double high = 10.8 - (117649.0 / 5040) * z;
  return z - z2 * (low + z2 * z2 * high);
}

/// lambertW0OfExp beyond largestExponential.
double lambertW0OfLargeExp(double logArgument) {
  double w = logArgument - std::log(logArgument);
  for (int iteration = 0; iteration < 8; ++iteration) {
    const double step = (w + std::log(w) - logArgument) / (1 + 1 / w);
    w -= step;
    if (std::fabs(step) <= 1e-17 * w) break;
  }
  return w;
}

}  // namespace

double lambertW0OfExp(double logArgument) {
  if (logArgument < largestExponential) return lambertW0(exponential(logArgument));
  return lambertW0OfLargeExp(logArgument);
}

LambertCurrent::LambertCurrent(const DiodeTerms& terms)
    : LambertCurrent(terms, std::log(terms.Io)) {}

LambertCurrent::LambertCurrent(const DiodeTerms& terms, double logIo) : t_(terms) {
  if (t_.Io == 0 || t_.Rs == 0) return;
  const double denominator = 1 + t_.Rs / t_.Rsh;
  // ln of θ's factor as ln Io plus ln(Rs/(a·(1 + Rs/Rsh))), so that a tiny Io cannot underflow;
  // the quotient is at most Rs/a and Rsh/a, a normal double but for absurd terms, where the
  // sum of three logarithms takes over.
  const double ratio = t_.Rs / (t_.a * denominator);
  logFactor_ =
      logIo + (std::isnormal(ratio) ? std::log(ratio)
                                    : std::log(t_.Rs) - std::log(t_.a) - std::log(denominator));
  inverseDenominator_ = 1 / denominator;
  inverseExponentScale_ = 1 / (t_.a * denominator);
  aOverRs_ = t_.a / t_.Rs;
}

double LambertCurrent::operator()(double V) const {
  if (t_.Io == 0) return (V - t_.IL * t_.Rsh) / (t_.Rsh + t_.Rs);
  if (t_.Rs == 0) return t_.Io * std::expm1(V / t_.a) - t_.IL + V / t_.Rsh;
  return fromW(V, w(V));
}

void LambertCurrent::currents(const double* V, std::size_t n, double* I, double* scratch) const {
  if (!viaW()) {
    for (std::size_t k = 0; k < n; ++k) I[k] = (*this)(V[k]);
    return;
  }
  // I holds ln θ, scratch θ, then scratch W(θ) and I the current.
  for (std::size_t k = 0; k < n; ++k) {
    I[k] = logTheta(V[k]);
    scratch[k] = I[k] < largestExponential ? exponential(I[k]) : 0;
  }
  for (std::size_t k = 0; k < n; ++k) {
    scratch[k] = I[k] < largestExponential ? lambertW0(scratch[k]) : lambertW0OfLargeExp(I[k]);
    I[k] = fromW(V[k], scratch[k]);
  }
}

double lambertCurrent(const DiodeTerms& terms, double V) { return LambertCurrent(terms)(V); }

double lambertVoltage(const DiodeTerms& t, double I) {
  const double i = -I;
  if (t.Io == 0) return (t.IL - i) * t.Rsh - i * t.Rs;
  const double logPsi =
      std::log(t.Io) + std::log(t.Rsh) - std::log(t.a) + t.Rsh * (t.IL + t.Io - i) / t.a;
  const double viaW = (t.IL + t.Io - i) * t.Rsh - i * t.Rs - t.a * lambertW0OfExp(logPsi);
  // Far beyond where ψ is a double, the W form subtracts two nearly equal large numbers; the
  // limit, which only drops the tiny Vd/Rsh, is then the closer start.
  if (std::isfinite(viaW) && std::fabs(logPsi) < 1e6) return viaW;
  const double ratio = (t.IL - i) / t.Io;
  if (ratio > -1) return t.a * std::log1p(ratio) - i * t.Rs;
  return viaW;
}

}  // namespace model
