/*
 * Converts between calendar parts, the day-count double and the ISO text, leaving calendar
 * arithmetic to std::chrono. Formatting and the comparable day count read a value through
 * DecodeDateTime, while parsing and the clock functions build parts and pass them to
 * EncodeDateTime, which checks them. Whole days and time of day are handled apart, because below
 * zero the fraction still adds time to its day.
 */
#include "services/DateTime.h"

#include <cmath>
#include <ctime>

namespace vel {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 1899-12-30 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 25569;

bool ValidParts(const TDateTimeParts& p)
{
    using namespace std::chrono;
    if (p.year < 1 || p.year > 9999)
        return false;
    // ok() knows month lengths and leap years: 29 February passes for 2024 and fails for 2023.
    const year_month_day ymd { year(p.year), month(unsigned(p.month)), day(unsigned(p.day)) };
    return ymd.ok() && p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0
        && p.second < 60 && p.millisecond >= 0 && p.millisecond < 1000;
}

int64_t DaysFromCivil(int y, int m, int d)
{
    using namespace std::chrono;
    const sys_days days { year(y) / month(unsigned(m)) / day(unsigned(d)) };
    // 1970-01-01 is day 0 to chrono and 25569 here, and 1900-01-01 comes out as 2.
    return int64_t(days.time_since_epoch().count()) + kUnixEpochDays;
}

} // namespace

bool EncodeDateTime(const TDateTimeParts& parts, TDateTime& value)
{
    if (!ValidParts(parts))
        return false;
    // For 1899-12-29 06:00, days is -1 and ms is 21600000, a quarter of a day, so the value
    // becomes -1.25.
    const double days = double(DaysFromCivil(parts.year, parts.month, parts.day));
    const double ms = ((parts.hour * 60.0 + parts.minute) * 60.0 + parts.second) * 1000.0 + parts.millisecond;
    // Before the epoch the fraction still counts forwards from midnight (the stored convention).
    value = days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
    return true;
}

TDateTimeParts DecodeDateTime(TDateTime value)
{
    using namespace std::chrono;
    TDateTimeParts parts;
    // NaN, infinity and far-off values get the default parts, 1899-12-30 00:00, and never reach
    // the integer conversions below.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return parts;
    const double whole = std::trunc(value);
    int64_t ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    int64_t days = int64_t(whole);
    // Rounding can yield a full 86400000 ms, which would read as hour 24; 1.999999999999 therefore
    // decodes as day 2 at midnight.
    if (ms >= int64_t(kMsPerDay)) {
        ms -= int64_t(kMsPerDay);
        days += value >= 0 ? 1 : -1;
    }
    const year_month_day ymd { sys_days { std::chrono::days { days - kUnixEpochDays } } };
    parts.year = int(ymd.year());
    parts.month = int(unsigned(ymd.month()));
    parts.day = int(unsigned(ymd.day()));
    parts.hour = int(ms / 3600000);
    parts.minute = int(ms / 60000 % 60);
    parts.second = int(ms / 1000 % 60);
    parts.millisecond = int(ms % 1000);
    return parts;
}

TDateTime ToLocalDateTime(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Rounds down before 1970 too: -1 ms gives second -1 and leaves 999 ms, not a negative
    // millisecond that EncodeDateTime would refuse.
    const time_t seconds = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    // A leap second arrives as 60 and is held at 59, since the encoder accepts 0 to 59 only.
    TDateTimeParts parts { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec < 60 ? local.tm_sec : 59, int(ms - int64_t(seconds) * 1000) };
    TDateTime value = 0;
    EncodeDateTime(parts, value);
    return value;
}

TDateTime Now()
{
    return ToLocalDateTime(std::chrono::system_clock::now());
}

double DateTimeToSeconds(TDateTime value)
{
    // 1.5 gives 86400 + 43200 = 129600, and -1.25 gives -86400 + 21600 = -64800.
    const double whole = std::trunc(value);
    const int64_t msOfDay = std::llround(std::fabs(value - whole) * kMsPerDay);
    return whole * 86400.0 + double(msOfDay / 1000);
}

int DateToDayCount(TDateTime value)
{
    const TDateTimeParts p = DecodeDateTime(value);
    return p.year * 365 + p.month * 31 + p.day;
}

std::string FormatIsoDateTime(TDateTime value)
{
    const TDateTimeParts p = DecodeDateTime(value);
    char text[40];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2dZ", p.year, p.month, p.day, p.hour,
        p.minute, p.second);
    return text;
}

bool ParseIsoDateTime(std::string_view text, TDateTime& value)
{
    std::string s;
    for (char c : text) {
        if (c != ':' && c != '-')
            s += c;
    }
    if (!s.empty() && s.back() == 'Z')
        s.pop_back();
    const size_t t = s.find('T');
    if (t == std::string::npos)
        return false;
    std::string date = s.substr(0, t);
    std::string time = s.substr(t + 1);
    if (const size_t dot = time.find('.'); dot != std::string::npos)
        time.resize(dot);
    auto allDigits = [](const std::string& x) {
        for (char c : x) {
            if (c < '0' || c > '9')
                return false;
        }
        return true;
    };
    // Exact lengths and the digit check come before std::stoi, which throws on text that is not a
    // number.
    if (date.size() != 8 || time.size() != 6 || !allDigits(date) || !allDigits(time))
        return false;
    TDateTimeParts parts { std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)),
        std::stoi(date.substr(6, 2)), std::stoi(time.substr(0, 2)), std::stoi(time.substr(2, 2)),
        std::stoi(time.substr(4, 2)), 0 };
    TDateTime parsed = 0;
    if (!EncodeDateTime(parts, parsed))
        return false;
    // Midnight of 1899-12-30 is stored as 0 but still reported as false.
    value = parsed;
    return parsed != 0;
}

} // namespace vel
