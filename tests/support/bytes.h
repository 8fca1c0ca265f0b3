// Test data given as byte literals.
#pragma once

#include <cstddef>
#include <string>

namespace quillet::testing {

// The UTF-8 byte-order mark.
inline constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// Bytes of a literal with embedded NULs, without its terminating NUL.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

}  // namespace quillet::testing
