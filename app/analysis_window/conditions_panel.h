#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "analysis/stc_view.h"
#include "conditions/conditions_law.h"
#include "conditions/measurement_conditions.h"

namespace app {

/// @brief The analysis window's panel of the conditions a curve was measured at: G [W/m²] and
/// T [°C] (from the file's "# G = …" and "# T = …" lines when it is opened, or typed), the law
/// that takes the device to other conditions (De Soto or CEC, with αsc and CEC's Adjust, or
/// PVsyst, with αsc, the cells in series Ns, the dark shunt Rsh_0, its exponent Rsh_exp and the
/// diode factor's μγ, shown while PVsyst is chosen), and the view "STC に換算".
///
/// An empty G or T is unknown: then η stays at the fixed 100 mW/cm² and nothing is taken to
/// STC. Texts are read with the input boxes' number rule; a text that does not convert is
/// named in Problem. Rsh_exp starts at 5.5 and μγ at 0, as solariv-fit --conditions takes
/// them; Ns and Rsh_0 have no default there, and start empty here.
class TConditionsPanel : public QGroupBox {
 public:
  explicit TConditionsPanel(QWidget* parent);

  QLineEdit *IrradianceBox, *TemperatureBox;  ///< G [W/m²], T [°C]; empty: unknown
  QComboBox* LawBox;                          ///< De Soto, CEC, PVsyst
  QLineEdit *AlphaBox, *AdjustBox;            ///< αsc [A/K]; Adjust [%], for CEC only
  /// PVsyst's Ns, Rsh_0 [Ω], Rsh_exp and μγ [1/K], in rows under the law's, shown while PVsyst
  /// is chosen.
  QLineEdit *CellsBox, *RshZeroBox, *RshExpBox, *MuGammaBox;
  QCheckBox* StcBox;  ///< the view "STC に換算"
  QLabel* Problem;    ///< why nothing is taken to STC, when something is wrong

  /// Fills G and T from a file's header, and empties those it does not give.
  void showHeader(const conditions::MeasurementConditions& header);

  /// G, or nothing while its box is empty. Throws calc::Error naming the box.
  std::optional<double> irradiance() const;
  /// G and T [K], or nothing while either box is empty. Throws calc::Error naming the box.
  std::optional<model::OperatingConditions> measuredAt() const;
  /// The law chosen with its coefficients as typed: De Soto (Adjust 0), CEC, or PVsyst. Throws
  /// calc::Error naming the box that does not convert, or Ns and Rsh_0 while empty for PVsyst.
  conditions::ConditionsLaw law() const;

  /// Shows `problem` (empty: none).
  void showProblem(const QString& problem);
};

}  // namespace app
