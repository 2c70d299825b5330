// Routines every reader shares: appending characters and special characters to the paragraph being
// read, starting a new paragraph, and closing the marks still open at the end of the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct TDocLoadState;
struct TCellFormat;
class TDoc;
class TPar;
class TField;
class TShape;
class TSection;

// Appends text units (the caller has kept control characters out) to the current paragraph.
void LoadAppendText(TDocLoadState& state, std::u16string_view text);
void LoadAppendChar(TDocLoadState& state, char16_t c);
// Appends special character n (code 23).
void LoadAppendSpecialChar(TDocLoadState& state, uint8_t n);
// Appends text, turning each unit that has a special meaning (tab, no-break space, soft hyphen ...)
// into its special character and dropping other control characters.
void LoadAppendMappedText(TDocLoadState& state, std::u16string_view text);
// The same for text in a single-byte code page, each byte standing for the unit `table` gives it;
// the units are written straight into the paragraph. `asciiKept` says that the table gives each byte
// from 0x20 to 0x7F its own value, so that runs of those bytes are widened without looking them up.
void LoadAppendCodePageText(TDocLoadState& state, const uint8_t* bytes, size_t count,
    const std::array<char16_t, 256>& table, bool asciiKept = false);
// A new paragraph with the current paragraph's format at the end of the story being read (the main
// story unless a note, header or footer is being read); it becomes current.
TPar* LoadStartParagraph(TDocLoadState& state);
// The number of paragraphs of the story being read, and the paragraph before the current one in it
// (null when the current paragraph is the story's first).
int32_t LoadStoryParCount(const TDocLoadState& state);
// The paragraph of that index in the story being read; null past its ends.
TPar* LoadStoryPar(TDocLoadState& state, int32_t index);
TPar* LoadPreviousPar(TDocLoadState& state);
// True when the current paragraph's leading codes (before any character) hold the mark's start code.
bool ParOpensMark(const TDocLoadState& state, const TField& mark);
// Appends a mark-end code for every mark still open, last to first, and empties the list.
void CloseOpenMarks(TDocLoadState& state);
// Starts a field at the end of the current paragraph: the instruction is trimmed and cleaned of
// control characters, begins with its type's keyword in capitals, and foreign switch words become
// English. Type 255 takes the type from the instruction's first word. No field is started (null) for
// an empty instruction, an unknown keyword, or an index entry or table of contents in a header or
// footer; the caller then keeps the field's result as plain text.
inline constexpr int kFieldTypeFromKeyword = 255;
TField* BeginField(TDocLoadState& state, std::u16string instruction, int fieldType, bool inHeaderFooter);
// The same, except that a field whose instruction is blank is kept as the empty field the user
// inserts (Ctrl+F9): type 0 with no instruction yet. Readers call it for a field group that holds an
// instruction part, however blank.
TField* BeginFieldOrEmpty(
    TDocLoadState& state, std::u16string instruction, int fieldType, bool inHeaderFooter);
// A character-style toggle operand stored into an 8-bit paragraph property: 129 becomes 127.
inline int32_t ToggleToParValue(int32_t value)
{
    return value == 129 ? 127 : value;
}
// A table cell's record as readers start it: everything 0, then the right edge and the four margins
// unset, background and border colours automatic, pattern colour unset, shading not set (-1), and the
// record's last word 1.
void InitCellDefaults(TCellFormat& cell);
// 0 becomes the default language, a primary language 1-255 its main form (sublanguage 1), full ids
// stay, others become kLanguageNone.
int32_t NormalizeLanguageId(int32_t n);
// Every "/" becomes a backslash, then every doubled backslash a single one.
std::u16string NormalizeRelativePath(std::u16string path);
// The header or footer slot of a section: 0 even header, 1 header, 2 even footer, 3 footer,
// 4 first-page header, 5 first-page footer.
TField*& HeaderFooterSlot(TSection& section, int slot);
// Removes the last entry of a mark from a list of marks (the open marks, the marks to delete).
void EraseMarkFrom(std::vector<TField*>& list, const TField* mark);
// A bookmark name as names are compared: ASCII letters in capitals.
std::u16string FoldBookmarkName(std::u16string_view name);
// Where the formatting codes that stand just before byte offset `end` of a paragraph begin. A note
// reference starts there, so that it takes in the style that formats its number: the pass that turns
// runs in the note-reference styles into marks then finds the reference just before the styled run.
size_t FormatCodesStart(const TPar& par, size_t end);
// Appends the mark codes of a paragraph that is dropped to the end of another, so no mark loses an
// end.
void KeepMarkCodes(const TPar& dropped, TPar& into);
// Encloses what the paragraph holds so far in a drop-cap mark (kind 1 dropped, 2 in the margin)
// with its settings; an exact line height of the paragraph is kept with them.
TField* MakeDropCapMark(TDoc& doc, TPar& par, int32_t kind, int32_t lines, int32_t distance);
// Gives a picture shape the natural size of its decoded picture (15 twips a pixel, each side at
// most `maxTwips`); false when the picture cannot be decoded or has no size.
bool TakeNaturalPictureSize(TShape& shape, int32_t maxTwips);

} // namespace vel
