#include "broadcast.h"

namespace python {

namespace py = pybind11;

Broadcast::Broadcast(const std::vector<py::object>& arguments) {
  const py::module_ numpy = py::module_::import("numpy");
  const py::object float64 = numpy.attr("float64");
  py::list shapes;
  for (const py::object& argument : arguments) {
    arrays_.emplace_back(numpy.attr("asarray")(argument, float64));
    shapes.append(arrays_.back().attr("shape"));
  }
  const py::tuple shape = numpy.attr("broadcast_shapes")(*shapes);
  for (const py::handle extent : shape) {
    shape_.push_back(extent.cast<py::ssize_t>());
    size_ *= std::size_t(shape_.back());
  }
  for (py::array& array : arrays_) {
    wholeArray_.push_back(array.size() != 1);
    if (wholeArray_.back()) {
      array = numpy.attr("ascontiguousarray")(numpy.attr("broadcast_to")(array, shape));
    }
    values_.push_back(static_cast<const double*>(array.data()));
  }
}

py::tuple Broadcast::index(std::size_t i) const {
  py::tuple index(shape_.size());
  for (std::size_t axis = shape_.size(); axis-- > 0;) {
    const std::size_t extent = std::size_t(shape_[axis]);
    index[axis] = py::int_(i % extent);
    i /= extent;
  }
  return index;
}

py::object Broadcast::returned(const py::array& result) const {
  return shape_.empty() ? result[py::tuple()] : py::object(result);
}

}  // namespace python
