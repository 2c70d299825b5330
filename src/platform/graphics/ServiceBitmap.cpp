/*
 * Keeps the program's one drawing surface and writes fills, frames, single pixels and dotted lines
 * straight into its pixel rows. The size is known from construction, but the pixels and their
 * canvas appear only with RecreateDib; until then a drawing call leaves at most a note on the
 * recorder. Frames are built from fills, and fills and dotted lines share one limit, the clip cut
 * to the bitmap. Direct writes happen under a pixel lock and end by reporting the changed
 * rectangle.
 */
#include "platform/graphics/ServiceBitmap.h"

#include "platform/graphics/RecordingCanvas.h"

#include <algorithm>
#include <string>

namespace vel {

namespace {

std::unique_ptr<TServiceBitmap>& Instance()
{
    static std::unique_ptr<TServiceBitmap> instance;
    return instance;
}

} // namespace

TServiceBitmap* ServiceBitmap()
{
    return Instance().get();
}
void SetServiceBitmap(std::unique_ptr<TServiceBitmap> bitmap)
{
    // Assigning destroys the previous bitmap, so a pointer taken earlier from ServiceBitmap() must
    // not be used after this call.
    Instance() = std::move(bitmap);
}

TLinePattern LinePattern(int pattern)
{
    // Cells: 0 on,off; 1 on,off,off; 2 on and four off; 3 on,off,off,on and four off;
    // 4 on,on,off,on,on and three off.
    static const TLinePattern patterns[]
        = { { 2, 0b1 }, { 3, 0b1 }, { 5, 0b1 }, { 8, 0b1001 }, { 8, 0b11011 } };
    // Out-of-range numbers take the nearest pattern instead of reading past the table: -1 gives
    // pattern 0 and 9 gives pattern 4.
    return patterns[std::clamp(pattern, 0, 4)];
}

TServiceBitmap::TServiceBitmap(int32_t screenWidth, int32_t screenHeight)
    : width_(std::max(0, screenWidth) + 32)
    , height_(std::max(0, screenHeight) + 32)
{
    ResetClip();
}

void TServiceBitmap::RecreateDib()
{
    // The old canvas and bitmap move into locals so that they outlive the callback below; the old
    // pointer it receives is dead once this method returns.
    std::unique_ptr<TCairoCanvas> oldCanvas = std::move(canvas_);
    std::unique_ptr<TBitmap> oldBitmap = std::move(bitmap_);
    bitmap_ = std::make_unique<TBitmap>(width_, height_);
    canvas_ = std::make_unique<TCairoCanvas>(*bitmap_);
    // Text and patterns are drawn over what is there, as in a memory context in transparent mode.
    canvas_->SetBkMode(TBkMode::Transparent);
    ResetClip();
    if (OnCanvasReplaced)
        OnCanvasReplaced(oldCanvas.get(), canvas_.get());
}

void TServiceBitmap::Resize(int32_t width, int32_t height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (bitmap_)
        RecreateDib();
    else
        ResetClip();
}

TRect TServiceBitmap::Limit() const
{
    // Clip is public and may reach beyond the bitmap. The fill and line loops do not check bounds
    // themselves, so this intersection keeps them inside the pixels.
    return Clip.Intersect({ 0, 0, width_, height_ });
}

void TServiceBitmap::Note(const char* op, const TRect& r, TColor color, int pattern)
{
    if (!recorder_)
        return;
    std::string s = std::string("SB.") + op + " " + TRecordingCanvas::RectText(r) + " "
        + TRecordingCanvas::ColorText(color);
    if (pattern >= 0)
        s += " p" + std::to_string(pattern);
    recorder_->Note(s);
}

void TServiceBitmap::FillBounds(int32_t left, int32_t top, TColor color, int32_t bottom, int32_t right)
{
    // Noted before any check, so the recording holds the requested rectangle unclipped, even when
    // there are no pixels.
    Note("Fill", { left, top, right, bottom }, color);
    if (!bitmap_)
        return;
    const TRect r = TRect { left, top, right, bottom }.Intersect(Limit());
    if (r.IsEmpty())
        return;
    TPixelLock lock(*canvas_);
    const uint32_t px = ColorToPixel(color);
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::fill(lock.Buffer().Row(y) + r.left, lock.Buffer().Row(y) + r.right, px);
    lock.MarkChanged(r);
}

void TServiceBitmap::FrameBounds(int32_t left, int32_t top, TColor color, int32_t bottom, int32_t right)
{
    FillBounds(left, top, color, top + 1, right);
    // The columns leave out the top and bottom rows, so a frame at least two pixels wide and high
    // fills no pixel twice.
    FillBounds(left, top + 1, color, bottom - 1, left + 1);
    FillBounds(right - 1, top + 1, color, bottom - 1, right);
    FillBounds(left, bottom - 1, color, bottom, right);
}

void TServiceBitmap::FrameRect(const TRect& r, TColor color)
{
    for (int32_t i = 0; i < kFrameWidth; ++i)
        FrameBounds(r.left + i, r.top + i, color, r.bottom - i, r.right - i);
}

void TServiceBitmap::SetPixel(int32_t x, int32_t y, TColor color)
{
    Note("SetPixel", { x, y, x + 1, y + 1 }, color);
    if (!bitmap_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    TPixelLock lock(*canvas_);
    lock.Buffer().Row(y)[x] = ColorToPixel(color);
    lock.MarkChanged({ x, y, x + 1, y + 1 });
}

void TServiceBitmap::PatternLineH(int32_t x1, int32_t x2, int pattern, TColor color, int32_t y)
{
    Note("PatternLineH", { x1, y, x2 + 1, y + kFrameWidth }, color, pattern);
    const TRect clip = Limit();
    if (!bitmap_ || x1 >= clip.right || x2 < clip.left)
        return;
    x2 = std::min(x2, clip.right - 1);
    const int32_t top = std::max(y, clip.top), bottom = std::min(y + kFrameWidth, clip.bottom);
    if (top >= bottom || x2 < x1)
        return;
    const TLinePattern pat = LinePattern(pattern);
    const uint32_t px = ColorToPixel(color);
    TPixelLock lock(*canvas_);
    // The pattern counts from x1 even where the clip hides the start of the line.
    for (int32_t x = std::max(x1, clip.left); x <= x2; ++x) {
        // With pattern 1 (period 3), x1 = 10 and a clip starting at 12, the loop begins at x = 12
        // in cell 2, which is off; the next lit pixel is 13, in cell 0.
        const int32_t cell = ((x - x1) / kFrameWidth) % pat.period;
        if (pat.mask & (1u << cell))
            for (int32_t row = top; row < bottom; ++row)
                lock.Buffer().Row(row)[x] = px;
    }
    lock.MarkChanged({ std::max(x1, clip.left), top, x2 + 1, bottom });
}

void TServiceBitmap::PatternLineV(int32_t x, int32_t y1, int pattern, TColor color, int32_t y2)
{
    Note("PatternLineV", { x, y1, x + kFrameWidth, y2 + 1 }, color, pattern);
    const TRect clip = Limit();
    if (!bitmap_ || y1 >= clip.bottom || y2 < clip.top)
        return;
    // y2 is inclusive while the clip's bottom is exclusive, hence the 1 taken off here and added
    // back for the changed rectangle.
    y2 = std::min(y2, clip.bottom - 1);
    const int32_t left = std::max(x, clip.left), right = std::min(x + kFrameWidth, clip.right);
    if (left >= right || y2 < y1)
        return;
    const TLinePattern pat = LinePattern(pattern);
    const uint32_t px = ColorToPixel(color);
    TPixelLock lock(*canvas_);
    for (int32_t y = std::max(y1, clip.top); y <= y2; ++y) {
        const int32_t cell = ((y - y1) / kFrameWidth) % pat.period;
        if (pat.mask & (1u << cell))
            for (int32_t col = left; col < right; ++col)
                lock.Buffer().Row(y)[col] = px;
    }
    lock.MarkChanged({ left, std::max(y1, clip.top), right, y2 + 1 });
}

} // namespace vel
