/*
 * Tells a dark curve from a lit one by comparing the most power any point delivers with the
 * largest |V| times the largest |I|.
 */
#include "dark_curve.h"

#include <algorithm>
#include <cmath>

namespace fit {

bool isDarkCurve(const std::vector<double>& V, const std::vector<double>& I) {
  double largestV = 0, largestI = 0, delivered = 0;
  for (std::size_t k = 0; k < V.size(); ++k) {
    largestV = std::max(largestV, std::fabs(V[k]));
    largestI = std::max(largestI, std::fabs(I[k]));
    delivered = std::max(delivered, -V[k] * I[k]);
  }
  return delivered <= 1e-3 * largestV * largestI;
}

}  // namespace fit
