// What field results need of the locale services: the date and time patterns a language offers and
// the formatting of a date with a field picture ("dd MMMM yyyy", "h:mm am/pm"). An engine service
// (services/EngineServices.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class IDateFormatService {
public:
    virtual ~IDateFormatService() = default;
    // The language's date patterns, the preferred first; may be empty.
    virtual std::vector<std::u16string> DateFormats(int32_t language) = 0;
    // The language's time patterns, the preferred first; may be empty.
    virtual std::vector<std::u16string> TimeFormats(int32_t language) = 0;
    // The date (days since 1899-12-30, the time of day as the fraction) written with the pattern.
    virtual std::u16string FormatDate(const std::u16string& pattern, int32_t language, double date) = 0;
};

} // namespace vel
