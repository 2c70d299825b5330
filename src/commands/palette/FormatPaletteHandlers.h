// The commands of the Format Palette panel: pick a format from the document, add, edit (font,
// paragraph, name, hot key), delete and restore the palette's items, load the highlighted item into
// the Format Brush or apply it to the selection. The panel says which item is highlighted, shows the
// palette again after a change, and asks the user; the commands change the palette.
#pragma once

#include "commands/hotkeys/HotKeyValue.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vel {

class TCommandManager;

class IFormatPalettePanel {
public:
    virtual ~IFormatPalettePanel() = default;
    // The highlighted item (1-based): the panel's, or the first item when the panel was never made.
    virtual int32_t Highlighted() const = 0;
    // The palette changed: the panel refills, highlighting `select` when positive.
    virtual void Changed(int32_t select) = 0;
    // An item's look changed (it began or ended being edited): the panel draws its items again.
    virtual void Repaint() = 0;
    // The menu of the item's properties (its items run the edit commands).
    virtual void PopEditMenu() = 0;
    // The dialogs that edit an item: the font and paragraph formats (values left unset allowed), the
    // name (checked against the palette's other names), the hot key. False or nothing on Cancel.
    virtual bool EditFont(TCharFormat& record) = 0;
    virtual bool EditParagraph(TParFormat& record) = 0;
    virtual std::optional<std::u16string> AskName(int32_t item) = 0;
    virtual bool EditHotKey(THotKey& key, const std::string& ownerName) = 0;
};

// The palette changed: the panel (and the toolbar) show it again, highlighting `select` when positive.
void FormatPaletteChanged(IFormatPalettePanel& panel, int32_t select);

// The panel must outlive the manager's handlers.
void RegisterFormatPaletteHandlers(TCommandManager& commands, IFormatPalettePanel& panel);

} // namespace vel
