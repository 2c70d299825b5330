// The list commands with dialogs: Format > List and the two list-format commands (the selection's list
// edited in the Bullets and Numbering dialog), Choose bullet symbol and picture, and Send bullet
// picture to clipboard. The dialogs are asked through IListDialogs, which the program's windows
// install; each change is applied here as one undo step.
#pragma once

#include "document/lists/AutoList.h"

#include <memory>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// What the Bullets and Numbering dialog is given and what it answers.
struct TListFormRequest {
    const TAutoList* List = nullptr; // the caller's list (null none)
    bool Mixed = false; // the selection holds several lists
    int32_t Level = 0;
    // Answers on OK: the chosen definition (null: no list), its level and the apply-to choice (0 the
    // selection or current paragraph, 1 the whole list).
    std::unique_ptr<TAutoList> Chosen;
    int ApplyTo = 0;
    // A style whose list format is edited (its name shows in the previews), or empty.
    std::u16string StyleName;
    // With a style: the lists other styles use, offered on the "Style-controlled list formats" tab.
    std::vector<TAutoList*> StyleLists;
    // With a style: in, the style's list when other styles share it; out, the list the style is
    // associated with (null: none, the style takes Chosen as a list of its own).
    TAutoList* Association = nullptr;
};

class IListDialogs {
public:
    virtual ~IListDialogs() = default;
    // The "List" dialog with its gallery and "Apply changes to" on `doc`'s selection; true on OK with
    // the answers in the request.
    virtual bool ListFormat(TListFormRequest& request, TDoc& doc) = 0;
    // Picks a bullet character for the level; true when one was chosen.
    virtual bool BulletSymbol(TListLevel& level) = 0;
    // Gives the level a picture bullet the user picks, loaded into `doc`; true when one was chosen.
    virtual bool BulletPicture(TListLevel& level, TDoc& doc) = 0;
    // Puts the level's bullet picture on the clipboard; false without one.
    virtual bool CopyBulletPicture(const TListLevel& level) = 0;
};

// The dialogs must outlive the manager's handlers.
void RegisterListDialogHandlers(TCommandManager& commands, IListDialogs& dialogs);

} // namespace vel
