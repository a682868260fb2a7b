#pragma once

/// @brief IEEE binary128 arithmetic (113-bit significands, GCC's and Clang's __float128 with
/// libquadmath), used to refine the model's solutions far beyond double precision so that the
/// final rounding to double is the only error that matters.
namespace model {

using Quad = __float128;

}  // namespace model

#if __has_include(<quadmath.h>)
#include <quadmath.h>
#else
// Clang does not see GCC's own header; the library is the same.
extern "C" {
__float128 expm1q(__float128) noexcept;
__float128 expq(__float128) noexcept;
__float128 log1pq(__float128) noexcept;
__float128 logq(__float128) noexcept;
__float128 fabsq(__float128) noexcept;
}
#endif
