#pragma once

#include <array>
#include <optional>

#include "calc/working_values.h"
#include "fit/measured_figures.h"
#include "model/figures.h"

namespace app {

/// @brief One figure as the result boxes show it: its row label with the box's unit, the factor
/// from the working values' unit (V, A, W, fraction, Ω) to that unit, and where the exact model
/// and the scan hold it, and where the measured points' own figures hold it (null for the
/// figures those do not give).
struct FigureRow {
  const char* label;
  double toBoxUnit;
  std::optional<double> model::CellFigures::*exact;
  double calc::WorkingValues::*scan;
  std::optional<fit::MeasuredValue> fit::MeasuredFigures::*measured;
};

/// The nine figures in the result boxes' order (Edit8 … Edit16).
inline constexpr std::array<FigureRow, 9> figureRows{{
    {"Voc [V]", 1, &model::CellFigures::Voc, &calc::WorkingValues::Voc, &fit::MeasuredFigures::Voc},
    {"Isc [mA]", 1000, &model::CellFigures::Isc, &calc::WorkingValues::Isc,
     &fit::MeasuredFigures::Isc},
    {"Pmax [mW]", 1000, &model::CellFigures::Pmax, &calc::WorkingValues::Pmax,
     &fit::MeasuredFigures::Pmax},
    {"Vmax [V]", 1, &model::CellFigures::Vmax, &calc::WorkingValues::Vmax,
     &fit::MeasuredFigures::Vmax},
    {"Imax [mA]", 1000, &model::CellFigures::Imax, &calc::WorkingValues::Imax,
     &fit::MeasuredFigures::Imax},
    {"FF", 1, &model::CellFigures::FF, &calc::WorkingValues::FF, &fit::MeasuredFigures::FF},
    {"η [%]", 100, &model::CellFigures::Eta, &calc::WorkingValues::Eta, nullptr},
    {"Roc [Ω]", 1, &model::CellFigures::Roc, &calc::WorkingValues::Roc, nullptr},
    {"Rsc [Ω]", 1, &model::CellFigures::Rsc, &calc::WorkingValues::Rsc, nullptr},
}};

}  // namespace app
