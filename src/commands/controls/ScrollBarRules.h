// The rules of the program's own scroll bar, without a window: which parts it shows for its length
// (arrows, track, thumb, the three extra browse buttons, a filler square), where each lies, which part
// a point hits, how far one step or a thumb drag moves the position, and when a held button repeats.
//
// Positions run from `min` to `max - page + 1`: with max = lines - 1 and page = visible lines the
// last position shows the last line at the bottom.
#pragma once

#include <array>
#include <cstdint>

namespace vel {

enum TScrollPart : uint8_t {
    spFirstArrow = 0, // up or left
    spTrack = 1,
    spThumb = 2,
    spSecondArrow = 3, // down or right
    spExtraFirst = 4, // browse to the previous object
    spExtraMiddle = 5, // choose what to browse by
    spExtraLast = 6, // browse to the next object
    spFiller = 7, // the square in the corner where two bars meet
    spNone = 255,
};

inline constexpr uint8_t PartBit(uint8_t part)
{
    return uint8_t(1u << part);
}
inline constexpr uint8_t kArrowParts = 0x0F; // arrows, track and thumb
inline constexpr uint8_t kExtraButtonParts = 0x70;

struct TScrollRange {
    int32_t min = 0;
    int32_t max = 100;
    int32_t position = 0;
    int32_t smallStep = 1;
    int32_t largeStep = 10;
    int32_t page = 0;
};

struct TPartSpan {
    int32_t start = 0;
    int32_t end = 0; // one past the last pixel
    bool Contains(int32_t at) const { return at >= start && at < end; }
};

struct TScrollLayout {
    uint8_t visible = 0; // PartBit of every shown part
    std::array<TPartSpan, 8> parts {};
    int32_t freeTrack = 0; // track length minus thumb length
    bool Shows(uint8_t part) const { return part < 8 && (visible & PartBit(part)); }
};

// Keeps max >= min, page within the range and the position within min..max.
void ClampScrollRange(TScrollRange& range);
// The layout along a bar of `length` pixels whose buttons are `button` pixels long.
TScrollLayout LayoutScrollBar(TScrollRange& range, uint8_t available, int32_t length, int32_t button);
// The part under a coordinate along the bar, spNone for none.
uint8_t ScrollPartAt(const TScrollLayout& layout, int32_t along);
// The highest position a user can reach: max - page + 1 (never below min).
int32_t LastScrollPosition(const TScrollRange& range);
int32_t ClampScrollPosition(const TScrollRange& range, int32_t position);
// The position one step over a pressed part moves to: the arrows by the small step, the track by the
// large step towards the mouse; any other part stays.
int32_t StepScrollPosition(
    const TScrollRange& range, const TScrollLayout& layout, uint8_t part, int32_t mouseAlong);
// The position for the thumb dragged so that its start is at mouse - grab offset.
int32_t ThumbDragPosition(
    const TScrollRange& range, const TScrollLayout& layout, int32_t mouseAlong, int32_t grabOffset);

// A held arrow or track steps once at the press, then, on the 50 ms repeat timer, from the tenth tick on.
inline constexpr int kScrollRepeatMs = 50;
inline constexpr int kScrollRepeatDelayTicks = 10;
inline constexpr bool RepeatStepsOnTick(int tick)
{
    return tick >= kScrollRepeatDelayTicks;
}

} // namespace vel
