/*
 * Finds break positions by calling ICU through function pointers looked up at run time. The
 * members reach ICU through Icu(), whose first call loads the library and whose later calls reuse
 * the outcome, a failure included. SetText must succeed before NextOpportunity or NextCharacter is
 * called: it creates the breaker's two iterators when needed, hands both the same text and records
 * the size that stands for its end. StartProhibited needs the library but no iterator.
 */
#include "layout/line_breaker.h"

#include <dlfcn.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uvernum.h>

#include <climits>

namespace quillet {
namespace {

// ICU's C functions carry its major version in their names ("ubrk_open_72"): the headers
// rename each call, and the same renaming, spelled out, gives the names to look up.
#define QUILLET_TEXT(x) #x
// The extra level lets the preprocessor apply ICU's renaming before the name is quoted; quoting
// `function` directly would give "ubrk_open" without its version suffix.
#define QUILLET_SYMBOL(function) QUILLET_TEXT(function)
#define QUILLET_LIBRARY(major) "libicuuc.so." QUILLET_TEXT(major)

struct IcuLibrary {
  decltype(&ubrk_open) open;
  decltype(&ubrk_setText) setText;
  decltype(&ubrk_following) following;
  decltype(&ubrk_close) close;
  decltype(&u_getIntPropertyValue) property;
};

template <class Function>
bool Resolve(void* library, const char* name, Function& target) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  return target != nullptr;
}

const IcuLibrary* Load() {
  static IcuLibrary icu;
  void* library = dlopen(QUILLET_LIBRARY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  // The chain stops at the first missing symbol, and the null returned then keeps a half-filled
  // table from being used.
  const bool complete = Resolve(library, QUILLET_SYMBOL(ubrk_open), icu.open) &&
                        Resolve(library, QUILLET_SYMBOL(ubrk_setText), icu.setText) &&
                        Resolve(library, QUILLET_SYMBOL(ubrk_following), icu.following) &&
                        Resolve(library, QUILLET_SYMBOL(ubrk_close), icu.close) &&
                        Resolve(library, QUILLET_SYMBOL(u_getIntPropertyValue), icu.property);
  return complete ? &icu : nullptr;  // kept loaded for the rest of the run
}

// Opened once for the whole process; the function-local static makes that thread-safe.
const IcuLibrary* Icu() {
  static const IcuLibrary* const loaded = Load();
  return loaded;
}

UBreakIterator* Open(const IcuLibrary& icu, UBreakIteratorType type) {
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* iterator = icu.open(type, "ja@lb=strict", nullptr, 0, &status);
  if (U_FAILURE(status)) {
    if (iterator) icu.close(iterator);
    return nullptr;
  }
  return iterator;
}

// ICU searches strictly after `pos`, so feeding each result back in advances to `size`. UBRK_DONE
// is negative and would become a huge position if converted, hence its own case.
size_t Following(const IcuLibrary& icu, UBreakIterator* iterator, size_t pos, size_t size) {
  if (pos >= size) return size;
  const int32_t next = icu.following(iterator, int32_t(pos));
  return next == UBRK_DONE ? size : size_t(next);
}

}  // namespace

// Iterators exist only once ICU is open; a breaker that never broke a line opens nothing.
LineBreaker::~LineBreaker() {
  if (lines_) Icu()->close(lines_);
  if (characters_) Icu()->close(characters_);
}

bool LineBreaker::Available() { return Icu() != nullptr; }

bool LineBreaker::SetText(TextView text) {
  const IcuLibrary* icu = Icu();
  if (!icu || text.size() > size_t(INT32_MAX)) return false;
  // Iterators are kept from one text to the next, so only the first call pays for opening them.
  if (!lines_) lines_ = Open(*icu, UBRK_LINE);
  if (!characters_) characters_ = Open(*icu, UBRK_CHARACTER);
  if (!lines_ || !characters_) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu->setText(lines_, text.data(), int32_t(text.size()), &status);
  // Both calls share `status`: ICU functions do nothing once it holds a failure, so the single
  // check at the end covers both.
  icu->setText(characters_, text.data(), int32_t(text.size()), &status);
  size_ = text.size();
  return U_SUCCESS(status);
}

size_t LineBreaker::NextOpportunity(size_t pos) { return Following(*Icu(), lines_, pos, size_); }

size_t LineBreaker::NextCharacter(size_t pos) { return Following(*Icu(), characters_, pos, size_); }

bool LineBreaker::StartProhibited(TextView text, size_t pos) {
  const IcuLibrary* icu = Icu();
  if (!icu || pos >= text.size()) return false;
  UChar32 c = text[pos];
  // The line-break class belongs to the whole code point, so a pair is joined first: D83D DE00
  // gives 0x10000 + 0xF400 + 0x200 = U+1F600. An unpaired surrogate is looked up as it stands.
  if (IsHighSurrogate(text[pos]) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1]))
    c = 0x10000 + ((c - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
  switch (icu->property(c, UCHAR_LINE_BREAK)) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
      return true;
    default:
      return false;
  }
}

}  // namespace quillet
