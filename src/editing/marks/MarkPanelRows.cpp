/*
 * Builds the rows of two panels from the document's mark lists and works out which row or mark to
 * highlight or select. The row builders take a snapshot: the texts are copied but the marks are
 * plain pointers, so rows have to be built again once marks are added or removed. The other
 * functions only return a choice and leave acting on it to the caller.
 */
#include "editing/marks/MarkPanelRows.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/Par.h"
#include "document/styles/BuiltInStyleNames.h"
#include "editing/marks/MarkList.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kGfBookmarksByName = 0x20000;
constexpr int32_t kGfIndexAlphabetical = 0x40000;

} // namespace

bool BookmarkPanelByName()
{
    return (GetConfigMan().General().flags & kGfBookmarksByName) != 0;
}

bool IndexPanelAlphabetical()
{
    return (GetConfigMan().General().flags & kGfIndexAlphabetical) != 0;
}

TMarkRows BookmarkPanelRows(TDoc& doc, bool byName)
{
    UpdateMarks(doc);
    TMarkRows rows;
    for (const auto& [name, mark] : GetBookmarkNames(doc, byName))
        rows.push_back({ name, mark });
    return rows;
}

TMarkRows IndexPanelRows(TDoc& doc, bool alphabetical)
{
    TMarkRows rows;
    for (TField* entry : UpdateIndexEntryList(doc, alphabetical))
        rows.push_back({ IndexEntryDisplayText(entry->Text), entry });
    return rows;
}

// A cross-reference takes the place of a page range when both are given. The entry Apple with
// bookmark r1 and bold gives Apple, a line break, then (page range - bookmark "r1", bold).
std::u16string IndexEntryDisplayText(const std::u16string& instruction)
{
    TXEOptions options;
    ParseXEInstruction(instruction, options);
    std::vector<std::u16string> details;
    if (!options.EntryType.empty())
        details.push_back(u"id: " + options.EntryType);
    if (!options.SeeText.empty())
        details.push_back(u"cross-reference: \"" + options.SeeText + u"\"");
    else if (!options.Bookmark.empty())
        details.push_back(u"page range - bookmark \"" + options.Bookmark + u"\"");
    if (options.Bold && options.Italic)
        details.push_back(u"bold & italic");
    else if (options.Bold)
        details.push_back(u"bold");
    else if (options.Italic)
        details.push_back(u"italic");
    std::u16string text = options.Entry;
    if (!details.empty()) {
        text += u"\n(";
        for (size_t i = 0; i < details.size(); ++i)
            text += (i ? u", " : u"") + details[i];
        text += u')';
    }
    return text;
}

int RowOfMark(const TMarkRows& rows, const TField* mark)
{
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Mark == mark)
            row = int(i);
    return row;
}

TField* BookmarkAtCaret(TDoc& doc)
{
    const auto& byLocation = GetBookmarkNames(doc, false);
    if (byLocation.empty())
        return nullptr;
    // The list runs in document order, so the last hit is the nearest. With starts at 3, 8 and 15,
    // a caret at 10 picks 8, and a caret at 1 leaves this first one picked.
    TField* pick = byLocation.front().second;
    for (const auto& [name, mark] : byLocation)
        if (ComparePositions(MarkRange(doc, *mark).Start, doc.Caret) <= 0)
            pick = mark;
    return pick;
}

// With rows starting at 30, 5 and 12, a caret at 20 gives row 2, the nearest start before it; a
// caret at 2 has none before it and gives row 1. Rows must have non-null marks.
int IndexRowAtCaret(TDoc& doc, const TMarkRows& rows)
{
    auto start = [&](int row) { return MarkRange(doc, *rows[size_t(row)].Mark).Start; };
    int current = -1;
    int after = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (ComparePositions(start(i), doc.Caret) <= 0) {
            if (current < 0 || ComparePositions(start(current), start(i)) <= 0)
                current = i;
        } else if (after < 0 || ComparePositions(start(i), start(after)) < 0) {
            after = i;
        }
    }
    return current >= 0 ? current : after;
}

// With rows Apple, Banana and Bark, "ba" and then "r" gives "bar" and row 2. A further "a" matches
// nothing as "bara", so the text becomes "a" and the row 0.
TTypeAhead TypeAheadRow(
    const TMarkRows& rows, const std::u16string& typed, const std::u16string& key, int current)
{
    auto startsWith = [](const std::u16string& text, const std::u16string& prefix) {
        return FoldCase(text).starts_with(FoldCase(prefix));
    };
    auto firstMatch = [&](const std::u16string& prefix) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (startsWith(rows[i].Text, prefix))
                return int(i);
        return -1;
    };
    TTypeAhead result { -1, typed + key };
    int match = firstMatch(result.Typed);
    if (match < 0) {
        // Nothing continues the text: the search starts again with this character.
        result.Typed = key;
        match = firstMatch(result.Typed);
    }
    if (match < 0 || match == current)
        return result;
    // The highlight stays on a matching row even if an earlier one matches too: on Bark, typing
    // "b" does not jump back to Banana.
    if (current >= 0 && size_t(current) < rows.size() && startsWith(rows[size_t(current)].Text, result.Typed))
        return result;
    result.Row = match;
    return result;
}

// `rows` must still contain the chosen marks. With rows A, B, C, D, current 2 and C and D chosen,
// the forward search finds nothing and the backward one returns B. A negative current counts as 0,
// and one past the end searches back from the last row.
TField* MarkLeftAfterDeletion(
    const TMarkRows& rows, const std::vector<TField*>& chosen, int current, bool fromCurrent)
{
    current = std::max(0, current);
    auto left = [&](int row) { return std::ranges::find(chosen, rows[size_t(row)].Mark) == chosen.end(); };
    for (int row = fromCurrent ? current : current + 1; row < int(rows.size()); ++row)
        if (left(row))
            return rows[size_t(row)].Mark;
    for (int row = std::min(current, int(rows.size())) - 1; row >= 0; --row)
        if (left(row))
            return rows[size_t(row)].Mark;
    if (!fromCurrent && current < int(rows.size()) && left(current))
        return rows[size_t(current)].Mark;
    return nullptr;
}

std::optional<TTextRange> MarkPreviewRange(
    TDoc& doc, const TField& mark, const TTextPos& caret, bool alwaysWiden)
{
    TTextRange range = MarkRange(doc, mark);
    if (ComparePositions(range.Start, caret) == 0)
        return std::nullopt;
    // Widening stays within the paragraph. With a CharCount of 10, an empty mark at 4 gives 3-5,
    // one at 0 gives 0-1 and one at 9 gives 8-9.
    if (alwaysWiden || ComparePositions(range.Start, range.End) == 0) {
        if (range.Start.Offset > 0)
            --range.Start.Offset;
        if (const TPar* par = doc.ParAt(range.End.Par); par && range.End.Offset < par->CharCount - 1)
            ++range.End.Offset;
    }
    return range;
}

} // namespace vel
