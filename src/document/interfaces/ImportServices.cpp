/*
 * Indexes a table of extensions by format code, so its order must follow dfRtf to dfText.
 */
#include "document/interfaces/ImportServices.h"

namespace vel {

const char* DefaultExtensionOfFormat(int32_t formatCode)
{
    static const char* const extensions[7] = { ".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt" };
    if (formatCode < dfRtf || formatCode > dfText)
        return extensions[0];
    return extensions[formatCode];
}

} // namespace vel
