// The Format Palette: the user's collection of named formats, each a character format and a
// paragraph format (usually a few slots set) with an optional hot key. It lives in the style sheet of
// a document that is never shown: style 0 is "Normal" (never listed), the items are styles 1..n, an
// item's name is the style's name, its key the style's hot key. The palette is read once per run from
// the settings ("FormatPalette" in General, the palette document as RTF) or, when that is missing or
// does not load, from the built-in palette; it is written back at every settings save while it holds
// changes.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

class TCanvas;
class TDoc;
class TLine;
class TSettingsStorage;
class TStyle;
class TStyleList;

// The longest name an item may have.
inline constexpr size_t kMaxPaletteNameLength = 255;

// How an item's sample is drawn (DrawEntry).
struct TPaletteEntryLook {
    // The item's hot key as text, shown in parentheses after the name; empty: none shown.
    std::u16string HotKeyText;
    // Where the highlight frame of a selected item lies inside the rectangle.
    int32_t Inset = 1;
    // The item holds the Format Brush's formats: a thick red frame.
    bool BrushFormat = false;
    bool Selected = false;
};

class TFormatPalette {
public:
    TFormatPalette();
    ~TFormatPalette();

    TDoc& Doc() { return *doc_; }
    TStyleList& Styles();
    // Items are numbered 1..Count() (their style numbers).
    int32_t Count() const;
    TStyle* Item(int32_t index);

    // Replaces the palette by the document read from the RTF text through the program's bounded
    // reader. Text that does not load leaves an empty palette and answers false.
    bool LoadFromRtf(std::string_view rtf);
    // The built-in palette; clears the modified flag.
    void LoadDefault();
    // The palette document as one line of RTF.
    std::string SaveToRtf();
    // Writes "FormatPalette" when the palette holds changes.
    void SaveToSettings(TSettingsStorage& store);

    bool Modified() const { return modified_; }
    void SetModified() { modified_ = true, default_ = false; }
    // Whether the palette is the built-in one, unchanged since it was loaded.
    bool IsDefault() const { return default_; }

    // Appends an item with all slots unset, then the set slots of `format` (null: a blank item),
    // named "Format N" with the first free N; its index.
    int32_t Add(const TCharFormat* format);
    void Delete(int32_t index);
    // Moves the item one place up (-1) or down (+1); false at either end.
    bool Move(int32_t index, int step);
    // Why `name` cannot be item `index`'s name; empty when it can.
    std::string CheckName(int32_t index, std::u16string_view name) const;
    void Rename(int32_t index, std::u16string_view name);
    // The item whose hot key is `key`, or -1.
    int32_t FindByHotKey(uint32_t key) const;

    // Whether the item holds the given brush formats: its character format equals the character
    // format and its paragraph format, style and list aside, equals the paragraph format.
    bool IsBrushFormat(int32_t index, const TCharFormat& charFormat, const TParFormat& parFormat);

    // The item whose properties are being edited (its font, paragraph, name or hot key), or 0. The
    // item is drawn framed in red meanwhile, as the brush's item is.
    int32_t EditedItem() const { return edited_; }
    void BeginEdit(int32_t index) { edited_ = Item(index) ? index : 0; }
    void EndEdit() { edited_ = 0; }

    // Items are drawn through the palette document: the item's name (and key) becomes the text of
    // its one paragraph, in the program's default font at 11 points overlaid with the item's set
    // character slots (a symbol font gives way to the default font, the size stays within 4 to 14
    // points) and the default paragraph format with the item's borders and shading; the program's
    // layout breaks it into lines and the line painter paints the first one.
    // The width in pixels the item's sample needs.
    int32_t MeasureEntry(int32_t index, std::u16string_view hotKeyText);
    // Paints the item into the rectangle of the canvas: the page colour, the sample's first line at 10
    // pixels from the left edge, centred vertically, a light frame, and the frames of the look (red
    // for the brush's or the edited item, blue for the selected one).
    void DrawEntry(int32_t index, TCanvas& canvas, const TRect& rect, const TPaletteEntryLook& look);

private:
    // Lays the item's sample out in the palette document; its first line, or null.
    TLine* LayOutEntry(int32_t index, std::u16string_view hotKeyText);
    // The document's text goes back to one empty paragraph (the palette is saved without a sample).
    void ClearSample();
    // The palette document's page: wide enough that a sample never wraps, at 100 %.
    void SetUpLayout();
    // Every item follows itself and carries its own number.
    void Renumber();
    std::unique_ptr<TDoc> doc_;
    bool modified_ = true;
    bool default_ = false;
    int32_t edited_ = 0;
};

// The program's palette, made and loaded on first use from the settings read at start-up.
TFormatPalette& FormatPalette();
// Whether the palette was made this run.
bool FormatPaletteExists();
// Frees the palette (teardown and tests; the next use reads the settings again).
void FreeFormatPalette();
// The settings save's part: the changed palette as RTF, or, when the palette was never used this
// run, the text that was read, so a palette nobody touched is kept as it was.
void SaveFormatPaletteSettings(TSettingsStorage& store);

// Marks an item of the program's palette as being edited for the scope (a palette freed meanwhile
// is left alone).
class TPaletteEditScope {
public:
    explicit TPaletteEditScope(int32_t index);
    ~TPaletteEditScope();
    TPaletteEditScope(const TPaletteEditScope&) = delete;
    TPaletteEditScope& operator=(const TPaletteEditScope&) = delete;

private:
    const TFormatPalette* palette_;
};

} // namespace vel
