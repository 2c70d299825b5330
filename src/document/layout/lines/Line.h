// TLine: one laid-out line of a paragraph (which characters it holds, the x of every character
// boundary, its metrics and its placement), the program-wide free list lines come from, and the
// snapshot of a line's placement that survives reformatting.
#pragma once

#include "document/model/CharFormatTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TPar;
class TField;
class TBox; // a layout box (box flow)

// Line flags.
enum TLineFlag : uint32_t {
    lfHyphenated = 0x1, // ends at an automatic hyphenation point; a hyphen is drawn after it
    lfPainting = 0x2, // being painted
    lfPageSizedObject = 0x4, // holds an inline object sized relative to the page
    lfRule = 0x8, // holds a horizontal rule
    lfNew = 0x10, // set on every new line and again when placed
    lfSectionMark = 0x20, // holds a section-break mark
    lfHighlight = 0x40, // some text has a highlight colour
    lfWrapPiece = 0x80, // placed beside floating objects
    lfFirstPiece = 0x100, // first piece of its row
    lfFirstRow = 0x200, // belongs to the paragraph's first row in wrap mode
    lfLastRow = 0x400, // belongs to the paragraph's last row in wrap mode
    lfOwnTop = 0x800, // starts a new row below a floating object; its Top is its own
    lfBeforeSectionMark = 0x1000,
    lfSectionMarkBeside = 0x2000,
    lfPageBreakAtEnd = 0x4000,
    lfZoomWidthsValid = 0x8000,
    lfDropCap = 0x10000,
};

// Placement flag bits a placement snapshot carries back.
inline constexpr uint32_t kPlacementFlagMask = 0xF80;

class TLine {
public:
    TLine() = default;
    // Detaches the line from its box (the box flow registers how) and frees its position table.
    ~TLine();
    TLine(const TLine&) = default;
    TLine& operator=(const TLine&) = default;

    int32_t StartX = 0;
    TPar* Par = nullptr;
    int32_t RightLimit = 0;
    TCharFormatHandle StartFormat = 0;
    int16_t Ascent = 0;
    int16_t SpacingAscent = 0;
    int16_t Descent = 0;
    int32_t ContentOffset = 0;
    int32_t ContentLength = 0;
    int32_t Height = 0;
    int32_t Top = 0;
    int32_t FirstChar = 0;
    int32_t CharCount = 0;
    TBox* Box = nullptr;
    int32_t Index = 0;
    int16_t BoxSlot = 0;
    uint32_t Flags = 0;
    int32_t Row = 0;
    int32_t LineNumber = 0;
    TField* FootnoteRef = nullptr;
    TField* EndnoteRef = nullptr;
    // Position 0 is the x of the first character (layout units), position k the x after k characters.
    std::vector<int32_t> Positions;
    // The pixel width of each character at the document's zoom (BuildLines).
    std::vector<int16_t> ZoomWidths;

    int32_t EndChar() const { return FirstChar + CharCount; }
    int32_t Pos(int32_t k) const { return Positions[size_t(k)]; }
    int32_t EndX() const { return Positions.empty() ? 0 : Positions.back(); }

    // Reserves room for the positions of `remainingChars` more characters: 4 bytes each, at most 320
    // bytes up front; larger tables grow in steps of 32 bytes.
    void ReservePositions(int32_t remainingChars);
};

// A stretch of a paragraph's characters indexed by paragraph position: Chars[0] is position First and
// Count characters follow. Positions outside the stretch read as 0, as past the paragraph's end.
struct TParChars {
    const char16_t* Chars = nullptr;
    int32_t First = 0;
    int32_t Count = 0;

    char16_t At(int32_t pos) const { return pos >= First && pos - First < Count ? Chars[pos - First] : 0; }
};

// The characters of a line and of the position after it, read from the line's own stretch of content,
// so that reading them costs the line's length and not the paragraph's. A line whose stretch no longer
// matches its paragraph's content (an edit not yet laid out) reads them from the paragraph's text.
class TLineChars {
public:
    explicit TLineChars(const TLine& line);

    // The character at paragraph position pos; 0 outside the line and the position after it.
    char16_t At(int32_t pos) const { return Window().At(pos); }
    // The k-th character of the line.
    char16_t operator[](int32_t k) const { return At(first_ + k); }
    // The line's characters from its first on.
    const char16_t* Data() const { return chars_.data(); }
    TParChars Window() const { return { chars_.data(), first_, int32_t(chars_.size()) }; }

private:
    std::u16string chars_;
    int32_t first_ = 0;
};

// The character of the line's first position, read at the line's stretch of content (a line being
// built has no length yet).
char16_t FirstCharOfLine(const TLine& line);

// The free list. A recycled line keeps its table's allocation; its note references and line number are
// reset. The list starts with room for 32768 lines and doubles when full.
TLine* AcquireLine();
void ReleaseLine(TLine* line);
// A line its freed paragraph gives back (ReleaseLine while the engine is set up).
void ReleaseParLine(TLine* line);
// Lines waiting in the free list (for tests).
size_t FreeLineCount();
// Frees every line of the free list (teardown).
void ClearLinePool();

// A snapshot of a line's placement.
class TPaginatedLineInfo {
public:
    explicit TPaginatedLineInfo(const TLine& line);
    void Restore(TLine& line) const;

    TBox* Box = nullptr;
    int32_t Top = 0;
    int16_t BoxSlot = 0;
    uint32_t Flags = 0;
    int32_t Height = 0;
    int32_t LineNumber = 0;
};

} // namespace vel
