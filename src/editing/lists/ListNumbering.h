// List numbering: every listed paragraph's number computed from its list and level, its label text
// built from the level's template, and its label paragraph filled; the list number formats and the
// level samples that list previews show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class IListNumbering;
class TAutoList;
class TDoc;

// Set whenever renumbering changed a label; the list panels read and clear it to refresh themselves.
bool& ListsChanged();

// Recomputes every list label of the document and clears TModeFlag::ListsStale.
void RenumberLists(TDoc& doc);
// The list numbering as the document asks for it (an engine service).
IListNumbering& ListNumberingService();

// The text of a list number in a level's number format; formats 5-7 speak the language at the end of
// paragraph `par` (the default language when there is no such paragraph).
std::u16string FormatListNumber(const TDoc& doc, int32_t par, int32_t number, int32_t format);

// One placeholder of a level sample: its text and the level it stands for.
struct TListSamplePart {
    std::u16string Text;
    int Level = 0;
};
// The label a level shows when every level stands at its start number (list previews). With `parts`,
// each placeholder's text is added too, in the order the template is scanned (from its end).
std::u16string GetListLevelSample(
    const TDoc& doc, const TAutoList& list, int level, std::vector<TListSamplePart>* parts = nullptr);

// Copies of every list definition, for a dialog to edit.
std::vector<std::unique_ptr<TAutoList>> CopyAutoLists(const TDoc& doc);
// Puts edited copies back by index (TAutoList::Assign) and frees them; the lists are then stale.
void AssignAutoLists(TDoc& doc, std::vector<std::unique_ptr<TAutoList>> copies);

} // namespace vel
