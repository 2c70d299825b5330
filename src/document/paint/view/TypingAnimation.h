// The typing animation: a character typed with the option on appears large over its place and
// shrinks to its own size in eleven pictures, at least 25 ms apart. Its life in steps:
//   0  none
//   1  the document window typed a character to animate (StartTypingAnimation)
//   2  the insertion put it at a position (NoteTypingInsertion)
//   3  the line painter drew the view with a space in its place and recorded where it stands, its
//      format and colour; the view painter then keeps the pixels of the effect's area (the
//      background the pictures are drawn over)
//   3-13  the main window's timer draws one picture per step (StepTypingAnimation)
//   14 the animation ends and the area shows the document again (EndTypingAnimation)
// The pictures go to the window as a bitmap of the area that it shows over the painted document, so
// neither a repaint of the view nor the next key waits for the animation. Only one document animates
// at a time: the next one to draw its first picture ends the other's.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/TextPos.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Region.h"

#include <cstdint>
#include <memory>

namespace vel {

class TBitmap;
class TDoc;

// The first and the last drawing step, and the step that ends the animation.
inline constexpr uint8_t kTypingAnimationFirstDraw = 3;
inline constexpr uint8_t kTypingAnimationLastDraw = 13;
inline constexpr uint8_t kTypingAnimationEnd = 14;
// The least time between two pictures.
inline constexpr uint64_t kTypingAnimationStepMs = 25;
// A typed character that was not painted within this time is not animated any more (its window
// was hidden, or it scrolled out of the view before its paint).
inline constexpr uint64_t kTypingAnimationPaintWaitMs = 1000;

// One document's animation (one of the document's extensions).
struct TTypingAnimation {
    TTypingAnimation() = default;
    TTypingAnimation(const TTypingAnimation&) = delete;
    TTypingAnimation& operator=(const TTypingAnimation&) = delete;
    // A document that is freed while it animates is no longer the animating one.
    ~TTypingAnimation();

    uint8_t Step = 0;
    char16_t Char = 0; // the character, as the line painter found it
    TColor Colour = 0; // its text colour
    TCharFormat Format {}; // its format, with the font it is drawn in
    TRect Rect {}; // the effect's rectangle in window pixels
    TRect Area {}; // the part of it inside the document area: what is kept and shown
    int32_t X = 0; // the character's left and its baseline in window pixels
    int32_t Y = 0;
    TTextPos Pos {}; // where it was inserted
    uint64_t LastStepMs = 0; // the tick of the last step (or of the insertion, before the first)
    // The view the rectangle was measured in: a scroll, zoom or view change leaves it elsewhere.
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t Zoom = 0;
    uint8_t ViewMode = 0;
    std::unique_ptr<TBitmap> Background; // the pixels of Area as painted with a space for the character
    std::unique_ptr<TBitmap> Picture; // the picture of the current step
};

TTypingAnimation& TypingAnimation(TDoc& doc);

// The characters that are typed without an animation: those that show no ink of their own (white
// space, format characters, combining marks, which only change the character before them).
bool IsTypingAnimationExcluded(char16_t ch);

// The document window types a character with the option on: a running animation ends, and the
// character is to be animated unless it is excluded.
void StartTypingAnimation(TDoc& doc, char16_t ch);
// The insertion routine: the character to be animated was inserted at `at`.
void NoteTypingInsertion(TDoc& doc, const TTextPos& at);
// After the typed character: an animation still at step 1 was not inserted (nothing changed), and
// one at step 2 in a window that paints at once was not painted (the character is not in view).
void SettleTypingAnimation(TDoc& doc);

// One step of the document's animation (the main window's timer); true while it goes on.
bool StepTypingAnimation(TDoc& doc);
// Ends a drawing animation (from step 4 on): the window drops the picture and shows the document
// in the area again. Below step 4 nothing happens.
void EndTypingAnimation(TDoc& doc);
// Ends the animation whatever its step: the text or the view changed under it, so a recorded
// position or rectangle no longer holds.
void CancelTypingAnimation(TDoc& doc);
// The document whose animation draws now (nullptr when none), and ending its animation.
TDoc* AnimatingDocument();
void EndRunningTypingAnimation();

// For the painters. The offset of the character in the paragraph that the line painter draws as a
// space (the animation draws it), or -1: while the document is painted into its window at step 2 or 3.
int32_t TypingAnimationOffset(TDoc& doc, int32_t par);
// At step 2 the line painter records the character: its format and colour, its left, baseline and
// glyph size in window pixels; the step becomes 3.
void RecordTypingAnimationChar(TDoc& doc, char16_t ch, const TCharFormat& format, TColor colour, int32_t x,
    int32_t baseline, TRect glyph);
// The view painter, before a window paint: ends an animation that reached its end or whose view
// changed.
void TypingAnimationBeforePaint(TDoc& doc);
// The view painter, after a window paint of the region `painted` (within `clip`, the document area)
// into the service bitmap: an animation at step 3 keeps the pixels of its area as its background;
// when the paint did not cover the whole area, the view is painted again first.
void TypingAnimationAfterPaint(TDoc& doc, const TRect& clip, const TRegion& painted);

} // namespace vel
