// Footnotes, endnotes, headers and footers of RTF: each is read into a paragraph list of its own
// story, enclosed in its mark, while the main text waits; and the note separators.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfStructure.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vel {

// Leads the reader out of the main text into a note, header or footer and back. Note and
// HeaderFooter point state_.ReadingStory and state_.CurPar at a local paragraph list, let
// core_.ReadGroup fill it, close it with a paragraph end and its mark, and move the paragraphs to
// the story's list. InNote and InHeaderFooter keep these stories from nesting. Row and cell words
// write through props_.Row and props_.Cell into row_, so SaveRowState and RestoreRowState must
// enclose each story. The constructor lends row_ to props_, and the destructor withdraws it.
TRtfStructure::TRtfStructure(TDocLoadState& state, TRtfProps& props, IRtfReaderCore& core)
    : state_(state)
    , props_(props)
    , core_(core)
{
    ResetRow();
    InitCellDefaults(row_.Cell);
    props_.Row = &row_.Row;
    props_.Cell = &row_.Cell;
    // Marks may hold empty slots, hence the null test. Names are stored folded, so a lookup must
    // fold its name too.
    for (const auto& mark : state_.Doc.Marks)
        if (mark && mark->Kind == mkBookmark)
            bookmarkNames_.insert(FoldBookmarkName(mark->Text));
}

// props_ is only referenced here and can outlive this object, so its pointers into row_ must go.
// The border targets may also point into row_.Cell.
TRtfStructure::~TRtfStructure()
{
    props_.Row = nullptr;
    props_.Cell = nullptr;
    RtfClearBorderTargets(props_);
}

// A note or a header defines its own tables; the row of the main text waits meanwhile.
void TRtfStructure::SaveRowState(TSavedRow& saved)
{
    const TRowFormat& row = row_.Row;
    // Head takes only the fixed fields of the row; the cells follow one by one, and only the
    // CellsWritten that are in use.
    saved.Head = row;
    saved.Cells.clear();
    for (int32_t k = 0; k < row_.CellsWritten; ++k)
        saved.Cells.push_back(row.Cells[k]);
    saved.Cell = row_.Cell;
    saved.CellsSeen = row_.CellsSeen;
    saved.WidthUnit = row_.WidthUnit;
    std::copy(std::begin(props_.RowBorders), std::end(props_.RowBorders), saved.RowBorders);
    // A selected border may still point into the row or cell being set aside; a border word in the
    // note would then write there.
    RtfClearBorderTargets(props_);
    ResetRow();
    InitCellDefaults(row_.Cell);
    row_.CellsSeen = 0;
}

void TRtfStructure::RestoreRowState(const TSavedRow& saved)
{
    TRowFormat& row = row_.Row;
    // Clearing comes first, since it would wipe the restored fields, and it removes cells that the
    // note's own row left beyond the saved count.
    ClearRowRecord(row);
    static_cast<TRowFields&>(row) = saved.Head;
    for (size_t k = 0; k < saved.Cells.size(); ++k)
        row.Cells[int32_t(k)] = saved.Cells[k];
    row_.CellsWritten = int32_t(saved.Cells.size());
    row_.Cell = saved.Cell;
    row_.CellsSeen = saved.CellsSeen;
    row_.WidthUnit = saved.WidthUnit;
    std::copy(std::begin(saved.RowBorders), std::end(saved.RowBorders), props_.RowBorders);
    // Drops a side selected inside the note. The side selected before it is not brought back, so
    // border words after the note need a new selector.
    RtfClearBorderTargets(props_);
}

