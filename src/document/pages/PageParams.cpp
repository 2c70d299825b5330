/*
 * Fills, limits and compares the page setup record of a section. DefaultPageSetup and
 * ClearPageParams each overwrite the whole record, ClampPageSetup brings given values into range,
 * and SamePageSetup tells two setups apart. The functions work on the caller's records alone and
 * share no state.
 */
#include "document/pages/PageParams.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cstring>

namespace vel {

void DefaultPageSetup(TPageParams& params)
{
    std::memset(&params, 0, sizeof(params));
    params.PageWidth = 12240;
    params.PageHeight = 15840;
    params.LeftMargin = 1440;
    params.RightMargin = 1440;
    params.TopMargin = 1440;
    params.BottomMargin = 1440;
    params.HeaderDistance = 720;
    params.FooterDistance = 720;
    params.TextWidth = 12240 - 2 * 1440;
    params.LineNumberStart = 1;
}

void ClearPageParams(TPageParams& params)
{
    // The zeroing also covers the reserved bytes and LineNumberRestart, which is in neither list
    // below and so stays 0, the value of lnrEachPage.
    std::memset(&params, 0, sizeof(params));
    for (int32_t* field : { &params.PageWidth, &params.PageHeight, &params.TextHeightPx, &params.LeftMargin,
             &params.RightMargin, &params.TopMargin, &params.BottomMargin, &params.HeaderDistance,
             &params.FooterDistance, &params.PageWidthPx, &params.PageHeightPx, &params.LeftMarginPx,
             &params.RightMarginPx, &params.TopMarginPx, &params.BottomMarginPx, &params.PageWidthZoomPx,
             &params.PageHeightZoomPx, &params.LeftMarginAppliedPx, &params.RightMarginAppliedPx,
             &params.TopMarginZoomPx, &params.BottomMarginZoomPx, &params.TextWidth,
             &params.LineNumberCountBy, &params.LineNumberDistance, &params.LineNumberStart })
        *field = kUnset32;
    for (uint8_t* flag : { &params.PageFlag, &params.MirrorMargins, &params.FacingPages, &params.PageFlag2,
             &params.PageFlag3 })
        *flag = kUnsetByte;
}

void ClampPageSetup(TPageParams& params)
{
    params.PageWidth = std::clamp(params.PageWidth, kMinPageSide, kMaxPageSide);
    params.PageHeight = std::clamp(params.PageHeight, kMinPageSide, kMaxPageSide);
    // Both sides are at least 1440 now, so every upper limit below is positive.
    params.LeftMargin = std::clamp(params.LeftMargin, 0, params.PageWidth - kMinTextExtent);
    // The left margin is settled first and the right one gets what remains: on a page 12240 wide a
    // left margin of 20000 becomes 12060, which leaves 0 for the right margin and 180 twips of
    // text.
    params.RightMargin
        = std::clamp(params.RightMargin, 0, params.PageWidth - kMinTextExtent - params.LeftMargin);
    params.TopMargin = std::clamp(params.TopMargin, 0, params.PageHeight - kMinTextExtent);
    params.BottomMargin
        = std::clamp(params.BottomMargin, 0, params.PageHeight - kMinTextExtent - params.TopMargin);
    // On a page 15840 high both distances are held to at most 6336 twips.
    const int32_t maxDistance = MulDiv(params.PageHeight, 40, 100);
    params.HeaderDistance = std::clamp(params.HeaderDistance, 0, maxDistance);
    params.FooterDistance = std::clamp(params.FooterDistance, 0, maxDistance);
}

int32_t LineNumberDistanceOf(const TPageParams& params, int32_t columnCount)
{
    // Zero, negative and unset distances all fall through to the default below.
    if (params.LineNumberDistance > 0 && params.LineNumberDistance != kUnset32)
        return params.LineNumberDistance;
    return columnCount >= 2 ? 180 : 360;
}

bool SamePageSetup(const TPageParams& a, const TPageParams& b)
{
    // TextWidth is left out along with the pixel forms: it follows from the page width and the
    // margins, so a derived value not yet renewed does not make two setups differ.
    return a.PageWidth == b.PageWidth && a.PageHeight == b.PageHeight && a.PageFlag == b.PageFlag
        && a.LeftMargin == b.LeftMargin && a.RightMargin == b.RightMargin && a.TopMargin == b.TopMargin
        && a.BottomMargin == b.BottomMargin && a.HeaderDistance == b.HeaderDistance
        && a.FooterDistance == b.FooterDistance && a.MirrorMargins == b.MirrorMargins
        && a.FacingPages == b.FacingPages && a.PageFlag2 == b.PageFlag2 && a.PageFlag3 == b.PageFlag3
        && a.LineNumberCountBy == b.LineNumberCountBy && a.LineNumberDistance == b.LineNumberDistance
        && a.LineNumberStart == b.LineNumberStart && a.LineNumberRestart == b.LineNumberRestart;
}

} // namespace vel
