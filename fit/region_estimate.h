#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "parameter_covariance.h"
#include "unknowns.h"

namespace fit {

/// @brief The region-based estimate of a lit curve's unknowns (load convention, points in any
/// order, several curves pooled), each parameter from the part of the curve it shapes:
///   short circuit  the points with V ≤ 0.2·Voc (at least three): a line I = c0 + c1·V gives
///                  Isc = −c0; the line z = −IL + Gsh·Vd through them, z = I less the diode's
///                  current so far, Io·(exp(Vd/a) − 1), and Vd = V − Rs·I, gives IL and Gsh
///                  (at least 1e-12·Isc/Voc)
///   open circuit   V as a quadratic in I through the points with |I| ≤ 0.25·Isc nearest the
///                  crossing (a line with fewer than five): Voc, R_oc = dV/dI at I = 0, which
///                  starts Rs at R_oc/2
///   exponential    with the diode's current y = I + IL − (V − Rs·I)·Gsh, the weighted fit
///                  ln y = ln Io + V/a − (Rs/a)·I (weights y², the noise being additive in y)
///                  through the forward points with y ≥ 0.05·IL, the open-circuit ones among
///                  them: Io, a and Rs (the open-circuit slope alone, Rs = R_oc − 1/g, is
///                  biased by the curvature of V(I) over the points a slope needs)
/// and five rounds, from Io = 0 and Rs = R_oc/2, of (IL, Gsh) from the short-circuit line, then
/// (Io, a, Rs) from the exponential fit. Exact on an exact curve (within the rounds' convergence).
/// n = a·q/(k·T). Nothing for a curve without a crossing of I = 0 from below (a dark curve)
/// or whose regions give no physical values.
std::optional<Unknowns> regionEstimate(const std::vector<double>& V, const std::vector<double>& I,
                                       double T);

/// The region estimate corrected for its bias, with its covariance, by a parametric
/// bootstrap: the noise model of the residuals at the estimate x̂ (correlatedNoise where they
/// are correlated, else independentNoise, else independent of variance Σr²/(n − 5);
/// correlated_noise.h) makes `replicates` curves of the estimated cell at the same voltages,
/// seeded by the currents (the same curves, the same ±). Their region estimates' mean less x̂ is the
/// estimator's bias b under that noise, which does not shrink with more curves as their spread σ
/// does. A second level of the bootstrap (replicates made of first-level replicates) shows how the
/// bias moves from one cell to the next: the estimate is x̂ − b less what that level finds x̂ − b
/// still lacks, and its covariance their covariance, each standard error times that level's
/// width of the corrected estimate's errors over σ.
/// ln Io's ± then holds at least the image of n's interval's lower end through the open-circuit
/// point, ln Io = ln(IL − Voc·Gsh) − Voc/(n·Vt): an n too high makes replicates whose ln Io
/// spreads too little. Nothing where regionEstimate gives nothing; no covariance where too few
/// replicates give an estimate.
struct RegionFit {
  Unknowns x;
  UnknownsCovariance covariance;
};
std::optional<RegionFit> regionFit(const std::vector<double>& V, const std::vector<double>& I,
                                   double T, const std::vector<std::size_t>& curveStarts,
                                   int replicates = 200);

}  // namespace fit
