// The state of one HTML import, shared by the parts of the reader: the element tree, the style sheet
// and the stack of CSS declarations in force, the formats the import starts from, and what is being
// built (the current list, the current table and row, pictures fetched).
#pragma once

#include "document/model/CharFormat.h"
#include "document/tables/TableRow.h"
#include "formats/import/html/HtmlTree.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vel {

struct TDocLoadState;
class TDoc;
class TAutoList;

// The CSS properties the import understands, in the order of their ids.
enum THtmlCssProperty : int32_t {
    cpBackground = 0,
    cpBackgroundColor,
    cpBorder,
    cpBorderBottom,
    cpBorderBottomColor,
    cpBorderBottomStyle,
    cpBorderBottomWidth,
    cpBorderColor,
    cpBorderLeft,
    cpBorderLeftColor,
    cpBorderLeftStyle,
    cpBorderLeftWidth,
    cpBorderRight,
    cpBorderRightColor,
    cpBorderRightStyle,
    cpBorderRightWidth,
    cpBorderStyle,
    cpBorderTop,
    cpBorderTopColor,
    cpBorderTopStyle,
    cpBorderTopWidth,
    cpBorderWidth,
    cpColor,
    cpFloat,
    cpFont,
    cpFontFamily,
    cpFontSize,
    cpFontStyle,
    cpFontVariant,
    cpFontWeight,
    cpHeight,
    cpLineHeight,
    cpListStyle,
    cpListStyleType,
    cpMargin,
    cpMarginBottom,
    cpMarginLeft,
    cpMarginRight,
    cpMarginTop,
    cpPadding,
    cpPaddingBottom,
    cpPaddingLeft,
    cpPaddingRight,
    cpPaddingTop,
    cpQuotes,
    cpTextAlign,
    cpTextDecoration,
    cpTextDecorationColor,
    cpTextDecorationLine,
    cpTextDecorationStyle,
    cpTextIndent,
    cpTextTransform,
    cpVerticalAlign,
    cpWidth,
    kHtmlCssPropertyCount
};
static_assert(kHtmlCssPropertyCount == 54);

// The id of a property name (letters compared without regard to case), or -1.
int32_t HtmlCssPropertyId(std::string_view name);

struct THtmlCssEntry {
    std::u16string Value;
    int32_t Property = -1;
};

// A number with its unit, as CSS lengths are read.
enum THtmlUnit : uint8_t { huPercent = 0, huCm, huEm, huIn, huMm, huPc, huPt, huPx, huRem, huOther = 255 };
struct TCSS_NumAttrVal {
    bool Valid = false;
    uint8_t Unit = huOther;
    double Number = 0;
    std::string UnitText;
    int32_t Twips = kUnset32; // unset for percentages and unknown units
};

// Element flags.
enum : uint8_t { efBlock = 1, efIgnored = 2, efLineBreak = 4 };

// What the handler keeps about the element being converted.
struct THtmlElement {
    TXML* Node = nullptr;
    int32_t Tag = kHtmlTextTag;
    uint8_t Flags = 0;
    bool StartsParagraph = false;
    TCharFormat Format {}; // the size slot holds 1/1024 half-points while properties are applied
    int32_t Background = kAutoColor;
    int32_t Margins[4] = { kUnset32, kUnset32, kUnset32, kUnset32 }; // left, top, right, bottom (twips)
    int32_t Paddings[4] = { kUnset32, kUnset32, kUnset32, kUnset32 };
    std::vector<std::u16string> Quotes;
    int QuoteIndex = -1;
    size_t FirstCss = 0; // the element's own entries of the CSS stack: [FirstCss, LastCss)
    size_t LastCss = 0;

    bool Ignored() const { return (Flags & efIgnored) != 0; }
    bool IsBlock() const { return (Flags & efBlock) != 0; }
};

// A cell of a table being read: its spans and the width it asks for (twips, negative a percentage).
struct THtmlCell {
    int32_t ColSpan = 1;
    int32_t RowSpan = 1;
    int32_t Width = kUnset32;
};
struct THtmlRow {
    std::unique_ptr<TTableRow> Owned; // until the row ends and the document takes it
    TTableRow* Row = nullptr;
    std::vector<THtmlCell> Cells; // the counted cells
    THtmlCell Pending; // the cell being read
    // Set once the row lies two rows back and every one of its cells spans one column: Cells is
    // then given back, and the row has this many cells (a long table keeps no list per row).
    int32_t PlainCells = -1;
};
struct THtmlTable {
    std::deque<THtmlRow> Rows; // rows never move while the table is read
    int32_t Width = -100; // twips, negative a percentage
};

