#include "measured_curve.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "calc/errors.h"
#include "calc/number_text.h"
#include "fit_error.h"

namespace fit {
namespace {

constexpr std::size_t largestFile = 64u << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[k])) != word[k]) return false;
  }
  return true;
}

/// A line is meant as a point when it starts like a number: a sign, a digit, a decimal mark
/// before a digit, or the spelling of an infinity or NaN (so that those are reported, not
/// skipped as a header).
bool numberLike(std::string_view line) {
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) line.remove_prefix(1);
  if (line.empty()) return false;
  if (std::isdigit(static_cast<unsigned char>(line.front()))) return true;
  if ((line.front() == '.' || line.front() == ',') && line.size() > 1 &&
      std::isdigit(static_cast<unsigned char>(line[1]))) {
    return true;
  }
  return startsWithWord(line, "inf") || startsWithWord(line, "nan");
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    fields.push_back(trimmed(text.substr(start, end - start)));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

std::vector<std::string_view> splitAtBlanks(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && isBlank(text[k])) ++k;
    const std::size_t start = k;
    while (k < text.size() && !isBlank(text[k])) ++k;
    if (k > start) fields.push_back(text.substr(start, k - start));
  }
  return fields;
}

/// A field with a decimal point or, where `commaAllowed`, a decimal comma.
double parseField(std::string_view field, bool commaAllowed) {
  const bool comma = commaAllowed && field.find(',') != std::string_view::npos;
  return calc::parseNumber(field, comma ? "," : ".");
}

struct Point {
  double voltage, current;
};

std::optional<Point> pointOf(const std::vector<std::string_view>& fields, bool commaAllowed) {
  if (fields.size() != 2) return std::nullopt;
  return Point{parseField(fields[0], commaAllowed), parseField(fields[1], commaAllowed)};
}

/// The point of a number-like line; calc's errors for a malformed number, nullopt for a line
/// that does not hold exactly two fields.
std::optional<Point> parsePoint(std::string_view line) {
  if (line.find(';') != std::string_view::npos) return pointOf(split(line, ';'), true);
  if (line.find(',') != std::string_view::npos) {
    // "0.1,-4.9" or "0.1, -4.9"; otherwise decimal commas between blanks ("-0,2     -5,003").
    const std::vector<std::string_view> fields = split(line, ',');
    if (fields.size() == 2 && fields[0].find(' ') == std::string_view::npos &&
        fields[1].find(' ') == std::string_view::npos) {
      try {
        return pointOf(fields, false);
      } catch (const calc::Error&) {
      }
    }
  }
  return pointOf(splitAtBlanks(line), true);
}

std::string lineMessage(const std::string& name, int line, const std::string& problem) {
  return name + ": 行 " + std::to_string(line) + ": " + problem;
}

/// Whether the file's currents are in the generator convention: current falling with voltage.
bool fallsWithVoltage(const MeasuredCurve& curve) {
  double meanV = 0, meanI = 0;
  const std::size_t count = curve.voltages.size();
  for (std::size_t k = 0; k < count; ++k) {
    meanV += curve.voltages[k] / double(count);
    meanI += curve.currents[k] / double(count);
  }
  double covariance = 0;
  for (std::size_t k = 0; k < count; ++k) {
    covariance += (curve.voltages[k] - meanV) * (curve.currents[k] - meanI);
  }
  return covariance < 0;
}

}  // namespace

MeasuredCurve parseCurve(std::string_view text, const std::string& name,
                         const ReadOptions& options) {
  if (text.find('\0') != std::string_view::npos) {
    throw FitError(name + ": テキストファイルではありません");
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<double> voltages, currents;
  int skippedLines = 0;
  int lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trimmed(line);
    if (line.empty()) continue;
    if (line.front() == '#' || !numberLike(line)) {
      ++skippedLines;
      continue;
    }
    std::optional<Point> point;
    try {
      point = parsePoint(line);
    } catch (const calc::Error& e) {
      throw FitError(lineMessage(name, lineNumber, e.what()));
    }
    if (!point) {
      throw FitError(lineMessage(name, lineNumber, "電圧と電流の 2 つの数が必要です"));
    }
    voltages.push_back(point->voltage);
    currents.push_back(point->current);
  }
  MeasuredCurve curve = measuredCurve(name, std::move(voltages), std::move(currents), options);
  curve.skippedLines = skippedLines;
  return curve;
}

MeasuredCurve measuredCurve(const std::string& name, std::vector<double> voltages,
                            std::vector<double> currents, const ReadOptions& options) {
  if (voltages.size() != currents.size()) {
    throw FitError(name + ": 電圧と電流の数が違います (" + std::to_string(voltages.size()) + ", " +
                   std::to_string(currents.size()) + ")");
  }
  if (voltages.empty()) throw FitError(name + ": 測定点がありません");
  // The parser has rejected these already; numbers from elsewhere need not have passed it.
  for (std::size_t k = 0; k < voltages.size(); ++k) {
    if (!std::isfinite(voltages[k]) || !std::isfinite(currents[k])) {
      throw FitError(name + ": 点 " + std::to_string(k + 1) + ": 有限の数ではありません");
    }
  }
  MeasuredCurve curve;
  curve.name = name;
  curve.voltages = std::move(voltages);
  curve.currents = std::move(currents);
  if (options.unit == CurrentUnit::milliampere) {
    for (double& current : curve.currents) current /= 1000;
  }
  bool allZero = true;
  for (double current : curve.currents) allZero = allZero && current == 0;
  if (allZero) throw FitError(name + ": 電流がすべて 0 です");

  curve.sign = options.sign;
  if (curve.sign == SignConvention::automatic) {
    curve.sign = fallsWithVoltage(curve) ? SignConvention::generator : SignConvention::load;
  }
  if (curve.sign == SignConvention::generator) {
    for (double& current : curve.currents) current = -current;
  }
  return curve;
}

std::string readCurveText(const std::string& path) {
  std::error_code ignored;
  std::ifstream file;
  if (!std::filesystem::is_directory(path, ignored)) file.open(path, std::ios::binary);
  if (!file.is_open()) throw FitError(path + ": ファイルを開けません");
  std::string text;
  char buffer[1 << 16];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, std::size_t(file.gcount()));
    if (text.size() > largestFile) throw FitError(path + ": ファイルが大きすぎます (64 MiB まで)");
  }
  if (file.bad()) throw FitError(path + ": ファイルを読めません");
  return text;
}

MeasuredCurve readCurveFile(const std::string& path, const ReadOptions& options) {
  return parseCurve(readCurveText(path), path, options);
}

}  // namespace fit
