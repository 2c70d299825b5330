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

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

class TDoc;
class TSettingsStorage;
class TStyle;
class TStyleList;

// The longest name an item may have.
inline constexpr size_t kMaxPaletteNameLength = 255;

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

private:
    // Every item follows itself and carries its own number.
    void Renumber();
    std::unique_ptr<TDoc> doc_;
    bool modified_ = true;
    bool default_ = false;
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

} // namespace vel
