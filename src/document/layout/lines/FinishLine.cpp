// Aligning a finished line and computing its height.
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/BreakClasses.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/MeasureState.h"
#include "document/model/Par.h"

#include <algorithm>

namespace vel {

namespace {

int32_t Prop(const TPar& par, int prop)
{
    const int32_t v = par.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
}

// The border side's width and spacing, 0 for a side without a border.
int32_t SideSpace(const TBorderSide& side)
{
    return side.Style == kNoBorderStyle ? 0 : BorderSideExtent(side) + side.Spacing;
}

// Paragraphs with the same border set next to each other form one bordered group.
bool SameBorderGroup(const TPar& a, const TPar* b)
{
    return b && !(b->Flags & pfGenerated) && a.Format.Get(ppBorders) == b->Format.Get(ppBorders);
}

// Returns null for a paragraph without a document, one the document does not list (index below 0),
// and past either end of the document. SameBorderGroup takes null as a different group, so the
// first and last paragraphs get the outer border sides.
const TPar* Neighbour(const TPar& par, int32_t delta)
{
    if (!par.Doc)
        return nullptr;
    const int32_t i = par.GetIndex();
    if (i < 0)
        return nullptr;
    const int32_t j = i + delta;
    return j >= 0 && j < par.Doc->ParCount() ? par.Doc->ParAt(j) : nullptr;
}

bool IsClosePunctuation(char16_t c)
{
    return c == u'!' || c == u',' || c == u'.' || c == u':' || c == u';' || c == u'?';
}

} // namespace

// The last paragraph of a bordered group uses the bottom side, the others the side between
// paragraphs. Generated label paragraphs and paragraphs without borders add nothing.
int32_t BottomBorderSpace(const TPar& par)
{
    if ((par.Flags & pfGenerated) || Prop(par, ppBorders) == 0)
        return 0;
    const TBorderSet& set = GetBorderSet(Prop(par, ppBorders));
    const bool last = !SameBorderGroup(par, Neighbour(par, 1));
    return SideSpace(set.Sides[last ? bsBottom : bsBetween]);
}

// Space before plus the top border's room, in twips, or 0 when the line is not one that carries
// it. FinishLine adds it to the height and the wrap test adds it to the row height, so both must
// get the same answer for a line.
int32_t LineTopSpace(const TLine& line)
{
    if (!line.Par)
        return 0;
    const TPar& par = *line.Par;
    // A label paragraph's line takes its owner's space, and only while it is painted.
    if (par.Flags & pfGenerated) {
        // The owner's line is looked up by the label line's own index, so a label line with no
        // counterpart in the owner gets no space.
        const TPar* owner = par.LabelPar();
        if (!(line.Flags & lfPainting) || !owner || size_t(line.Index) >= owner->Lines.size())
            return 0;
        TLine copy = *owner->Lines[size_t(line.Index)];
        copy.Flags |= lfPainting;
        return LineTopSpace(copy);
    }
    bool gets = line.Index == 0 || (line.Flags & lfSectionMark);
    if (!gets) {
        const char16_t first = FirstCharOfLine(line);
        if (first == scSectionBreak || first == scColumnBreak || first == scPageBreak)
            return 0;
        if (line.Flags & lfPainting)
            gets = true;
        else if (line.Index == 1 && !par.Lines.empty()) {
            const TLine& l0 = *par.Lines.front();
            gets = (l0.Flags & lfDropCap) || IsLoneBreakLine(l0);
        }
    }
    if (!gets)
        return 0;
    int32_t space = par.SpaceBefore;
    if (Prop(par, ppBorders) != 0) {
        const TBorderSet& set = GetBorderSet(Prop(par, ppBorders));
        const bool first = !SameBorderGroup(par, Neighbour(par, -1));
        space += SideSpace(set.Sides[first ? bsTop : bsBetween]);
    }
    return space;
}

// Expects a line fresh from BreakLine, with Par set and CharCount + 1 positions, and text indexed
// by paragraph position. It must run once per break: centring with a slack of 100 moves the
// positions by 50, and a second run would find a slack of 50 and move them by another 25.
void FinishLine(TLine& line, const char16_t* text)
{
    TMeasureState& m = Measure();
    const TPar& par = *line.Par;
    auto charAt = [&](int32_t k) { return text[line.FirstChar + k]; };
    const bool lastLine = line.EndChar() >= par.CharCount;

    // 1. Alignment.
    int32_t align = Prop(par, ppAlignment);
    if (line.Flags & lfRule)
        align = 0;
    // kept is the number of characters that count for alignment. Trailing characters with codes 2
    // to 8 are dropped first, since they would otherwise hide the spaces standing before them.
    int32_t kept = line.CharCount;
    while (kept > 0 && charAt(kept - 1) >= 2 && charAt(kept - 1) <= 8)
        --kept;
    // Trailing spaces, and hidden text that takes no room, do not count for alignment.
    while (kept > 0
        && (IsSpaceChar(charAt(kept - 1))
            || line.Positions[size_t(kept)] == line.Positions[size_t(kept) - 1]))
        --kept;
    const int32_t limit = m.ToLayout(line.RightLimit);
    // Clamped at 0 so that text hanging past the limit is not pulled left. With kept at 0 the
    // slack is measured from the line's start, so an empty centred or right-aligned line still
    // moves to its place.
    const int32_t slack = std::max(limit - line.Pos(kept), 0);
    if (slack > 0 && (align == 1 || align == 2)) {
        // Centring halves the slack and rounds down, so 101 gives a shift of 50; right alignment
        // uses it all. Every position moves, the first included.
        const int32_t shift = align == 1 ? slack / 2 : slack;
        for (int32_t& p : line.Positions)
            p += shift;
    } else if (slack > 0 && align == 3 && !lastLine) {
        const TLayoutOptions& options = LayoutOptions();
        const bool endsInLineBreak = line.CharCount > 0 && charAt(line.CharCount - 1) == scLineBreak;
        if (!endsInLineBreak || options.JustifyLineBreakLines) {
            // Stretching starts after the last tab, because widening spaces before it would push
            // the text off its tab stop. Spaces at the start of that stretch are skipped too, so
            // they keep their width.
            int32_t from = 0;
            for (int32_t k = 0; k < kept; ++k)
                if (charAt(k) == scTab)
                    from = k + 1;
            while (from < kept && IsSpaceChar(charAt(from)))
                ++from;
            // A space of hidden text takes no room and stays without it.
            auto stretchable = [&](int32_t k) {
                if (line.Positions[size_t(k) + 1] == line.Positions[size_t(k)])
                    return false;
                const char16_t c = charAt(k);
                if (c == u' ')
                    return true;
                return c == scNoBreakSpace && options.StretchNoBreakSpaces
                    && !(k + 1 < line.CharCount && IsClosePunctuation(charAt(k + 1)));
            };
            // The choice is recorded before any position moves. stretchable compares neighbouring
            // positions, and shifting them in the loop below would change its answers.
            std::vector<bool> stretched(size_t(std::max(kept, 0)), false);
            int32_t n = 0;
            for (int32_t k = from; k < kept - 1; ++k)
                if (stretchable(k)) {
                    stretched[size_t(k)] = true;
                    ++n;
                }
            if (n > 0) {
                int32_t seen = 0;
                int64_t shift = 0;
                for (int32_t k = from; k < line.CharCount; ++k) {
                    if (k < kept - 1 && stretched[size_t(k)]) {
                        ++seen;
                        // The shift is the rounded share slack * seen / n, computed from the total
                        // each time so that rounding errors do not add up. With a slack of 10 and
                        // 3 spaces the shifts are 3, 7 and 10, and the last one uses the slack
                        // exactly.
                        shift = (int64_t(2) * slack * seen + n) / (2 * n);
                    }
                    // Position k + 1 is the right edge of character k, so a stretched space grows
                    // itself and carries everything after it along, trailing spaces included.
                    line.Positions[size_t(k) + 1] += int32_t(shift);
                }
            }
        }
    }

    // 2. Height in twips. The drop-cap line's height comes from the drop cap's settings.
    if (line.Flags & lfDropCap)
        return;
    // A list label can be taller than the text beside it. The first line with text takes the
    // larger ascents, which needs the label paragraph to have its own lines laid out already.
    int32_t ascent = line.Ascent, spacingAscent = line.SpacingAscent;
    if (!m.MeasuringPass() && par.HasListLabel() && !(line.Flags & lfDropCap)
        && par.OnlyBreaksBefore(line.FirstChar)) {
        const TPar* label = par.LabelPar();
        if (label && label->CharCount > 0 && !label->Lines.empty()) {
            ascent = std::max<int32_t>(ascent, label->Lines.front()->Ascent);
            spacingAscent = std::max<int32_t>(spacingAscent, label->Lines.front()->SpacingAscent);
            line.Ascent = int16_t(ascent);
            line.SpacingAscent = int16_t(spacingAscent);
        }
    }
    int32_t height = m.ToTwips(ascent + line.Descent);
    const int32_t spacing = par.Format.Get(ppLineSpacing);
    const int32_t rule = par.Format.Get(ppLineRule);
    // Rule 1 counts spacing in 240ths of a line: a 300-twip line at 360 becomes 300 + 300 * 120 /
    // 240 = 450. The extra comes from SpacingAscent, which leaves out a picture's height, so a
    // tall picture is not multiplied. Under the other rules a negative value is an exact height
    // and a positive one a minimum; 0 or unset keeps the natural height.
    if (spacing != kUnset32 && spacing != 0) {
        if (rule == 1)
            height = std::max(
                height + int32_t(int64_t(m.ToTwips(spacingAscent + line.Descent)) * (spacing - 240) / 240),
                1);
        else if (spacing < 0)
            height = -spacing;
        else
            height = std::max(height, spacing);
    }
    if (lastLine || (line.Flags & lfPageSizedObject))
        height += BottomBorderSpace(par) + par.SpaceAfter;
    height += LineTopSpace(line);
    line.Height = height;
}

} // namespace vel
