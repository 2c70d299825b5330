#include "formats/import/load/ImportTexts.h"

#include "services/texts/UiTexts.h"

#include <cstdint>
#include <utility>

namespace vel {

namespace {

const std::pair<int, const char*> kEnglish[] = {
    {689, "Rich Text Format"},
    {690, "MS Word DOC"},
    {691, "MS Word DOCX"},
    {692, "OpenDocument ODF"},
    {693, "Encrypted Document"},
    {694, "Windows Write"},
    {695, "Plain Text"},
    {txt::kCannotOpenFile, "Cannot open file \"%s\"."},
    {txt::kFileInUseMakeCopy, "File \"%s\" is used by another program. Make a copy?"},
    {txt::kErrorMakingCopy, "Error making a copy of file \"%s\"."},
    {txt::kErrorReadingFile, "Error reading file \"%s\"."},
    {txt::kNotValidFormat,
        "File \"%s\" is not a valid file in format \"%s\". Attempt to detect real format of the file?"},
    {txt::kErrorOpeningDocument, "Error opening document \"%s\"."},
    {txt::kLoadingDocument, "Loading document \"%s\" ..."},
    {txt::kFormatNotSupported,
        "Document \"%s\" is in format \"%s\", which this version of Velmoria cannot open yet."},
    {txt::kUnknownContainer,
        "File \"%s\" is an archive or a container file that holds no document Velmoria can open."},
    {txt::kNestedTooDeeply,
        "Document \"%s\" is damaged: some of its parts are nested too deeply and were left out."},
};

} // namespace

std::string ImportText(int id)
{
    const char* stored = UiText(id);
    if (stored && *stored)
        return stored;
    for (const auto& [key, text] : kEnglish) {
        if (key == id)
            return text;
    }
    return {};
}

std::string FormatDisplayName(int32_t format)
{
    if (format < 0 || format > 6)
        return {};
    return ImportText(txt::kFormatNameFirst + int(format));
}

std::string FormatText2(const std::string& templ, const std::string& first, const std::string& second)
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < templ.size(); ++i) {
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
