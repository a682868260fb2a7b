#pragma once

#include <random>
#include <vector>

#include "conditions/datasheet_library.h"
#include "model/figures.h"
#include "model/operating_conditions.h"

/// @brief Datasheets of modules drawn at random from the ranges of the market and beyond (36 to
/// 154 cells, diode factors 0.8 to 2.5 a cell, Rs from 0.001 to 0.15 and Rsh from 3 to 5000
/// times Voc/Isc, Voc 0.5 to 0.9 V a cell, Adjust −30 to 40 %), made
/// through the program's exact model and its CEC law, so that each has a physical solution:
/// Isc, Voc, Vmp, Imp are the exact figures at STC, αsc and βVoc central differences (±0.5 K,
/// within about 1e-6 of the slopes) of the law's Isc and Voc. Deterministic for a seed.
namespace support {

inline std::vector<conditions::LibraryModule> consistentDatasheets(int count, unsigned seed) {
  std::mt19937_64 random(seed);
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const double cellCounts[] = {36, 54, 60, 72, 86, 96, 144, 154};
  const double T = model::standardTemperature, h = 0.5;
  std::vector<conditions::LibraryModule> modules;
  for (int k = 0; k < count; ++k) {
    const double cells = cellCounts[random() % 8];
    const double IL = uniform(0.5, 14);
    const double n = cells * uniform(0.8, 2.5);
    const double a = n * model::boltzmannConstant * T / model::elementaryCharge;
    const double VocGuess = cells * uniform(0.5, 0.9);
    const model::CellParameters cell{1,
                                     IL,
                                     uniform(0.001, 0.15) * VocGuess / IL,
                                     uniform(3, 5000) * VocGuess / IL,
                                     IL / std::exp(VocGuess / a),
                                     n,
                                     T};
    model::DeSotoLaw law;
    law.alphaSc = IL * uniform(-0.0003, 0.001);
    law.adjust = uniform(-30, 40);
    const model::CellFigures stc = model::exactFigures(cell);
    const model::CellFigures up = model::exactFigures(model::deSotoCell(cell, law, {1000, T + h}));
    const model::CellFigures down =
        model::exactFigures(model::deSotoCell(cell, law, {1000, T - h}));
    modules.push_back({"module" + std::to_string(k),
                       {-*stc.Isc, *stc.Voc, -*stc.Imax, *stc.Vmax,
                        -(*up.Isc - *down.Isc) / (2 * h), (*up.Voc - *down.Voc) / (2 * h), cells},
                       k + 2});
  }
  return modules;
}

}  // namespace support
