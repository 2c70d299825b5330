#include "editing/sections/SectionSteps.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/sections/SectionLookup.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/sections/SectionState.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <cstring>

namespace vel {

namespace {

bool SameNoteOptions(const TNoteOptions& a, const TNoteOptions& b)
{
    return std::memcmp(&a, &b, sizeof(TNoteOptions)) == 0;
}

} // namespace

void TFormatSectOperation::Undo()
{
    UpdateSectionRanges(Doc);
    for (size_t i = 0; i < Sections.size() && i < Records.size(); ++i) {
        TSection& s = *Sections[i];
        TRecord& r = Records[i];
        if (Numbering) {
            std::swap(s.PageNumberFormat, r.PageNumberFormat);
            std::swap(s.PageNumberStart, r.PageNumberStart);
        } else {
            std::swap(s.SectionFormat, r.Format);
        }
    }
    Doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
    if (!Sections.empty())
        MarkRelayoutFrom(Doc, Sections.front()->FirstPar);
    SetStateMarker(kMarkerSectionsChanged);
}

void TFormatNotesOperation::Undo()
{
    UpdateSectionRanges(Doc);
    TTextRange range;
    MakeRange(FirstPar, 0, LastPar, 0, range);
    const std::vector<TSection*> sections = SectionsInRange(Doc, range);
    bool changed = false;
    for (size_t i = 0; i < sections.size() && i < Footnotes.size() && i < Endnotes.size(); ++i) {
        TSection& s = *sections[i];
        if (SameNoteOptions(s.FootnoteOptions, Footnotes[i])
            && SameNoteOptions(s.EndnoteOptions, Endnotes[i]))
            continue;
        std::swap(s.FootnoteOptions, Footnotes[i]);
        std::swap(s.EndnoteOptions, Endnotes[i]);
        changed = true;
    }
    if (changed && !sections.empty()) {
        RelayoutFromStart(Doc);
        // Where endnotes go is one setting for the whole document.
        for (const auto& s : Doc.Sections)
            s->EndnoteOptions.Position = sections.front()->EndnoteOptions.Position;
    }
    if (!CharFormatsEqual(Doc.FootnoteRefFormat, FootnoteFormat))
        std::swap(Doc.FootnoteRefFormat, FootnoteFormat);
    if (!CharFormatsEqual(Doc.EndnoteRefFormat, EndnoteFormat))
        std::swap(Doc.EndnoteRefFormat, EndnoteFormat);
    SetStateMarker(kMarkerSectionsChanged);
}

void TNoteSeparatorOperation::Undo()
{
    std::swap(Doc.NoteSeparators, Value);
    RelayoutFromStart(Doc);
}

void TChangeSectHeadersOperation::Undo()
{
    const auto slots = HeaderFooterSlots(*Section);
    for (size_t i = 0; i < slots.size(); ++i)
        std::swap(*slots[i], Marks[i]);
    Doc.SetFlag(TModeFlag::SectionRangesStale, true);
    UpdateSectionRanges(Doc);
    MarkRelayoutFrom(Doc, Section->FirstPar);
    SetStateMarker(kMarkerSectionsChanged);
}

void RegisterSectionCommands()
{
    RegisterCommandWorker(dcSetNoteSeparator, [](TDoc& doc, TCommandCall& call) {
        const uint8_t value = ArgByte(call.Args.Data);
        if (value != doc.NoteSeparators)
            ExecuteStep(std::make_unique<TNoteSeparatorOperation>(doc, value));
        return true;
    });
}

} // namespace vel
