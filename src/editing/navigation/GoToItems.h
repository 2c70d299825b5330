// The items the Go To window moves among: pages, sections, paragraphs, lines, footnotes, endnotes and
// tables, each numbered from 1 for the user, with the one holding the caret as the current item, and
// the number the user types (an item number, or a signed step back or forward from the current one)
// read with its bounds checked.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vel {

class TDoc;

enum TGoToType : int {
    gtPage = 0,
    gtSection = 1,
    gtParagraph = 2,
    gtLine = 3,
    gtBookmark = 4,
    gtFootnote = 5,
    gtEndnote = 6,
    gtTable = 7,
};
inline constexpr int kGoToTypeCount = 8;

// How many items of the type the document has (pages and lines after pagination to the end; 0 for
// bookmarks, which go by name).
int32_t GoToItemCount(TDoc& doc, int type);
// The zero-based index of the item holding the caret; -1 for notes when the caret is in none.
int32_t GoToCurrentItem(TDoc& doc, int type);
// Where the item of the zero-based index starts; nothing when there is no such item.
std::optional<TTextPos> GoToItemStart(TDoc& doc, int type, int32_t index);
// Moves the caret to the start of the item and scrolls it into view; false when there is none.
bool GoToItem(TDoc& doc, int type, int32_t index);

// The number box's text read as the target index: empty is the item after the current one; "n" item
// n; "-n" and "+n" n items back or forward, held to the first and last item. Nothing for a text that
// is not a number of 1 to `count` (a step may be larger: it is held at the ends).
std::optional<int32_t> ParseGoToNumber(const std::u16string& text, int32_t current, int32_t count);

} // namespace vel
