// TPageParams: a section's page setup (paper, margins, header and footer distances and the pixel
// forms the view derives from them), with its defaults, the all-unset form that dialogs use to show
// values shared by several sections, and the limits applied to what the user or a file gives.
#pragma once

#include "document/model/CharFormat.h"

#include <cstddef>
#include <cstdint>

namespace vel {

// The unset marker of the record's byte fields.
inline constexpr uint8_t kUnsetByte = 0x80;

// Limits of a page side in twips (one inch to 22 inches).
inline constexpr int32_t kMinPageSide = 1440;
inline constexpr int32_t kMaxPageSide = 31680;
// The narrowest text area a margin may leave on the page.
inline constexpr int32_t kMinTextExtent = 180;

// 112 bytes, copied as a block inside TSection and compared field by field. Lengths are twips.
struct TPageParams {
    int32_t PageWidth;
    int32_t PageHeight;
    uint8_t PageFlag;
    uint8_t Reserved0[3];
    int32_t TextHeightPx; // height of the text area in pixels at 100 % (derived)
    int32_t LeftMargin;
    int32_t RightMargin;
    int32_t TopMargin;
    int32_t BottomMargin;
    int32_t HeaderDistance; // from the page top to the header
    int32_t FooterDistance; // from the page bottom to the footer
    uint8_t MirrorMargins; // facing pages with mirrored margins
    uint8_t FacingPages; // different headers and footers on odd and even pages
    uint8_t PageFlag2;
    uint8_t PageFlag3;
    // Pixel forms, derived whenever the zoom or the page setup changes.
    int32_t PageWidthPx;
    int32_t PageHeightPx;
    int32_t LeftMarginPx;
    int32_t RightMarginPx;
    int32_t TopMarginPx;
    int32_t BottomMarginPx;
    int32_t PageWidthZoomPx;
    int32_t PageHeightZoomPx;
    int32_t LeftMarginAppliedPx;
    int32_t RightMarginAppliedPx;
    int32_t TopMarginZoomPx;
    int32_t BottomMarginZoomPx;
    int32_t TextWidth; // page width less the left and right margins (derived)
    // Line numbering: every line is counted, numbers are shown on every count-by-th line (0 turns
    // numbering off), ending `distance` twips left of the text (0: the default distance); the first
    // line gets the start number, and counting restarts by LineNumberRestart.
    int32_t LineNumberCountBy;
    int32_t LineNumberDistance;
    int32_t LineNumberStart;
    uint8_t LineNumberRestart; // TLineNumberRestart
    uint8_t Reserved1[3];
};
static_assert(sizeof(TPageParams) == 112);
static_assert(offsetof(TPageParams, PageFlag) == 8);
static_assert(offsetof(TPageParams, TextHeightPx) == 12);
static_assert(offsetof(TPageParams, LeftMargin) == 16);
static_assert(offsetof(TPageParams, FooterDistance) == 36);
static_assert(offsetof(TPageParams, MirrorMargins) == 40);
static_assert(offsetof(TPageParams, PageWidthPx) == 44);
static_assert(offsetof(TPageParams, TextWidth) == 92);
static_assert(offsetof(TPageParams, LineNumberStart) == 104);
static_assert(offsetof(TPageParams, LineNumberRestart) == 108);

// When line numbering starts again at the section's start number.
enum TLineNumberRestart : uint8_t { lnrEachPage = 0, lnrEachSection = 1, lnrContinuous = 2 };

// The distance of line numbers from the text when a section gives none: narrower beside columns.
int32_t LineNumberDistanceOf(const TPageParams& params, int32_t columnCount);

// Zeroes the record and gives it the defaults of a US Letter page with one-inch margins.
void DefaultPageSetup(TPageParams& params);

// Every 32-bit field 0x80000000 and the five byte flags 0x80: the record a dialog fills with the
// values several sections share, differing values staying unset.
void ClearPageParams(TPageParams& params);

// Keeps a page setup usable: page sides 1440..31680, margins that leave at least 180 twips of text,
// header and footer distances within 40 % of the page height. The derived fields are left for the
// view to renew.
void ClampPageSetup(TPageParams& params);

// True when every named field (pixel forms excluded) of the two records is equal.
bool SamePageSetup(const TPageParams& a, const TPageParams& b);

} // namespace vel
