#include "procedure_coefficients.h"

#include <cmath>
#include <functional>
#include <map>

#include "conditions_error.h"
#include "point_figures.h"

namespace conditions {
namespace {

const model::OperatingConditions stc{model::referenceIrradiance, model::standardTemperature};

/// One curve with the figures the coefficients are read from.
struct Member {
  const CurveAtConditions* curve;
  CurvePoints points;
  double Isc, Voc;  ///< generator convention: Isc > 0
};

/// The least-squares slope of y against x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (std::size_t k = 0; k < x.size(); ++k) mx += x[k], my += y[k];
  mx /= double(x.size()), my /= double(y.size());
  double sxy = 0, sxx = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sxy += (x[k] - mx) * (y[k] - my);
    sxx += (x[k] - mx) * (x[k] - mx);
  }
  return sxy / sxx;
}

/// The minimum of f on [low, high] by golden sections.
double goldenMinimum(const std::function<double(double)>& f, double low, double high) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  double a = low, b = high, c = b - r * (b - a), d = a + r * (b - a);
  double fc = f(c), fd = f(d);
  for (int step = 0; step < 60; ++step) {
    if (fc < fd) {
      b = d, d = c, fd = fc, c = b - r * (b - a), fc = f(c);
    } else {
      a = c, c = d, fc = fd, d = a + r * (b - a), fd = f(d);
    }
  }
  return (a + b) / 2;
}

/// The RMS spread about their mean of the translated curves' Pmax.
double pmaxSpread(const std::vector<const Member*>& group,
                  const std::function<CurvePoints(const Member&)>& translate) {
  std::vector<double> p;
  double mean = 0;
  for (const Member* m : group) {
    p.push_back(pointFigures(translate(*m)).Pmax.value_or(0));
    mean += p.back() / double(group.size());
  }
  double sum = 0;
  for (double v : p) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / double(p.size()));
}

/// The members grouped by one condition (G to 1 W/m², or T to 0.05 K); the group with the most
/// distinct values of the other condition, nearest `preferred` on a tie. Empty without a group
/// of two distinct values.
std::vector<const Member*> largestGroup(const std::vector<Member>& members, bool byIrradiance,
                                        double preferred) {
  const double step = byIrradiance ? 1 : 0.05;
  std::map<long long, std::vector<const Member*>> groups;
  for (const Member& m : members) {
    const double key = byIrradiance ? m.curve->at.G : m.curve->at.T;
    groups[std::llround(key / step)].push_back(&m);
  }
  std::vector<const Member*> best;
  std::size_t bestSpread = 1;
  double bestDistance = 0;
  for (const auto& [key, group] : groups) {
    std::map<long long, int> others;
    for (const Member* m : group) {
      const double other = byIrradiance ? m->curve->at.T / 0.05 : m->curve->at.G;
      ++others[std::llround(other)];
    }
    const double distance = std::fabs(double(key) * step - preferred);
    if (others.size() > bestSpread ||
        (others.size() == bestSpread && !best.empty() && distance < bestDistance)) {
      best = group, bestSpread = others.size(), bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

ProcedureCoefficients determineProcedureCoefficients(const std::vector<CurveAtConditions>& set) {
  std::vector<Member> members;
  for (const CurveAtConditions& c : set) {
    CurvePoints points{c.curve.voltages, c.curve.currents};
    const PointFigures f = pointFigures(points);
    if (!f.Isc || !f.Voc) {
      throw ConditionsError(c.curve.name + ": Isc と Voc が点から読めません");
    }
    members.push_back({&c, std::move(points), -*f.Isc, *f.Voc});
  }
  const std::vector<const Member*> atIrradiance =
      largestGroup(members, true, model::referenceIrradiance);
  const std::vector<const Member*> atTemperature =
      largestGroup(members, false, model::standardTemperature);
  if (atIrradiance.empty()) {
    throw ConditionsError("係数を求めるには一つの放射照度で二つ以上の温度の曲線が要ります");
  }
  if (atTemperature.empty()) {
    throw ConditionsError("係数を求めるには一つの温度で二つ以上の放射照度の曲線が要ります");
  }
  const Member* nearest = &members.front();
  for (const Member& m : members) {
    if (distanceFromStc(m.curve->at) < distanceFromStc(nearest->curve->at)) nearest = &m;
  }

  std::vector<double> T, Isc, Voc, logG, VocAtT;
  for (const Member* m : atIrradiance) {
    T.push_back(m->curve->at.T), Isc.push_back(m->Isc), Voc.push_back(m->Voc);
  }
  for (const Member* m : atTemperature) {
    logG.push_back(std::log(m->curve->at.G)), VocAtT.push_back(m->Voc);
  }
  ProcedureCoefficients c;
  c.one.alpha = slope(T, Isc);
  c.one.beta = slope(T, Voc);
  c.two.alphaRelative = c.one.alpha / nearest->Isc;
  c.two.betaRelative = c.one.beta / nearest->Voc;
  c.two.a = slope(logG, VocAtT) / nearest->Voc;
  const double RsLimit = 0.2 * nearest->Voc / nearest->Isc;

  auto one = [&](const Member& m, double Rs, double kappa) {
    ProcedureOneCoefficients k = c.one;
    k.Rs = Rs, k.kappa = kappa;
    return translateByProcedureOne(m.points, m.Isc, k, m.curve->at, stc);
  };
  auto two = [&](const Member& m, double Rs, double kappa) {
    ProcedureTwoCoefficients k = c.two;
    k.Rs = Rs, k.kappa = kappa;
    return translateByProcedureTwo(m.points, m.Voc, k, m.curve->at, stc);
  };
  c.one.Rs = goldenMinimum(
      [&](double Rs) {
        return pmaxSpread(atTemperature, [&](const Member& m) { return one(m, Rs, 0); });
      },
      0, RsLimit);
  c.one.kappa = goldenMinimum(
      [&](double k) {
        return pmaxSpread(atIrradiance, [&](const Member& m) { return one(m, c.one.Rs, k); });
      },
      -RsLimit / 50, RsLimit / 50);
  c.two.Rs = goldenMinimum(
      [&](double Rs) {
        return pmaxSpread(atTemperature, [&](const Member& m) { return two(m, Rs, 0); });
      },
      0, RsLimit);
  c.two.kappa = goldenMinimum(
      [&](double k) {
        return pmaxSpread(atIrradiance, [&](const Member& m) { return two(m, c.two.Rs, k); });
      },
      -RsLimit / 50, RsLimit / 50);
  c.four.alpha = c.one.alpha;
  c.four.Rs = goldenMinimum(
      [&](double Rs) {
        return pmaxSpread(atTemperature, [&](const Member& m) {
          ProcedureFourCoefficients k = c.four;
          k.Rs = Rs;
          return translateByProcedureFour(m.points, m.Isc, k, m.curve->at,
                                          {model::referenceIrradiance, m.curve->at.T});
        });
      },
      0, RsLimit);
  return c;
}

}  // namespace conditions
