/*
 * Walks the chosen ranges paragraph by paragraph and line by line, and lets the line layout itself
 * find the word to ask about. For each line it puts a request in the shared ManualHyphenation()
 * record, has the paragraph laid out again and reads the result back from that record. The answer
 * is carried out through the ordinary delete and type commands, and the pass goes on with the next
 * line. Because those edits change the text, the range's end is adjusted along the way and the
 * paragraph's lines are read afresh on each turn.
 */
#include "editing/hyphenation/HyphenateManually.h"

#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ManualHyphenation.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/model/ParFormat.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"

#include <algorithm>

namespace vel {

namespace {

// Clears the line being asked about however the pass ends.
struct TManualLineGuard {
    ~TManualLineGuard() { ManualHyphenation().Clear(); }
};

// The line of a paragraph that holds an offset.
int32_t LineAt(const TPar& par, int32_t offset)
{
    for (size_t i = 0; i < par.Lines.size(); ++i)
        if (offset < par.Lines[i]->FirstChar + par.Lines[i]->CharCount)
            return int32_t(i);
    return std::max<int32_t>(0, int32_t(par.Lines.size()) - 1);
}

} // namespace

TManualHyphResult HyphenateManually(TDoc& doc, const THyphenationOptions& options, const TManualHyphAsk& ask)
{
    TManualHyphResult result;
    ExecuteCommand<dcChangeHyphOptions>(doc, { .Options = &options });
    // The ranges are copied because SetSelection below replaces the selection they come from.
    std::vector<TTextRange> ranges;
    if (HasSelection(doc)) {
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            ranges.push_back(doc.Selection->GetRange(i));
    } else {
        const int story = doc.StoryOfPar(doc.Caret.Par);
        const int32_t last = doc.LastParOfStory(story);
        ranges.push_back(
            { { doc.FirstParOfStory(story), 0, 0, 0 }, { last, doc.Pars[size_t(last)]->CharCount, 0, 0 } });
    }
    const TTextPos caret = doc.Caret;
    TManualLineGuard guard;
    TManualHyphenation& manual = ManualHyphenation();
    for (const TTextRange& range : ranges) {
        for (int32_t p = range.Start.Par; p <= range.End.Par && !result.Cancelled; ++p) {
            if (IsParHidden(doc, p))
                continue;
            TPar& par = *doc.Pars[size_t(p)];
            if (par.Format.Get(ppNoHyphenation) == 1) {
                ++result.Skipped;
                continue;
            }
            int32_t endOffset = p == range.End.Par ? range.End.Offset : par.CharCount;
            int32_t line = p == range.Start.Par ? LineAt(par, range.Start.Offset) : 0;
            // Every line but the paragraph's last can end inside a word.
            while (line + 1 < int32_t(par.Lines.size()) && par.Lines[size_t(line)]->FirstChar < endOffset) {
                manual.Clear();
                manual.Par = &par;
                manual.Line = line;
                // A paragraph that cannot be reflowed in place is laid out again by the update.
                ReflowPar(doc, p);
                UpdateAfterEdit(doc);
                // Copied before the record is cleared, so the result outlives the request and the
                // edits below run without one pending.
                const TManualHyphenation found = manual;
                manual.Clear();
                if (!found.Found) {
                    ++line;
                    continue;
                }
                ++result.Words;
                SetSelection(doc, p, found.WordStart, p, found.WordStart + found.WordLength, ssReplace);
                TManualHyphQuestion question;
                question.Word = found.Word;
                question.Language = found.Language;
                question.Points = found.Points;
                // For a word of 10 characters with FitChars 6, RightZone becomes 10 - 5 = 5: at
                // most 5 letters and the hyphen stay on the line.
                question.LeftZone = 1;
                // The hyphen itself takes a character's room.
                question.RightZone = std::max<int32_t>(1, int32_t(found.Word.size()) - (found.FitChars - 1));
                const TManualHyphAnswer answer = ask(question);
                if (answer.Cancelled) {
                    result.Cancelled = true;
                    break;
                }
                // The word's own optional hyphens go, from the last.
                std::vector<int32_t> ownHyphens;
                {
                    TParText chars(par);
                    // Going backwards matters: a deletion shifts only the characters after it, so
                    // the offsets still to be deleted stay valid.
                    for (int32_t i = found.WordStart + found.WordLength - 1; i >= found.WordStart; --i)
                        if (chars[size_t(i)] == scOptionalHyphen)
                            ownHyphens.push_back(i);
                }
                int32_t removed = 0;
                for (const int32_t i : ownHyphens) {
                    TTextPos a { p, i, 0, 0 };
                    TTextPos b { p, i + 1, 0, 0 };
                    ExecuteCommand<dcDeleteText>(doc, { .Start = &a, .End = &b });
                    ++removed;
                }
                // The end follows the edits: from 30, two hyphens removed and one typed make it
                // 29.
                endOffset -= removed;
                // Point counts characters of Word, which has no optional hyphens, so it maps to a
                // text offset only after the deletions above. For a word starting at 20, point 4
                // puts the hyphen at 24; -1, 0 or the word's full length adds none.
                if (answer.Point > 0 && answer.Point < int32_t(found.Word.size())) {
                    const int32_t at = found.WordStart + answer.Point;
                    SetCaret(doc, p, at, mcDropSelection, 0);
                    TMemory block;
                    const char16_t softHyphen = 0x00AD;
                    block.Append(&softHyphen, sizeof softHyphen);
                    ExecuteCommand<dcTypeText>(doc, { .Text = &block });
                    ++endOffset;
                }
                // Moves on even when the word was declined, or the same line would offer it again
                // without end.
                ++line;
            }
        }
        if (result.Cancelled)
            break;
    }
    SetCaret(doc, caret.Par, caret.Offset, mcDropSelection, 0);
    return result;
}

} // namespace vel
