// A compiled PCRE2 pattern over UTF-16 text.
// Compiled in UTF mode with invalid-UTF matching allowed, so subjects holding lone
// surrogates (from references such as "&#55357;") never make a match fail.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillet {

// Raised when matching fails for a reason other than "no match" (match or depth limit
// exceeded, out of memory). The job reports it; the converter lets it through.
class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Regex {
 public:
  enum Options : unsigned { kNone = 0, kCaseless = 1 };

  // Throws RegexError when the pattern does not compile.
  explicit Regex(std::u16string_view pattern, unsigned options = kNone);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  // Compiles without keeping the result; false on a compile error.
  static bool Compiles(std::u16string_view pattern);

  // True when the pattern matches somewhere in `subject`.
  bool Matches(std::u16string_view subject) const;

  // Every match replaced by `replacement`, read with PCRE2's substitution syntax ("$1", "${name}", "$$").
  std::u16string ReplaceAll(std::u16string_view subject, std::u16string_view replacement) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillet
