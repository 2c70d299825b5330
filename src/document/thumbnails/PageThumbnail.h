// The miniature page that the page setup, section, column and header/footer dialogs show: paper,
// margins, text lines in columns, header and footer bars and the page-number position.
#pragma once

#include "document/pages/PageParams.h"
#include "document/pages/SectionFormat.h"
#include "platform/graphics/Canvas.h"

namespace vel {

// Page-number positions of the miniature.
enum class TThumbPageNumber : uint8_t { None, Left, Center, Right, Inside, Outside };

// What the header/footer settings ask the miniature to show.
struct TThumbHeaderFooter {
    bool header = false;
    bool footer = false;
    TThumbPageNumber pageNumber = TThumbPageNumber::None;
    bool pageNumberInHeader = false; // else in the footer
    bool frame = false; // a frame around the text area
};

struct TThumbnailMetrics {
    int32_t viewMargin = 8; // the page-view margin kept around the miniature, pixels
    int32_t baseUnit = 2; // the interface's base unit at the miniature's scale, pixels
};

// Draws the miniature into `rect` of the canvas: an off-screen picture of the rectangle's size,
// cleared with the canvas's brush colour, then copied in one block. Only the background is drawn
// when the page size or a margin is unset. With mirrored margins two facing pages are shown unless
// `singlePage` is set. Colours come from the colour manager's screen palette.
void DrawPageThumbnail(TCanvas& canvas, const TRect& rect, const TPageParams& page,
    const TSectionFormat& columns, const TThumbHeaderFooter& headerFooter, bool singlePage,
    const TThumbnailMetrics& metrics = {});

} // namespace vel
