/*
 * Looks up numbered interface texts and fills their "%s" places; an unknown number or format code
 * gives an empty string.
 */
#include "formats/import/load/ImportTexts.h"

#include "document/interfaces/ImportServices.h"
#include "services/texts/UiTexts.h"

#include <cstdint>

namespace vel {

std::string ImportText(int id)
{
    const char* stored = UiText(id);
    return stored ? std::string(stored) : std::string();
}

std::string FormatDisplayName(int32_t format)
{
    if (format < dfRtf || format > dfText)
        return {};
    return ImportText(txt::kFormatNameFirst + int(format));
}

std::string FormatText2(const std::string& templ, const std::string& first, const std::string& second)
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < templ.size(); ++i) {
        // Inserted text is not scanned again, so a file name containing "%s" stays as it is; a
        // third "%s" is copied literally.
        if (templ[i] == '%' && i + 1 < templ.size() && templ[i + 1] == 's' && used < 2) {
            out += used == 0 ? first : second;
            ++used;
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

} // namespace vel
