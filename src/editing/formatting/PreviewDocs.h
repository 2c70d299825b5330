// The private sample documents that format dialogs paint as their previews. Each is made from the
// dialog's record by the editing engine, as a document of the user would be, so the painted preview
// shows what the format will look like; the dialogs only paint them.
#pragma once

#include "document/borders/BorderSet.h"
#include "document/model/CharFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class TDoc;

// An empty sample document on a page of the size and equal margins (twips), to type a sample into.
std::unique_ptr<TDoc> MakeBlankPreviewDoc(int32_t width, int32_t height, int32_t margin);
// Types the text at the sample's caret (paragraph marks as "\r", line breaks as "\v").
void TypePreviewText(TDoc& doc, const std::u16string& text);
// Takes the whole text of a preview document away (its last paragraph mark stays).
void ClearPreviewText(TDoc& doc);
// Gives the whole main text of a sample the character format's set slots, through the executor, whose
// update after the edit lays the text out again and repaints it.
void FormatPreviewText(TDoc& doc, const TCharFormat& format);

// Seven underscores and three spaces on each side of a character preview's sample: the rules show
// the base line and the sample's size against the document's normal text.
inline constexpr int32_t kCharPreviewRuleLength = 10;

// One centred line on a page as wide as a page may be (so no sample wraps) and without margins: the
// sample between its rules, the sample formatted with `format` ("(Any)" highlight shown as none).
std::unique_ptr<TDoc> MakeCharFormatPreviewDoc(const std::u16string& sample, const TCharFormat& format);

// The Borders dialog's preview: two sample paragraphs that fill the page between its margins,
// bordered and shaded as the record says (unspecified sides shown without a line).
struct TBorderPreviewRecord {
    TBorderSet Borders {};
    int32_t Shading = -1; // colour, negative: none
    int32_t PageWidth = 0; // twips
    int32_t PageHeight = 0;
    int32_t Margin = 0; // each side, twips
    int32_t RowHeight = 0; // exact height of each paragraph, twips
};
std::unique_ptr<TDoc> MakeBorderPreviewDoc(const TBorderPreviewRecord& record);

// The Table Properties dialog's border picture: a table of one or two rows and columns that stands
// for the chosen cells, filling the page between its margins, with the six border parts (left, top,
// right, bottom, inside horizontal, inside vertical) on the edges they stand for. A part that is
// mixed or not determined (style negative) is drawn without a line.
struct TTableBorderPreviewRecord {
    std::array<TBorderSide, 6> Parts {};
    int32_t Rows = 1; // 1 or 2
    int32_t Columns = 1; // 1 or 2
    int32_t PageWidth = 0; // twips
    int32_t PageHeight = 0;
    int32_t Margin = 0; // each side, twips
};
std::unique_ptr<TDoc> MakeTableBorderPreviewDoc(const TTableBorderPreviewRecord& record);

} // namespace vel
