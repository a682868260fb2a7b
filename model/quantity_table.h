#pragma once

#include <array>
#include <optional>
#include <string>

#include "cell.h"
#include "figures.h"

/// @brief The one table of the seven parameters and the nine figures: their names, units and
/// labels, in the input and result boxes' order. The commands' listings and JSON, the analysis
/// window's rows and its messages all read them here.
namespace model {

/// One of the seven parameters. Its name is the same in the input texts, in JSON, in --hold and
/// in messages; its unit is the input box's.
struct ParameterEntry {
  const char* name;  ///< "S", "Jph", … "T"
  const char* unit;  ///< "cm²", "A/cm²", "Ω", "" (n), "K"
  double CellParameters::*value;
};

inline constexpr std::array<ParameterEntry, 7> parameterTable{{
    {"S", "cm²", &CellParameters::S},
    {"Jph", "A/cm²", &CellParameters::Jph},
    {"Rs", "Ω", &CellParameters::Rs},
    {"Rsh", "Ω", &CellParameters::Rsh},
    {"Jo", "A/cm²", &CellParameters::Jo},
    {"n", "", &CellParameters::n},
    {"T", "K", &CellParameters::T},
}};

/// One of the nine figures. `name` is its JSON name and the listing's; the table's row shows
/// `symbol` with the unit; the figure is held in V, A, W, Ω and fractions and shown in the
/// result box's unit, `toShownUnit` times that.
struct FigureEntry {
  const char* name;    ///< "Voc", … "Eta", … "Rsc"
  const char* symbol;  ///< as a row label: "Voc", … "η", … "Rsc"
  const char* unit;    ///< the result box's unit: "V", "mA", "mW", "%", "Ω", "" (FF)
  double toShownUnit;  ///< from the held unit to `unit`: 1, 1000 (mA, mW), 100 (%)
  std::optional<double> CellFigures::*value;
};

/// In the result boxes' order (Edit8 … Edit16).
inline constexpr std::array<FigureEntry, 9> figureTable{{
    {"Voc", "Voc", "V", 1, &CellFigures::Voc},
    {"Isc", "Isc", "mA", 1000, &CellFigures::Isc},
    {"Pmax", "Pmax", "mW", 1000, &CellFigures::Pmax},
    {"Vmax", "Vmax", "V", 1, &CellFigures::Vmax},
    {"Imax", "Imax", "mA", 1000, &CellFigures::Imax},
    {"FF", "FF", "", 1, &CellFigures::FF},
    {"Eta", "η", "%", 100, &CellFigures::Eta},
    {"Roc", "Roc", "Ω", 1, &CellFigures::Roc},
    {"Rsc", "Rsc", "Ω", 1, &CellFigures::Rsc},
}};

/// The unit after a number, with its blank: " mA"; "" for a figure without a unit.
inline std::string unitAfterNumber(const char* unit) {
  return *unit ? std::string(" ") + unit : std::string();
}

/// The row label of a figure: its symbol and its unit in brackets, "Isc [mA]", "η [%]", "FF".
inline std::string rowLabel(const FigureEntry& figure) {
  return *figure.unit ? std::string(figure.symbol) + " [" + figure.unit + "]"
                      : std::string(figure.symbol);
}

}  // namespace model
