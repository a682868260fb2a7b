#include "measured_curve.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <optional>

#include "calc/errors.h"
#include "field_number.h"
#include "fit_error.h"
#include "text_encoding.h"

namespace fit {
namespace {

constexpr std::size_t largestFile = 64u << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

/// Whether `word` is wholly one of the spellings of an infinity or NaN, in any case.
bool nonFiniteSpelling(std::string_view word) {
  for (const std::string_view spelling : {"inf", "infinity", "nan"}) {
    bool same = word.size() == spelling.size();
    for (std::size_t k = 0; same && k < word.size(); ++k) {
      same = (word[k] | 0x20) == spelling[k];
    }
    if (same) return true;
  }
  return false;
}

/// A line is meant as a point when its first field starts like a number: a sign, a digit, a
/// decimal mark before a digit, or when that field is wholly an infinity or NaN ("-inf",
/// "NaN"; so that those are reported, not skipped as a header: "Info: sample 3" is one).
bool numberLike(std::string_view line) {
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) line.remove_prefix(1);
  if (line.empty()) return false;
  if (isDigit(line.front())) return true;
  if ((line.front() == '.' || line.front() == ',') && line.size() > 1 && isDigit(line[1])) {
    return true;
  }
  std::size_t end = 0;
  while (end < line.size() && !isBlank(line[end]) && line[end] != ',' && line[end] != ';') ++end;
  return nonFiniteSpelling(line.substr(0, end));
}

/// A line's fields and the decimal mark they may use: ";"-separated (decimal commas allowed),
/// ","-separated where no field holds a blank ("0.1,-4.9", "1, 0.1, -4.9"), else
/// blank-separated (decimal commas allowed: "-0,2     -5,003").
struct LineFields {
  std::vector<std::string_view> fields;
  bool commaAllowed = false;
  bool hasComma = false;  ///< whether the line holds a comma at all

  void split(std::string_view line) {
    bool semicolon = false;
    splitAtBlanks(line, semicolon, hasComma);
    commaAllowed = true;
    if (!semicolon && !hasComma) return;
    fields.clear();
    if (semicolon) return splitAt(line, ';');
    splitAt(line, ',');
    bool blankInside = false;
    for (const std::string_view field : fields) {
      blankInside = blankInside || field.find_first_of(" \t") != std::string_view::npos;
    }
    commaAllowed = blankInside;
    if (!blankInside) return;
    fields.clear();
    splitAtBlanks(line, semicolon, hasComma);
  }

  /// The number in field `k`: a decimal comma where allowed and the field has one.
  double number(std::size_t k) const {
    const bool comma = commaAllowed && hasComma && fields[k].find(',') != std::string_view::npos;
    return fieldNumber(fields[k], comma ? ',' : '.');
  }

 private:
  void splitAt(std::string_view line, char separator) {
    for (std::size_t start = 0;;) {
      const std::size_t end = line.find(separator, start);
      fields.push_back(trimmed(line.substr(start, end - start)));
      if (end == std::string_view::npos) return;
      start = end + 1;
    }
  }

