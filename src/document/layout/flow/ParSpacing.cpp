/*
 * Works out the space above and below a paragraph from its properties, its neighbours and its
 * place in story and cell. SpacingPlaceOf supplies the place, and FlowSpaceAfter and
 * FlowSpaceBefore apply the rules for tables, contextual spacing and automatic spacing.
 * DraftSpacing joins them and takes the space after of the paragraph above off the space before.
 * No layout is read, only the text and its formats.
 */
#include "document/layout/flow/ParSpacing.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/model/ParFormat.h"

#include <algorithm>

namespace vel {

namespace {

int32_t Prop(const TPar& p, int prop)
{
    const int32_t v = p.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
}

// Automatic spacing is a marker value and must be turned into 280 before anyone calculates with
// it.
int32_t AutoValue(int32_t v)
{
    return v == kAutoSpace ? 280 : v;
}

// List value 0 means no list, so two paragraphs outside lists do not count as sharing one.
bool InSameList(const TPar* a, const TPar* b)
{
    return a && b && Prop(*a, ppList) != 0 && Prop(*a, ppList) == Prop(*b, ppList);
}

} // namespace

TSpacingPlace SpacingPlaceOf(const TDoc& doc, int32_t index)
{
    TSpacingPlace place;
    const int story = doc.StoryOfPar(index);
    place.StoryFirst = doc.FirstParOfStory(story) == index;
    place.StoryLast = doc.LastParOfStory(story) == index;
    if (!doc.IsParInTable(index))
        return place;
    const TPar* prev = place.StoryFirst ? nullptr : doc.ParAt(index - 1);
    // Without a table paragraph right above, the table itself starts here, and so does its first
    // cell.
    if (!prev || !doc.IsParInTable(index - 1))
        place.CellFirst = true;
    else {
        const char16_t last = prev->GetLastChar();
        place.CellFirst = last == scCellEnd || last == scRowEnd;
    }
    place.CellLast = doc.ParAt(index)->GetLastChar() == scCellEnd;
    return place;
}

int32_t FlowSpaceAfter(const TDoc& doc, const TPar& par, int32_t index, const TSpacingPlace& place)
{
    const int32_t after = Prop(par, ppSpaceAfter);
    if (after == 0)
        return 0;
    const TPar* next = place.StoryLast ? nullptr : doc.ParAt(index + 1);
    // Checked before contextual spacing and lists, so the gap above a table stays even when those
    // rules would drop it.
    if (!doc.IsParInTable(index) && next && doc.IsParInTable(index + 1))
        return AutoValue(after);
    if (Prop(par, ppContextualSpacing) && next && Prop(*next, ppStyle) == Prop(par, ppStyle)
        && !place.StoryLast && !place.CellLast)
        return 0;
    // Automatic space disappears at the end of a story or cell and between items of one list; an
    // explicit value is kept there.
    if (after == kAutoSpace)
        return (place.StoryLast || place.CellLast || InSameList(next, &par)) ? 0 : 280;
    return after;
}

int32_t FlowSpaceBefore(const TPar& par, const TPar* prev, const TSpacingPlace& place, bool afterTable,
    bool firstInBox, bool& fixed)
{
    int32_t before = Prop(par, ppSpaceBefore);
    fixed = false;
    // After a table the value is final: contextual spacing and lists are not looked at, and
    // `fixed` tells the caller to subtract nothing from it.
    if (before != 0 && afterTable) {
        fixed = true;
        return AutoValue(before);
    }
    if (before == 0)
        return 0;
    if (Prop(par, ppContextualSpacing) && prev && Prop(*prev, ppStyle) == Prop(par, ppStyle)
        && !place.StoryFirst && !place.CellFirst)
        return 0;
    if (before == kAutoSpace)
        return (firstInBox || InSameList(prev, &par)) ? 0 : 280;
    return before;
}

// The larger of the two spaces wins: a space before of 240 under a space after of 200 leaves 40,
// and 100 under 200 leaves 0.
void DraftSpacing(const TDoc& doc, int32_t index, int32_t& before, int32_t& after)
{
    const TPar& par = *doc.ParAt(index);
    const TSpacingPlace place = SpacingPlaceOf(doc, index);
    after = FlowSpaceAfter(doc, par, index, place);
    const TPar* prev = place.StoryFirst ? nullptr : doc.ParAt(index - 1);
    const bool inTable = doc.IsParInTable(index);
    const bool afterTable = !inTable && prev && doc.IsParInTable(index - 1);
    bool fixed = false;
    before = FlowSpaceBefore(par, prev, place, afterTable, place.StoryFirst || place.CellFirst, fixed);
    // Draft view has no page tops: the space after of the paragraph above is taken off.
    if (!fixed && before != 0 && prev && !place.CellFirst)
        before = std::max(0, before - FlowSpaceAfter(doc, *prev, index - 1, SpacingPlaceOf(doc, index - 1)));
}

} // namespace vel