namespace {

// The first paragraph of a note, header or footer: the default paragraph format with the document's
// widow control.
std::unique_ptr<TPar> NewStoryPar(TDoc& doc, bool widowControl)
{
    std::unique_ptr<TPar> par = doc.NewPar();
    par->Format = DefaultParFormat();
    par->Format.Set(ppWidowControl, widowControl ? 1 : 0);
    return par;
}

// Appends the paragraphs and hands over their ownership; the clear removes the null pointers that
// the moves leave behind.
void MoveInto(std::vector<std::unique_ptr<TPar>>& from, std::vector<std::unique_ptr<TPar>>& to)
{
    for (auto& par : from)
        to.push_back(std::move(par));
    from.clear();
}

} // namespace

// Reads one footnote or endnote. The reference mark goes into the current paragraph first, then
// the note's text is read into its own list, and finally the reader's state is put back as it was.
void TRtfStructure::Note()
{
    // Pending text must reach the main paragraph before its last character is examined and before
    // CurPar changes.
    core_.FlushText();
    if (props_.Limits.OneStory || props_.InNote || props_.InHeaderFooter || core_.SkipText()) {
        core_.SkipGroup(true);
        return;
    }
    TDoc& doc = state_.Doc;
    const bool noTables = props_.Limits.NoTables;
    // A note may contain tables even where the surrounding text may not; the old limit is put back
    // at the end.
    props_.Limits.NoTables = false;
    props_.InNote = true;
    core_.PushGroup();
    TSavedRow outerRow;
    SaveRowState(outerRow);

    // The reference: the automatic number the text holds, or one put in, or else the custom mark
    // just before the note; it starts before the formatting codes just before that character.
    TPar& refPar = *state_.CurPar;
    std::unique_ptr<TField> owned = NewMark(uint8_t(mkNoteReference));
    // The reference mark needs a character to enclose, so an empty paragraph gets the automatic
    // number. This also makes CharCount - 1 a valid position below.
    if (refPar.CharCount == 0)
        refPar.AppendCode(pcSpecialChar, scAutoNoteNumber);
    if (refPar.GetLastChar() == scAutoNoteNumber)
        owned->MarkFlags |= mfAutoNumbered;
    TField* reference = doc.AddMark(std::move(owned));
    InsertCodeAt(refPar, FormatCodesStart(refPar, refPar.CharByteOffset(refPar.CharCount - 1)), pcMarkStart,
        uint32_t(reference->Handle()));
    refPar.AppendCode(pcMarkEnd, uint32_t(reference->Handle()));

    std::vector<std::unique_ptr<TPar>> pars;
    pars.push_back(NewStoryPar(doc, props_.WidowControl));
    auto* const outerStory = state_.ReadingStory;
    TPar* const outerPar = state_.CurPar;
    // `pars` is local, so ReadingStory and CurPar must be set back before this method returns.
    state_.ReadingStory = &pars;
    state_.CurPar = pars.back().get();
    TField* noteText = doc.AddMark(NewMark(uint8_t(mkNoteText)));
    // Reference and text point at each other, so each can be reached from the other.
    noteText->Partner = reference;
    reference->Partner = noteText;
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(noteText->Handle()));
    core_.RestateCharFormat(*state_.CurPar);

    core_.ReadGroup(false);
    core_.FlushText();
    // Reading may have added paragraphs, so the last one is taken from CurPar anew.
    TPar& last = *state_.CurPar;
    RtfStorePendingParProps(props_, last.Format);
    // The story's closing paragraph must lie outside any table.
    last.Format.Set(ppInTable, 0);
    last.AppendCode(pcSpecialChar, scParEnd);
    last.AppendCode(pcMarkEnd, uint32_t(noteText->Handle()));

    state_.ReadingStory = outerStory;
    state_.CurPar = outerPar;
    // Looked at only after the group is read, so that a value set while reading the note still
    // counts.
    if (props_.Endnote)
        noteText->NoteFlags = 1;
    MoveInto(pars, state_.StoryPars[size_t(props_.Endnote ? stEndnotes : stFootnotes)]);
    RestoreRowState(outerRow);
    core_.PopGroup();
    // Reset so that the next note starts as a footnote.
    props_.Endnote = false;
    props_.InNote = false;
    props_.Limits.NoTables = noTables;
}

