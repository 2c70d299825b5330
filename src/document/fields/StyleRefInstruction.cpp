/*
 * Reads the arguments from left to right, noting switches and taking the first plain one as the
 * style name, then looks that name up. Without a name the outputs keep their reset values.
 */
#include "document/fields/StyleRefInstruction.h"

#include "document/fields/FieldInstructions.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleList.h"

namespace vel {

bool ParseStyleRefInstruction(const TStyleList& styles, std::u16string_view instruction, int32_t& styleIndex,
    bool& numberSwitch, std::u16string& name)
{
    styleIndex = -1;
    numberSwitch = false;
    name.clear();
    bool fromBottom = false;
    bool haveName = false;
    const auto args = SplitFieldInstruction(instruction);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        if (a == u"\\*") {
            // Skips the word after \*, which would otherwise be taken for the style name.
            ++i;
        } else if (a == u"\\l") {
            fromBottom = true;
        } else if (a == u"\\n") {
            numberSwitch = true;
        } else if (!IsFieldSwitch(a) && !haveName) {
            name = a.substr(0, a.find(u','));
            haveName = true;
        }
    }
    if (!haveName)
        return fromBottom;
    styleIndex = styles.FindStyle(name);
    // The built-in name is tried only after the direct lookup fails; if both fail, the index stays
    // negative and name keeps the typed text.
    if (styleIndex < 0) {
        const std::u16string canonical = GetBuiltInStyleName(name);
        if (!canonical.empty())
            styleIndex = styles.FindByName(canonical);
    }
    if (styleIndex >= 0)
        name = styles[styleIndex].DisplayName;
    return fromBottom;
}

} // namespace vel
