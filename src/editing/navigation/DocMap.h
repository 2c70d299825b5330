// The document map's model: the headings of the main text as an outline, which branches are folded
// and which headings are selected (both kept on the paragraphs, so they survive rebuilding the list
// and moving text), and the edits the map offers: moving whole sections, changing heading levels,
// turning headings into body text, selecting or deleting sections, and the map as plain text.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TDoc;

inline constexpr const char16_t* kTextlessHeading = u"_textless heading_";
inline constexpr const char* kNoHeadingInDocument = "<No heading in document>";
// Flags of TPar kept by the map: a heading's branch folded in the map, a heading selected in it.
inline constexpr uint16_t kParMapCollapsed = 1 << 14;
inline constexpr uint16_t kParMapSelected = 1 << 15;
// Outline levels run 0-8; 9 is body text.
inline constexpr int32_t kBodyTextLevel = 9;

struct TDocMapItem {
    std::u16string Text;
    int32_t Par = 0;
    int32_t Level = 0;
    bool operator==(const TDocMapItem&) const = default;
};

// Every paragraph of the main text with an outline level up to `maxLevel`, in order.
std::vector<TDocMapItem> BuildDocMapItems(TDoc& doc, int32_t maxLevel);
// The items shown as rows: those not inside a folded branch.
std::vector<int32_t> VisibleDocMapRows(TDoc& doc, const std::vector<TDocMapItem>& items);
// Whether deeper items follow the item before the next one of its level or shallower (a fold box).
bool DocMapItemHasChildren(const std::vector<TDocMapItem>& items, size_t index);
// The item of the caret's heading: the last at or before the paragraph; -1 when none.
int32_t CurrentDocMapItem(const std::vector<TDocMapItem>& items, int32_t par);
// What the headings depend on besides the map's depth: the last undo step and the undo position, the
// paragraph count, the caret's paragraph and its length (typing that joins the last undo step still
// changes it). The map reads its headings again only when this changes.
using TDocMapStamp = std::array<int32_t, 5>;
TDocMapStamp DocMapStamp(const TDoc& doc);
// The text a heading's hover preview selects: the whole paragraph without its paragraph mark; none
// when the paragraph is gone.
std::optional<TTextRange> DocMapHeadingRange(const TDoc& doc, int32_t par);

bool IsMapCollapsed(const TDoc& doc, int32_t par);
void SetMapCollapsed(TDoc& doc, int32_t par, bool collapsed);
bool IsMapSelected(const TDoc& doc, int32_t par);
void SetMapSelected(TDoc& doc, int32_t par, bool selected);
void ClearMapSelection(TDoc& doc, const std::vector<TDocMapItem>& items);

// The headings an operation acts on: the selected ones and the descendants hidden under selected
// folded ones (or the caret's heading when nothing is selected), ascending.
std::vector<int32_t> DocMapTargetHeadings(TDoc& doc, const std::vector<TDocMapItem>& items, int32_t current);
// The paragraph after a heading's body: the next listed heading, built-in heading paragraph or the
// end of the main text.
int32_t DocMapBodyEnd(TDoc& doc, int32_t heading, int32_t maxLevel);

// Moves the headings with their bodies before paragraph `before` (the end of the main text when it
// is past the last listed heading), in one undoable "Drag & Drop" step. False, with no undo step,
// when the document would not change or the move is refused.
bool MoveDocMapSections(TDoc& doc, const std::vector<int32_t>& headings, int32_t before, int32_t maxLevel);
// Level changes: every heading's level by `delta`, staying within 0..maxLevel.
bool CanShiftDocMapLevels(TDoc& doc, const std::vector<int32_t>& headings, int32_t delta, int32_t maxLevel);
// One undo step of the kind; none when nothing changed.
bool ShiftDocMapLevels(TDoc& doc, const std::vector<int32_t>& headings, int32_t delta, uint8_t kind);
bool MakeDocMapBodyText(TDoc& doc, const std::vector<int32_t>& headings);
// The headings (with their bodies) as ranges.
TCompoundFragment DocMapSectionRanges(
    TDoc& doc, const std::vector<int32_t>& headings, bool withBodies, int32_t maxLevel);
void SelectDocMapSections(TDoc& doc, const std::vector<int32_t>& headings, bool withBodies, int32_t maxLevel);
void DeleteDocMapSections(TDoc& doc, const std::vector<int32_t>& headings, bool withBodies, int32_t maxLevel);
// The rows as lines, each indented by a tab per level; the notice when there are none.
std::string DocMapAsText(const std::vector<TDocMapItem>& items, const std::vector<int32_t>& rows);
// Moves the caret to the start of the heading and scrolls it into view.
void GoToDocMapHeading(TDoc& doc, int32_t par);

} // namespace vel
