/*
 * Finds the whole-word occurrences of the selected text in timed slices and puts them in a paint
 * layer of their own. StartSameWordHighlight resets the document's TSameWordState and, if the
 * selection qualifies, sets the first paragraph; SameWordHighlightStep is then called until it
 * answers true. Pos carries the progress: 0 or more is the next paragraph, -2 a finished search,
 * -1 one that failed, was cancelled or was used up. Selecting the instances and the status text
 * need -2.
 */
#include "find/SameWordHighlight.h"

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/undo/UndoStack.h"
#include "find/FindReplace.h"
#include "find/SearchMatcher.h"
#include "platform/Clock.h"

#include <unicode/uchar.h>

namespace vel {

namespace {

bool SameWordHighlightIsWordChar(char16_t c)
{
    return u_isalnum(UChar32(c)) != 0 || c == u'_';
}

// Joins the last operation and the undo position in one number, so a change of either alone gives
// another mark: operation 5 at position 3 gives 158, at position 2 it gives 157.
int32_t UndoMarkOf(const TDoc& doc)
{
    return LastOperationId(doc) * 31 + doc.UndoPos;
}

// The paint layer of the other occurrences.
void ShowHits(TDoc& doc, const std::vector<TTextRange>& hits)
{
    TCompoundFragment& layer = DocPaintState(doc).SecondaryRanges;
    ResetFragment(layer);
    // The selected word is itself among the hits, so a single hit means there is no other
    // occurrence and the layer stays empty. An empty list clears the layer.
    if (hits.size() >= 2) {
        layer.SetCount(int32_t(hits.size()));
        for (size_t i = 0; i < hits.size(); ++i)
            layer[int32_t(i)] = hits[i];
    }
}

} // namespace

TSameWordState& SameWordState(TDoc& doc)
{
    return doc.Extension<TSameWordState>();
}

bool SameWordCandidate(TDoc& doc, std::u16string& word)
{
    if (!doc.Selection || doc.Selection->Count() != 1 || doc.Spotlight)
        return false;
    const TTextRange range = (*doc.Selection)[0];
    if (IsRangeEmpty(range) || range.Start.Par != range.End.Par)
        return false;
    if (range.End.Offset - range.Start.Offset > kSameWordMaxChars)
        return false;
    const TPar* par = doc.ParAt(range.Start.Par);
    // The paragraph's final character does not count as text: with a CharCount of 6, a selection
    // may end at offset 5 but not at 6.
    if (!par || range.End.Offset > par->CharCount - 1)
        return false;
    const std::u16string text = GetRangeTextInPar(doc, range, 0);
    if (text.empty())
        return false;
    // Whole words only: the selection starts and ends at word boundaries (an apostrophe counts as a
    // word's end here).
    const auto at = [&](int32_t offset) {
        // Offsets outside the text read as a blank, so the paragraph's start and end count as word
        // boundaries.
        return offset >= 0 && offset < par->CharCount - 1 ? par->GetChar(offset) : u' ';
    };
    // A boundary is missing when word characters stand on both sides of it. In "the cat", "cat"
    // passes, but "ca" fails the second test because "a" and "t" are both word characters.
    if (SameWordHighlightIsWordChar(at(range.Start.Offset - 1))
        && SameWordHighlightIsWordChar(at(range.Start.Offset)))
        return false;
    if (SameWordHighlightIsWordChar(at(range.End.Offset - 1))
        && SameWordHighlightIsWordChar(at(range.End.Offset)))
        return false;
    // At least one letter or digit is required, so a selection of underscores or punctuation alone
    // is refused.
    bool letter = false;
    for (const char16_t c : text)
        letter = letter || u_isalnum(UChar32(c)) != 0;
    if (!letter)
        return false;
    word = RangeAsPatternText(doc, range, false);
    return !word.empty();
}

void StartSameWordHighlight(TDoc& doc, bool exact)
{
    TSameWordState& state = SameWordState(doc);
    // Read before the state is reset, or the earlier hits would be forgotten and no repaint asked
    // for.
    const bool hadHits = state.Hits.size() >= 2;
    state = TSameWordState();
    state.UndoMark = UndoMarkOf(doc);
    if (doc.Selection && doc.Selection->Count() > 0)
        state.Source = (*doc.Selection)[0];
    ShowHits(doc, {});
    if (hadHits && doc.Form)
        RepaintLater(doc, 100);
    std::u16string word;
    if (!SameWordCandidate(doc, word))
        return;
    // The exact-match flag is appended below as one more character, so "cat" is stored as four.
    // SameWordHighlightStep has to cut that last character off before it compiles the pattern.
    state.Word = word;
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    state.Pos = editable.Start.Par;
    state.LastStep = 0;
    // Exact match is the second option bit of the search.
    state.Word.push_back(exact ? u'\x01' : u'\x00');
}

bool SameWordHighlightStep(TDoc& doc, int64_t budgetMs)
{
    TSameWordState& state = SameWordState(doc);
    if (state.Pos < 0)
        return true;
    TFindSession session;
    const bool exact = !state.Word.empty() && state.Word.back() == u'\x01';
    session.FindText = state.Word.substr(0, state.Word.size() - 1);
    session.Options = uint8_t(foWholeWords | (exact ? foExactMatch : 0));
    // The session lives for one slice only, so the pattern is compiled again each time. On failure
    // Pos becomes -1 rather than -2, and no result is reported.
    if (!session.CompileFindPattern(true)) {
        state.Pos = -1;
        return true;
    }
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    TMatchSettings settings;
    settings.ExactMatch = exact;
    settings.EditableEnd = editable.End;
    TMatcher matcher(doc, session.FindPattern(), settings);
    // The clock is looked at only after a paragraph, so a slice with text left to search moves on
    // by at least one paragraph, and a long paragraph may overrun the budget.
    const uint64_t deadline = GetTickMs() + uint64_t(std::max<int64_t>(budgetMs, 1));
    int32_t par = state.Pos;
    TMatch match;
    TTextRange found;
    while (par <= editable.End.Par) {
        if (!IsParHidden(doc, par)) {
            const int32_t len = int32_t(matcher.Text(par).size());
            int32_t offset = 0;
            while (offset < len) {
                offset = matcher.NextCandidate({ par, offset, 0, 0 });
                if (offset >= len)
                    break;
                const TTextPos pos { par, offset, 0, 0 };
                if (matcher.MayStartAt(pos) && matcher.MatchAt(pos, match)) {
                    matcher.FoundRange(match, found);
                    if (!IsRangeEmpty(found) && found.End.Par == par) {
                        state.Hits.push_back(found);
                        // Goes on behind the hit, so hits do not overlap, and by at least one
                        // character, so the loop always advances.
                        offset = std::max(found.End.Offset, offset + 1);
                        continue;
                    }
                }
                ++offset;
            }
        }
        ++par;
        if (GetTickMs() >= deadline)
            break;
    }
    state.LastStep = GetTickMs();
    // Hits reach the paint layer only here, once the last editable paragraph is done; until then
    // they just gather in the state.
    if (par > editable.End.Par) {
        state.Pos = -2;
        ShowHits(doc, state.Hits);
        if (state.Hits.size() >= 2 && doc.Form)
            RepaintView(doc);
        return true;
    }
    state.Pos = par;
    return false;
}

bool SameWordHighlightCurrent(TDoc& doc)
{
    const TSameWordState& state = SameWordState(doc);
    if (state.UndoMark != UndoMarkOf(doc))
        return false;
    const bool selected = doc.Selection && doc.Selection->Count() > 0;
    // Without a selection the state is current only if it was also started without one, or with an
    // empty one.
    if (!selected)
        return IsRangeEmpty(state.Source);
    return RangesEqual((*doc.Selection)[0], state.Source) && doc.Selection->Count() == 1;
}

void CancelSameWordHits(TDoc& doc)
{
    TSameWordState& state = SameWordState(doc);
    // Taken before Pos and Hits are cleared; only a finished search with two or more hits had
    // anything painted.
    const bool shown = state.Pos == -2 && state.Hits.size() >= 2;
    state.Pos = -1;
    state.Hits.clear();
    ShowHits(doc, {});
    if (shown && doc.Form)
        RepaintLater(doc, 100);
}

int32_t SelectSameWordInstances(TDoc& doc)
{
    TSameWordState& state = SameWordState(doc);
    if (state.Pos != -2 || state.Hits.empty())
        return 0;
    // A copy, so the list does not depend on the document's state while the selection is being
    // changed.
    const std::vector<TTextRange> hits = state.Hits;
    EnsureFragment(doc.Selection);
    SelectRange(doc, hits.front(), ssReplace | ssNoSelectionChanged);
    // The first hit has already replaced the selection; the fragment is then widened and filled
    // directly, and SelectionChanged is called once, after normalizing, rather than per hit.
    doc.Selection->SetCount(int32_t(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        (*doc.Selection)[int32_t(i)] = hits[i];
    doc.NormalizeFragment(*doc.Selection);
    SelectionChanged(doc);
    // The hits are used up: a second call answers 0 until another search has finished.
    state.Pos = -1;
    state.Hits.clear();
    ShowHits(doc, {});
    if (doc.Form)
        RepaintView(doc);
    return doc.Selection->Count();
}

std::string SameWordStatusText(TDoc& doc)
{
    const TSameWordState& state = SameWordState(doc);
    if (state.Pos != -2 || state.Hits.empty())
        return {};
    // The count includes the selected occurrence itself, so a word found nowhere else reads "1
    // instance".
    const size_t n = state.Hits.size();
    const char* where
        = doc.EditedHeaderFooter ? "The active header/footer contains " : "The document contains ";
    if (n == 1)
        return std::string(where) + "1 instance of the selected text.";
    return std::string(where) + std::to_string(n) + " instances of the selected text.";
}

} // namespace vel
