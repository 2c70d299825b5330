/*
 * Connects the Format Palette commands to the palette and its panel. Registration binds each
 * command to a small handler; the four property commands all go to EditItem, which runs a dialog
 * through the panel and writes the result back on acceptance. Handlers that change the palette's
 * items finish in FormatPaletteChanged, which raises the shared changed flag and then has the
 * panel refill. Loading and applying an item are passed on to the functions that work with the
 * Format Brush.
 */
#include "commands/palette/FormatPaletteHandlers.h"

#include "commands/manager/CommandManager.h"
#include "commands/palette/FormatPaletteUse.h"
#include "document/styles/Style.h"
#include "formats/palette/FormatPalette.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"

#include <algorithm>

namespace vel {

namespace {

void EditItem(IFormatPalettePanel& panel, int id)
{
    // The item number is read once and used throughout, so the dialog's result goes to the item
    // that was highlighted when the command began.
    const int32_t item = panel.Highlighted();
    TFormatPalette& palette = FormatPalette();
    TStyle* style = palette.Item(item);
    if (!style)
        return;
    bool changed = false;
    {
        // The item shows that it is the one being edited while its dialog is open.
        const TPaletteEditScope editing(item);
        panel.Repaint();
        switch (id) {
        case cmPaletteFont: {
            // The dialog works on a copy, so Cancel leaves the item as it was.
            TCharFormat record = style->CharFormat;
            changed = panel.EditFont(record);
            if (changed)
                style->CharFormat = record;
            break;
        }
        case cmPaletteParagraph: {
            TParFormat record = style->ParFormat;
            changed = panel.EditParagraph(record);
            if (changed) {
                // The style property is set back to the item's own number, whatever the dialog
                // left in the record.
                record.Set(ppStyle, item);
                style->ParFormat = record;
            }
            break;
        }
        case cmPaletteName: {
            const std::optional<std::u16string> name = panel.AskName(item);
            changed = name.has_value();
            if (changed)
                palette.Rename(item, *name);
            break;
        }
        case cmPaletteHotKey: {
            THotKey key = style->HotKey;
            const std::string owner = FormatText("Format Palette item (%s)", Utf16ToUtf8(style->Name));
            changed = panel.EditHotKey(key, owner);
            // Each pass clears the key of the holder it found, so the next search moves on. If
            // item 5 holds the key now given to item 2, item 5 loses it first. Key 0 means no key
            // and may be shared, so it skips the loop.
            if (changed) {
                // The key belongs to one item only.
                for (int32_t other = palette.FindByHotKey(key); key != 0 && other > 0 && other != item;
                     other = palette.FindByHotKey(key))
                    palette.Item(other)->HotKey = 0;
                style = palette.Item(item);
                style->HotKey = key;
            }
            break;
        }
        default:
            break;
        }
    }
    // Runs after the editing scope has closed, on Cancel too, so the item is drawn without its
    // editing mark.
    panel.Repaint();
    if (changed) {
        palette.SetModified();
        FormatPaletteChanged(panel, item);
    }
}

} // namespace

void FormatPaletteChanged(IFormatPalettePanel& panel, int32_t select)
{
    RaiseFormatPaletteChanged();
    panel.Changed(select);
}

void RegisterFormatPaletteHandlers(TCommandManager& commands, IFormatPalettePanel& palettePanel)
{
    const TRegistrarScope scope(commands, TRegistrar::FormatPalette);
    // The handlers run long after this function returns, so they capture these pointers by value.
    TCommandManager* manager = &commands;
    IFormatPalettePanel* panel = &palettePanel;
    // The Format Picker: the next click in a document adds the format there to the palette.
    commands.RegisterHandler(cmPickNewFormatFromDocument,
        [manager](int) { manager->toolMode = manager->toolMode == tmPickFormat ? tmNone : tmPickFormat; });
    commands.RegisterHandler(
        cmAddNewFormat, [panel](int) { FormatPaletteChanged(*panel, FormatPalette().Add(nullptr)); });
    commands.RegisterHandler(cmEditPropertiesOfHighlightedFormat, [panel](int) { panel->PopEditMenu(); });
    // One handler serves the whole id range and passes on the id that was run; an id EditItem does
    // not know changes nothing.
    commands.RegisterHandler(cmPaletteFont, cmPaletteHotKey, [panel](int id) { EditItem(*panel, id); });
    commands.RegisterHandler(cmDeleteFormatHighlightedAbove, [panel](int) {
        const int32_t item = panel->Highlighted();
        if (item <= 0 || !AskYesNo("Are you sure that you want to delete the highlighted format?"))
            return;
        FormatPalette().Delete(item);
        // The highlight stays at the same position or moves to the new last item. Deleting item 5
        // of 5 selects 4, while deleting 2 of 5 selects 2, now the following item. An emptied
        // palette gives 0, which highlights nothing.
        FormatPaletteChanged(*panel, std::min(item, FormatPalette().Count()));
    });
    commands.RegisterHandler(cmRestoreDefaultFormatPalette, [panel](int) {
        if (!AskYesNo("Are you sure that you want to restore the default Format Palette?"))
            return;
        FormatPalette().LoadDefault();
        FormatPaletteChanged(*panel, 1);
    });
    commands.RegisterHandler(cmLoadPaletteFormat, [manager, panel](int) {
        // With the brush already on, the command runs cmFormatBrush and loads nothing, so it works
        // as a switch.
        if (manager->toolMode == tmFormatBrush) {
            manager->Execute(cmFormatBrush);
            return;
        }
        LoadFormatPaletteEntryIntoBrush(panel->Highlighted());
        RaiseCopiedFormatChanged();
    });
    commands.RegisterHandler(
        cmApplyPaletteFormat, [panel](int) { ApplyFormatPaletteEntry(panel->Highlighted()); });
}

} // namespace vel
