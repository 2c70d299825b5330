// Updating fields: each field's result computed anew from the document's state (properties, dates,
// pagination, sections, notes, bookmarks) and written between its codes. The update-fields command
// runs it over a range; layout and painting run it, without recording steps, for the fields of a
// header or footer laid out for one page, so that every page shows its own page number.
#pragma once

#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;
class TField;
struct TFieldTypeSet;

// The field types that an update computes.
TFieldTypeSet UpdatableFieldTypes();
// The field types whose results depend on pagination.
TFieldTypeSet PageFieldTypes();

// The clock of DATE and TIME fields: days since 1899-12-30 with the time as the fraction. The local
// time of the machine unless a test sets another (an empty function restores the machine's).
using TFieldClock = std::function<double()>;
void SetFieldClock(TFieldClock clock);
double FieldClockNow();

// The new result of one field; empty when the field's type is not one an update computes.
std::u16string EvaluateFieldResult(TDoc& doc, const TField& field);

// Updates every field of the given types that overlaps the range; steps are recorded in the open
// operation, when there is one. Results are computed first and written afterwards, so that no field
// sees another's new result. Answers the number of fields whose result changed.
int32_t UpdateFieldsInRange(TDoc& doc, const TTextRange& range, const TFieldTypeSet& types);
// The fields of those types that share at least one position with the range, in the order an update
// visits them (the reverse of the document's mark list). Found through the marks sorted by start, so
// that a header laid out for each page does not look through every mark of the document.
std::vector<TField*> FieldsOverlapping(TDoc& doc, const TTextRange& range, const TFieldTypeSet& types);

// Replaces the text of a field's result range (within one paragraph), taking the field's codes out
// first and putting them back around the new text. Steps go to the open operation, if any.
void ReplaceFieldResult(TDoc& doc, TField& field, const TTextRange& range, std::u16string_view text);

// The fields of a header or footer range evaluated for the page of that index, recording nothing.
void UpdatePageFields(TDoc& doc, int32_t pageIndex, const TTextRange& range);

class IPageFieldService;
// The page fields as layout and painting reach them (an engine service).
IPageFieldService& PageFieldService();

// The update-fields command (the range in A1 or the selection, the types in A2 or all updatable
// types).
// The record of dcUpdateFields: the fields of these types (null: every type an update may change) in
// the range (null: in the selected ranges, else at the caret).
struct TUpdateFieldsArgs {
    const TTextRange* Range = nullptr;
    const TFieldTypeSet* Types = nullptr;
};
template <> struct TCommandArgsOf<dcUpdateFields> {
    using Type = TUpdateFieldsArgs;
};

void RegisterFieldUpdateCommands();

} // namespace vel
