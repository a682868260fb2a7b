#pragma once

#include <array>
#include <optional>

#include "fit/measured_figures.h"
#include "model/quantity_table.h"

namespace app {

/// Where the measured points' own figures hold each figure of model::figureTable, in its
/// order; null for the figures those do not give (η, Roc, Rsc).
inline constexpr std::array<std::optional<fit::MeasuredValue> fit::MeasuredFigures::*,
                            model::figureTable.size()>
    measuredFigureOf{&fit::MeasuredFigures::Voc,
                     &fit::MeasuredFigures::Isc,
                     &fit::MeasuredFigures::Pmax,
                     &fit::MeasuredFigures::Vmax,
                     &fit::MeasuredFigures::Imax,
                     &fit::MeasuredFigures::FF,
                     nullptr,
                     nullptr,
                     nullptr};

}  // namespace app
