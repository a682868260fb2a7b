#include "lambert_w_solutions.h"

#include <boost/math/special_functions/lambert_w.hpp>
#include <boost/math/tools/rational.hpp>
#include <cmath>
#include <cstddef>

#include "double_exponential.h"

namespace model {

namespace {

/// Up to this, exp(L) is a finite double and Boost's W0 is accurate to a few ulps.
constexpr double largestExponential = 700;

/// Below this, W0's Taylor series to z⁷ is within 1e-19 of it (the next term is 52·z⁸).
constexpr double smallArgument = 1e-3;
/// Below this, the series to z¹⁷ is within 2e-18 of it (the next term is below (e·z)¹⁸/76),
/// where Boost sums the same seventeen terms one after another.
constexpr double seriesArgument = 0.05;

/// W0(z) for z ≥ 0; inline, so that the points' loop in LambertCurrent::currents takes it in place.
inline double lambertW0(double z) {
  if (!(z < seriesArgument)) return boost::math::lambert_w0(z);
  // Σ (−k)^(k−1)/k!·z^k as z − z²·q, so that only the small correction z²·q carries q's
  // rounding; q in pairs of terms (Estrin's scheme), which need not wait for each other.
  const double z2 = z * z;
  if (z < smallArgument) {
    const double low = (1 - 1.5 * z) + z2 * (8.0 / 3 - (125.0 / 24) * z);
    const double high = 10.8 - (117649.0 / 5040) * z;
    return z - z2 * (low + z2 * z2 * high);
  }
  const double z4 = z2 * z2, z8 = z4 * z4;
  const double q0 = (1.0 - 1.5 * z) + z2 * (2.6666666666666665 - 5.208333333333333 * z);
  const double q4 =
      (10.8 - 23.343055555555555 * z) + z2 * (52.01269841269841 - 118.62522321428571 * z);
  const double q8 = (275.5731922398589 - 649.7871723434745 * z) +
                    z2 * (1551.1605194805195 - 3741.4497029592385 * z);
  const double q12 = (9104.500241158019 - 22324.3085127066 * z) +
                     z2 * (55103.621972903835 - 136808.86090394293 * z);
  return z - z2 * ((q0 + z4 * q4) + z8 * (q8 + z4 * q12));
}

/// Where z = exp(L) ≥ 18, W0 is Boost's rational form in ln z (lambert_w_positive_rational_double
/// in boost/math/special_functions/lambert_w.hpp, its coefficients copied from there: Copyright
/// John Maddock 2017, Paul A. Bristow 2016, 2017, 2018, Nicholas Thompson 2018; distributed under
/// the Boost Software License, Version 1.0, https://www.boost.org/LICENSE_1_0.txt), W0 = ln z +
/// Y + P(ln z)/Q(ln z) on four spans of ln z, each within
/// 7e-18 in its interpolated form. Boost takes ln z as log(z); from L, it is L itself, and
/// neither exp(L) nor its logarithm lies on the point's chain of operations.
constexpr double smallestLogForm = 2.8903717578961645;  // ln 18

template <std::size_t N>
struct LogForm {
  double Y;
  double P[N], Q[N];
};
constexpr LogForm<9> spanTo9_2{
    -1.40297317504882812e+00,
    {1.97011826279311924e+00, 1.05639945701546704e+00, 3.33434529073196304e-01,
     3.34619153200386816e-02, -5.36238353781326675e-03, -2.43901294871308604e-03,
     -2.13762095619085404e-04, -4.85531936495542274e-06, -2.02473518491905386e-08},
    {1.00000000000000000e+00, 8.60107275833921618e-01, 4.10420467985504373e-01,
     1.18444884081994841e-01, 2.16966505556021046e-02, 2.24529766630769097e-03,
     9.82045090226437614e-05, 1.36363515125489502e-06, 3.44200749053237945e-09}};
constexpr LogForm<9> spanTo32{
    -2.73572921752929688e+00,
    {3.30547638424076217e+00, 1.64050071277550167e+00, 4.57149576470736039e-01,
     4.03821227745424840e-02, -4.99664976882514362e-04, -1.28527893803052956e-04,
     -2.95470325373338738e-06, -1.76662025550202762e-08, -1.98721972463709290e-11},
    {1.00000000000000000e+00, 6.91472559412458759e-01, 2.48154578891676774e-01,
     4.60893578284335263e-02, 3.60207838982301946e-03, 1.13001153242430471e-04,
     1.33690948263488455e-06, 4.97253225968548872e-09, 3.39460723731970550e-12}};
constexpr LogForm<9> spanTo100{
    -4.01286315917968750e+00,
    {5.07714858354309672e+00, -3.32994414518701458e+00, -8.61170416909864451e-01,
     -4.01139705309486142e-02, -1.85374201771834585e-04, 1.08824145844270666e-05,
     1.17216905810452396e-07, 2.97998248101385990e-10, 1.42294856434176682e-13},
    {1.00000000000000000e+00, -4.85840770639861485e-01, -3.18714850604827580e-01,
     -3.20966129264610534e-02, -1.06276178044267895e-03, -1.33597828642644955e-05,
     -6.27900905346219472e-08, -9.35271498075378319e-11, -2.60648331090076845e-14}};
constexpr LogForm<11> spanTo710{
    -5.70115661621093750e+00,
    {6.42275660145116698e+00, 1.33047964073367945e+00, 6.72008923401652816e-02,
     1.16444069958125895e-03, 7.06966760237470501e-06, 5.48974896149039165e-09,
     -7.00379652018853621e-11, -1.89247635913659556e-13, -1.55898770790170598e-16,
     -4.06109208815303157e-20, -2.21552699006496737e-24},
    {1.00000000000000000e+00, 3.34498588416632854e-01, 2.51519862456384983e-02,
     6.81223810622416254e-04, 7.94450897106903537e-06, 4.30675039872881342e-08,
     1.10667669458467617e-10, 1.31012240694192289e-13, 6.53282047177727125e-17,
     1.11775518708172009e-20, 3.78250395617836059e-25}};

template <std::size_t N>
double lambertW0OfLog(const LogForm<N>& form, double L) {
  return L + form.Y + boost::math::tools::evaluate_rational(form.P, form.Q, L);
}

/// W0(exp(L)) for smallestLogForm ≤ L ≤ 710 by the rational forms, at Boost's ends of the spans.
double lambertW0OfLog(double L) {
  if (L < 9.199999999999605) return lambertW0OfLog(spanTo9_2, L);
  if (L < 31.9999999976865) return lambertW0OfLog(spanTo32, L);
  if (L < 99.99999998444407) return lambertW0OfLog(spanTo100, L);
  return lambertW0OfLog(spanTo710, L);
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

/// lambertW0OfExp(L) with exp(L) given where L < smallestLogForm (unused beyond, where W0
/// comes from L alone): a loop then takes every point's exponential before any W.
double lambertW0OfExp(double logArgument, double exponentialBelowLogForm) {
  if (logArgument < smallestLogForm) return lambertW0(exponentialBelowLogForm);
  if (logArgument < largestExponential) return lambertW0OfLog(logArgument);
  return lambertW0OfLargeExp(logArgument);
}

}  // namespace

double lambertW0OfExp(double logArgument) {
  return lambertW0OfExp(logArgument, logArgument < smallestLogForm ? exponential(logArgument) : 0);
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
  // I holds ln θ, scratch θ (where W takes it), then scratch W(θ) and I the current.
  for (std::size_t k = 0; k < n; ++k) {
    I[k] = logTheta(V[k]);
    scratch[k] = I[k] < smallestLogForm ? exponential(I[k]) : 0;
  }
  for (std::size_t k = 0; k < n; ++k) {
    scratch[k] = lambertW0OfExp(I[k], scratch[k]);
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
