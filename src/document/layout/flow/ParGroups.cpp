/*
 * Finds the run of neighbouring paragraphs that are drawn as one bordered or shaded block.
 * GetParGroup first asks GroupBounds how far the run may reach, then grows it up and down from the
 * given paragraph for as long as Matches accepts the next one. Nothing is stored, so a result
 * holds only until paragraphs or their formats change.
 */
#include "document/layout/flow/ParGroups.h"

#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"

#include <algorithm>

namespace vel {

namespace {

int32_t ParGroupsProp(const TPar& p, int prop)
{
    const int32_t v = p.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
}

// Borders must be equal and the side indents nearly equal, otherwise the paragraphs could not
// share one rectangle.
bool Matches(const TPar& n, const TPar& q, int property)
{
    if (ParGroupsProp(q, ppBorders) != ParGroupsProp(n, ppBorders))
        return false;
    if (property == ppShading && q.Format.Get(ppShading) < 0)
        return false;
    if (!LengthsNearlyEqual(ParGroupsProp(q, ppLeftIndent), ParGroupsProp(n, ppLeftIndent))
        || !LengthsNearlyEqual(ParGroupsProp(q, ppRightIndent), ParGroupsProp(n, ppRightIndent)))
        return false;
    // First-line indents only matter when one hangs out to the left: 0 and 400 go together, while
    // -400 and 0 do not.
    const int32_t fq = ParGroupsProp(q, ppFirstIndent), fn = ParGroupsProp(n, ppFirstIndent);
    return LengthsNearlyEqual(fq, fn) || (fq >= 0 && fn >= 0);
}

// The paragraphs the group may not leave.
void GroupBounds(TDoc& doc, int32_t par, int32_t& lo, int32_t& hi)
{
    const int story = doc.StoryOfPar(par);
    if (doc.IsParInTable(par)) {
        lo = doc.FirstParOfCell(par);
        hi = doc.LastParOfCell(par);
        return;
    }
    lo = doc.FirstParOfStory(story);
    hi = doc.LastParOfStory(story);
    if (story == stMain) {
        if (const TSection* s = SectionOfPar(doc, par)) {
            lo = std::max(lo, s->FirstPar);
            hi = std::min(hi, s->LastPar);
        }
    } else if (story == stHeadersFooters) {
        // Searched from the end, so where several header or footer marks cover the paragraph the
        // last one in the list sets the bounds.
        for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it) {
            const TField* m = it->get();
            if (m && m->Kind == mkHeaderFooter && m->Range.Start.Par <= par && par <= m->Range.End.Par) {
                lo = std::max(lo, m->Range.Start.Par);
                hi = std::min(hi, m->Range.End.Par);
                break;
            }
        }
    }
}

} // namespace

// A paragraph that does not exist gives a group of just its own index.
void GetParGroup(TDoc& doc, int32_t par, int property, int32_t& first, int32_t& last)
{
    first = last = par;
    const TPar* n = doc.ParAt(par);
    if (!n)
        return;
    int32_t lo = par, hi = par;
    GroupBounds(doc, par, lo, hi);
    const bool inTable = doc.IsParInTable(par);
    // Candidates are compared with the starting paragraph, not with their neighbour, so small
    // indent differences cannot add up along the run.
    auto fits = [&](int32_t q) {
        if (q < lo || q > hi)
            return false;
        if (inTable && !doc.InSameCell(q, par))
            return false;
        const TPar* p = doc.ParAt(q);
        return p && Matches(*n, *p, property);
    };
    while (fits(first - 1))
        --first;
    while (fits(last + 1))
        ++last;
}

} // namespace vel
