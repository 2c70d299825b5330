// The working state of one HTML write and the routines its parts share (document and head in
// HtmlWriter.cpp, paragraphs and runs in HtmlParagraphs.cpp, tables in HtmlTableWriter.cpp, pictures
// in HtmlPictureWriter.cpp, links, bookmarks and notes in HtmlLinks.cpp).
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "formats/export/html/HtmlWriter.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;
class TDocSaveState;
class TField;
class TPar;
class TShape;
struct TBorderSide;

// One symbol image made during the write: the format it was drawn in, the character and its file.
struct TSymbolGlyph {
    TCharFormat Format {};
    char16_t Char = 0;
    std::string Name; // relative to the page
};

class THtmlWriteState {
public:
    THtmlWriteState(TDocSaveState& out, TDoc& doc);

    TDocSaveState& Out;
    TDoc& Doc;
    int32_t CurPar = 0; // the next paragraph to write
    int32_t LastMainPar = 0; // the last paragraph of the main text to write
    // The lists open around the paragraphs being written, outermost first: each one's list handle
    // and level, whether it is numbered (<ol>) or bulleted (<ul>), and whether its last item (<li>)
    // is still open, so that a deeper list stands inside it.
    struct TOpenList {
        uint32_t List = 0;
        int32_t Level = 0;
        bool Ordered = false;
        bool ItemOpen = false;
    };
    std::vector<TOpenList> OpenLists;
    TParFormat BasePar {};
    TCharFormat BaseChar {};
    std::string StyleRule;
    std::vector<TSymbolGlyph> Symbols;
    int32_t SymbolCounter = 0;
    uint32_t Tick = 0; // the millisecond count that makes clipboard picture names unique
    // The folder the page goes to (the pictures are written relative to it).
    std::filesystem::path PageFolder;
    // The folder of the document's own file (file links are written relative to the page from it).
    std::filesystem::path DocFolder;
    // Each mark's place in the document's mark list: the number of its "_N" anchor.
    std::map<const TField*, int32_t> MarkIndex;
    // The numbers of automatically numbered note references, counted per note story.
    std::map<const TField*, int32_t> NoteNumbers;

    void Write(std::string_view text);
    void WriteLine(std::string_view text); // the text and CR LF
    int32_t IndexOf(const TField* mark) const;
};

// The paragraph being written.
struct THtmlParState {
    THtmlWriteState* W = nullptr;
    TPar* Par = nullptr;
    int32_t Index = 0;
    int Story = 0;
    TCharFormat Cur {}; // the format in force, automatic colour resolved
    int32_t LinkColor = 0;
    bool InToc = false;
    TField* OpenLink = nullptr;
    TField* OpenSymbol = nullptr;
    TField* SkippedMark = nullptr;
    std::string Run; // text waiting for its format
    bool InDropCap = false;
    bool InNoteNumber = false; // inside a note-number mark, which writes the number itself
    int32_t Offset = 0;
    // The content being walked (the list label's in front of the paragraph's own) and the place of
    // the item after the current one, for ApplyFollowingFormatCodes.
    const std::vector<uint8_t>* Content = nullptr;
    size_t NextItem = 0;
    int32_t LabelLength = 0; // positions of the list label in front of the text
};

// HtmlWriter.cpp
void AddCssDeclaration(std::string& buffer, std::string_view name, std::string_view value);
void WriteHtmlAttrFormat(THtmlWriteState& w, std::string_view format, std::u16string_view text);
std::string HtmlAttrText(std::u16string_view text);
int32_t ResolveAutoTextColor(THtmlWriteState& w, int32_t colour, int32_t par);
std::string ResolveLinkTarget(THtmlWriteState& w, std::u16string_view address);
// The hyperlink format of the settings: its colour and underline style.
int32_t HyperlinkColor();
int32_t HyperlinkUnderline();

// HtmlParagraphs.cpp
std::string HtmlParFormatCss(const TParFormat& format);
// Declarations (style mode) or opening and closing markup (inline mode) of a character format.
std::string HtmlRunDeclarations(const TCharFormat& format);
void HtmlRunMarkup(const TCharFormat& format, int32_t baseSize, std::string& open, std::string& close);
std::string HtmlBorderSideCss(const TBorderSide& side, std::string_view suffix);
std::string HtmlBordersCss(
    const TBorderSide& left, const TBorderSide& right, const TBorderSide& top, const TBorderSide& bottom);
std::string HtmlPaddingCss(int32_t left, int32_t right, int32_t top, int32_t bottom);
void FlushHtmlRun(THtmlParState& p);
void ApplyFollowingFormatCodes(THtmlParState& p);
void WriteHtmlParagraph(THtmlWriteState& w);
void WriteHtmlParagraphsUpTo(THtmlWriteState& w, int32_t last);
// The space before and after a paragraph as Draft view lays it out (automatic space resolved),
// worked out from the text: the same whether the document was laid out or not.
int32_t DraftSpaceBefore(const TDoc& doc, const TPar& par);
int32_t DraftSpaceAfter(const TDoc& doc, const TPar& par);

// HtmlTableWriter.cpp
void WriteHtmlTable(THtmlWriteState& w);

// HtmlPictureWriter.cpp
void AssignHtmlPictureNames(TDoc& doc, const std::filesystem::path& pageFolder);
void WriteHtmlPicture(THtmlParState& p, TShape& shape, bool inLabel);
void WriteSymbolImage(THtmlParState& p, char16_t c);
bool IsSymbolFontSlot(int32_t fontSlot);
// Draws one character (font, size, bold, italic of the format) in the colour on white into a PNG as
// small as the character. False when no font manager runs or the file cannot be written (then with
// the error in `writeError`).
bool DrawSymbolPicture(const TCharFormat& format, char16_t c, int32_t colour,
    const std::filesystem::path& file, std::error_code& writeError);

// HtmlLinks.cpp
void HandleHtmlMark(THtmlParState& p, uint8_t code, TField& mark);
// The automatic number at the start of a note's text that no note-number mark covers: written as
// the number, linked back to the reference.
void WriteNoteNumberChar(THtmlParState& p);
std::string NoteNumberText(THtmlWriteState& w, const TField& reference);

} // namespace vel
