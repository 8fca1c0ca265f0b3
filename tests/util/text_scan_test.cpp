#include "util/text_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

// Every position and start of a text longer than two blocks (of eight units, of sixteen
// bytes), against a plain loop,
// so hits in the block part, the tail and at the block edges are all checked.
TEST(FindEither, AgreesWithAPlainSearchEverywhere) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t hit = 0; hit <= size; ++hit) {
      Text text(size, u'x');
      if (hit < size) text[hit] = hit % 2 ? u'>' : u'<';
      if (hit + 3 < size) text[hit + 3] = u'<';
      for (size_t from = 0; from <= size; ++from) {
        size_t expected = TextView::npos;
        for (size_t i = from; i < size; ++i)
          if (text[i] == u'<' || text[i] == u'>') {
            expected = i;
            break;
          }
        ASSERT_EQ(FindEither(text, from, u'<', u'>'), expected) << size << " " << hit << " " << from;
        const std::string bytes(text.begin(), text.end());
        ASSERT_EQ(FindEitherByte(bytes, from, '<', '>'), expected) << size << " " << hit << " " << from;
      }
    }
  }
}

TEST(FindEither, ComparesWholeCodeUnits) {
  // 0x3C3C and 0x003C share bytes with "<"; only the last is one.
  const Text text = {char16_t(0x3C3C), char16_t(0x3E00), char16_t(0x003E), u'a'};
  EXPECT_EQ(FindEither(text, 0, u'<', u'>'), 2u);
  EXPECT_EQ(FindUnit(text, 0, u'<'), TextView::npos);
  EXPECT_EQ(FindUnit(text, 3, u'a'), 3u);
}

TEST(HasDoubled, FindsTwoInARowAtEveryPosition) {
  for (size_t size = 0; size <= 30; ++size) {
    EXPECT_FALSE(HasDoubled(Text(size, u'x'), u' '));
    Text alternating;
    for (size_t i = 0; i < size; ++i) alternating += i % 2 ? u' ' : u'x';
    EXPECT_FALSE(HasDoubled(alternating, u' ')) << size;
    for (size_t at = 0; at + 1 < size; ++at) {
      Text text(size, u'x');
      text[at] = text[at + 1] = u' ';
      EXPECT_TRUE(HasDoubled(text, u' ')) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace quillet
