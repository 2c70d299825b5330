// Using a Format Palette item in a document: applying it to the selection through the Format Brush's
// apply command, or loading it into the Format Brush. The panel, its list, the toolbar and the items'
// hot keys all come here.
#pragma once

#include <cstdint>

namespace vel {

// Stores the item's formats as the copied formats and lays them onto the selection through command
// 15550, keeping the selection.
void ApplyFormatPaletteEntry(int32_t index);
// Switches the Format Brush on (unless `switchOn` is false or it is on already) and loads the item's
// formats into it.
void LoadFormatPaletteEntryIntoBrush(int32_t index, bool switchOn = true);
// Whether the item is the Format Brush's current format (the brush is on and holds its formats).
bool IsFormatPaletteBrushEntry(int32_t index);
// A raised flag tells the palette's panel to refill (items added, removed, renamed or moved) or to
// repaint (the brush's formats changed); the panel takes and clears them.
bool TakeFormatPaletteChanged();
bool TakeCopiedFormatChanged();
void RaiseFormatPaletteChanged();
void RaiseCopiedFormatChanged();

} // namespace vel
