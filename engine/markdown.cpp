#include "engine/markdown.h"

#include "util/regex.h"

namespace quillet {

bool IsMarkdownBlockLine(TextView line) {
  // Heading, bullet item, numbered item (each with text after the mark), or a code fence.
  static const Regex kBlockLine(u"^(#{1,6}|\\s*[\\*\\+\\-]|\\s*\\d+\\.)\\s.+|^```");
  return kBlockLine.Matches(line);
}

}  // namespace quillet
