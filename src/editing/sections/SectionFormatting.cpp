/*
 * Works out new section formats and note options and applies them as undoable steps.
 * FormatSections gets each section's target from ChangedSectionFormat and gives them all to one
 * step, which swaps them with the live values; FormatNotes does likewise for note options, after
 * reformatting the note numbers in the text. Both bring the section ranges up to date first,
 * because sections are looked up by paragraph, and both leave without a step when nothing would
 * differ.
 */
#include "editing/sections/SectionFormatting.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pages/ColumnGeometry.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <cstring>
#include <memory>

namespace vel {

namespace {

// The widths the columns of an evenly spaced section show, stored as individual widths.
void WriteOutColumns(TSectionFormat& format, const TSection& section)
{
    // Widths depend on the page, so they are measured against the setup of the section
    // PageSection() answers, or the section's own when that is null.
    const TSection* governing = section.PageSection();
    const TPageParams& page = governing ? governing->PageSetup : section.PageSetup;
    // A copy forced to even spacing, since format may already carry 0 or kDecideEvenly here and
    // its widths are overwritten in the loop.
    TSectionFormat even = format;
    even.EvenlySpaced = 1;
    const int32_t count = UsableColumnCount(even);
    for (int32_t i = 0; i < count; ++i) {
        TColumnGeometry geometry {};
        GetColumnGeometry(even, page, i, geometry);
        format.Columns[i].Width = geometry.Width;
        // The gap belongs to the column before it, so the last column gets 0.
        format.Columns[i].SpaceAfter = i < count - 1 ? geometry.Gap : 0;
    }
}

bool SameNoteOptions(const TNoteOptions& a, const TNoteOptions& b)
{
    return std::memcmp(&a, &b, sizeof(TNoteOptions)) == 0;
}

void KeepSelectionWithoutLineHint(TDoc& doc)
{
    KeepSelectionAfterEdit(doc);
    CurrentPostActions(doc).NewCaret.Line = kNoLinePreference;
}

// Gives the note references of the main text whose notes are of the story's kind, and the note
// numbers at the start of that story's note texts (number marks, or the automatic number character
// the note text starts with), the new reference format.
void ReformatNoteNumbers(TDoc& doc, int story, const TCharFormat& format)
{
    // Collected first and formatted after the loop, so that no formatting runs while doc.Marks is
    // being walked.
    std::vector<TTextRange> ranges;
    const bool endnotes = story == stEndnotes;
    for (const auto& mark : doc.Marks) {
        if (mark->Kind == mkNoteReference) {
            const TField* note = mark->Partner;
            // Bit 0 of NoteFlags tells an endnote; a reference without its note is passed over.
            if (!note || (note->NoteFlags & 1) != (endnotes ? 1 : 0))
                continue;
            if (doc.StoryOfPar(mark->Range.Start.Par) != stMain)
                continue;
        } else if (mark->Kind == mkNoteNumber) {
            if (doc.StoryOfPar(mark->Range.Start.Par) != story)
                continue;
        } else if (mark->Kind == mkNoteText) {
            // A note text counts only when it starts with the automatic number, and just that
            // character is taken: a start at offset 0 gives the range 0 to 1.
            const TTextPos& start = mark->Range.Start;
            if (doc.StoryOfPar(start.Par) != story
                || doc.ParAt(start.Par)->GetChar(start.Offset) != char16_t(scAutoNoteNumber))
                continue;
            TTextRange number;
            MakeRange(start.Par, start.Offset, start.Par, start.Offset + 1, number);
            ranges.push_back(number);
            continue;
        } else {
            continue;
        }
        if (!IsRangeEmpty(mark->Range))
            ranges.push_back(mark->Range);
    }
    for (const TTextRange& r : ranges)
        FormatCharacters(doc, nullptr, &r, format);
}

} // namespace

TSectionFormat UnsetSectionFormatChange()
{
    TSectionFormat change {};
    change.BreakKind = kUnsetBreakKind;
    change.ColumnCount = kUnset32;
    change.EvenlySpaced = kUnset32;
    change.Spacing = kUnset32;
    change.LineBetween = kUnset32;
    return change;
}

TSectionFormat ChangedSectionFormat(const TSection& section, const TSectionFormat& change)
{
    const TSectionFormat& own = section.SectionFormat;
    const bool columnsGiven = change.ColumnCount != kUnset32;
    // With a column count given, the change's whole column block replaces the section's, widths
    // included; without one the section's block stays and a Spacing in the change has no effect.
    TSectionFormat format = columnsGiven ? change : own;
    if (!columnsGiven)
        format.LineBetween = own.LineBetween; // taken below when given
    if (columnsGiven && change.Spacing == kUnset32)
        format.Spacing = own.Spacing;
    if (change.EvenlySpaced == kUnset32) {
        format.EvenlySpaced = own.EvenlySpaced;
    } else if (change.EvenlySpaced == kDecideEvenly) {
        // Stays even only if the section was even and two or more columns are usable. Going from
        // three even columns to one gives EvenlySpaced 0 with that one width written out.
        if (UsableColumnCount(format) < 2 || own.EvenlySpaced == 0) {
            if (own.EvenlySpaced != 0)
                WriteOutColumns(format, section);
            format.EvenlySpaced = 0;
        } else {
            format.EvenlySpaced = 1;
        }
    } else {
        format.EvenlySpaced = change.EvenlySpaced;
        // An explicit 0 that comes with a column count uses the widths the change brings; without
        // a count, the section's even widths are written out.
        if (!columnsGiven && change.EvenlySpaced == 0 && own.EvenlySpaced != 0)
            WriteOutColumns(format, section);
    }
    format.LineBetween = change.LineBetween != kUnset32 ? change.LineBetween : own.LineBetween;
    if (change.BreakKind == kUnsetBreakKind)
        format.BreakKind = own.BreakKind;
    return format;
}

void FormatSections(TDoc& doc, const TTextRange* range, const TSectionFormat& change)
{
    UpdateSectionRanges(doc);
    std::vector<TSection*> sections;
    if (range) {
        sections = SectionsInRange(doc, *range);
    } else {
        const TFragmentPtr selection = GetSelectionOrParFragment(doc);
        sections = SectionsInRange(doc, *selection);
    }
    if (sections.empty())
        return;
    auto step = std::make_unique<TFormatSectOperation>(doc, false);
    bool changed = false;
    // Sections and Records pair up by index. One differing section is enough to record the step,
    // and then every touched section goes into it.
    for (TSection* section : sections) {
        TFormatSectOperation::TRecord record;
        record.Format = ChangedSectionFormat(*section, change);
        changed = changed || !SameSectionFormat(record.Format, section->SectionFormat);
        step->Sections.push_back(section);
        step->Records.push_back(record);
    }
    if (!changed)
        return;
    ExecuteStep(std::move(step));
    KeepSelectionWithoutLineHint(doc);
}

void ChangeSectionHeaders(TDoc& doc, TSection& section, const std::array<TField*, 6>& marks)
{
    ExecuteStep(std::make_unique<TChangeSectHeadersOperation>(doc, &section, marks));
}

bool FormatNotes(TDoc& doc, const TTextRange& range, const TNoteOptions& footnotes,
    const TCharFormat& footnoteRef, const TCharFormat& endnoteRef, const TNoteOptions& endnotes)
{
    UpdateSectionRanges(doc);
    // The document's formats are still the old ones here, so this has to come before the step
    // swaps them. A difference also sets changed below, so reformatted characters are always
    // followed by the step.
    if (!CharFormatsEqual(footnoteRef, doc.FootnoteRefFormat))
        ReformatNoteNumbers(doc, stFootnotes, footnoteRef);
    if (!CharFormatsEqual(endnoteRef, doc.EndnoteRefFormat))
        ReformatNoteNumbers(doc, stEndnotes, endnoteRef);
    auto step = std::make_unique<TFormatNotesOperation>(doc);
    step->FirstPar = range.Start.Par;
    step->LastPar = range.End.Par;
    step->FootnoteFormat = footnoteRef;
    step->EndnoteFormat = endnoteRef;
    TTextRange pars;
    // The same range the step's Undo rebuilds, so entry i of Footnotes and Endnotes meets the same
    // section there.
    MakeRange(range.Start.Par, 0, range.End.Par, 0, pars);
    bool changed = !CharFormatsEqual(footnoteRef, doc.FootnoteRefFormat)
        || !CharFormatsEqual(endnoteRef, doc.EndnoteRefFormat);
    for (TSection* section : SectionsInRange(doc, pars)) {
        step->Footnotes.push_back(footnotes);
        step->Endnotes.push_back(endnotes);
        changed = changed || !SameNoteOptions(section->FootnoteOptions, footnotes)
            || !SameNoteOptions(section->EndnoteOptions, endnotes);
    }
    if (!changed)
        return false;
    step->Redo();
    AddStep(doc, std::move(step));
    KeepSelectionWithoutLineHint(doc);
    return true;
}

void RegisterSectionFormatCommands()
{
    // A null Change does nothing and still answers true.
    RegisterCommandWorker<dcFormatSections>([](TDoc& doc, const TFormatSectionsArgs& args) {
        if (args.Change)
            FormatSections(doc, args.Range, *args.Change);
        return true;
    });
}

} // namespace vel
