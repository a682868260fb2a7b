#include "lambert_w_solutions.h"

#include <boost/math/special_functions/lambert_w.hpp>
#include <cmath>

#include "double_exponential.h"

namespace model {

double lambertW0OfExp(double logArgument) {
  // Up to 700, exp(L) is a finite double and Boost's W0 is accurate to a few ulps.
  if (logArgument < 700) return boost::math::lambert_w0(exponential(logArgument));
  double w = logArgument - std::log(logArgument);
  for (int iteration = 0; iteration < 8; ++iteration) {
    const double step = (w + std::log(w) - logArgument) / (1 + 1 / w);
    w -= step;
    if (std::fabs(step) <= 1e-17 * w) break;
  }
  return w;
}

LambertCurrent::LambertCurrent(const DiodeTerms& terms) : t_(terms) {
  if (t_.Io == 0 || t_.Rs == 0) return;
  const double denominator = 1 + t_.Rs / t_.Rsh;
  // ln of θ's factor as a sum of logarithms, so that a tiny Io or a huge Rs cannot underflow or
  // overflow.
  logFactor_ = std::log(t_.Rs) + std::log(t_.Io) - std::log(t_.a) - std::log(denominator);
  inverseDenominator_ = 1 / denominator;
  inverseExponentScale_ = 1 / (t_.a * denominator);
  aOverRs_ = t_.a / t_.Rs;
}

double LambertCurrent::operator()(double V) const {
  if (t_.Io == 0) return (V - t_.IL * t_.Rsh) / (t_.Rsh + t_.Rs);
  if (t_.Rs == 0) return t_.Io * std::expm1(V / t_.a) - t_.IL + V / t_.Rsh;
  const double logTheta = logFactor_ + (t_.Rs * (t_.IL + t_.Io) + V) * inverseExponentScale_;
  const double w = lambertW0OfExp(logTheta);
  return -((t_.IL + t_.Io - V / t_.Rsh) * inverseDenominator_ - aOverRs_ * w);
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
