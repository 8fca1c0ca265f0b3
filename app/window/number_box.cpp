#include "app/window/number_box.h"

#include <algorithm>
#include <string>

#include "util/utf.h"

namespace quillet {
namespace {

// The box accepts digits only: a sign or a hexadecimal form never reaches it from the keyboard,
// and a pasted or stored one is no number here either.
bool ReadDigits(TextView text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  int number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  value = number;
  return true;
}

}  // namespace

bool NumberInRange(TextView text, const UpDownControl& range) {
  int value = range.min - 1;
  ReadDigits(text, value);
  return value >= range.min && value <= range.max;
}

void CheckNumberBox(EditControl& box, const UpDownControl& range) {
  box.fontColor = NumberInRange(box.text, range) ? Color::kWindowText : Color::kRed;
}

Text OutOfRangeMessage(TextView text) { return u"入力した数値[" + Text(text) + u"]は範囲を超えています"; }

void StepNumberBox(EditControl& box, UpDownControl& range, int delta) {
  int value = range.position;
  ReadDigits(box.text, value);
  range.SetPosition(std::clamp(value, range.min, range.max) + delta);
  box.text = FromUtf8(std::to_string(range.position));
  CheckNumberBox(box, range);
}

}  // namespace quillet
