// TServiceBitmap: the one off-screen drawing surface of the document windows. The view painter draws
// a whole update region into it and the window then copies it to the screen in one block. Besides
// ordinary drawing through its canvas it offers solid fills, frames and dotted lines written straight
// into its pixels, which the painters use for marks, shading and page furniture.
#pragma once

#include "platform/graphics/CairoCanvas.h"

#include <functional>
#include <memory>

namespace vel {

class TRecordingCanvas;

// The width of frames and pattern cells in pixels.
inline constexpr int32_t kFrameWidth = 1;

class TServiceBitmap {
public:
    // A surface as large as the screen plus a margin of 32 pixels each way; the pixels exist only after
    // RecreateDib.
    TServiceBitmap(int32_t screenWidth, int32_t screenHeight);
    TServiceBitmap(const TServiceBitmap&) = delete;
    TServiceBitmap& operator=(const TServiceBitmap&) = delete;

    // Makes a new (black) pixel surface of Width x Height, replacing the old one, and resets the clip.
    void RecreateDib();
    // Takes a new size (the screen changed, or a window became larger than the surface); the pixels
    // are made again at once when they existed.
    void Resize(int32_t width, int32_t height);
    bool HasPixels() const { return bitmap_ != nullptr; }
    // The canvas that draws on the pixels (the memory device context); valid after RecreateDib.
    TCairoCanvas& Canvas() { return *canvas_; }
    TBitmap& Bitmap() { return *bitmap_; }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The rectangle the pixel operations are limited to (right and bottom exclusive).
    TRect Clip;
    // The view origin of the document being painted, set by the view painter.
    int32_t OriginX = 0;
    int32_t OriginY = 0;

    void ResetClip() { Clip = { 0, 0, width_, height_ }; }

    // Solid fills of the pixels, clipped; nothing when the clipped area is empty. Colours are document
    // colours (0x00BBGGRR).
    void FillBounds(int32_t left, int32_t top, TColor color, int32_t bottom, int32_t right);
    void FillBox(int32_t left, int32_t top, TColor color, int32_t height, int32_t width)
    {
        FillBounds(left, top, color, top + height, left + width);
    }
    void FillRect(const TRect& r, TColor color) { FillBounds(r.left, r.top, color, r.bottom, r.right); }
    // One-pixel outlines made of four fills: top row, left column, right column, bottom row.
    void FrameBounds(int32_t left, int32_t top, TColor color, int32_t bottom, int32_t right);
    void FrameBox(int32_t left, int32_t top, TColor color, int32_t height, int32_t width)
    {
        FrameBounds(left, top, color, top + height, left + width);
    }
    // kFrameWidth nested one-pixel outlines, each one pixel further in.
    void FrameRect(const TRect& r, TColor color);
    // One pixel; ignored outside the bitmap (the clip does not apply).
    void SetPixel(int32_t x, int32_t y, TColor color);
    // Dotted lines of patterns 0-4 from x1 to x2 (or y1 to y2) inclusive, kFrameWidth thick; pixels
    // outside the clip are skipped but still advance the pattern.
    void PatternLineH(int32_t x1, int32_t x2, int pattern, TColor color, int32_t y);
    void PatternLineV(int32_t x, int32_t y1, int pattern, TColor color, int32_t y2);

    // Told when RecreateDib replaces the canvas (old may be null), so nobody keeps the old one.
    std::function<void(TCanvas* old, TCanvas* now)> OnCanvasReplaced;

    // Tests of painters: every pixel operation is also noted on this recording canvas ("SB...").
    void SetRecorder(TRecordingCanvas* recorder) { recorder_ = recorder; }

private:
    void Note(const char* op, const TRect& r, TColor color, int pattern = -1);
    TRect Limit() const; // Clip within the bitmap

    int32_t width_;
    int32_t height_;
    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TCairoCanvas> canvas_;
    TRecordingCanvas* recorder_ = nullptr;
};

// The program's service bitmap (nullptr before the graphics unit is set up). The window recreates it
// when the screen changes.
TServiceBitmap* ServiceBitmap();
void SetServiceBitmap(std::unique_ptr<TServiceBitmap> bitmap);

// The on/off cells of a dotted-line pattern (0-4): bit i of the mask is cell i, `period` cells repeat.
struct TLinePattern {
    uint8_t period;
    uint8_t mask;
};
TLinePattern LinePattern(int pattern);

} // namespace vel