// Reads one header or footer into its own list and enters its mark in the section's given slot.
// Unlike a note it leaves nothing in the main text.
void TRtfStructure::HeaderFooter(int slot)
{
    core_.FlushText();
    if (props_.Limits.OneStory || props_.Limits.IntoTable || props_.InNote || props_.InHeaderFooter) {
        core_.SkipGroup(true);
        return;
    }
    TDoc& doc = state_.Doc;
    const bool noTables = props_.Limits.NoTables;
    props_.Limits.NoTables = false;
    props_.InHeaderFooter = true;
    core_.PushGroup();
    TSavedRow outerRow;
    SaveRowState(outerRow);

    std::vector<std::unique_ptr<TPar>> pars;
    pars.push_back(NewStoryPar(doc, props_.WidowControl));
    auto* const outerStory = state_.ReadingStory;
    TPar* const outerPar = state_.CurPar;
    state_.ReadingStory = &pars;
    state_.CurPar = pars.back().get();
    // The mark stays owned here while the group is read and joins the document only at the end;
    // its handle is already in the text by then.
    std::unique_ptr<TField> mark = NewMark(uint8_t(mkHeaderFooter));
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    core_.RestateCharFormat(*state_.CurPar);

    core_.ReadGroup(false);
    core_.FlushText();
    RtfStorePendingParProps(props_, state_.CurPar->Format);
    // A header that ends with a paragraph mark leaves an empty paragraph behind, which is dropped;
    // after a table it stays, because a table may not end its story.
    if (pars.size() > 1 && pars[pars.size() - 2]->Format.Get(ppInTable) != 1 && pars.back()->CharCount == 0) {
        // A paragraph without characters can still hold mark codes; they move to the paragraph
        // before it, or a mark would lose its start or end.
        KeepMarkCodes(*pars.back(), *pars[pars.size() - 2]);
        pars.pop_back();
    }
    // Taken from the list and not from CurPar, which may point at the paragraph just removed.
    TPar& last = *pars.back();
    last.Format.Set(ppInTable, 0);
    // If the empty paragraph was dropped, the one before it already has its paragraph end and must
    // not get a second.
    if (last.GetLastChar() != scParEnd)
        last.AppendCode(pcSpecialChar, scParEnd);
    last.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    TField* added = doc.AddMark(std::move(mark));
    // With no section being read, the document's last one is used, so there must be at least one.
    if (TSection* section = props_.Section ? props_.Section : doc.Sections.back().get())
        HeaderFooterSlot(*section, slot) = added;
    MoveInto(pars, state_.StoryPars[stHeadersFooters]);

    state_.ReadingStory = outerStory;
    state_.CurPar = outerPar;
    RestoreRowState(outerRow);
    core_.PopGroup();
    props_.InHeaderFooter = false;
    props_.Limits.NoTables = noTables;
}

// A separator group without the separator character asks for no separator line.
void TRtfStructure::NoteSeparator(bool endnote)
{
    core_.FlushText();
    TRtfGroupWalker walker(core_.Input());
    bool separator = false;
    for (;;) {
        const auto event = walker.Next();
        // The walker starts inside the group at depth 0, so the group's own closing brace gives
        // -1.
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < 0))
            break;
        // Inner groups are not skipped, so the word counts at any depth.
        if (event == TRtfGroupWalker::Word
            && (walker.keyword == rk_chftnsep || walker.keyword == rk_chftnsepc))
            separator = true;
    }
    // Bit 0 stands for footnotes and bit 1 for endnotes. The bit is only cleared here: a value of
    // 3 becomes 1 for endnotes and 2 for footnotes.
    if (!separator)
        DocLoadInfo(state_.Doc).NoteSeparators &= uint8_t(endnote ? ~2u : ~1u);
}

} // namespace vel
