#include "formats/import/rtf/RtfProps.h"

#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"

namespace vel {

TRtfProps::TRtfProps(TDoc& doc, TDocLoadState* load)
    : Doc(doc)
    , Load(load)
{
    // The built-in default font entry stands until a font table names real fonts.
    TRtfFontEntry entry;
    entry.Number = kDefaultFontNumber;
    entry.Font = DefaultCharFormat().Font();
    entry.Name = u"Times New Roman";
    Fonts.push_back(entry);
    InitBorderSet(PendingBorders);
    for (TBorderSide& side : RowBorders)
        side = PendingBorders.Sides[0];
    Section = doc.Sections.empty() ? nullptr : doc.Sections.back().get();
    // List-table words before the first list act on this empty definition, which no override names.
    ListDefs.push_back(NewAutoList());
    Limits = RtfPasteLimitsOf(doc);
    // Endnotes stand at a section's end only where "endnhere" says so.
    if (!doc.Sections.empty())
        doc.Sections.front()->PageSetup.PageFlag3 = 1;
}

TRtfPasteLimits RtfPasteLimitsOf(const TDoc& doc)
{
    TRtfPasteLimits limits;
    limits.OneStory = doc.Flag(TModeFlag::PasteIntoOtherStory) || doc.Flag(TModeFlag::PasteIntoHeaderFooter)
        || doc.Flag(TModeFlag::PasteIntoNote);
    limits.IntoNote = doc.Flag(TModeFlag::PasteIntoNote);
    limits.IntoHeader = doc.Flag(TModeFlag::PasteIntoHeaderFooter);
    limits.IntoTable = doc.Flag(TModeFlag::PasteIntoTable);
    limits.NoTables = doc.Flag(TModeFlag::TablesAsParagraphs);
    return limits;
}

TRtfProps::~TRtfProps() = default;

} // namespace vel
