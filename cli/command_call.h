#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

/// @brief The call skeleton the three commands share: reading the arguments, the usage error
/// (exit 2), --help (exit 0), the answers in order with or without --json, and the exit status.
namespace cli {

/// What every command reads from its call, besides its own options.
struct CommonOptions {
  bool help = false;                  ///< --help: print the usage and do nothing else
  bool json = false;                  ///< --json: print one JSON object instead of text
  std::vector<std::string> operands;  ///< the texts that are not options, in order
};

/// The arguments after the program name, handed to a command's own options one at a time.
class ArgumentCursor {
 public:
  explicit ArgumentCursor(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  /// The next argument (for an option, the one after it: its value); nothing at the end.
  std::optional<std::string> value();

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
};

/// A command's own options: returns true for an option it took (reading its value from the
/// cursor), false for one it does not know (`problem` left empty) or a wrong value (`problem`
/// set).
using OwnOptions =
    std::function<bool(const std::string& option, ArgumentCursor& values, std::string& problem)>;

/// Reads the call into `common`: "--help" and "--json" are taken here, "--" ends the options,
/// any text that does not start with "--" ("-0.5", "file.csv") is an operand, and any other
/// option goes to `own`. Returns false, with `problem` set, for an option that is unknown
/// ("unknown option --x") or refused by `own`.
///   {"--json", "1", "--", "--x"} -> json, operands {"1", "--x"}
bool readArguments(const std::vector<std::string>& arguments, CommonOptions& common,
                   const OwnOptions& own, std::string& problem);

/// The exit status of a call that ends before any work, or nothing when the call goes on.
/// A wrong call (`options` null) prints "NAME: PROBLEM\n" and the usage on `err`: 2; --help
/// prints the usage on `out`: 0.
std::optional<int> earlyExit(std::string_view name, const CommonOptions* options,
                             const std::string& problem, const std::string& usage,
                             std::ostream& out, std::ostream& err);

/// @brief The answers of one call (cells, files, runs), written in order as they come, and
/// its exit status.
///
/// With --json the answers are the elements of one object's array, {"NAME": [a, b]}, and a
/// newline ends it; as text each answer's text stands on its own, after `separator` from the
/// second answer on (counted over all answers, also those with no text).
class AnswerList {
 public:
  AnswerList(std::ostream& out, bool json, std::string_view arrayName, std::string separator);

  /// The next answer: `element()` with --json, else `text()` (an empty text writes nothing,
  /// not even the separator). A failed answer makes the exit status 1.
  void add(bool failed, const std::function<std::string()>& element,
           const std::function<std::string()>& text);

  /// Closes the JSON object. Returns the exit status: 0, or 1 when an answer failed.
  int close();

 private:
  std::ostream& out_;
  bool json_;
  std::string separator_;
  std::size_t count_ = 0;
  int status_ = 0;
};

}  // namespace cli
