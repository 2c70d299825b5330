// Editing headers and footers in place: a page's header or footer is entered (made first, empty,
// when no section up to the page's has one for that kind of page), typed into like the body while
// the body is dimmed, kept right after edits, and left again with the caret back where it was.
// Page numbers typed into it are PAGE fields, so each page shows its own number.
#pragma once

#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <string>

namespace vel {

class TDoc;
class TField;
class TPage;

// The header slot (0 even, 1 odd, 4 first page) and footer slot (2, 3, 5) a laid-out page shows.
struct THeaderFooterSlots {
    int Header = 1;
    int Footer = 3;
};
THeaderFooterSlots SlotsOfPage(TDoc& doc, const TPage& page);

// Inserts an empty header or footer paragraph for the slot, in the built-in Header or Footer style,
// in front of the header and footer story, and returns its mark. Within an open undo step; no
// section holds it yet.
TField* InsertEmptyHeaderFooter(TDoc& doc, int slot);
// Enters the header (or footer) of a page, making it when the page has none; false when the page
// does not exist. Leaves the edited one first when another is being edited.
bool EnterHeaderFooter(TDoc& doc, int32_t page, bool footer);
// Starts editing a mark that one of the page's areas shows: its lines are laid out for the page,
// the caret goes to its start and the area is scrolled into view.
void EditHeaderFooter(TDoc& doc, TField* mark, int32_t page);
// Ends the editing: the caret goes back to where it stood in the body.
void LeaveHeaderFooter(TDoc& doc);
// Enters the header (or footer) of the caret's page, or of the page whose header or footer is
// being edited.
bool EnterHeaderFooterAtCaret(TDoc& doc, bool footer);
// View > Header & Footer: leaves when editing, else enters the header of the caret's page.
void ToggleHeaderFooterEditing(TDoc& doc);
// Switches from the edited header to the footer of the same page, or back; false when not editing.
bool SwitchHeaderFooter(TDoc& doc);
// Edits the header (or footer) shown on the nearest page before or after the edited one that
// shows a different one, or the same one as the first pages of another section; the walk stops
// at either end of the document and then nothing changes (false).
bool ShowAdjacentHeaderFooter(TDoc& doc, bool forward);
// Hides (or shows again) the body while a header or footer is edited.
void ToggleDocumentTextHidden(TDoc& doc);
// Scrolls the edited area, with a margin of the smaller of 50 pixels and an eighth of the window
// above and below it, into view.
void ScrollHeaderFooterIntoView(TDoc& doc);
// Inserts a PAGE field at the caret (in the edited header or footer, or in the body), one undo
// step; false in a read-only document.
bool InsertPageNumberField(TDoc& doc);

// Whether a point (document pixels) lies in a page's header (1) or footer (2) area: the band above
// the body's top or below its bottom; 0 elsewhere. `page` receives the page's index.
int HeaderFooterAreaAt(TDoc& doc, int32_t x, int32_t y, int32_t& page);

// The record of dcMakeHeaderFooter: the header or footer slot of the section to give an empty one.
struct TMakeHeaderFooterArgs {
    int32_t Slot = 0;
};
template <> struct TCommandArgsOf<dcMakeHeaderFooter> {
    using Type = TMakeHeaderFooterArgs;
};
// The record of dcInsertPreparedField: a field the caller prepared (its type and instruction; the
// caller keeps it).
struct TInsertPreparedFieldArgs {
    const TField* Field = nullptr;
};
template <> struct TCommandArgsOf<dcInsertPreparedField> {
    using Type = TInsertPreparedFieldArgs;
};
// The record of dcInsertFieldOfCode: the field type and the arguments after the field's keyword (or
// null).
struct TInsertFieldOfCodeArgs {
    uint8_t Type = 0;
    const std::u16string* Arguments = nullptr;
};
template <> struct TCommandArgsOf<dcInsertFieldOfCode> {
    using Type = TInsertFieldOfCodeArgs;
};

void RegisterHeaderFooterCommands();

} // namespace vel
