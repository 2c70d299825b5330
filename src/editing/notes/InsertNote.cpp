#include "editing/notes/InsertNote.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/MarkRanges.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/styles/StyleList.h"
#include "document/styles/StyleManager.h"
#include "editing/content/InsertContent.h"
#include "editing/content/NoteStories.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/CommandTable.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/notes/ConvertNotesStep.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>

namespace vel {

namespace {

void PlaceCaret(TDoc& doc, const TTextPos& caret)
{
    doc.Caret = caret;
    doc.Caret.Line = 0;
    CurrentPostActions(doc).NewCaret = doc.Caret;
}

int32_t NoteStyleOf(uint8_t story)
{
    return story == stEndnotes ? kEndnoteTextStyle : kFootnoteTextStyle;
}

// The mark as it stands in the reference and at the start of the note text. Its positions are
// counted into `length`.
void AppendNoteMark(TMemory& block, const TInsertNote_Options& options, int32_t& length)
{
    if (options.CustomMark.empty()) {
        AppendContentCode(block, pcSpecialChar, scAutoNoteNumber);
        length = 1;
        return;
    }
    AppendContentText(block, options.CustomMark);
    length = int32_t(options.CustomMark.size());
}

// A mark chosen from a symbol font: the characters in that font, wrapped in a SYMBOL field naming
// the character and the font so that the mark survives a change of the text's font.
void WrapInSymbolField(TDoc& doc, const TInsertNote_Options& options, const TTextRange& range)
{
    if (options.MarkFont.empty() || options.CustomMark.empty())
        return;
    if (TFontManager* fonts = FontManager()) {
        TCharFormat font;
        ClearCharFormat(font);
        font.SetFont(fonts->FindOrAddFont(options.MarkFont, kSymbolCharSet).Handle);
        FormatCharacters(doc, nullptr, &range, font);
    }
    auto field = NewField(ftSymbol);
    field->Text = BuildSymbolInstruction(int32_t(options.CustomMark.front()), options.MarkFont);
    InsertMark(doc, std::move(field), range);
}

} // namespace

int32_t EnsureBuiltInStyle(TDoc& doc, int32_t builtInId)
{
    int32_t index = doc.Styles->FindByKind(builtInId);
    if (index >= 0 || !HasStyleManager())
        return index;
    const TStyleList& defaults = StyleManager().DefaultSheet;
    const int32_t source = defaults.FindByKind(builtInId);
    if (source < 0)
        return -1;
    // The style comes in through a snapshot of the sheet, so that undo takes it out again.
    auto sheet = std::make_unique<TFormatStyleListInfo>(&doc);
    TImportStylesInfo info(&defaults);
    info.Requested.push_back(source);
    sheet->Styles->ImportStyles(info, sheet.get(), false);
    ApplyStyleList(doc, std::move(sheet));
    return doc.Styles->FindByKind(builtInId);
}

void HandBackMarkStarts(TDoc& doc, int32_t par, int32_t count)
{
    BringMarksUpToDate(doc);
    const TTextPos after { par + count, 0 };
    std::vector<TField*> starts;
    for (TField* mark : MarkList(doc))
        if (mark->Range.Start.Par >= par && mark->Range.Start.Par < par + count
            && ComparePositions(mark->Range.End, after) >= 0)
            starts.push_back(mark);
    int32_t index = 0;
    for (TField* mark : starts) {
        const TTextRange range = mark->Range;
        auto out = TInsDelFieldOperation::CreateFor(doc, mark, 1);
        out->Parts = 1;
        out->Options |= 1;
        out->StartPar = range.Start.Par;
        out->StartOffset = range.Start.Offset;
        out->EndPar = range.End.Par;
        out->EndOffset = range.End.Offset;
        ExecuteStep(std::move(out));
        auto in = TInsDelFieldOperation::CreateFor(doc, mark, 0);
        in->Parts = 1;
        in->Options |= 1;
        in->StartPar = after.Par;
        in->StartOffset = 0;
        in->StartCodeIndex = index++;
        in->EndPar = range.End.Par;
        in->EndOffset = range.End.Offset;
        ExecuteStep(std::move(in));
    }
    BringMarksUpToDate(doc);
}

TField* InsertNote(TDoc& doc, const TInsertNote_Options& options)
{
    BringMarksUpToDate(doc);
    const uint8_t story = options.Story == stEndnotes ? uint8_t(stEndnotes) : uint8_t(stFootnotes);
    TTextPos at = doc.Caret;
    if (doc.Selection && doc.Selection->Count() > 0 && !IsRangeEmpty((*doc.Selection)[0])) {
        const TTextRange selected = (*doc.Selection)[0];
        at = selected.Start;
        DeleteRange(doc, selected);
    }
    TCharFormat text;
    doc.PushFlagSet(TModeFlag::FormatsAsStored);
    GetCharFormatAt(doc, at, text);
    doc.PopFlag();
    const TCharFormat& storyFormat
        = story == stFootnotes ? options.FootnoteRefFormat : options.EndnoteRefFormat;
    TCharFormat reference = text;
    OverlayCharFormat(reference, storyFormat);

    // The reference: the mark in the reference format, the text's format after it so that typing goes
    // on as before.
    TMemory block;
    int32_t length = 0;
    AppendCharFormatCodes(block, reference, &text);
    AppendNoteMark(block, options, length);
    AppendCharFormatCodes(block, text, &reference);
    doc.PushFlagSet(TModeFlag::NoNoteReorder);
    InsertContentAt(doc, at, std::move(block));
    const TTextRange referenceRange { at, { at.Par, at.Offset + length } };
    auto ownReference = NewMark(mkNoteReference);
    if (options.CustomMark.empty())
        ownReference->MarkFlags |= mfAutoNumbered;
    TField* referenceMark = InsertMark(doc, std::move(ownReference), referenceRange);
    WrapInSymbolField(doc, options, referenceRange);

    // The note text: one paragraph at the start of its story, in the note-text style, starting with
    // the mark in the reference format and a space.
    const int32_t style = EnsureBuiltInStyle(doc, NoteStyleOf(story));
    TParFormat parFormat = DefaultParFormat();
    if (style >= 0)
        parFormat.Set(ppStyle, style);
    TMemory note;
    int32_t noteLength = 0;
    AppendCharFormatCodes(note, storyFormat, nullptr);
    AppendNoteMark(note, options, noteLength);
    TCharFormat plain;
    ClearCharFormat(plain);
    GetDefaultCharFormat(plain);
    AppendCharFormatCodes(note, plain, &storyFormat);
    AppendContentText(note, u" ");
    AppendContentCode(note, pcSpecialChar, scParEnd);
    AppendParagraphEnd(note, parFormat);
    const TTextPos noteAt { doc.FirstParOfStory(story), 0 };
    InsertContent(doc, std::move(note), noteAt, ifNoMerge, story, 1);
    const int32_t notePar = noteAt.Par;
    // The paragraph went in at offset 0 of the paragraph that stood there, and the starts of the
    // marks of that paragraph stayed in front of the inserted text. They go back to it whatever story
    // it belongs to: when this story was empty it is the first endnote or the first header or footer,
    // which would otherwise take the new note's text into every page's footer.
    if (notePar + 1 < doc.ParCount())
        HandBackMarkStarts(doc, notePar, 1);
    const TPar* par = doc.ParAt(notePar);
    const TTextRange numberRange { { notePar, 0 }, { notePar, noteLength } };
    // The note text takes its whole paragraph, the paragraph end included, as the reader makes it.
    auto ownNote = NewMark(mkNoteText);
    ownNote->NoteFlags = story == stEndnotes ? 1 : 0;
    TField* noteMark
        = InsertMark(doc, std::move(ownNote), { { notePar, 0 }, { notePar, par ? par->CharCount : 0 } });
    InsertMark(doc, NewMark(mkNoteNumber), numberRange);
    WrapInSymbolField(doc, options, numberRange);
    referenceMark->Partner = noteMark;
    noteMark->Partner = referenceMark;
    referenceMark->NoteFlags = noteMark->NoteFlags;
    doc.PopFlag();
    ReorderNoteStories(doc);
    // The caret goes into the note text, after the mark and the space.
    BringMarksUpToDate(doc);
    const TTextPos caret { noteMark->Range.Start.Par, noteMark->Range.Start.Offset + noteLength + 1 };
    PlaceCaret(doc, caret);
    return noteMark;
}

void ConvertNotes(TDoc& doc, const std::vector<TField*>& notes)
{
    BringMarksUpToDate(doc);
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        TField* note = *it;
        if (!note || note->Kind != mkNoteText)
            continue;
        const uint8_t from = doc.StoryOfPar(note->Range.Start.Par) == stEndnotes ? stEndnotes : stFootnotes;
        const uint8_t to = from == stFootnotes ? stEndnotes : stFootnotes;
        const int32_t style = EnsureBuiltInStyle(doc, NoteStyleOf(to));
        if (style >= 0) {
            const TTextRange range = note->Range;
            ApplyStyle(doc, nullptr, &range, style, true, nullptr, nullptr);
        }
        const int32_t first = note->Range.Start.Par;
        const int32_t count = note->Range.End.Par - first + 1;
        auto move = std::make_unique<TMoveParsOperation>(doc, first, count, doc.FirstParOfStory(to));
        move->ChangesStory = 1;
        move->FromStory = from;
        move->ToStory = to;
        ExecuteStep(std::move(move));
        // Moving paragraphs leaves the ranges of the marks around them to a rescan.
        RefreshMarkRanges(doc);
    }
    ExecuteStep(std::make_unique<TConvertNotesOperation>(doc, notes));
    ReorderNoteStories(doc);
    BringMarksUpToDate(doc);
    if (!notes.empty() && notes.front())
        PlaceCaret(doc, notes.front()->Range.Start);
}

} // namespace vel
