/*
 * Puts text into the document as one undoable step and tidies up around it. InsertPlainText
 * encodes UTF-16 text through TPlainTextBlock, in the typing format with fallback fonts, and hands
 * the block and its number of paragraph ends to InsertContent. InsertContent detaches the marks at
 * the place, runs a TInsDelOperation, reattaches the marks, applies smart spacing and then sets
 * selection and caret. SmartSpaceAt may come back into InsertPlainText for a single space, but
 * without ifSmartSpace, so the nesting stops there.
 */
#include "editing/content/InsertContent.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fonts/RegFont.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/paint/view/TypingAnimation.h"
#include "editing/EditState.h"
#include "editing/content/FontFallback.h"
#include "editing/content/InsDelOperation.h"
#include "editing/content/NoteStories.h"
#include "editing/content/SmartSpacing.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/LinkText.h"
#include "editing/marks/MarkCodes.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel {

namespace {

// One paragraph end in a block is a scParEnd code entry followed by the kTransportParEnd unit. The
// caller has to count it, since InsertContent is told the number of paragraph ends and does not
// look for them.
void AppendParEndUnits(TMemory& block)
{
    AppendContentCode(block, pcSpecialChar, scParEnd);
    const char16_t unit = kTransportParEnd;
    block.Append(&unit, 2);
}

void AppendUnits(TMemory& block, const char16_t* units, size_t count)
{
    block.Append(units, count * sizeof(char16_t));
}

// Builds the content block of plain text in a character format, switching to fonts that can draw the
// characters the format's font cannot.
class TPlainTextBlock {
public:
    TPlainTextBlock(TDoc& doc, const TCharFormat& format, bool breaksAsLineBreaks, bool fallback)
        : doc_(doc)
        , format_(format)
        , typingFont_(format.Font())
        , breaksAsLineBreaks_(breaksAsLineBreaks)
        , fallback_(fallback)
    {
        AppendCharFormatCodes(block_, format_, nullptr);
    }

    // The order of the tests matters: line ends come first, then the characters MapSpecialChar
    // knows, and what is left below 32 is dropped. Dropping earlier would lose tabs and breaks.
    void Add(std::u16string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == u'\r' || c == u'\n') {
                // CR LF and LF CR are one line end.
                const char16_t other = c == u'\r' ? u'\n' : u'\r';
                if (i + 1 < text.size() && text[i + 1] == other)
                    ++i;
                AppendParEndUnits(block_);
                ++parEnds_;
                ++countable_;
                // The codes are written anew for the text after the paragraph end, from format_ as
                // it is now. A fallback font in use carries over, and AddCharacter's comparisons
                // with format_ stay true.
                AppendCharFormatCodes(block_, format_, &DefaultCharFormat());
                continue;
            }
            if (char16_t special = MapSpecialChar(c)) {
                if (breaksAsLineBreaks_ && (special == scPageBreak || special == scColumnBreak))
                    special = scLineBreak;
                AppendContentCode(block_, pcSpecialChar, special);
                ++countable_;
                continue;
            }
            // Other control characters (NUL, the units that delimit paragraphs in content blocks) are
            // no text: they are dropped.
            if (c < 32)
                continue;
            if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Both units go in
                // together and count as one character.
                const char32_t code
                    = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
                AddCharacter(code, &text[i], 2);
                ++i;
                continue;
            }
            if (IsHighSurrogate(c) || IsLowSurrogate(c))
                continue; // half a pair is no character
            AddCharacter(c, &text[i], 1);
        }
    }

    TMemory& Block() { return block_; }
    int32_t ParEnds() const { return parEnds_; }
    // A block without content still has bytes, because the constructor has written format codes;
    // hence a counter and not the block's size.
    bool HasContent() const { return countable_ > 0; }

private:
    static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    // format_ and the codes in the block must change together: AddCharacter reads format_ to know
    // which font is in force at the end of the block.
    void SwitchFont(TFontHandle font)
    {
        format_.SetFont(font);
        AppendContentCode(block_, pcFont, font);
    }

    void AddCharacter(char32_t code, const char16_t* units, size_t count)
    {
        ++countable_;
        if (fallback_) {
            char32_t drawn = code;
            // After a fallback the typing font is tried first, so the text returns to it at the
            // first character it can draw. Failing that, the font in force is kept while it fits,
            // and FindFontForText is asked last.
            TRegFont* current = FontEntryOf(format_.Font());
            TRegFont* typing = FontEntryOf(typingFont_);
            if (format_.Font() != typingFont_ && typing && FontFits(*typing, drawn)) {
                SwitchFont(typingFont_);
            } else if (current && !FontFits(*current, drawn)) {
                // FontFits may have changed the value, so the search starts from the real
                // character again. The search may change it too: a substitute below 0x10000 is
                // written as one unit, otherwise the original units go in.
                drawn = code;
                if (TRegFont* found = FindFontForText(doc_, drawn, current, true)) {
                    if (found->Handle != format_.Font())
                        SwitchFont(found->Handle);
                    if (drawn != code && drawn < 0x10000) {
                        const char16_t unit = char16_t(drawn);
                        AppendUnits(block_, &unit, 1);
                        return;
                    }
                }
            }
        }
        AppendUnits(block_, units, count);
    }

    TDoc& doc_;
    TMemory block_;
    TCharFormat format_;
    TFontHandle typingFont_;
    bool breaksAsLineBreaks_;
    bool fallback_;
    int32_t parEnds_ = 0;
    int32_t countable_ = 0;
};

