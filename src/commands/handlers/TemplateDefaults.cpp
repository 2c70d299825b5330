/*
 * Writes a confirmed font, paragraph or page format into the default template. The WriteDefault
 * functions prepare the change and hand it as a callback to the one installed writer, which
 * supplies the document. The callbacks refer to locals of those functions, so the writer must run
 * them before it returns.
 */
#include "commands/handlers/TemplateDefaults.h"

#include "document/doc/Doc.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/sections/ApplySectionFormat.h"
#include "formats/export/save/DocSave.h"

#include <utility>

namespace vel {
namespace {

TDefaultTemplateWriter& Writer()
{
    static TDefaultTemplateWriter writer;
    return writer;
}

bool Write(const std::function<void(TDoc&)>& apply)
{
    // Calling an empty std::function would throw, so without a writer the answer is false.
    return Writer() && Writer()(apply);
}

} // namespace

void SetDefaultTemplateWriter(TDefaultTemplateWriter writer)
{
    Writer() = std::move(writer);
}

bool WriteDefaultFont(TCharFormat format)
{
    format[csLanguage] = kUnset32;
    return Write([&format](TDoc& doc) {
        const TTextRange range = MainTextRange(doc);
        FormatCharacters(doc, nullptr, &range, format);
    });
}

bool WriteDefaultParagraph(TParFormat format)
{
    for (const int prop : { int(ppStyle), int(ppInTable), int(ppCollapsed) })
        format.Set(prop, kUnset32);
    return Write([&format](TDoc& doc) {
        const TTextRange range = MainTextRange(doc);
        FormatParagraphs(doc, nullptr, &range, format);
    });
}

bool WriteDefaultPageSetup(const TPageParams& setup)
{
    const TPageParams change = PageSetupChange(setup);
    return Write([&change](TDoc& doc) {
        // ApplySectionFormat gets a pointer to non-const, so it works on a copy.
        TPageParams copy = change;
        ApplySectionFormat(doc, atWholeDocument, nullptr, sfkPageSetup, &copy);
    });
}

} // namespace vel
