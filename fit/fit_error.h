#pragma once

#include <stdexcept>

namespace fit {

/// @brief A measured curve that cannot be read or fitted; what() is one line (UTF-8) naming the
/// file and, where it applies, the line.
class FitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fit
