// The geometry of one text column of a section, and the fitting of individually sized columns to
// the text width.
#pragma once

#include "document/pages/PageParams.h"
#include "document/pages/SectionFormat.h"

#include <cstdint>

namespace vel {

// Lengths in twips from the text area's left edge. Left and Right are the column's extent for hit
// testing and the rulers: half of the gap on each side belongs to the column.
struct TColumnGeometry {
    int32_t X;
    int32_t Width;
    int32_t Gap; // space after the column
    int32_t Left;
    int32_t Right;
};
static_assert(sizeof(TColumnGeometry) == 20);

// The geometry of column `index` (brought into the column range) of a section with two or more
// columns; a single column spans the whole text width.
void GetColumnGeometry(
    const TSectionFormat& format, const TPageParams& page, int32_t index, TColumnGeometry& out);

// Scales individually sized columns so that their widths and the spaces between them fill the text
// width exactly. Evenly spaced and single columns are left alone.
void FitColumnWidths(TSectionFormat& format, const TPageParams& page);

} // namespace vel
