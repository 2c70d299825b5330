#include "find/QuickFind.h"

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "find/SearchMatcher.h"
#include "platform/Clock.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace vel {

namespace {

// Dropping the word that crosses the limit must leave more than this many characters, or the word
// stays and the part stays a little longer.
constexpr int32_t kSnippetMinKeep = 8;
constexpr char16_t kEllipsis[] = u" ... ";

bool IsWordChar(char16_t c)
{
    return u_isalnum(UChar32(c)) != 0;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\xA0';
}

// The characters of a paragraph from `from` to `to` (exclusive, clamped before its end mark).
std::u16string ParSlice(TDoc& doc, int32_t par, int32_t from, int32_t to)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    to = std::min(to, p->CharCount - 1);
    if (from >= to)
        return {};
    std::u16string text = GetRangeTextInPar(doc, { { par, from, 0, 0 }, { par, to, 0, 0 } }, 0);
    // Control characters (cell ends, breaks, object marks) read as blanks in a one-line snippet.
    for (char16_t& c : text)
        if (c < 32)
            c = u' ';
    return text;
}

int32_t ParTextLen(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount - 1 : 0;
}

// Joins the text nearest the hit with the other paragraph's when the near part is short, with the
// blanks at the join removed.
std::u16string JoinNear(std::u16string nearText, std::u16string other, bool otherFirst)
{
    if (int32_t(nearText.size()) > kSnippetPartChars || other.empty())
        return nearText;
    if (otherFirst) {
        while (!other.empty() && IsBlank(other.back()))
            other.pop_back();
        size_t lead = 0;
        while (lead < nearText.size() && IsBlank(nearText[lead]))
            ++lead;
        return other + u'\r' + nearText.substr(lead);
    }
    while (!nearText.empty() && IsBlank(nearText.back()))
        nearText.pop_back();
    size_t lead = 0;
    while (lead < other.size() && IsBlank(other[lead]))
        ++lead;
    return nearText + u'\r' + other.substr(lead);
}

} // namespace

TQuickFindDocState& QuickFindState(TDoc& doc)
{
    return doc.Extension<TQuickFindDocState>();
}

void ClearQuickFind(TDoc& doc)
{
    TQuickFindDocState& state = QuickFindState(doc);
    const bool hadHits = !state.Hits.empty();
    const bool folded = state.Folded;
    state = TQuickFindDocState();
    state.Folded = folded;
    TCollapseState& collapse = DocCollapseState(doc);
    ResetFragment(collapse.FindHits);
    collapse.FindHitsCurrent = false;
    if (hadHits && doc.Form)
        RepaintLater(doc, 0);
}

std::u16string QuickFindKey(const TFindSession& session)
{
    std::u16string key = session.FindText;
    key += u'\x01';
    key += char16_t(u'0' + (session.Options & (foExactMatch | foWholeWords | foWildcards)));
    if (session.FindFormatChecked) {
        // The criteria take part byte by byte: any change of them starts a new search.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&session.FindFormat.Char);
        for (size_t i = 0; i < sizeof(session.FindFormat.Char); ++i)
            key += char16_t(u'A' + bytes[i]);
        const auto* par = reinterpret_cast<const unsigned char*>(&session.FindFormat.Par);
        for (size_t i = 0; i < sizeof(session.FindFormat.Par); ++i)
            key += char16_t(u'A' + par[i]);
        key += session.FindFormat.Style;
    }
    return key;
}

bool QuickFindComplete(TDoc& doc)
{
    const TQuickFindDocState& state = QuickFindState(doc);
    return state.Started && state.Current && state.Resume < 0;
}

