// Replacement rules: a rule row (literal, or a regular expression between slashes) and the
// lines it rewrites, both from the input.
//
// Checks: a pattern that does not compile is left out of the list; applying the rules gives
// the same lines twice; a runaway match ends in RegexError with a message (the job shows it)
// within the match limits, never a hang (libFuzzer's -timeout catches one).
#include <cstdint>
#include <string>

#include "engine/rules.h"
#include "fuzz/fuzz_support.h"
#include "util/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace quillet;
  using namespace quillet::fuzz;
  InputReader data(bytes, size);
  RuleList rules;
  const size_t count = data.ReadInRange<size_t>(1, 3);
  for (size_t i = 0; i < count; ++i) {
    const bool regex = data.ReadBool();
    const Text search = ShortText(data, 64);
    const Text replacement = ShortText(data, 16);
    const Text row = (regex ? u"/" + search + u"/" : search) + u"\t" + replacement;
    const size_t before = rules.size();
    rules.AddRow(row);
    const bool wholeSearch = search.find(u'\t') == Text::npos;
    if (regex && wholeSearch && !search.empty() && !Regex::Compiles(search)) FUZZ_CHECK(rules.size() == before);
  }
  const bool rawUnits = data.ReadBool();
  const std::string subject = data.ReadRest();
  const StringList lines = SplitLines(rawUnits ? UnitsOf(subject) : FromUtf8(subject));

  StringList first = lines, second = lines;
  std::string firstError, secondError;
  try {
    ApplyRules(first, 0, rules);
  } catch (const RegexError& error) {
    firstError = error.what();
    FUZZ_CHECK(!firstError.empty());
  }
  try {
    ApplyRules(second, 0, rules);
  } catch (const RegexError& error) {
    secondError = error.what();
  }
  FUZZ_CHECK(firstError == secondError);
  if (firstError.empty()) FUZZ_CHECK(first == second);
  return 0;
}
