/*
 * Feeds FormatDateTime with times built from local calendar fields, which it turns back into local
 * fields, so the expected texts name no time zone.
 */
#include "util/datetime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quillet {
namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies; 0 would claim standard
  // time and could shift a summer hour by one.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

TEST(DateTime, FormatsLocalTimeAndLeavesOutMidnight) {
  EXPECT_EQ(FormatDateTime(LocalTime(2024, 1, 5, 9, 3, 7)), u"2024/01/05 9:03:07");
  EXPECT_EQ(FormatDateTime(LocalTime(2024, 12, 31, 23, 59, 59)), u"2024/12/31 23:59:59");
  EXPECT_EQ(FormatDateTime(LocalTime(2024, 2, 29, 0, 0, 0)), u"2024/02/29");
  EXPECT_EQ(FormatDateTime(LocalTime(2024, 2, 29, 0, 0, 1)), u"2024/02/29 0:00:01");
  EXPECT_EQ(ZeroDateTime(), u"1899/12/30");
  EXPECT_EQ(FormatNow().substr(0, 2), u"20");
}

}  // namespace
}  // namespace quillet