bool CollectPanelHits(TDoc& doc, TFindSession& session, int64_t budgetMs)
{
    TQuickFindDocState& state = QuickFindState(doc);
    TCollapseState& collapse = DocCollapseState(doc);
    const std::u16string key = QuickFindKey(session);
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    // An edit (which marks the highlights out of date) or another search text starts afresh.
    if (!state.Started || state.Key != key || (state.Current && !collapse.FindHitsCurrent)) {
        ClearQuickFind(doc);
        state.Key = key;
        state.Started = true;
        state.Current = true;
        state.Resume = editable.Start.Par;
    }
    if (state.Resume < 0)
        return true;
    if (!session.CompileFindPattern(true)) {
        state.Resume = -1;
        return true;
    }
    const uint64_t deadline = GetTickMs() + uint64_t(std::max<int64_t>(budgetMs, 1));
    TMatchSettings settings;
    settings.ExactMatch = (session.Options & foExactMatch) != 0;
    if (session.FindFormatChecked)
        settings.Criteria = session.FindFormat;
    settings.EditableEnd = editable.End;
    TMatcher matcher(doc, session.FindPattern(), settings);
    const size_t hitsBefore = state.Hits.size();
    const int32_t lastPar = editable.End.Par;
    int32_t par = state.Resume;
    int32_t offset = 0;
    TMatch match;
    TTextRange found;
    while (par <= lastPar) {
        if (offset == 0 && IsParHidden(doc, par)) {
            ++state.OmittedParts;
            ++par;
            if (GetTickMs() >= deadline)
                break;
            continue;
        }
        const int32_t len = int32_t(matcher.Text(par).size());
        bool movedOn = false;
        while (offset < len) {
            const TTextPos at { par, offset, 0, 0 };
            offset = matcher.NextCandidate(at);
            if (offset >= len)
                break;
            const TTextPos pos { par, offset, 0, 0 };
            if (matcher.MayStartAt(pos) && matcher.MatchAt(pos, match)) {
                matcher.FoundRange(match, found);
                if (!IsRangeEmpty(found) && ComparePositions(found.Start, found.End) < 0
                    && ComparePositions(found.Start, pos) >= 0) {
                    state.Hits.push_back(found);
                    state.Matches.push_back({ match.Start, match.End });
                    if (found.End.Par > par) {
                        par = found.End.Par;
                        offset = found.End.Offset;
                        movedOn = true;
                        break;
                    }
                    offset = std::max(found.End.Offset, offset + 1);
                    continue;
                }
            }
            ++offset;
        }
        if (movedOn)
            continue;
        ++par;
        offset = 0;
        // The first hits of a search show at once; the slice ends with their paragraph.
        if (GetTickMs() >= deadline || (hitsBefore == 0 && !state.Hits.empty()))
            break;
    }
    state.Resume = par > lastPar ? -1 : par;
    if (state.Hits.size() != hitsBefore) {
        // Only the new hits join the highlights: a long search does not copy what it found before at
        // every slice.
        if (hitsBefore == 0)
            ResetFragment(collapse.FindHits);
        collapse.FindHits.SetCount(int32_t(state.Hits.size()));
        for (size_t i = hitsBefore; i < state.Hits.size(); ++i)
            collapse.FindHits[int32_t(i)] = state.Hits[i];
    }
    if (state.Hits.size() != hitsBefore || state.Resume < 0) {
        // A repaint already asked for is not put off again: the first hits show at once.
        if (doc.Form && !DocPaintState(doc).RepaintPending)
            RepaintLater(doc, state.Resume < 0 ? 100 : 0);
    }
    collapse.FindHitsCurrent = true;
    return state.Resume < 0;
}

std::u16string ShortenSnippetPart(const std::u16string& text, bool keepEnd)
{
    const int32_t size = int32_t(text.size());
    if (size <= kSnippetPartChars)
        return text;
    if (keepEnd) {
        // The cut lies at or after size - limit; a word crossing it goes with one separator.
        int32_t cut = size - kSnippetPartChars;
        if (cut > 0 && IsWordChar(text[size_t(cut - 1)]) && IsWordChar(text[size_t(cut)])) {
            int32_t wordEnd = cut;
            while (wordEnd < size && IsWordChar(text[size_t(wordEnd)]))
                ++wordEnd;
            int32_t after = wordEnd < size ? wordEnd + 1 : wordEnd;
            if (size - after <= kSnippetMinKeep) {
                int32_t wordStart = cut;
                while (wordStart > 0 && IsWordChar(text[size_t(wordStart - 1)]))
                    --wordStart;
                after = wordStart;
            }
            cut = after;
        }
        return kEllipsis + text.substr(size_t(cut));
    }
    int32_t cut = kSnippetPartChars;
    if (IsWordChar(text[size_t(cut - 1)]) && IsWordChar(text[size_t(cut)])) {
        int32_t wordStart = cut;
        while (wordStart > 0 && IsWordChar(text[size_t(wordStart - 1)]))
            --wordStart;
        int32_t before = wordStart > 0 ? wordStart - 1 : 0;
        if (before <= kSnippetMinKeep) {
            int32_t wordEnd = cut;
            while (wordEnd < size && IsWordChar(text[size_t(wordEnd)]))
                ++wordEnd;
            before = wordEnd;
        }
        cut = before;
    }
    return text.substr(0, size_t(cut)) + kEllipsis;
}

