#include "document/paint/view/TypingAnimation.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/SharedFont.h"
#include "document/paint/view/PaintState.h"
#include "platform/Clock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/ServiceBitmap.h"

#include <algorithm>
#include <cstring>
#include <unicode/uchar.h>

namespace vel {

namespace {

// The one animation that draws, program-wide (the state is freed with its document, and tells this
// record so).
struct TAnimatingRecord {
    TDoc* Doc = nullptr;
    TTypingAnimation* State = nullptr;
};
TAnimatingRecord gAnimating;

void Forget(TTypingAnimation& a)
{
    a.Step = 0;
    a.Background.reset();
    a.Picture.reset();
    if (gAnimating.State == &a)
        gAnimating = {};
}

// Copies the area's pixels out of a bitmap (the area lies inside it).
std::unique_ptr<TBitmap> CopyArea(const TBitmap& from, const TRect& area)
{
    auto out = std::make_unique<TBitmap>(area.Width(), area.Height());
    from.BeginDirectAccess();
    out->BeginDirectAccess();
    for (int32_t y = 0; y < area.Height(); ++y)
        std::memcpy(out->Row(y), from.Row(area.top + y) + area.left, size_t(area.Width()) * sizeof(uint32_t));
    out->EndDirectAccess();
    from.EndDirectAccess();
    return out;
}

bool ViewMoved(const TDoc& doc, const TTypingAnimation& a)
{
    return doc.ScrollPos[0] != a.ScrollX || doc.ScrollPos[1] != a.ScrollY || doc.Zoom != a.Zoom
        || uint8_t(doc.ViewMode) != a.ViewMode;
}

// The character's size at a step, in half-points: raised by (14 - step) units of the smaller of five
// times the size and the larger of 20 and a eleventh of it, so that it is at its own size at step 14.
int32_t SizeAtStep(int32_t size, uint8_t step)
{
    const int32_t unit = std::min(5 * size, std::max(20, size / 11));
    return size + (kTypingAnimationEnd - step) * unit;
}

// Draws the picture of the current step: the background with the character over it, large.
void DrawPicture(TDoc& doc, TTypingAnimation& a)
{
    a.Picture = a.Background->Clone();
    TFontManager* fm = FontManager();
    if (!fm)
        return;
    TCairoCanvas canvas(*a.Picture);
    canvas.SetTransform(TMatrix::Translation(-a.Area.left, -a.Area.top));
    const int32_t size = a.Format[csSize] > 0 ? a.Format[csSize] : 24;
    TCharFormat format = a.Format;
    format[csSize] = SizeAtStep(size, a.Step);
    const int32_t height = -std::max(3, (format[csSize] * doc.PixelsPerInchY + 72) / 144);
    TSharedFont& font = fm->SelectSharedFont(format, height, true, &canvas);
    std::vector<int32_t> advances;
    const std::u16string text(1, a.Char);
    canvas.MeasureText(text, advances);
    const int32_t width = advances.empty() ? 0 : advances[0];
    // A character too large for the rectangle waits for a smaller step.
    if (width < a.Rect.Width() && font.Metrics.Ascent + font.Metrics.Descent < a.Rect.Height()) {
        canvas.SetTextColor(a.Colour);
        canvas.SetBkMode(TBkMode::Transparent);
        // On the character's baseline, but never above the top of the document area.
        const int32_t top = std::max(0, a.Y - font.Metrics.Ascent);
        canvas.TextOut(a.X, top + font.ExtraAscent, text);
    }
    canvas.Flush();
    fm->ForgetCanvas(&canvas);
}

} // namespace

TTypingAnimation::~TTypingAnimation()
{
    if (gAnimating.State == this)
        gAnimating = {};
}

TTypingAnimation& TypingAnimation(TDoc& doc)
{
    return doc.Extension<TTypingAnimation>();
}

bool IsTypingAnimationExcluded(char16_t ch)
{
    if (ch < 32 || u_isUWhiteSpace(ch) || U16_IS_SURROGATE(ch))
        return true;
    const int8_t type = u_charType(ch);
    return type == U_FORMAT_CHAR || type == U_CONTROL_CHAR || type == U_NON_SPACING_MARK
        || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

void StartTypingAnimation(TDoc& doc, char16_t ch)
{
    TTypingAnimation& a = TypingAnimation(doc);
    EndTypingAnimation(doc);
    // A character typed before the last one was painted takes its place.
    Forget(a);
    if (!IsTypingAnimationExcluded(ch))
        a.Step = 1;
}

void NoteTypingInsertion(TDoc& doc, const TTextPos& at)
{
    TTypingAnimation* a = doc.FindExtension<TTypingAnimation>();
    if (!a || a->Step != 1)
        return;
    a->Pos = { at.Par, at.Offset, 0, 0 };
    a->LastStepMs = Clock().TickMs();
    a->Step = 2;
}

void SettleTypingAnimation(TDoc& doc)
{
    TTypingAnimation* a = doc.FindExtension<TTypingAnimation>();
    if (!a)
        return;
    const bool paintsLater = doc.Form && doc.Form->PaintsWhenInvalidated();
    if (a->Step == 1 || (a->Step == 2 && !paintsLater))
        Forget(*a);
}

bool StepTypingAnimation(TDoc& doc)
{
    TTypingAnimation* found = doc.FindExtension<TTypingAnimation>();
    if (!found || found->Step == 0)
        return false;
    TTypingAnimation& a = *found;
    const uint64_t now = Clock().TickMs();
    if (a.Step < kTypingAnimationFirstDraw || (a.Step == kTypingAnimationFirstDraw && !a.Background)) {
        // Waiting for the paint that shows the character.
        if (now - a.LastStepMs > kTypingAnimationPaintWaitMs || !doc.Form)
            Forget(a);
        return a.Step != 0;
    }
    if (!doc.Form || ViewMoved(doc, a)) {
        CancelTypingAnimation(doc);
        return false;
    }
    if (a.Step == kTypingAnimationFirstDraw) {
        // The first picture at once; another document's animation makes way.
        if (gAnimating.Doc && gAnimating.Doc != &doc)
            EndTypingAnimation(*gAnimating.Doc);
        gAnimating = { &doc, &a };
    } else if (now - a.LastStepMs < kTypingAnimationStepMs)
        return true;
    if (a.Step >= kTypingAnimationEnd) {
        EndTypingAnimation(doc);
        return false;
    }
    DrawPicture(doc, a);
    doc.Form->ShowTypingPicture(a.Area, a.Picture.get());
    a.LastStepMs = now;
    ++a.Step;
    return true;
}

void EndTypingAnimation(TDoc& doc)
{
    TTypingAnimation* a = doc.FindExtension<TTypingAnimation>();
    if (!a || a->Step <= kTypingAnimationFirstDraw)
        return;
    const TRect area = a->Area;
    Forget(*a);
    if (doc.Form)
        doc.Form->ShowTypingPicture(area, nullptr);
}

void CancelTypingAnimation(TDoc& doc)
{
    EndTypingAnimation(doc);
    if (TTypingAnimation* a = doc.FindExtension<TTypingAnimation>())
        Forget(*a);
}

TDoc* AnimatingDocument()
{
    return gAnimating.Doc;
}

void EndRunningTypingAnimation()
{
    if (gAnimating.Doc)
        EndTypingAnimation(*gAnimating.Doc);
}

int32_t TypingAnimationOffset(TDoc& doc, int32_t par)
{
    const TTypingAnimation* a = doc.FindExtension<TTypingAnimation>();
    if (!a || (a->Step != 2 && a->Step != kTypingAnimationFirstDraw) || a->Pos.Par != par
        || !DocPaintState(doc).WindowPaint)
        return -1;
    return a->Pos.Offset;
}

void RecordTypingAnimationChar(TDoc& doc, char16_t ch, const TCharFormat& format, TColor colour, int32_t x,
    int32_t baseline, TRect glyph)
{
    TTypingAnimation& a = TypingAnimation(doc);
    if (a.Step != 2)
        return;
    a.Char = ch;
    a.Format = format;
    a.Colour = colour;
    a.X = x;
    a.Y = baseline;
    // The glyph's cell grown three widths to the left and twelve heights upwards, fifteen widths wide
    // and twenty-seven heights high: room for the character at its largest.
    const int32_t w = std::max(1, glyph.Width()), h = std::max(1, glyph.Height());
    a.Rect = TRect::FromBox(glyph.left - 3 * w, glyph.top - 12 * h, 15 * w, 27 * h);
    a.ScrollX = doc.ScrollPos[0];
    a.ScrollY = doc.ScrollPos[1];
    a.Zoom = doc.Zoom;
    a.ViewMode = uint8_t(doc.ViewMode);
    a.Background.reset();
    a.Step = kTypingAnimationFirstDraw;
}

void TypingAnimationBeforePaint(TDoc& doc)
{
    TTypingAnimation* a = doc.FindExtension<TTypingAnimation>();
    if (!a || a->Step < kTypingAnimationFirstDraw)
        return;
    if (a->Step >= kTypingAnimationEnd || ViewMoved(doc, *a))
        CancelTypingAnimation(doc);
}

void TypingAnimationAfterPaint(TDoc& doc, const TRect& clip, const TRegion& painted)
{
    TTypingAnimation* a = doc.FindExtension<TTypingAnimation>();
    if (!a || a->Step != kTypingAnimationFirstDraw || a->Background)
        return;
    TServiceBitmap* sb = ServiceBitmap();
    a->Area = a->Rect.Intersect(clip);
    if (sb && sb->HasPixels())
        a->Area = a->Area.Intersect({ 0, 0, sb->Width(), sb->Height() });
    if (a->Area.IsEmpty() || !sb || !sb->HasPixels()) {
        Forget(*a);
        return;
    }
    TRegion uncovered(a->Area);
    uncovered.Subtract(painted);
    if (!uncovered.IsEmpty()) {
        // Part of the area shows what an earlier paint left: the whole view is painted again.
        RepaintLater(doc, 0);
        return;
    }
    a->Background = CopyArea(sb->Bitmap(), a->Area);
}

} // namespace vel
