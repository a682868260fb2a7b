#include "analysis/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace analysis {
namespace {

/// `text` with each point replaced by `separator`.
std::string withSeparator(const std::string& text, std::string_view separator) {
  std::string result;
  for (char c : text) {
    if (c == '.')
      result += separator;
    else
      result += c;
  }
  return result;
}

std::string fixed(double value, int decimals) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(decimals, 0), value);
  std::string text = buffer;
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') return text.substr(1);
  return text;
}

}  // namespace

std::string significantText(double value, int digits, std::string_view separator) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%#.*g", digits, value);
  const std::string text = buffer;
  // %#g keeps trailing zeros, and a point with none after it: "50010." has nothing to keep.
  if (const std::size_t dot = text.find('.');
      dot != std::string::npos && (dot + 1 == text.size() || text[dot + 1] == 'e'))
    return withSeparator(text.substr(0, dot) + text.substr(dot + 1), separator);
  return withSeparator(text, separator);
}

std::string valueWithError(double value, std::optional<double> error, std::string_view separator) {
  if (!error || !(*error > 0) || !std::isfinite(*error) || !std::isfinite(value))
    return significantText(value, 6, separator);
  // The error's second significant digit sets the place: 10^place.
  int place = int(std::floor(std::log10(*error))) - 1;
  if (std::round(*error / std::pow(10.0, place)) >= 100) ++place;  // 99.6 rounds to 100
  const int valueExponent = value == 0 ? place + 1 : int(std::floor(std::log10(std::fabs(value))));
  const auto pair = [&](double v, double e, int decimals) {
    std::string text = fixed(v, decimals);
    return text.append(" ± ").append(fixed(e, decimals));
  };
  if (valueExponent >= -3 && valueExponent < 6 && place >= -12) {
    const double unit = std::pow(10.0, place);
    const double v = std::round(value / unit) * unit, e = std::round(*error / unit) * unit;
    return withSeparator(pair(v, e, -place), separator);
  }
  const int exponent = std::max(valueExponent, place + 1);
  const double scale = std::pow(10.0, exponent);
  char power[16];
  std::snprintf(power, sizeof power, "e%+03d", exponent);
  std::string text = "(";
  text.append(pair(value / scale, *error / scale, exponent - place)).append(")").append(power);
  return withSeparator(text, separator);
}

std::string percentText(double ratio, std::string_view separator) {
  const double percent = ratio * 100;
  if (percent == 0) return "0 %";
  const int decimals = std::clamp(1 - int(std::floor(std::log10(std::fabs(percent)))), 0, 20);
  std::string text = percent > 0 ? "+" : "";
  text.append(fixed(percent, decimals)).append(" %");
  return withSeparator(text, separator);
}

}  // namespace analysis
