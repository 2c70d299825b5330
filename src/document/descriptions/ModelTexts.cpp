/*
 * Turns a numbered interface text into a string, empty when missing.
 */
#include "document/descriptions/ModelTexts.h"

#include "services/texts/UiTexts.h"

namespace vel {

std::string ModelText(int id)
{
    const char* text = UiText(id);
    return text ? std::string(text) : std::string();
}

} // namespace vel
