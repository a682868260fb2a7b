#pragma once

#include <array>
#include <string_view>

namespace calc {

/// The texts the input boxes Edit1 … Edit7 hold when the window opens: S [cm²], Jph [A/cm²],
/// Rs [Ω], Rsh [Ω], Jo [A/cm²], n, T [K].
inline constexpr std::array<std::string_view, 7> defaultInputTexts = {
    "0.5", "0.01", "10", "50000", "1e-13", "1", "300"};

}  // namespace calc
