// The pieces the exact figures are built of, in binary128: the junction moved by its short
// series, and I(0) and V(0) solved with the double-double exponential, each against the full
// binary128 evaluation and solution.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "model/single_diode.h"
#include "support/shared_cells.h"

namespace {

using model::Quad;
using model::SingleDiode;

/// |a − b| over `scale`.
double relative(Quad a, Quad b, Quad scale) { return static_cast<double>(fabsq(a - b) / scale); }

struct Cell {
  const char* name;
  model::CellParameters parameters;
};

// S, Jph, Rs, Rsh, Jo, n, T: cells with a power quadrant, where the figures take these paths.
const Cell cells[] = {
    {"default", shared_cells::defaultCell},
    {"module72", shared_cells::module72},
    {"noSeries", {0.5, 0.01, 0, 50000, 1e-13, 1, 300}},
    {"noDiode", {0.5, 0.01, 10, 50000, 0, 1, 300}},
    {"lowShunt", {0.5, 0.01, 10, 120, 1e-13, 1, 300}},
    {"shuntFarBelowSeries", {0.5, 0.01, 1e4, 1e-8, 1e-13, 1, 300}},
    {"largeRsExponentOverflow", {0.5, 0.01, 1e4, 1e7, 1e-13, 1, 300}},
    {"photocurrentFarBelowSaturation", {0.5, 1e-30, 10, 5e4, 1e-3, 1, 300}},
    {"subnormalSaturation", {0.5, 0.01, 10, 5e4, 4.9e-324, 1, 300}},
};

// The shifted junction is the junction there: every share to binary128's rounding of the
// terms and of Io·exp(Vd/a), for moves up to the largest canShift allows, on both sides of
// Vd = 0. (Far forward either evaluation's exponential is only as exact as its argument Vd/a,
// which rounds to 1e-34·Vd/a.)
TEST(ShiftedJunction, IsTheJunctionWhereItMovedTo) {
  for (const Cell& cell : cells) {
    const SingleDiode diode(cell.parameters);
    for (const double x : {-12.0, 0.0, 4e-8, 15.0, 27.0, 1500.0}) {
      for (const double share : {0.99e-8, -0.99e-8, 3e-13, 1e-17}) {
        const Quad Vd = Quad(x) * diode.a(), to = Vd + Quad(share) * diode.a();
        ASSERT_TRUE(diode.canShift(Vd, to)) << cell.name;
        const SingleDiode::Junction moved = diode.shiftedJunction(diode.junction(Vd), Vd, to);
        const SingleDiode::Junction there = diode.junction(to);
        const Quad terms = diode.IL() + fabsq(there.diode) + fabsq(there.line) + there.growth;
        const double tolerance = 1e-32 * (1 + std::fabs(x));
        std::ostringstream where;
        where << cell.name << ": Vd = " << x << "·a, moved by " << share << "·a";
        EXPECT_LE(relative(moved.current, there.current, terms), tolerance) << where.str();
        EXPECT_LE(relative(moved.diode, there.diode, terms), tolerance) << where.str();
        EXPECT_LE(relative(moved.conductance, there.conductance, there.conductance), tolerance)
            << where.str();
        EXPECT_LE(relative(moved.growth, there.growth, there.growth + diode.Io() + 1e-300),
                  tolerance)
            << where.str();
      }
    }
  }
  const SingleDiode diode(shared_cells::defaultCell);
  EXPECT_FALSE(diode.canShift(0, 2e-8 * diode.a()));
}

// The junction in double-double, evaluated and shifted, is the binary128 one to about 1e-30 of
// its terms (the argument Vd/a rounds to 1e-32 of itself), where the cell has it.
TEST(DoubleDoubleJunction, IsTheBinary128Junction) {
  for (const Cell& cell : cells) {
    const SingleDiode diode(cell.parameters);
    if (!diode.hasDoubleDoubleJunction()) continue;
    for (const double x : {-12.0, 1e-9, 4e-8, 15.0, 27.0, 300.0}) {
      for (const double share : {0.99e-8, -0.99e-8, 3e-17}) {
        const model::Double2 Vd = model::fromQuad(Quad(x) * diode.a()),
                             step = model::fromQuad(Quad(share) * diode.a());
        const SingleDiode::NearJunction at = diode.nearJunction2(Vd);
        const Quad from = model::toQuad(Vd), to = from + model::toQuad(step);
        const auto agree = [&](const SingleDiode::NearJunction& got, Quad Vd, const char* what) {
          const SingleDiode::Junction there = diode.junction(Vd);
          const Quad terms = diode.IL() + fabsq(there.diode) + fabsq(there.line) + there.growth;
          const double tolerance = 1e-31 * (10 + std::fabs(x));
          const SingleDiode::Junction q = SingleDiode::inBinary128(got);
          std::ostringstream where;
          where << cell.name << ": " << what << " at Vd = " << x << "·a, moved by " << share;
          EXPECT_LE(relative(q.current, there.current, terms), tolerance) << where.str();
          EXPECT_LE(relative(q.diode, there.diode, terms), tolerance) << where.str();
          EXPECT_LE(relative(q.line, there.line, terms), tolerance) << where.str();
          EXPECT_LE(relative(q.conductance, there.conductance, there.conductance), tolerance)
              << where.str();
          EXPECT_LE(relative(q.growth, there.growth, there.growth + diode.Io()), tolerance)
              << where.str();
        };
        agree(at, from, "evaluated");
        agree(diode.shiftedJunction2(at, Vd, step), to, "shifted");
      }
    }
  }
}

// I(0) and V(0) with the double-double exponential are binary128's to far below a double's
// ulp, and the junction each gives is the one at its solution.
TEST(FigureSolutions, ShortAndOpenCircuitMatchTheBinary128Solutions) {
  for (const Cell& cell : cells) {
    const SingleDiode diode(cell.parameters);
    SingleDiode::Junction atShortCircuit, atOpenCircuit;
    const Quad Isc = diode.shortCircuitCurrentQ(atShortCircuit);
    const Quad Voc = diode.openCircuitVoltageQ(atOpenCircuit);
    const Quad fullIsc = diode.currentQ(0), fullVoc = diode.voltageQ(0);
    EXPECT_LE(relative(Isc, fullIsc, fabsq(fullIsc)), 1e-29) << cell.name;
    EXPECT_LE(relative(Voc, fullVoc, fabsq(fullVoc)), 1e-29) << cell.name;
    const SingleDiode::Junction shortCircuit = diode.junction(-diode.Rs() * fullIsc);
    const SingleDiode::Junction openCircuit = diode.junction(fullVoc);
    EXPECT_LE(
        relative(atShortCircuit.conductance, shortCircuit.conductance, shortCircuit.conductance),
        1e-29)
        << cell.name;
    EXPECT_LE(relative(atOpenCircuit.conductance, openCircuit.conductance, openCircuit.conductance),
              1e-29)
        << cell.name;
  }
}

}  // namespace
