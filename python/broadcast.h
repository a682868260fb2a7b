#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <vector>

namespace python {

/// @brief Arguments that are scalars or arrays, broadcast against each other as numpy does and
/// read as float64, for loops that run without the GIL.
///
/// An argument of one element is read in place for every element; the others are made
/// contiguous in the broadcast shape (a copy only where numpy needs one).
///   Broadcast({0.5, np.array([1, 2, 3])}).shape() -> (3,), value(0, 2) -> 0.5, value(1, 2) -> 3
class Broadcast {
 public:
  /// Raises numpy's own TypeError or ValueError for an argument that is no number or for
  /// shapes that do not broadcast.
  explicit Broadcast(const std::vector<pybind11::object>& arguments);

  /// Elements in the broadcast shape.
  std::size_t size() const { return size_; }
  /// The argument `which` at the flat (C-order) index `i`; needs no GIL.
  double value(std::size_t which, std::size_t i) const {
    return values_[which][wholeArray_[which] ? i : 0];
  }

  /// A new, uninitialised array of the broadcast shape.
  template <typename T>
  pybind11::array_t<T> newArray() const {
    return pybind11::array_t<T>(shape_);
  }
  /// The index, as a tuple in the broadcast shape, of the flat index `i`: () for scalars.
  pybind11::tuple index(std::size_t i) const;
  /// What a result array is returned as: a numpy scalar for scalar arguments, as numpy's own
  /// functions return, else the array itself.
  pybind11::object returned(const pybind11::array& result) const;

 private:
  std::vector<pybind11::ssize_t> shape_;
  std::size_t size_ = 1;
  std::vector<pybind11::array> arrays_;  // own what values_ points into
  std::vector<const double*> values_;
  std::vector<bool> wholeArray_;
};

}  // namespace python
