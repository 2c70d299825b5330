// The shape commands that open dialogs: Insert horizontal line (3590), Horizontal line format
// (15110), Select horizontal line (15115), Delete horizontal line (15120) and Picture format (15000).
// The dialogs are asked through the interfaces below, which the program's windows install; the edits are made
// here, each one undo step.
#pragma once

#include "document/pictures/ShapeProps.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vel {

class TCommandManager;
class TDoc;
class TPictureFormat;

// What the Horizontal Line dialog answers. The option and the default line act the moment the user
// picks them, so they come back on Cancel too; the command keeps them in the settings.
struct THorizontalLineAnswer {
    std::optional<TShapeProps> props; // the line chosen; nullopt on Cancel
    bool noDialog = false; // "Don't display this dialog..." as the dialog was left
    std::optional<std::string> defaultLine; // the new default line's property text, after "Default..."
};

class IHorizontalLineDialog {
public:
    virtual ~IHorizontalLineDialog() = default;
    // The Horizontal Line dialog on a line's properties; `available` is the text width (twips) the
    // line's width is a share of, `noDialog` the option's current state.
    virtual THorizontalLineAnswer HorizontalLine(const TShapeProps& props, int32_t available, bool noDialog)
        = 0;
};

class IPictureFormatDialog {
public:
    virtual ~IPictureFormatDialog() = default;
    // The Picture Format dialog on the working copy of the selected pictures' format; true on OK,
    // the copy then holding the user's choices.
    virtual bool PictureFormat(TPictureFormat& format) = 0;
};

// Selects the horizontal lines of the selected text, each as its own one-character range; false
// when the selection holds none.
bool SelectHorizontalLines(TDoc& doc);
// After a command made the pictures, lines or drop caps at the selection the selection: the caret
// goes to the first range unless it stands in one, and the view scrolls when all of it is out of view.
void FollowObjectSelection(TDoc& doc);

// The horizontal line commands. The dialog must outlive the manager's handlers.
void RegisterHorizontalLineHandlers(TCommandManager& commands, IHorizontalLineDialog& dialog);
// Picture format. The dialog must outlive the manager's handler.
void RegisterPictureFormatHandler(TCommandManager& commands, IPictureFormatDialog& dialog);

} // namespace vel
