// Date-times as the settings and data files keep them: days since 30 December 1899 as a double,
// with the time of day as the fraction. Conversions, the ISO text form and a comparable day count.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

using TDateTime = double;

struct TDateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// False (value untouched) for a date or time that does not exist.
bool EncodeDateTime(const TDateTimeParts& parts, TDateTime& value);
TDateTimeParts DecodeDateTime(TDateTime value);

// The current local time, and a system time point converted to local time.
TDateTime Now();
TDateTime ToLocalDateTime(std::chrono::system_clock::time_point time);

// days x 86400 + milliseconds of the day / 1000 (integer division).
double DateTimeToSeconds(TDateTime value);

// year x 365 + month x 31 + day: a count that orders dates, not a calendar day number.
int DateToDayCount(TDateTime value);

// "%.4d-%.2d-%.2dT%.2d:%.2d:%.2dZ" (four-digit years, so early years read back).
std::string FormatIsoDateTime(TDateTime value);
// Accepts "YYYY-MM-DDTHH:MM:SS" with or without the "-" and ":" separators, with or without a
// trailing "Z" and with a fraction of a second (dropped). True when the text was read and its value
// is not zero.
bool ParseIsoDateTime(std::string_view text, TDateTime& value);

} // namespace vel