  /// Also notes whether the line holds a semicolon or a comma.
  void splitAtBlanks(std::string_view line, bool& semicolon, bool& comma) {
    fields.clear();
    semicolon = comma = false;
    std::size_t k = 0;
    while (k < line.size()) {
      while (k < line.size() && isBlank(line[k])) ++k;
      const std::size_t start = k;
      for (; k < line.size() && !isBlank(line[k]); ++k) {
        semicolon = semicolon || line[k] == ';';
        comma = comma || line[k] == ',';
      }
      if (k > start) fields.push_back(line.substr(start, k - start));
    }
  }
};

std::string lineMessage(const std::string& name, int line, const std::string& problem) {
  return name + ": 行 " + std::to_string(line) + ": " + problem;
}

/// The 0-based index of `column`, found by number or in the header's names.
std::size_t columnIndex(const Column& column, std::string_view header, const std::string& name) {
  if (column.number > 0) return std::size_t(column.number - 1);
  bool ambiguous = false;
  if (const auto index = headerColumn(headerNames(header), column.name, ambiguous)) return *index;
  throw FitError(name + ": 見出しに列 '" + column.name + "' が" +
                 (ambiguous ? "いくつもあります" : "ありません"));
}

/// The voltage's and the current's 0-based field indexes, decided at the first point line:
/// the options' choice; else the two columns the header names, where it names them without
/// doubt and has as many columns as the line; else the first two of a two-field line.
struct ColumnIndexes {
  std::size_t voltage = 0, current = 1;
  bool chosen = false;  ///< false: the line must hold exactly the two fields
};

ColumnIndexes columnIndexes(const ReadOptions& options, std::string_view header,
                            std::size_t fieldCount, const std::string& name) {
  if (options.columns) {
    return {columnIndex(options.columns->voltage, header, name),
            columnIndex(options.columns->current, header, name), true};
  }
  const std::vector<std::string_view> names = headerNames(header);
  if (names.size() == fieldCount) {
    const std::optional<ColumnChoice> named = columnsNamedBy(names);
    // "V I" over two fields is the plain rule, which holds every line to exactly two.
    if (named && !(fieldCount == 2 && named->voltage.number == 1)) {
      return {std::size_t(named->voltage.number - 1), std::size_t(named->current.number - 1), true};
    }
  }
  return {};
}

/// What is wrong with a point line of `count` fields, or nothing.
std::optional<std::string> fieldCountProblem(const ColumnIndexes& columns, std::size_t count) {
  const std::size_t needed = std::max(columns.voltage, columns.current) + 1;
  if (columns.chosen ? count >= needed : count == 2) return std::nullopt;
  const std::string counted = " (" + std::to_string(count) + " 列";
  if (columns.chosen) {
    return "列 " + std::to_string(needed) + " がありません" + counted + ")";
  }
  std::string problem = "電圧と電流の 2 つの数が必要です";
  if (count > 2) problem += counted + ": 電圧と電流の列を選んでください)";
  return problem;
}

/// The point of a line "V I" read quickly, once the columns are known: the fields split at
/// blanks, those of the two columns each a number plainNumberPrefix reads with a decimal point
/// up to the field's end. False where the line is anything else (a comma
/// or a semicolon in it, another kind of number, too few or, without chosen columns, too many
/// fields): LineFields then reads it, or tells what is wrong, by the general rules, to which
/// this gives the same point wherever it gives one.
bool readPlainPoint(std::string_view line, const ColumnIndexes& columns, double& voltage,
                    double& current) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const std::size_t needed = std::max(columns.voltage, columns.current) + 1;
  std::size_t count = 0;
  while (p != end) {
    while (p != end && isBlank(*p)) ++p;
    if (p == end) break;
    if (count == columns.voltage || count == columns.current) {
      double value = 0;
      const char* const read = plainNumberPrefix(p, end, '.', value);
      if (!read || (read != end && !isBlank(*read))) return false;
      (count == columns.voltage ? voltage : current) = value;
      p = read;
    } else {
      for (; p != end && !isBlank(*p); ++p) {
        if (*p == ',' || *p == ';') return false;
      }
    }
    ++count;
    if (!columns.chosen && count > 2) return false;
  }
  return columns.chosen ? count >= needed : count == 2;
}

/// A plain two-field line "V I" at `p` read to its end in one pass, without first finding the
/// end: blanks, a number plainNumberPrefix reads with a decimal point, blanks, another, blanks,
/// then the line's end (`lineEnd`, CR LF where lines end in LF, or the text's end). Returns
/// where the next line starts, or null where the line is anything else; the general loop then
/// reads it, to the same point wherever this gives one.
const char* plainPointLine(const char* p, const char* const end, char lineEnd, double& voltage,
                           double& current) {
  while (p != end && isBlank(*p)) ++p;
  p = plainNumberPrefix(p, end, '.', voltage);
  if (!p || p == end || !isBlank(*p)) return nullptr;
  while (p != end && isBlank(*p)) ++p;
  p = plainNumberPrefix(p, end, '.', current);
  if (!p) return nullptr;
  while (p != end && isBlank(*p)) ++p;
  if (p == end) return p;
  if (*p == lineEnd) return p + 1;
  if (*p == '\r' && lineEnd == '\n' && end - p > 1 && p[1] == '\n') return p + 2;
  return nullptr;
}

