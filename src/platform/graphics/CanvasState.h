// TStatefulCanvas: the drawing state that every canvas keeps the same way (selected pen, brush and
// font, colours, modes, current position, transform, clip and the stack of saved states), so the
// backends only draw.
#pragma once

#include "platform/graphics/Canvas.h"

#include <optional>

namespace vel {

// Holds one current state and a stack of whole copies of it. Setters only store into st_, so a
// selection or mode takes effect when a later drawing, clipping or measuring call reads it. Paths
// and rectangles pass through the transform that is current at the time of the clip call. Surface
// size and resolution are kept outside the state, so Restore does not touch them.
class TStatefulCanvas : public TCanvas {
public:
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    int32_t DpiX() const override { return dpi_; }
    int32_t DpiY() const override { return dpi_; }

    int Save() override;
    bool Restore(int level = -1) override;
    // Replaces the transform rather than multiplying it in. An existing clip stays where it is,
    // since it is already in device pixels.
    void SetTransform(const TMatrix& m) override { st_.transform = m; }
    TMatrix Transform() const override { return st_.transform; }

    void SelectPen(const TPen& pen) override { st_.pen = pen; }
    void SelectBrush(const TBrush& brush) override { st_.brush = brush; }
    void SelectFont(const TFontDesc& font) override { st_.font = font; }
    const TPen& Pen() const override { return st_.pen; }
    const TBrush& Brush() const override { return st_.brush; }
    const TFontDesc& Font() const override { return st_.font; }
    void SetTextColor(TColor color) override { st_.textColor = color; }
    TColor TextColor() const override { return st_.textColor; }
    void SetBkColor(TColor color) override { st_.bkColor = color; }
    TColor BkColor() const override { return st_.bkColor; }
    void SetBkMode(TBkMode mode) override { st_.bkMode = mode; }
    TBkMode BkMode() const override { return st_.bkMode; }
    void SetTextAlign(uint32_t align) override { st_.textAlign = align; }
    uint32_t TextAlign() const override { return st_.textAlign; }
    void SetRop2(TRop2 rop) override { st_.rop2 = rop; }
    TRop2 Rop2() const override { return st_.rop2; }
    void SetFillMode(TFillMode mode) override { st_.fillMode = mode; }
    TFillMode FillMode() const override { return st_.fillMode; }
    void SetStretchMode(TStretchMode mode) override { st_.stretchMode = mode; }
    void SetCharExtra(int32_t extra) override { st_.charExtra = extra; }

    // Replaces the clip without combining or transforming it. An empty region is still a clip and
    // differs from RemoveClip, which opens the whole surface again.
    void SetClipRegion(const TRegion& region) override { st_.clip = region; }
    void RemoveClip() override { st_.clip.reset(); }
    void IntersectClipRect(const TRect& rect) override;
    void ExcludeClipRect(const TRect& rect) override;
    void ClipToPath(const TPath& path, TClipMode mode) override;
    bool GetClipRegion(TRegion& out) const override;
    TRect ClipBox() const override;

    void MoveTo(TPoint p) override { st_.position = p; }
    TPoint CurrentPosition() const override { return st_.position; }

    void MeasureText(std::u16string_view text, std::vector<int32_t>& advances) const override;
    TCanvasTextMetrics TextMetrics() const override;

protected:
    // Everything Save and Restore cover. They copy the struct as a whole, so a field added here is
    // saved without further code, while one placed in the class beside it is not.
    struct TState {
        TPen pen;
        TBrush brush;
        TFontDesc font;
        TColor textColor = 0;
        TColor bkColor = 0xFFFFFF;
        TBkMode bkMode = TBkMode::Opaque;
        uint32_t textAlign = txaLeft | txaTop;
        TRop2 rop2 = TRop2::CopyPen;
        TFillMode fillMode = TFillMode::Alternate;
        TStretchMode stretchMode = TStretchMode::Smooth;
        int32_t charExtra = 0;
        TPoint position;
        TMatrix transform;
        std::optional<TRegion> clip; // device pixels; none = the whole surface
    };

    // Negative sizes become 0, which makes the unclipped region empty instead of inverted; a
    // resolution of 0 or less becomes 96.
    TStatefulCanvas(int32_t width, int32_t height, int32_t dpi)
        : width_(width > 0 ? width : 0)
        , height_(height > 0 ? height : 0)
        , dpi_(dpi > 0 ? dpi : 96)
    {
    }

    TPath ToDevice(const TPath& logical) const;
    // Needs an axis-aligned transform, because only two opposite corners are mapped. Under the
    // identity the rectangle comes back unchanged, with its edges not reordered.
    TRect ToDeviceRect(const TRect& logical) const;
    // The device rectangle limited to the clip.
    TRegion ClipOr(const TRect& deviceRect) const;
    // Answers a copy, so callers can change it freely and must store it in st_.clip for it to
    // count.
    TRegion CurrentClipOrAll() const;

    TState st_;
    // Level n is at index n - 1, and the size is the current depth.
    std::vector<TState> saved_;
    int32_t width_;
    int32_t height_;
    int32_t dpi_;
};

} // namespace vel
