// The reference commands that open windows: Go to (4500, and 203600 with the kind of place), New
// bookmark (with its alias) and Table of contents / Modify table of contents. The windows are asked
// through IReferenceDialogs, which the program installs; the edits are made here, each one step.
#pragma once

#include "document/fields/FieldInstructions.h"

#include <optional>
#include <string>

namespace vel {

class TCommandManager;
class TDoc;
class TWorkDoc;

class IReferenceDialogs {
public:
    virtual ~IReferenceDialogs() = default;
    // Shows the modeless Go To window on the kind of place given (-1 keeps the one shown).
    virtual void GoTo(int type) = 0;
    // The New Bookmark prompt with a proposed name; `doc`'s bookmarks are checked against the name.
    // The name chosen, or nullopt on Cancel.
    virtual std::optional<std::u16string> BookmarkName(TDoc& doc, const std::u16string& proposed) = 0;
    // The Table of Contents dialog on the options shown, for `doc` (its styles and bookmarks); the
    // options chosen, or nullopt. When the options name a template to take the formats from, the
    // dialog leaves that template's document in `formats`.
    virtual std::optional<TTOC_Options> TableOfContents(
        TDoc& doc, const TTOC_Options& options, TWorkDoc& formats)
        = 0;
};

// New bookmark on the manager's target document: named by the prompt, at the first selected range
// (or the caret), then chosen in the bookmarks panel.
void RunNewBookmark(TCommandManager& commands, IReferenceDialogs& dialogs);
// Table of contents: a new table (whose choices become the default of the next one) or, with
// `modify`, the one at the caret rebuilt with the choices.
void RunTableOfContents(TCommandManager& commands, IReferenceDialogs& dialogs, bool modify);

// The dialogs must outlive the manager's handlers.
void RegisterReferenceDialogHandlers(TCommandManager& commands, IReferenceDialogs& dialogs);

} // namespace vel
