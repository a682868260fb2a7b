#pragma once

#include <array>
#include <cstddef>

#include "model/lambert_w_solutions.h"

namespace fit {

/// The fit's unknowns, in this order: IL = Jph·S [A], Rs [Ω], Gsh = 1/Rsh [S], ln Io
/// (Io = Jo·S [A]) and n. Gsh is linear in the model and ln Io spans the decades Jo takes,
/// which keeps the problem well scaled.
enum Unknown { kIL, kRs, kGsh, kLogIo, kN, kUnknowns };
using Unknowns = std::array<double, kUnknowns>;
/// A matrix over the unknowns, row by row.
using UnknownsMatrix = std::array<double, std::size_t{kUnknowns} * kUnknowns>;

/// The model's terms for the unknowns `x` at temperature `T` [K].
model::DiodeTerms termsOf(const double* x, double T);

}  // namespace fit
