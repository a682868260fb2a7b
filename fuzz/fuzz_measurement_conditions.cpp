// The G and T header reader on arbitrary bytes: either a ConditionsError naming the file and a
// line, or values that are positive and finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "conditions/conditions_error.h"
#include "conditions/measurement_conditions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto read = conditions::readMeasurementConditions(text, "fuzz.txt");
    for (const auto& value : {read.G, read.T}) {
      if (value && !(std::isfinite(*value) && *value > 0)) std::abort();
    }
  } catch (const conditions::ConditionsError& e) {
    if (std::string_view(e.what()).rfind("fuzz.txt: 行 ", 0) != 0) std::abort();
  }
  return 0;
}
