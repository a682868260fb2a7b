#pragma once

#include <stdexcept>

namespace model {

/// @brief A cell outside the model's domain, or a result beyond the range of a double; what()
/// is a one-line message (UTF-8) that names the cause.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace model
