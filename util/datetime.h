// Date and time texts: "2024/01/05 9:03:07" (year/month/day with two-digit month and day,
// hour without a leading zero, two-digit minutes and seconds), the time part left out at
// exactly midnight, in the local time zone.
#pragma once

#include <ctime>
#include <string>

namespace quillet {

std::u16string FormatDateTime(std::time_t when);
std::u16string FormatNow();
// The zero date-time value used when a file's time cannot be read: 1899/12/30 (midnight).
std::u16string ZeroDateTime();

}  // namespace quillet
