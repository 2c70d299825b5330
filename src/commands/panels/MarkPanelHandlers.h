// The commands of the control board's Bookmarks and Index panels: go to the highlighted mark, rename
// a bookmark (with the hyperlinks that pointed at its old name), modify an index entry, delete the
// chosen marks, link the selection to a bookmark. The panels tell the commands what the user
// highlighted and chose, and ask the user for a new name or entry; the commands do the rest.
#pragma once

#include "commands/panels/BoardPanels.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;
class TField;

// A panel that lists marks of the active document. When the panel has not been made, or shows
// another document, it has nothing highlighted or chosen.
class IMarkListPanel {
public:
    virtual ~IMarkListPanel() = default;
    // True once the panel has been made.
    virtual bool Exists() const = 0;
    // The highlighted mark (the current row), the chosen ones (the selected rows, else the current
    // one), and the current row.
    virtual TField* Highlighted() const = 0;
    virtual std::vector<TField*> Chosen() const = 0;
    virtual int CurrentRow() const = 0;
    // Brings the rows up to date with the active document.
    virtual void Refresh() = 0;
};

class IBookmarkPanel : public IMarkListPanel {
public:
    // The Rename bookmark prompt, filled with `name`; `valid` checks the name on OK (and reports why
    // it refuses one). Nothing on Cancel.
    virtual std::optional<std::u16string> AskNewBookmarkName(
        const std::u16string& name, const std::function<bool(const std::u16string&)>& valid)
        = 0;
};

class IIndexPanel : public IMarkListPanel {
public:
    // The Modify index entry dialog on `instruction` (an XE instruction); the new instruction, or
    // nothing on Cancel.
    virtual std::optional<std::u16string> AskIndexEntry(TDoc& doc, const std::u16string& instruction) = 0;
};

// The rename prompt's check of a new name for `bookmark`: blank, reserved, badly formed names are
// refused with their messages; another bookmark's name is taken only when the user agrees that the
// other goes.
bool ValidateBookmarkName(TDoc& doc, const TField* bookmark, const std::u16string& name);

// Go to, rename, delete the highlighted bookmarks and link the selection to one. The panel must
// outlive the manager's handlers.
void RegisterBookmarkPanelHandlers(TCommandManager& commands, IBookmarkPanel& panel);
// Go to, modify and delete index entries; from a menu or a key with the panel not on show, the panel
// comes up on the board first to say what the command acts on.
void RegisterIndexPanelHandlers(TCommandManager& commands, IIndexPanel& panel, IBoardPanels& board);

} // namespace vel
