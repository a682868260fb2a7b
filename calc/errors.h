#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace calc {

/// @brief An error that ends the running command; what() is the message shown to the user (UTF-8).
///
/// Every handler of the window and every run of the command-line sweep lets these escape to
/// one place that shows them; whatever was done before the error stays done.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A text that is no number: "'abc' は浮動小数点数ではありません".
class ConversionError : public Error {
 public:
  explicit ConversionError(std::string_view text);
};

/// @brief A floating-point operation that may not pass silently.
class FloatError : public Error {
 public:
  using Error::Error;
};

/// A non-zero finite value divided by zero: "0 による浮動小数点数除算".
class DivideByZeroError : public FloatError {
 public:
  DivideByZeroError();
};

/// 0/0, infinity × 0 or infinity − infinity: "不正な浮動小数点数演算命令".
class InvalidOperationError : public FloatError {
 public:
  InvalidOperationError();
};

/// A finite operation, or a number text, too large for a double: "浮動小数点数のオーバーフロー".
class OverflowError : public FloatError {
 public:
  OverflowError();
};

/// The message as the error display shows it: a "." is appended when the message's last byte
/// sorts after "." (a letter, a digit or any non-ASCII character, but not " ", "!" or "-").
///   displayText("0 による浮動小数点数除算") -> "0 による浮動小数点数除算."
///   displayText("done.") -> "done."     displayText("") -> ""
std::string displayText(std::string_view message);

}  // namespace calc
