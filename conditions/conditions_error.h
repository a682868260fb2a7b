#pragma once

#include <stdexcept>

namespace conditions {

/// @brief An input of the conditions' commands that cannot be read: what() is one line (UTF-8)
/// naming the file and, where it applies, the line.
class ConditionsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace conditions
