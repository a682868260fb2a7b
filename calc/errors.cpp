/*
 * Builds the user-facing UTF-8 messages of the error classes, and the display form of a message,
 * which gains a trailing "." when its last byte sorts after ".".
 */
#include "errors.h"

namespace calc {

namespace {

std::string conversionMessage(std::string_view text) {
  // Built by appending: g++ 12 warns falsely (-Wrestrict) about "'" + std::string.
  std::string message = "'";
  message.append(text);
  message.append("' は浮動小数点数ではありません");
  return message;
}

}  // namespace

ConversionError::ConversionError(std::string_view text) : Error(conversionMessage(text)) {}

DivideByZeroError::DivideByZeroError() : FloatError("0 による浮動小数点数除算") {}

InvalidOperationError::InvalidOperationError() : FloatError("不正な浮動小数点数演算命令") {}

OverflowError::OverflowError() : FloatError("浮動小数点数のオーバーフロー") {}

std::string displayText(std::string_view message) {
  std::string shown(message);
  // The unsigned char cast makes every UTF-8 multibyte byte compare above '.', so a message ending
  // in Japanese text gains the period.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

}  // namespace calc
