// Layout coordinates of a document and their conversion to and from twips.
//
// A document that is not laid out at its zoom measures in 1/16 twip; one laid out at its zoom
// measures in units of its zoom percentage (twips x zoom / 100). Negative values use a mirrored
// form, 1 - f(1 - v), so that a value converted there and back lands where it started on both sides
// of zero.
#pragma once

#include <cstdint>

namespace vel {

// The part of a document these conversions need. The document hands one out; no document (a
// default-constructed scale) means 1/16 units.
struct TLayoutScale {
    int32_t zoomPercent = 100; // the zoom in use
    int32_t appliedZoom = 100; // the copy made when the zoom was last set
    bool layoutAtZoom = false; // the document is laid out at its zoom
};

int32_t TwipsToLayout(int32_t v, const TLayoutScale& scale = {});
int32_t TwipsToLayoutAtAppliedZoom(int32_t v, const TLayoutScale& scale = {});
int32_t LayoutToTwips(int32_t v, const TLayoutScale& scale = {});
int32_t LayoutToTwipsAtAppliedZoom(int32_t v, const TLayoutScale& scale = {});

// Another name the layout code calls the scale-up step by.
inline int32_t ScaleToLayout(int32_t v, const TLayoutScale& scale = {})
{
    return TwipsToLayout(v, scale);
}

// v / 16 with a remainder of 8 or more rounding up (a label's width brought from 1/16 units to whole
// ones); a negative v gives 1 - f(1 - v), like the layout scale down.
int32_t DivideBy16(int32_t v);

} // namespace vel
