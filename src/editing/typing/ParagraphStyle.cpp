/*
 * Applies style and list changes to whole paragraphs by building a format and handing it to the
 * formatting steps. A slot left unset in that format means "do not change", and the functions here
 * rely on it to protect what must survive.
 */
#include "editing/typing/ParagraphStyle.h"

#include "document/doc/Doc.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"

#include <algorithm>

namespace vel {

namespace {

TTextRange ParsRange(const TDoc& doc, int32_t first, int32_t last)
{
    const TPar* lastPar = doc.ParAt(last);
    // The end offset is the full character count, so the range takes in the last paragraph's end
    // mark.
    return TTextRange { { first, 0, 0, 0 }, { last, lastPar ? lastPar->CharCount : 0, 0, 0 } };
}

} // namespace

void ApplyParagraphStyle(TDoc& doc, int32_t first, int32_t last, int32_t style)
{
    const TStyle* entry = doc.Styles ? doc.Styles->At(style) : nullptr;
    if (!entry || !doc.ParAt(first) || !doc.ParAt(last))
        return;
    TParFormat parFormat;
    entry->GetEffectiveFormat(nullptr, &parFormat);
    parFormat.Set(ppStyle, style);
    // Table membership and list labels belong to the place, not to the style.
    parFormat.Set(ppInTable, kUnset32);
    const TTextRange range = ParsRange(doc, first, last);
    FormatParagraphs(doc, nullptr, &range, parFormat);
    TCharFormat set;
    // Starting from unset slots keeps apart what the style sets and what it leaves open, so direct
    // formatting survives in the open slots.
    entry->GetEffectiveFormat(&set, nullptr, efStartUnset);
    // Text keeps its own language whatever the style says.
    set[csLanguage] = kUnset32;
    if (!IsCharFormatEmpty(set))
        FormatCharacters(doc, nullptr, &range, set);
}

void ResetParagraphToStyle(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return;
    const TStyle* entry = p->GetStyle();
    if (!entry)
        return;
    TParFormat parFormat;
    entry->GetEffectiveFormat(nullptr, &parFormat);
    parFormat.Set(ppStyle, p->StyleIndex());
    parFormat.Set(ppInTable, kUnset32);
    const TTextRange range = ParsRange(doc, par, par);
    FormatParagraphs(doc, nullptr, &range, parFormat);
}

void RemoveListFrom(TDoc& doc, int32_t first, int32_t last)
{
    // Only the list and its level are filled in, so the step leaves the other paragraph formatting
    // alone.
    TParFormat format = UnsetParFormat();
    format.SetList(kNilHandle);
    format.Set(ppListLevel, 0);
    const TTextRange range = ParsRange(doc, std::max(first, 0), last);
    FormatParagraphs(doc, nullptr, &range, format);
}

} // namespace vel