/// How often `c` occurs in `text`, counted into a byte for each block of 192 bytes (a multiple
/// of every vector width, so that no block ends in a loop byte by byte; a byte holds up to 255):
/// a loop the compiler turns into vector compares, where std::count goes byte by byte (a tenth
/// of the whole reading of a listing-like file).
std::size_t occurrences(std::string_view text, char c) {
  constexpr std::size_t block = 192;
  std::size_t total = 0, start = 0;
  for (; start + block <= text.size(); start += block) {
    std::uint8_t count = 0;
    for (std::size_t k = start; k < start + block; ++k) count += std::uint8_t(text[k] == c);
    total += count;
  }
  for (; start < text.size(); ++start) total += text[start] == c;
  return total;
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

MeasuredCurve parseCurve(std::string_view bytes, const std::string& name,
                         const ReadOptions& options) {
  std::string converted;
  const std::string_view text = utf8Text(bytes, converted);
  if (text.find('\0') != std::string_view::npos) {
    throw FitError(name + ": テキストファイルではありません");
  }
  // LF or CR LF ends a line; a text without any LF has its lines ended by CR alone.
  const char lineEnd = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  std::vector<double> voltages, currents;
  const std::size_t lineCount = occurrences(text, lineEnd) + 1;
  voltages.reserve(lineCount);
  currents.reserve(lineCount);
  int skippedLines = 0;
  std::string_view header;  ///< the last skipped line before the first point
  std::optional<ColumnIndexes> columns;
  LineFields line;
  int lineNumber = 0;
  const char* const textEnd = text.data() + text.size();
  for (std::size_t start = 0; start < text.size();) {
    // Once the columns are the plain two, most lines are read here in one pass.
    if (double voltage = 0, current = 0; columns && !columns->chosen) {
      if (const char* next =
              plainPointLine(text.data() + start, textEnd, lineEnd, voltage, current)) {
        voltages.push_back(voltage);
        currents.push_back(current);
        ++lineNumber;
        start = std::size_t(next - text.data());
        continue;
      }
    }
    std::size_t end = text.find(lineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    content = trimmed(content);
    if (content.empty()) continue;
    if (content.front() == '#' || !numberLike(content)) {
      ++skippedLines;
      if (!columns) header = content;
      continue;
    }
    if (double voltage = 0, current = 0;
        columns && readPlainPoint(content, *columns, voltage, current)) {
      voltages.push_back(voltage);
      currents.push_back(current);
      continue;
    }
    line.split(content);
    if (!columns) columns = columnIndexes(options, header, line.fields.size(), name);
    if (const std::optional<std::string> problem =
            fieldCountProblem(*columns, line.fields.size())) {
      throw FitError(lineMessage(name, lineNumber, *problem));
    }
    try {
      const double voltage = line.number(columns->voltage);
      const double current = line.number(columns->current);
      voltages.push_back(voltage);
      currents.push_back(current);
    } catch (const calc::Error& e) {
      throw FitError(lineMessage(name, lineNumber, e.what()));
    }
  }
  MeasuredCurve curve = measuredCurve(name, std::move(voltages), std::move(currents), options);
  curve.skippedLines = skippedLines;
  curve.voltageColumn = int(columns->voltage) + 1;
  curve.currentColumn = int(columns->current) + 1;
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
  // mA are divided by 1000, which rounds once, where multiplying by 0.001 (not exact) would not.
  if (options.unit == CurrentUnit::milliampere) {
    for (double& current : curve.currents) current /= 1000;
  }
  if (std::ranges::all_of(curve.currents, [](double current) { return current == 0; })) {
    throw FitError(name + ": 電流がすべて 0 です");
  }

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
  const bool standardInput = path == "-";
  // Opened without waiting, so that a FIFO without a writer is refused, not waited on.
  const int file =
      standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) throw FitError(path + ": ファイルを開けません");
  struct Closer {
    int file;
    bool owned;
    ~Closer() {
      if (owned) ::close(file);
    }
  } closer{file, !standardInput};
  struct stat status {};
  if (!standardInput) {
    if (::fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
      throw FitError(path + ": ファイルを開けません");
    }
    if (!S_ISREG(status.st_mode)) throw FitError(path + ": 通常のファイルではありません");
    // O_NONBLOCK is left set: it changes nothing in reading a regular file.
  }
  // Read into place: a regular file's size is known, so that the text neither grows (copying
  // itself) nor passes through a buffer of its own; standard input grows as it comes.
  const std::size_t size = standardInput ? 0 : std::size_t(status.st_size);
  std::string text(standardInput ? std::size_t(1) << 16 : std::min(size, largestFile) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(2 * text.size());
    const ssize_t count = ::read(file, text.data() + used, text.size() - used);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw FitError(path + ": ファイルを読めません");
    used += std::size_t(count);
    if (used > largestFile) throw FitError(path + ": ファイルが大きすぎます (64 MiB まで)");
    // A regular file read to the size it has is whole without a read more to find its end (a
    // batch opens hundreds of them); a size of 0 (/proc's files) says nothing.
    if (count == 0 || (size > 0 && used == size)) {
      text.resize(used);
      return text;
    }
  }
}

MeasuredCurve readCurveFile(const std::string& path, const ReadOptions& options) {
  return parseCurve(readCurveText(path), path, options);
}

}  // namespace fit
