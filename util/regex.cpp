#include "util/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>

namespace quillet {

namespace {

// Backtracking limits: a pathological pattern such as "(a+)+$" ends with an error after
// a fraction of a second instead of hanging the job or exhausting memory.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 256 * 1024;

constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;

// Unset and unknown groups read as empty text, as in Perl, so "$2" in an alternative
// that did not take part gives nothing rather than failing the whole job.
constexpr uint32_t kSubstituteOptions = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH |
                                        PCRE2_SUBSTITUTE_UNSET_EMPTY | PCRE2_SUBSTITUTE_UNKNOWN_UNSET;

std::string ErrorMessage(int code) {
  PCRE2_UCHAR buffer[256];
  int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
  std::string message;
  for (int i = 0; i < length; ++i) message.push_back(static_cast<char>(buffer[i] < 0x80 ? buffer[i] : '?'));
  return message;
}

// PCRE2 wants a valid pointer even for an empty text.
PCRE2_SPTR16 Units(std::u16string_view text) {
  return reinterpret_cast<PCRE2_SPTR16>(text.empty() ? u"" : text.data());
}

pcre2_code* CompileOrNull(std::u16string_view pattern, uint32_t options, int& error) {
  PCRE2_SIZE offset = 0;
  return pcre2_compile(Units(pattern), pattern.size(), options, &error, &offset, nullptr);
}

// The match block of the calling thread, with room for `pairs` offset pairs at least. One
// block per thread serves every pattern: a Regex is shared by threads (the converters of a
// job's workers), and a block, which also keeps the heap memory of backtracking between
// calls, must never be used by two matches at once.
class ThreadMatchData {
 public:
  ~ThreadMatchData() { pcre2_match_data_free(data_); }

  pcre2_match_data* Get(uint32_t pairs) {
    if (data_ && pairs_ >= pairs) return data_;
    pcre2_match_data_free(data_);
    data_ = pcre2_match_data_create(pairs, nullptr);
    pairs_ = data_ ? pairs : 0;
    if (!data_) throw RegexError("out of memory for a regular expression");
    return data_;
  }

 private:
  pcre2_match_data* data_ = nullptr;
  uint32_t pairs_ = 0;
};

pcre2_match_data* MatchDataFor(uint32_t pairs) {
  thread_local ThreadMatchData data;
  return data.Get(pairs);
}

}  // namespace

// The compiled pattern and its limits are only read once made, so any number of threads
// may match with one Regex at the same time.
struct Regex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  uint32_t pairs = 1;  // the whole match and every capture group

  ~Impl() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

Regex::Regex(std::u16string_view pattern, unsigned options) : impl_(std::make_unique<Impl>()) {
  int error = 0;
  uint32_t compileOptions = kCompileOptions | ((options & kCaseless) ? PCRE2_CASELESS : 0);
  impl_->code = CompileOrNull(pattern, compileOptions, error);
  if (!impl_->code) throw RegexError("regular expression does not compile: " + ErrorMessage(error));
  uint32_t groups = 0;
  pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
  impl_->pairs = groups + 1;
  impl_->context = pcre2_match_context_create(nullptr);
  if (!impl_->context) throw RegexError("out of memory for a regular expression");
  pcre2_set_match_limit(impl_->context, kMatchLimit);
  pcre2_set_depth_limit(impl_->context, kDepthLimit);
  pcre2_set_heap_limit(impl_->context, kHeapLimitKiB);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::Compiles(std::u16string_view pattern) {
  int error = 0;
  pcre2_code* code = CompileOrNull(pattern, kCompileOptions, error);
  pcre2_code_free(code);
  return code != nullptr;
}

bool Regex::Matches(std::u16string_view subject) const {
  int rc = pcre2_match(impl_->code, Units(subject), subject.size(), 0, 0, MatchDataFor(impl_->pairs),
                       impl_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) throw RegexError("regular expression failed: " + ErrorMessage(rc));
  return true;
}

std::u16string Regex::ReplaceAll(std::u16string_view subject, std::u16string_view replacement) const {
  std::u16string output(subject.size() + subject.size() / 4 + replacement.size() + 16, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = output.size();
    int rc = pcre2_substitute(impl_->code, Units(subject), subject.size(), 0, kSubstituteOptions,
                              MatchDataFor(impl_->pairs), impl_->context, Units(replacement), replacement.size(),
                              reinterpret_cast<PCRE2_UCHAR16*>(output.data()), &length);
    if (rc >= 0) {
      output.resize(length);
      return output;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) throw RegexError("regular expression failed: " + ErrorMessage(rc));
    // The first call measured the whole result; the terminating zero is counted in `length`.
    output.assign(length, u'\0');
  }
  throw RegexError("regular expression replacement did not fit");
}

}  // namespace quillet
