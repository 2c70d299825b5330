/*
 * Looks up a file-command text by its enum value's number.
 */
#include "formats/filecommands/FileCommandTexts.h"

#include "services/texts/UiTexts.h"

namespace vel {

std::string FileCommandText(TFileCommandText id)
{
    return UiText(int(id));
}

} // namespace vel