struct THtmlReadState {
    THtmlReadState(TDocLoadState& load, TDoc& doc);
    ~THtmlReadState();
    THtmlReadState(const THtmlReadState&) = delete;
    THtmlReadState& operator=(const THtmlReadState&) = delete;

    TDocLoadState& Load;
    TDoc& Doc;
    THtmlTagTable Tags;
    // The page being read while it is converted; null when the tree is read whole.
    THtmlStream* Stream = nullptr;

    // The style sheet: selectors and their declaration blocks, in the order of the rules.
    std::vector<std::string> Selectors;
    std::vector<std::u16string> Declarations;
    // The declarations of the element being converted and of its ancestors, outermost first.
    std::vector<THtmlCssEntry> Css;
    size_t CssCount = 0;
    // The elements being converted, outermost first.
    std::vector<const THtmlElement*> OpenElements;

    TCharFormat BaseChar {};
    int32_t BaseFont = 0;
    int32_t RootSize = 24; // half-points
    int32_t AvailableWidth = 12240;
    int32_t AvailableHeight = 15840;

    TAutoList* List = nullptr;
    int32_t ListDepth = -1;
    THtmlTable* Table = nullptr;
    THtmlRow* Row = nullptr;
    bool PreviousBlock = false;
    // The node pool is given back once it holds this many elements of converted table rows.
    size_t NodeReleaseAt = 65536;
    std::unordered_set<std::u16string> BookmarkNames;

    // Where pictures may come from: the address of the page (relative addresses are made absolute
    // against it), the folder local pictures must lie in (empty: none are read) and whether web
    // pictures may be downloaded.
    std::u16string SourceAddress;
    std::filesystem::path PictureFolder;
    bool FetchWebPictures = false;
    int32_t Downloads = 0;
    std::vector<std::filesystem::path> TempFiles;

    bool ParHasContent() const;
};

// The parts of the import (HtmlStyles.cpp, HtmlElements.cpp, HtmlTables.cpp, HtmlPictures.cpp).
void HtmlReadStyleSheet(THtmlReadState& state, std::u16string_view text);
void HtmlApplyStyleSheet(THtmlReadState& state, const THtmlElement& element);
void HtmlPushDeclarations(THtmlReadState& state, std::u16string_view text);
void HtmlPushProperty(THtmlReadState& state, int32_t property, std::u16string_view value);
void HtmlPushProperty(THtmlReadState& state, int32_t property, std::string_view value);
std::vector<std::string> HtmlSplitValues(std::string_view text);
bool HtmlParseNumber(std::string_view text, double& number);
void HtmlParseLength(
    const THtmlReadState& state, std::string_view text, TCSS_NumAttrVal& value, const THtmlElement& element);
void HtmlApplyLineHeight(THtmlReadState& state, std::string_view text);
void HtmlApplyCss(THtmlReadState& state, THtmlElement& element);
void HtmlEmitCharFormat(THtmlReadState& state, const THtmlElement& element);
// The 8-bit lower-case form of a CSS value (other characters become "?").
std::string HtmlCssText(std::u16string_view value);

void HtmlConvertElement(THtmlReadState& state, TXML* node);
void HtmlEndParagraph(THtmlReadState& state);
void HtmlEmitText(THtmlReadState& state, const THtmlElement& element, std::u16string_view text);

// Tables.
void HtmlStartTable(THtmlReadState& state);
void HtmlStartCell(THtmlReadState& state);
void HtmlStartRow(THtmlReadState& state);
void HtmlEndCell(THtmlReadState& state, const THtmlElement& element);
void HtmlEndTableRow(THtmlReadState& state);
void HtmlFinishTable(THtmlReadState& state, THtmlTable& table);
void HtmlSetSpan(THtmlReadState& state, bool rows, std::u16string_view value);
bool HtmlAddSpanContinuation(THtmlReadState& state);
void HtmlEndRow(THtmlReadState& state);
// The cell record being read (the slot after the row's counted cells), or null outside a row.
TCellFormat* HtmlCurrentCell(THtmlReadState& state);
THtmlCell* HtmlCurrentCellSpan(THtmlReadState& state);

// Pictures and rules.
void HtmlConvertPicture(THtmlReadState& state, const THtmlElement& element);
void HtmlConvertRule(THtmlReadState& state, const THtmlElement& element);

} // namespace vel
