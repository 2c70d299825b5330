// Dates of fields written in a language's conventions through ICU: the field picture ("dd MMMM yyyy",
// "h:mm am/pm", "ddddd" for the language's short date) becomes an ICU pattern, and the language of the
// field's text picks the locale. Text whose language is not set, or is marked as no language, is
// written in the user's own locale.
#pragma once

#include "document/interfaces/DateFormats.h"

#include <string>

namespace vel {

// The ICU pattern of a field date picture: quoted text stays literal, "ddddd" and "dddddd" become the
// locale's short and long date patterns, "am/pm" and "tt" its day-period marker.
std::u16string IcuPatternOfPicture(const std::u16string& picture, const std::string& locale);

// The locale of a language id for dates: its own locale, or the user's when it names none.
std::string DateLocaleOfLanguage(int32_t language);

class TLocaleDateFormats final : public IDateFormatService {
public:
    std::vector<std::u16string> DateFormats(int32_t language) override;
    std::vector<std::u16string> TimeFormats(int32_t language) override;
    std::u16string FormatDate(const std::u16string& pattern, int32_t language, double date) override;
};

} // namespace vel