std::u16string BuildSnippet(TDoc& doc, const TTextRange& hit)
{
    const int story = doc.StoryOfPar(hit.Start.Par);
    const int32_t storyFirst = doc.FirstParOfStory(story);
    const int32_t storyLast = doc.LastParOfStory(story);
    // Before the hit: its paragraph up to it, or the previous paragraph for a hit at a paragraph start.
    std::u16string before;
    if (hit.Start.Offset > 0)
        before = ParSlice(doc, hit.Start.Par, 0, hit.Start.Offset);
    else if (hit.Start.Par > storyFirst)
        before = ParSlice(doc, hit.Start.Par - 1, 0, ParTextLen(doc, hit.Start.Par - 1));
    // The found text: its first paragraph, and the next one when the first part is short.
    std::u16string foundText;
    if (hit.End.Par == hit.Start.Par) {
        foundText = ParSlice(doc, hit.Start.Par, hit.Start.Offset, hit.End.Offset);
    } else {
        foundText = JoinNear(ParSlice(doc, hit.Start.Par, hit.Start.Offset, ParTextLen(doc, hit.Start.Par)),
            ParSlice(doc, hit.Start.Par + 1, 0,
                hit.End.Par == hit.Start.Par + 1 ? hit.End.Offset : ParTextLen(doc, hit.Start.Par + 1)),
            false);
    }
    // After the hit: the rest of its last paragraph, or the next paragraph when the hit ends it.
    std::u16string after;
    if (hit.End.Offset < ParTextLen(doc, hit.End.Par))
        after = ParSlice(doc, hit.End.Par, hit.End.Offset, ParTextLen(doc, hit.End.Par));
    else if (hit.End.Par < storyLast)
        after = ParSlice(doc, hit.End.Par + 1, 0, ParTextLen(doc, hit.End.Par + 1));
    std::u16string snippet;
    snippet += kSnippetContextMark;
    snippet += ShortenSnippetPart(before, true);
    snippet += kSnippetContextMark;
    snippet += kSnippetHitMark;
    snippet += ShortenSnippetPart(foundText, false);
    snippet += kSnippetHitMark;
    snippet += kSnippetContextMark;
    snippet += ShortenSnippetPart(after, false);
    snippet += kSnippetContextMark;
    return snippet;
}

void BuildPanelSnippets(TDoc& doc)
{
    TQuickFindDocState& state = QuickFindState(doc);
    if (state.Hits.size() > size_t(kQuickFindSelectCap)) {
        state.Snippets.clear();
        return;
    }
    for (size_t i = state.Snippets.size(); i < state.Hits.size(); ++i)
        state.Snippets.push_back(BuildSnippet(doc, state.Hits[i]));
}

int32_t SelectQuickFindHits(TDoc& doc)
{
    const TQuickFindDocState& state = QuickFindState(doc);
    const int32_t count = int32_t(state.Hits.size());
    if (count == 0 || count > kQuickFindSelectCap) {
        Deselect(doc, 0);
        return 0;
    }
    EnsureFragment(doc.Selection);
    SelectRange(doc, state.Hits.front(), ssReplace | ssNoSelectionChanged);
    doc.Selection->SetCount(count);
    for (int32_t i = 0; i < count; ++i)
        (*doc.Selection)[i] = state.Hits[size_t(i)];
    doc.NormalizeFragment(*doc.Selection);
    SelectionChanged(doc);
    doc.Caret = state.Hits.front().Start;
    if (doc.Form) {
        ScrollToSelection(doc);
        RepaintView(doc);
    }
    return doc.Selection->Count();
}

bool SelectQuickFindHit(TDoc& doc, int32_t index)
{
    const TQuickFindDocState& state = QuickFindState(doc);
    if (index < 0 || size_t(index) >= state.Hits.size())
        return false;
    const TTextRange hit = state.Hits[size_t(index)];
    SelectRange(doc, hit, ssReplace);
    doc.Caret = hit.Start;
    TDocFindState& find = DocFindState(doc);
    find.LastSearchFound = true;
    find.LastMatchRange = state.Matches[size_t(index)];
    if (doc.Form)
        ScrollToSelection(doc);
    return true;
}

} // namespace vel
