/*
 * Builds text ranges that run from offset 0 of a first paragraph to the character count of a last
 * one, and positions at paragraph ends. Results go out through the reference parameter; the
 * document is only read. A header or footer being edited has a stored range of its own, which wins
 * over the caret's story and over the editable text.
 */
#include "editing/selection/DocRanges.h"

#include "document/doc/Doc.h"

#include <algorithm>

namespace vel {

namespace {

// A paragraph that doesn't exist counts as length 0, so an empty document gives an empty range at
// paragraph 0.
int32_t DocRangesParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

} // namespace

void GetParRange(const TDoc& doc, TTextRange& range, int32_t par)
{
    MakeRange(par, 0, par, DocRangesParLength(doc, par), range);
}

void GetWholeRange(const TDoc& doc, TTextRange& range)
{
    const int32_t last = std::max(doc.ParCount() - 1, 0);
    MakeRange(0, 0, last, DocRangesParLength(doc, last), range);
}

void GetStoryRange(const TDoc& doc, int story, TTextRange& range)
{
    const int32_t first = doc.FirstParOfStory(story);
    const int32_t last = doc.LastParOfStory(story);
    if (last < first) {
        MakeEmptyRange(first, 0, range);
        return;
    }
    MakeRange(first, 0, last, DocRangesParLength(doc, last), range);
}

void GetMainTextRange(const TDoc& doc, TTextRange& range)
{
    GetStoryRange(doc, stMain, range);
}

bool GetEditedHeaderRange(const TDoc& doc, TTextRange& range)
{
    if (!doc.EditedHeaderFooter)
        return false;
    range = doc.EditedHeaderFooter->Range;
    return true;
}

void GetCaretStoryRange(const TDoc& doc, TTextRange& range)
{
    if (!GetEditedHeaderRange(doc, range))
        GetStoryRange(doc, std::clamp(doc.StoryOfPar(doc.Caret.Par), 0, kStoryCount - 1), range);
}

void GetEditableTextRange(const TDoc& doc, TTextRange& range)
{
    if (GetEditedHeaderRange(doc, range))
        return;
    const int32_t last = std::max(doc.LastParOfStory(stEndnotes), 0);
    MakeRange(0, 0, last, DocRangesParLength(doc, last), range);
}

void SetPosToParEnd(const TDoc& doc, TTextPos& pos, int32_t par)
{
    // From paragraph 0 this gives -1, which the clamp below turns back into 0: the position then
    // goes to the end of its own paragraph.
    if (par < 0)
        par = pos.Par - 1;
    par = std::clamp(par, 0, std::max(doc.ParCount() - 1, 0));
    MakePos(par, DocRangesParLength(doc, par), pos);
}

void SetPosBeforeParMark(const TDoc& doc, TTextPos& pos, int32_t par)
{
    SetPosToParEnd(doc, pos, par);
    pos.Offset = std::max(pos.Offset - 1, 0);
}

} // namespace vel