void SetCaretAndPostCaret(TDoc& doc, const TTextPos& caret)
{
    doc.Caret = caret;
    doc.Caret.Line = 0;
    TPostActions& actions = CurrentPostActions(doc);
    actions.NewCaret = doc.Caret;
}

void SetPostSelection(TDoc& doc, const TTextPos& start, const TTextPos& end)
{
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    actions.NewFragment->SetRange(start.Par, start.Offset, end.Par, end.Offset);
}

} // namespace

TTextPos InsertContent(TDoc& doc, TMemory block, TTextPos at, uint8_t flags, uint8_t story, int32_t parEnds)
{
    // Collected before the insertion changes the text the links show, and handed to
    // RetargetLinksToText once the text is final. Text with paragraph ends collects none.
    std::vector<TField*> links;
    if (parEnds == 0)
        links = LinksShowingTarget(doc, TTextRange { at, { at.Par, at.Offset + 1, 0, 0 } });
    const bool leaveMarks = doc.Flag(TModeFlag::CallerKeepsMarks);
    if (!leaveMarks) {
        doc.PushFlagSetIf(TModeFlag::InsertingParagraphs, parEnds > 0);
        // This needs its ReattachMarks in whichever branch runs below; while marks stay detached,
        // ReorderNoteStories returns without doing anything. With CallerKeepsMarks set, both
        // halves are left to the caller.
        DetachMarksForDelete(doc, at, at, true);
        doc.PopFlag();
    }
    auto step = TInsDelOperation::ForInsertion(doc, at, std::move(block));
    step->Story = story;
    step->TrackObjects = (flags & ifNoMerge) ? 0 : 1;
    // The step's own start replaces the argument; the selection and the smart spacing at the front
    // are measured from it.
    at = TTextPos { step->StartPar, step->StartOffset, 0, 0 };
    // A typed character to animate: its place is known from here on.
    NoteTypingInsertion(doc, at);
    step->Redo();
    const TTextPos end = step->Range().End;
    AddStep(doc, std::move(step));
    EnsureFragment(CurrentPostActions(doc).NewFragment);
    ResetFragment(*CurrentPostActions(doc).NewFragment);

    TTextPos caret = end;
    if (flags & ifSmartSpace) {
        // SmartSpaceAt looks at mark codes and may edit the text itself, so the marks go back
        // first. The end is handled before the start: a change there leaves `at` valid, while a
        // space added at the start would shift `end`.
        if (!leaveMarks)
            ReattachMarks(doc, end, end);
        const TSmartSpaceResult after = SmartSpaceAt(doc, end);
        TSmartSpaceResult before;
        // False when the spacing at the end removed everything back to the start, as can happen
        // when spaces were inserted. Both ends are then one place, which has already been handled.
        const bool second = end.Par != at.Par || at.Offset < end.Offset - after.RemovedBefore;
        if (second)
            before = SmartSpaceAt(doc, at);
        // "cat" put at 3 into "foobar", with a space added at both ends: end is 6, and the two
        // added spaces make the caret 8. The selection runs from 3 + 1 = 4 to 8 - 1 = 7, just the
        // word.
        caret = TTextPos { end.Par, end.Offset + after.Inserted - after.RemovedBefore, 0, 0 };
        if (end.Par == at.Par)
            caret.Offset += before.Inserted - before.RemovedBefore - before.RemovedAfter;
        if (flags & ifSelectInserted) {
            TTextPos selEnd = caret;
            selEnd.Offset -= after.Inserted;
            TTextPos selStart = at;
            if (second)
                selStart.Offset += before.Inserted - before.RemovedBefore;
            else
                selStart = selEnd;
            SetPostSelection(doc, selStart, selEnd);
        }
    } else {
        if (!leaveMarks)
            ReattachMarks(doc, end, end);
        if (flags & ifSelectInserted)
            SetPostSelection(doc, at, end);
    }
    // Comes after the smart spacing, because a nested insertion sets the caret for itself and
    // empties the selection fragment.
    SetCaretAndPostCaret(doc, caret);
    RetargetLinksToText(doc, links);
    RemoveInvalidDropCaps(doc, at.Par);
    if (caret.Par != at.Par)
        RemoveInvalidDropCaps(doc, caret.Par);
    ReorderNoteStories(doc);
    return doc.Caret;
}

void InsertPlainText(TDoc& doc, std::u16string_view text, const TTextPos& at, uint32_t flags)
{
    const bool inTable = doc.IsParInTable(at.Par) && !(flags & ifBreaksInTables);
    TPlainTextBlock block(doc, EditState(doc).TypingFormat, inTable, !(flags & ifNoFontFallback));
    block.Add(text);
    // Empty text, or text of dropped control characters, records no step and leaves the caret
    // where it is.
    if (!block.HasContent()) {
        CurrentPostActions(doc).NewCaret = doc.Caret;
        CurrentPostActions(doc).NewCaret.Line = 0;
        return;
    }
    // A position behind the last paragraph takes that paragraph's story: with 10 paragraphs,
    // at.Par 10 asks for paragraph 9.
    const int story = std::clamp(doc.StoryOfPar(std::min(at.Par, doc.ParCount() - 1)), 0, kStoryCount - 1);
    // The mask cuts off ifBreaksInTables and ifNoFontFallback, which lie above the low byte and
    // have already done their work in the block.
    InsertContent(doc, std::move(block.Block()), at, uint8_t((flags | ifRestoreCodesGiven) & 0xFF),
        uint8_t(story), block.ParEnds());
}

} // namespace vel
