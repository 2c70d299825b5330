// The list commands: attaching paragraphs to a list (levels taken from their indents, typed markers
// removed), detaching them, removing a whole list, starting a new list that looks like an old one,
// turning generated labels into typed text, stepping a level's label size and giving a list a new
// definition; and the queries they and the list panels share (a list's paragraphs, what its levels
// have in common, the list that new list paragraphs should continue).
#pragma once

#include "document/lists/AutoList.h"
#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "document/model/ParFormat.h"
#include "editing/executor/TypedCommands.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class TDoc;
class TStyleList;

// Which stories GetListParagraphs looks in.
enum TListStories : int {
    lsBeforeHeaders = 0, // the main text and the notes
    lsHeadersFooters = 3, // the header and footer story only
    lsAll = 4,
};

// The paragraphs whose list is `list`, in document order.
std::vector<int32_t> ListParagraphs(TDoc& doc, const TAutoList& list, int stories);
// The lists the document's paragraphs use, in order of first use (the lists panel's items).
std::vector<TAutoList*> ListsInUse(const TDoc& doc);
// One whole-paragraph range per paragraph of the list.
TFragmentPtr GetListParagraphs(TDoc& doc, const TAutoList& list, int stories);
// Per level, the paragraph format all of the list's paragraphs at that level share (style, list and
// level unset) and what the formats of their paragraph marks share beyond their text's.
void GetListLevelFormats(TDoc& doc, const TAutoList& list, std::array<TParFormat, kListLevelCount>& pars,
    std::array<TCharFormat, kListLevelCount>& chars);
// Whether every paragraph of the list (at the level, kUnset32 any) is selected or holds the caret.
bool IsListWithinSelection(TDoc& doc, const TAutoList& list, int32_t level);
bool IsListUsedByStyle(const TDoc& doc, const TAutoList& list);
// The lists the other styles of the sheet link (each once, in sheet order): a style may share one of
// them instead of having a list of its own.
std::vector<TAutoList*> ListsOfOtherStyles(const TStyleList& sheet, int32_t style);
// Both paragraphs exist, the first has a list and the second the same one.
bool InSameList(const TDoc& doc, int32_t a, int32_t b);
// An existing list equal to the definition that the paragraphs of the ranges (empty or null: the
// selection or the caret's paragraph) should continue; null when none qualifies.
TAutoList* FindListToContinue(TDoc& doc, const TAutoList& definition, const TCompoundFragment* ranges);
// Lists that arrived with inserted content and may continue a list next to them.
void AddPendingList(TDoc& doc, TAutoList* list);
// Joins each pending list's paragraphs to an equal neighbouring list, then forgets the pending lists.
void ContinuePendingLists(TDoc& doc);

// Before the list commands change the selection's paragraphs: when their style carries a list, asks
// whether to edit the style's list instead (and does so on Yes); false then, true otherwise.
bool CheckStyleListNumbering(TDoc& doc);
// Opens the list format of a style in the Bullets & Numbering dialog and applies the choice to the
// style (as an undoable style-sheet change).
void EditStyleList(TDoc& doc, int32_t style);

// Adds a list definition to the document as a step of the open operation; the list.
TAutoList* AddListInStep(TDoc& doc, std::unique_ptr<TAutoList> list);
// Applies a new list to the selection, the list joining the document in the same undo step.
void ApplyNewList(TDoc& doc, std::unique_ptr<TAutoList> list);

// The list definitions the Bullets, Numbering and Outline list commands apply when the text around
// has no list to continue (and AutoCorrect's typed lists start from): 0 bulleted, 1 numbered, 2
// multilevel.
std::unique_ptr<TAutoList> DefaultListDefinition(int kind);

// The workers (each records its steps in the open operation).
void ApplyList(TDoc& doc, TAutoList& list);
void ApplyListTo(TDoc& doc, TAutoList& list, const TCompoundFragment& ranges);
void RemoveListFormatting(TDoc& doc);
void RemoveList(TDoc& doc, TAutoList& list);
void RestartList(TDoc& doc, TAutoList& list);
void ConvertToManualList(TDoc& doc, TAutoList& list);
// The nearest list before the selection that the list can continue (another list numbered the same
// way, not a style's), or null.
TAutoList* ListToResume(const TDoc& doc, const TAutoList& list);
// Resume previous list: the list's paragraphs (the selected ones when several are selected) join the
// list ListToResume finds.
void ResumeList(TDoc& doc, TAutoList& list);
// True when some level's label size would change; the change is made only with `perform`.
bool ChangeListLabelSize(TDoc& doc, bool increase, bool perform);
void FormatAutoList(TDoc& doc, TAutoList& list, const TAutoList& definition);

// The label size a step gives (half-points, 8 to 144).
int32_t SteppedLabelSize(int32_t size, bool increase);

// The record of dcApplyList: the list to apply, or a new list (Added) that the document takes over
// in the same undo step and applies.
struct TApplyListArgs {
    TAutoList* List = nullptr;
    std::unique_ptr<TAutoList> Added = nullptr;
};
template <> struct TCommandArgsOf<dcApplyList> {
    using Type = TApplyListArgs;
};
template <> struct TCommandArgsOf<dcRemoveListFormatting> : TTakesNoArgs {
};
// The list dcRemoveList removes from the document and whose labels dcConvertToManualList turns into
// typed text.
struct TListArgs {
    TAutoList* List = nullptr;
};
template <> struct TCommandArgsOf<dcRemoveList> {
    using Type = TListArgs;
};
template <> struct TCommandArgsOf<dcConvertToManualList> {
    using Type = TListArgs;
};
// The record of dcRestartList: the list restarts, or with Resume continues the nearest earlier list
// numbered the same way.
struct TRestartListArgs {
    TAutoList* List = nullptr;
    bool Resume = false;
};
template <> struct TCommandArgsOf<dcRestartList> {
    using Type = TRestartListArgs;
};
// The record of dcChangeListLabelSize: larger or smaller.
struct TChangeListLabelSizeArgs {
    bool Larger = false;
};
template <> struct TCommandArgsOf<dcChangeListLabelSize> {
    using Type = TChangeListLabelSizeArgs;
};
// The record of dcFormatAutoList: the list takes a changed copy of its definition.
struct TFormatAutoListArgs {
    TAutoList* List = nullptr;
    const TAutoList* Definition = nullptr;
};
template <> struct TCommandArgsOf<dcFormatAutoList> {
    using Type = TFormatAutoListArgs;
};

// dcApplyList, dcRemoveListFormatting, dcRemoveList, dcRestartList, dcConvertToManualList,
// dcChangeListLabelSize, dcFormatAutoList.
void RegisterListEditCommands();

} // namespace vel
