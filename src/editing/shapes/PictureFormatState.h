// The working state of the Picture dialog: copies of the selected pictures' properties that the
// dialog's controls change together, the values the controls show for all of them at once (blank or
// grey where the pictures differ), and the one dcFormatShapes step that applies the changed copies.
#pragma once

#include "document/pictures/ShapeProps.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TShape;

// A value the selected pictures do not share.
inline constexpr int32_t kMixedValue = int32_t(0x80000000u);

// The seven wrapping-style tiles of the dialog, left to right.
enum TWrapTile : int {
    wtInline = 0,
    wtSquare,
    wtTight,
    wtThrough,
    wtTopBottom,
    wtBehind,
    wtInFront,
    wtCount,
    wtNone = -1
};
int32_t WrapKindOfTile(int tile);
// The tile a wrap kind shows (kind 3 is behind or in front of the text by fBehindDocument).
int TileOfWrap(int32_t kind, int32_t behind);

// What the controls show for all selected pictures; kMixedValue (or -1 for the property pairs and
// the check boxes) where they differ.
struct TPictureFormatView {
    int32_t WrapKind = wkInline;
    int Tile = wtInline;
    int32_t WrapSide = wsBoth;
    std::array<int32_t, 4> Distances {}; // left, top, right, bottom in twips; kMixedValue when mixed
    int32_t PosH = 0, PosRelH = 0, PosV = 0, PosRelV = 0; // -1 when mixed
    int32_t Left = 0, Top = 0; // offsets of floating pictures
    int32_t Width = 0, Height = 0; // displayed size in twips
    int32_t ScaleX = 100, ScaleY = 100;
    int32_t MaxWidth = 0, MaxHeight = 0;
    int Lock = 0; // 0, 1 or -1 (mixed)
    bool AnyInline = false;
    int Fit = 0; // zoom to fit page, for inline pictures: 0, 1 or -1
    std::u16string AltText;
};

class TPictureFormat {
public:
    // The pictures the dialog edits, the one at the caret first.
    TPictureFormat(TDoc& doc, std::vector<TShape*> shapes);

    TPictureFormatView View() const;
    // The "Info" text: kinds, data file size and pixel size, numbers grouped by `group`.
    std::u16string Info(const std::function<std::u16string(int64_t)>& group) const;

    void SetTile(int tile);
    void SetSide(int32_t side);
    void SetDistance(int side, int32_t twips);
    // posh 1-3 (left, centred, right); 0 switches to an absolute position that keeps the picture
    // where it stands, measured from the column.
    void SetAlignH(int32_t posh);
    void SetAlignV(int32_t posv);
    void SetRelH(int32_t code);
    void SetRelV(int32_t code);
    // The vertical position of every floating copy becomes absolute from the reference, keeping the
    // picture where it stands (Move with Text, Fix Position on Page).
    void MoveVerticalReference(int32_t code);
    void SetOffsetH(int32_t twips);
    void SetOffsetV(int32_t twips);
    void SetWidth(int32_t twips);
    void SetHeight(int32_t twips);
    void SetScaleX(int32_t percent);
    void SetScaleY(int32_t percent);
    void SetLock(bool locked);
    void SetFit(bool fit);
    void SetAltText(const std::u16string& text);

    // Applies the copies that differ from their pictures as one dcFormatShapes step; false when none
    // does.
    bool Apply();

    const std::vector<TShape*>& Shapes() const { return shapes_; }
    const std::vector<TShapeProps>& Props() const { return props_; }

private:
    void ComputeAspects();
    void SetWidthOf(size_t i, int32_t twips);
    void SetHeightOf(size_t i, int32_t twips);
    // Makes a floating copy's position absolute on the axes, from the references relH and relV
    // (-1: the copy's own), with offsets that keep the picture where it stands now; the document is
    // laid out until the anchor is.
    void ResolveOffsets(size_t i, bool horizontal, bool vertical, int32_t relH, int32_t relV);

    TDoc& doc_;
    std::vector<TShape*> shapes_;
    std::vector<TShapeProps> props_;
    std::vector<double> aspects_;
};

} // namespace vel
