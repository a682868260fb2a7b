#pragma once

#include <array>
#include <optional>

#include "calc/working_values.h"
#include "model/figures.h"

namespace app {

/// @brief One figure as the result boxes show it: its row label with the box's unit, the factor
/// from the working values' unit (V, A, W, fraction, Ω) to that unit, and where the exact model
/// and the scan hold it.
struct FigureRow {
  const char* label;
  double toBoxUnit;
  std::optional<double> model::CellFigures::*exact;
  double calc::WorkingValues::*scan;
};

/// The nine figures in the result boxes' order (Edit8 … Edit16).
inline constexpr std::array<FigureRow, 9> figureRows{{
    {"Voc [V]", 1, &model::CellFigures::Voc, &calc::WorkingValues::Voc},
    {"Isc [mA]", 1000, &model::CellFigures::Isc, &calc::WorkingValues::Isc},
    {"Pmax [mW]", 1000, &model::CellFigures::Pmax, &calc::WorkingValues::Pmax},
    {"Vmax [V]", 1, &model::CellFigures::Vmax, &calc::WorkingValues::Vmax},
    {"Imax [mA]", 1000, &model::CellFigures::Imax, &calc::WorkingValues::Imax},
    {"FF", 1, &model::CellFigures::FF, &calc::WorkingValues::FF},
    {"η [%]", 100, &model::CellFigures::Eta, &calc::WorkingValues::Eta},
    {"Roc [Ω]", 1, &model::CellFigures::Roc, &calc::WorkingValues::Roc},
    {"Rsc [Ω]", 1, &model::CellFigures::Rsc, &calc::WorkingValues::Rsc},
}};

}  // namespace app
