#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "command_call.h"

/// @brief A command's own options as a table: each option's name, what its value may be and
/// where it goes, read by readArguments (command_call.h) through `reader()`.
///
/// Every option but a flag takes the argument after it as its value; the problems are the
/// commands' one line each:
///   --law            "--law needs a value"                  (nothing after it)
///   --law foo        "--law is cec or desoto"               (choice {"cec", "desoto"})
///   --area x         "--area: 'x' は浮動小数点数ではありません" (as calc::parseNumber says it)
///   --area -1        "--area must be positive"              (a positive number)
namespace cli {

class OptionTable {
 public:
  /// An option without a value: "--conditions".
  void flag(std::string name, std::function<void()> store);

  /// --NAME NUMBER, read as the program reads numbers (calc::parseNumber); with `positive`,
  /// a value that is not above 0 is refused.
  void number(std::string name, std::function<void(double)> store, bool positive = false);

  /// --NAME WORD, one of `words` (at least two); `store` gets the word's index.
  void choice(std::string name, std::vector<std::string> words,
              std::function<void(std::size_t)> store);

  /// --NAME TEXT, any text (a file name).
  void text(std::string name, std::function<void(const std::string&)> store);

  /// The table as a command's OwnOptions: true for an option it took, false for one not in
  /// the table (`problem` left empty) or a value refused (`problem` set). The table must
  /// outlive the reader.
  OwnOptions reader() const;

 private:
  struct Entry {
    std::string name;
    bool takesValue;
    /// stores the value, or returns false with `problem` set
    std::function<bool(const std::string& value, std::string& problem)> take;
  };
  std::vector<Entry> entries_;
};

}  // namespace cli
