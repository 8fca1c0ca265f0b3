/*
 * Breaks a time into local calendar fields, prints the date into a char buffer, appends the time
 * unless all three clock fields are zero, and widens the ASCII result to UTF-16.
 */
#include "util/datetime.h"

#include <cstdio>

namespace quillet {

namespace {

std::u16string Widen(const char* text) {
  std::u16string result;
  for (; *text; ++text) result.push_back(static_cast<unsigned char>(*text));
  return result;
}

}  // namespace

std::u16string FormatDateTime(std::time_t when) {
  std::tm local{};
  // localtime_r fills `local` instead of a static buffer shared by threads; it returns null when
  // the year overflows an int.
  if (!localtime_r(&when, &local)) return ZeroDateTime();
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                             local.tm_mday);
  bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  if (!midnight) {
    std::snprintf(buffer + length, sizeof buffer - length, " %d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
  }
  return Widen(buffer);
}

std::u16string FormatNow() { return FormatDateTime(std::time(nullptr)); }

std::u16string ZeroDateTime() { return u"1899/12/30"; }

}  // namespace quillet
