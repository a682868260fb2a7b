#pragma once

#include <string>
#include <string_view>

/// @brief A text file's bytes as UTF-8, whatever byte-order mark it starts with.
namespace fit {

/// The text after a UTF-8 byte-order mark, or `bytes` as they are without one. A UTF-16 text
/// with its byte-order mark (FF FE little-endian, FE FF big-endian) is converted to UTF-8 into
/// `converted` and returned from there; a lone surrogate or an odd last byte becomes U+FFFD.
///   "\xEF\xBB\xBF" "0 1"            -> "0 1"
///   "\xFF\xFE" "0\0 \0" "1\0"       -> "0 1"
std::string_view utf8Text(std::string_view bytes, std::string& converted);

}  // namespace fit
