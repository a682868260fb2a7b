#pragma once

#include <charconv>
#include <stdexcept>
#include <string>

namespace model {

/// @brief A cell outside the model's domain, or a result beyond the range of a double; what()
/// is a one-line message (UTF-8) that names the cause.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The wording of a value outside the domain: "<name> は<rule>有限の数でなければなりません
/// (<value>)", the value as its shortest round-trip text:
///   domainMessage("G", "正の", 0)        -> "G は正の有限の数でなければなりません (0)"
///   domainMessage("Rs", " 0 以上の", -1) -> "Rs は 0 以上の有限の数でなければなりません (-1)"
///   domainMessage("V", "", INFINITY)     -> "V は有限の数でなければなりません (inf)"
inline std::string domainMessage(const char* name, const char* rule, double value) {
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(name) + " は" + rule + "有限の数でなければなりません (" +
         std::string(text, end) + ")";
}

}  // namespace model
