// TShapeProps: a shape's drawing properties as sorted (property id, value) pairs, plus its name,
// natural size, scale, wrapping and position settings.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

inline constexpr int32_t kPropAbsent = int32_t(0x80000000u);

// Property ids used by the code.
enum TShapePropId : int32_t {
    spShapeType = 1,
    spLockAspectRatio = 120,
    spPib = 260,
    spFillColor = 385,
    spFilled = 443,
    spLine = 508,
    spDescription = 897,
    spWrapPolygonVertices = 899,
    spWrapDistLeft = 900,
    spWrapDistTop = 901,
    spWrapDistRight = 902,
    spWrapDistBottom = 903,
    spPosH = 911,
    spPosRelH = 912,
    spPosV = 913,
    spPosRelV = 914,
    spPctHR = 915,
    spAlignHR = 916,
    spHeightHR = 917,
    spWidthHR = 918,
    spLayoutInCell = 944,
    spStandardHR = 946,
    spNoShadeHR = 947,
    spHorizRule = 948,
    spBehindDocument = 954,
};

// Wrap kinds and sides.
enum TWrapKind : int32_t {
    wkInline = 0,
    wkTopBottom = 1,
    wkSquare = 2,
    wkNone = 3,
    wkTight = 4,
    wkThrough = 5
};
enum TWrapSide : int32_t { wsBoth = 0, wsLeft = 1, wsRight = 2, wsLargest = 3 };

using TPolygonPoint = std::pair<int32_t, int32_t>;

class TShapeProps {
public:
    bool HasProp(int32_t id) const;
    // The value, or the id's default when the pair is absent.
    int32_t GetProp(int32_t id) const;
    // A value equal to the default is stored as absent (except for the aspect-ratio lock and the
    // layout-in-cell flag, which are kept); storing kPropAbsent removes the pair.
    void SetProp(int32_t id, int32_t value);
    void RemoveProp(int32_t id);
    const std::vector<std::pair<int32_t, int32_t>>& Pairs() const { return pairs_; }

    void Assign(const TShapeProps& other) { *this = other; }
    bool Equals(const TShapeProps& other) const;
    bool operator==(const TShapeProps& other) const { return Equals(other); }

    // True when the polygon has at least three vertices and is not the default square.
    bool HasWrapPolygon() const;
    // One "{\sp{\sn name}{\sv value}}" group per pair whose id has an RTF name, in pair order.
    std::string SaveToRtfText() const;
    // Takes the properties of two texts of RTF shape-property groups (as SaveToRtfText writes them,
    // either may be empty): they are read as the picture properties of a small RTF document, and the
    // properties of its first shape are copied. False (nothing changed) when the texts give no shape.
    bool AssignFromRtf(std::string_view first, std::string_view second);

    std::u16string ShapeName;
    int32_t NaturalWidth = 0, NaturalHeight = 0; // twips at 100 %
    int32_t ScaleX = 100, ScaleY = 100;
    uint8_t FitToPage = 0;
    int32_t FitScale = 100;
    int32_t WrapKind = wkInline;
    int32_t WrapSide = wsBoth;
    std::vector<TPolygonPoint> WrapPolygon;
    int32_t ZOrder = 0;
    TRect PositionRect { kPropAbsent, kPropAbsent, kPropAbsent, kPropAbsent };

private:
    std::vector<std::pair<int32_t, int32_t>> pairs_;
};

// Turns the properties into those of a horizontal line: a rectangle, at least 30 twips high unless
// a positive height is set, filled, without outline, standard and without shade.
void SetHorizontalLineProps(TShapeProps& props);

// The default wrap polygon: the square (21600, 0), (21600, 21600), (0, 21600), (0, 0).
const std::vector<TPolygonPoint>& DefaultWrapPolygon();

} // namespace vel
