// The manifest reader on arbitrary bytes: either a ConditionsError naming the manifest, or
// entries with a file name and G and T positive and finite, on lines in increasing order.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "conditions/conditions_error.h"
#include "conditions/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    int line = 1;
    for (const auto& entry : conditions::parseManifest(text, "runs/fuzz.csv")) {
      if (!entry.file.starts_with("runs/") && !entry.file.starts_with("/")) std::abort();
      if (!(std::isfinite(entry.at.G) && entry.at.G > 0)) std::abort();
      if (!(std::isfinite(entry.at.T) && entry.at.T > 0)) std::abort();
      if (entry.line <= line) std::abort();
      line = entry.line;
    }
  } catch (const conditions::ConditionsError& e) {
    if (std::string_view(e.what()).rfind("runs/fuzz.csv: ", 0) != 0) std::abort();
  }
  return 0;
}
