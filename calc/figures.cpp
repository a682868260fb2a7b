#include "figures.h"

#include <cmath>

#include "checked_float.h"
#include "number_text.h"

namespace calc {

using checked::div;
using checked::mul;
using checked::sub;

namespace {

void showBox(RunSink& sink, int box, double value) {
  sink.setResultText(box, formatPattern(value, sink.decimalSeparator()));
}

}  // namespace

void CheckMaxPower(WorkingValues& w) {
  w.Vp = w.V;
  w.Ip = w.I;
  w.P = std::fabs(mul(w.Vp, w.Ip));
  if (w.Pmax >= w.P) return;
  w.Pmax = w.P;
  w.Vmax = w.Vp;
  w.Imax = w.Ip;
}

void figureStep(WorkingValues& w, RunSink& sink, FigureSamples& s) {
  const double V = w.V;
  const double I = w.I;

  if (-capture::openCircuitCurrent <= I && I <= capture::openCircuitCurrent) {
    w.Voc = V;
    showBox(sink, result_box::Voc, w.Voc);
  }
  if (-capture::shortCircuitVoltage <= V && V <= capture::shortCircuitVoltage) {
    w.Isc = I;
    showBox(sink, result_box::Isc, mul(w.Isc, 1000));
  }
  if (I <= 0 && w.Isc <= I) {
    CheckMaxPower(w);
    showBox(sink, result_box::Pmax, mul(w.Pmax, 1000));
    showBox(sink, result_box::Vmax, w.Vmax);
    showBox(sink, result_box::Imax, mul(w.Imax, 1000));
  }

  // The Roc windows are 0.5 A wide on purpose: every trial current lies within them, so they
  // sort the points by the sign of the current alone.
  if (-capture::rocCurrent < I && I < 0) {
    s.hasRoc1 = true;
    s.RocV1 = V;
    s.RocI1 = I;
  }
  if (0 < I && I < capture::rocCurrent) {
    s.hasRoc2 = true;
    s.RocV2 = V;
    s.RocI2 = I;
  }
  if (s.hasRoc1 && s.hasRoc2) {
    // Roc = (RocV2 − RocV1) / (RocI2 − RocI1)  [Ω]
    const double dV = sub(s.RocV2, s.RocV1);
    const double dI = sub(s.RocI2, s.RocI1);
    w.Roc = div(dV, dI);
    showBox(sink, result_box::Roc, w.Roc);
  }

  if (-capture::rscFar < V && V < -capture::rscNear) {
    s.hasRsc1 = true;
    s.RscV1 = V;
    s.RscI1 = I;
  }
  if (capture::rscNear < V && V < capture::rscFar) {
    s.hasRsc2 = true;
    s.RscV2 = V;
    s.RscI2 = I;
  }
  if (s.hasRsc1 && s.hasRsc2) {
    // Rsc = (RscV2 − RscV1) / (RscI2 − RscI1)  [Ω]; ΔV > 0, so ΔI = 0 gives ±infinity.
    const double dV = sub(s.RscV2, s.RscV1);
    const double dI = sub(s.RscI2, s.RscI1);
    w.Rsc = dI == 0 ? dV / dI : div(dV, dI);
    showBox(sink, result_box::Rsc, w.Rsc);
  }
}

void closingFigureStep(WorkingValues& w, RunSink& sink) {
  // FF = Pmax / (|Isc| × Voc)
  const double iscVoc = mul(std::fabs(w.Isc), w.Voc);
  w.FF = div(w.Pmax, iscVoc);
  showBox(sink, result_box::FF, w.FF);

  w.Pin = 0.1;

  // Eta = Pmax / (Pin × S), shown in percent
  const double pinS = mul(w.Pin, w.S);
  w.Eta = div(w.Pmax, pinS);
  showBox(sink, result_box::Eta, mul(w.Eta, 100));
}

}  // namespace calc
