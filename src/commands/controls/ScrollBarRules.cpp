/*
 * Splits a bar of a given pixel length into parts and turns presses and drags into positions,
 * holding no state of its own. LayoutScrollBar corrects the caller's range in place and returns
 * the spans; ScrollPartAt looks a coordinate up in them, and StepScrollPosition and
 * ThumbDragPosition combine range and layout into the next position. The layout must come first,
 * because those two read the thumb or track span from it. The next position is returned and not
 * stored, so the thumb moves once the caller has put it into the range and laid the bar out again.
 */
#include "commands/controls/ScrollBarRules.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

int64_t Span(const TScrollRange& range)
{
    return int64_t(range.max) - range.min;
}

// a * b / c rounded as MulDiv rounds (halves away from zero), but 0 for c = 0: a bar whose page fills
// its range, or a thumb that fills its track, has nothing to divide by and stays at its start. Ranges
// of the full 32 bits overflow MulDiv's operands, so the sums are taken in 64 bits first.
int32_t ScaleRounded(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    // Inside 32 bits MulDiv does the work; wider operands take the floating-point path below,
    // which rounds halves the same way (-2.5 gives -3) and clamps before the cast.
    if (a >= INT32_MIN && a <= INT32_MAX && b >= INT32_MIN && b <= INT32_MAX && c >= INT32_MIN
        && c <= INT32_MAX)
        return MulDiv(int32_t(a), int32_t(b), int32_t(c));
    const long double exact = (long double)(a) * (long double)(b) / (long double)(c);
    const long double rounded = exact < 0 ? -std::floor(-exact + 0.5L) : std::floor(exact + 0.5L);
    return int32_t(std::clamp<long double>(rounded, INT32_MIN, INT32_MAX));
}

} // namespace

// max is raised before Span is taken, so the page's upper bound is not negative and both clamps
// get ordered bounds, as std::clamp requires. Min 5, max 2, page 10, position 9 become max 5, page
// 0, position 5.
void ClampScrollRange(TScrollRange& range)
{
    range.max = std::max(range.max, range.min);
    range.page = int32_t(std::clamp<int64_t>(range.page, 0, Span(range)));
    range.position = std::clamp(range.position, range.min, range.max);
}

TScrollLayout LayoutScrollBar(TScrollRange& range, uint8_t available, int32_t length, int32_t button)
{
    ClampScrollRange(range);
    if (available & kArrowParts)
        available |= kArrowParts;
    TScrollLayout layout;
    const int32_t h = std::max(1, button);
    int32_t left = length;
    // The arrows take their room without a length test, so left can go negative; the room tests
    // below then refuse the other buttons.
    if (available & kArrowParts) {
        layout.visible |= PartBit(spFirstArrow) | PartBit(spSecondArrow);
        left -= 2 * h;
    }
    if ((available & kExtraButtonParts) == kExtraButtonParts) {
        if (left >= 3 * h) {
            layout.visible |= kExtraButtonParts;
            left -= 3 * h;
        } else if (left >= 2 * h) {
            layout.visible |= PartBit(spExtraFirst) | PartBit(spExtraLast);
            left -= 2 * h;
        }
        if ((available & PartBit(spFiller)) && left - h >= 0) {
            layout.visible |= PartBit(spFiller);
            left -= h;
        }
    } else {
        for (const uint8_t part : { spFiller, spExtraLast, spExtraMiddle, spExtraFirst }) {
            if ((available & PartBit(part)) && left - h >= 0) {
                layout.visible |= PartBit(part);
                left -= h;
            }
        }
    }
    // From the far end: filler, extra buttons, second arrow; the first arrow at the start.
    int32_t end = length;
    // Each shown part is cut off the far end. With length 200, button 16 and every part available,
    // the filler gets 184..200, the extra buttons 136..184 and the second arrow 120..136, which
    // leaves 16..120 for the track.
    for (const uint8_t part : { spFiller, spExtraLast, spExtraMiddle, spExtraFirst, spSecondArrow }) {
        if (layout.Shows(part)) {
            layout.parts[part] = { end - h, end };
            end -= h;
        }
    }
    if (layout.Shows(spFirstArrow))
        layout.parts[spFirstArrow] = { 0, h };
    const int32_t trackStart = layout.Shows(spFirstArrow) ? h : 0;
    const int32_t n = end - trackStart;
    if (n > 0 && (available & kArrowParts)) {
        layout.visible |= PartBit(spTrack) | PartBit(spThumb);
        layout.parts[spTrack] = { trackStart, end };
        const int64_t span = Span(range);
        const int32_t proportional = span == 0 ? n : ScaleRounded(n, range.page, span);
        // At least one button long, at most the track. Min 0, max 99 and page 25 on a track of 104
        // pixels give 104 * 25 / 99, rounded to 26, and leave 78 pixels free.
        const int32_t thumb = std::min(n, std::max(h, proportional));
        layout.freeTrack = n - thumb;
        const int32_t offset
            = ScaleRounded(layout.freeTrack, int64_t(range.position) - range.min, span - range.page);
        // LastScrollPosition is one more than the divisor span - page, so the offset can
        // overshoot: position 75 gives 78 * 75 / 74 = 79 and an end of 121, which is cut to 120.
        const int32_t thumbEnd = std::min(end, trackStart + offset + thumb);
        layout.parts[spThumb] = { std::max(trackStart, thumbEnd - thumb), thumbEnd };
    }
    return layout;
}

uint8_t ScrollPartAt(const TScrollLayout& layout, int32_t along)
{
    // The thumb lies on the track: it is found first.
    for (const uint8_t part : { spThumb, spFirstArrow, spTrack, spSecondArrow, spExtraFirst, spExtraMiddle,
             spExtraLast, spFiller }) {
        if (layout.Shows(part) && layout.parts[part].Contains(along))
            return part;
    }
    return spNone;
}

int32_t LastScrollPosition(const TScrollRange& range)
{
    return int32_t(std::max<int64_t>(range.min, int64_t(range.max) - range.page + 1));
}

int32_t ClampScrollPosition(const TScrollRange& range, int32_t position)
{
    return std::clamp(position, range.min, LastScrollPosition(range));
}

int32_t StepScrollPosition(
    const TScrollRange& range, const TScrollLayout& layout, uint8_t part, int32_t mouseAlong)
{
    int64_t delta = 0;
    if (part == spFirstArrow)
        delta = -int64_t(range.smallStep);
    else if (part == spSecondArrow)
        delta = range.smallStep;
    else if (part == spTrack)
        delta = mouseAlong < layout.parts[spThumb].start ? -int64_t(range.largeStep) : range.largeStep;
    // Added in 64 bits, since a large step from a position near the 32-bit limits would overflow.
    const int64_t next = int64_t(range.position) + delta;
    return ClampScrollPosition(range, int32_t(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
}

int32_t ThumbDragPosition(
    const TScrollRange& range, const TScrollLayout& layout, int32_t mouseAlong, int32_t grabOffset)
{
    if (layout.freeTrack <= 0)
        return range.position;
    // The inverse of the offset in LayoutScrollBar. With the track at 16, 78 free pixels and span
    // - page = 74, a mouse at 60 that grabbed the thumb 5 pixels in has moved 39, which gives 39 *
    // 74 / 78 = 37.
    const int64_t moved = int64_t(mouseAlong) - layout.parts[spTrack].start - grabOffset;
    const int32_t position = range.min + ScaleRounded(moved, Span(range) - range.page, layout.freeTrack);
    return ClampScrollPosition(range, position);
}

} // namespace vel
