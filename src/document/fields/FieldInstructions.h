// Field instruction texts: the keyword of a field followed by its arguments and switches, in the
// syntax documents share with other word processors ("HYPERLINK "x" \l "y"", "TOC \o "1-3" \h").
// This is the one place where instructions are taken apart and put together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct TTOC_Options {
    std::u16string Styles; // \t: "name,level,name,level..."
    uint8_t Levels = 3;
    uint8_t UseOutline = 1;
    uint8_t PageNumbers = 1;
    uint8_t RightAlignGiven = 0;
    uint8_t RightAlignKind = 0; // 0..3
    uint8_t ShowTitle = 0;
    uint8_t UpdateExisting = 0;
    std::u16string Bookmark; // \b
    std::u16string Title; // \e
    std::u16string FormatsFrom;
};

struct TXEOptions {
    std::u16string Entry;
    std::u16string SeeText; // \t
    std::u16string Bookmark; // \r
    uint8_t Bold = 0; // \b
    uint8_t Italic = 0; // \i
    std::u16string EntryType; // \f
};

struct TIndexOptions {
    int32_t Columns = 0;
    uint8_t RunIn = 0; // \r
    uint8_t TabSeparator = 0; // \e with a tab or an empty argument
    uint8_t TabLeader = 1; // from the digit of \y1..\y9, less 1
    uint8_t Headings = 0; // \h
    int32_t Language = 0; // \z, else the default language
    std::u16string EntryType; // \f
    std::u16string Bookmark; // \b
};

// The arguments after the keyword, with quotes removed and escapes resolved. Switches are arguments
// of two characters starting with a backslash ("\h").
std::vector<std::u16string> SplitFieldInstruction(std::u16string_view instruction);

// The text with a backslash before every double quote (straight or curly) and backslash, ready to be
// quoted.
std::u16string EscapeFieldArgument(std::u16string_view text);

// True for a switch argument such as "\l" (compared case-sensitively by the parsers).
bool IsFieldSwitch(std::u16string_view argument);

void ParseHyperlinkInstruction(std::u16string_view instruction, std::u16string& address,
    std::u16string& location, std::u16string* screenTip);
std::u16string BuildHyperlinkInstruction(
    std::u16string_view address, std::u16string_view location, std::u16string_view screenTip);
// address + "#" + location when there is a location.
void AppendLinkLocation(std::u16string& address, std::u16string_view location);

void ParseTocInstruction(std::u16string_view instruction, TTOC_Options& options);
std::u16string BuildTocInstruction(const TTOC_Options& options);

void ParseXEInstruction(std::u16string_view instruction, TXEOptions& options);
void ParseIndexInstruction(std::u16string_view instruction, TIndexOptions& options);
// The INDEX instruction of the options: \r run-in, \c columns (above 1), \h with a letter heading,
// \e with a tab when numbers stand after a tab, \y with the leader (1-based) for right-aligned
// numbers, \z language, \b bookmark and \f entry type. Every argument is quoted and escaped, so a
// bookmark name or identifier with blanks or quotes reads back whole.
std::u16string BuildIndexInstruction(const TIndexOptions& options);

// The number style (0 arabic, 1 lower letters, 2 upper letters, 3 lower Roman, 4 upper Roman) of the
// first switch word found, else the default (255 counts as 0).
int GetNumberSwitch(std::u16string_view instruction, int defaultStyle);
// The argument of the last \@ switch, empty without one.
std::u16string GetDateFormatSwitch(std::u16string_view instruction);

// The character code of a SYMBOL instruction and its \f font name.
int32_t ParseSymbolInstruction(std::u16string_view instruction, std::u16string& fontName);
std::u16string BuildSymbolInstruction(int32_t code, std::u16string_view fontName);

// The bookmark or mark name and the switches of PAGEREF and NOTEREF.
void ParsePageRefInstruction(
    std::u16string_view instruction, bool& hyperlink, bool& relative, std::u16string& bookmark);
void ParseNoteRefInstruction(
    std::u16string_view instruction, bool& hyperlink, bool& noteFormat, std::u16string& markName);

// A field nested in an instruction ("IF { PAGE } = 1 ...") is kept inside the instruction between
// these characters: its own instruction, the separator, the result it showed last, the end. They are
// the characters that frame a field in the text of Word binary files.
inline constexpr char16_t kNestedFieldBegin = 0x13;
inline constexpr char16_t kNestedFieldSeparator = 0x14;
inline constexpr char16_t kNestedFieldEnd = 0x15;

struct TNestedField {
    std::u16string Instruction; // may hold nested fields of its own
    std::u16string Result;
};

// Reads the nested field whose begin character stands at `at`; returns the position after its end
// character (the text's end when the end is missing, as in a truncated instruction).
size_t ReadNestedField(std::u16string_view text, size_t at, TNestedField& field);

// The instruction with each nested field replaced by the result it showed last: what a format that
// keeps no nesting can store.
std::u16string FlattenNestedFields(std::u16string_view instruction);

} // namespace vel
