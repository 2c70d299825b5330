// The property side of the RTF reader: what character, paragraph, section and document control words
// do, and the header tables (fonts, colours, styles, lists, document information) they rely on.
//
// The reader core owns one TRtfProps for the whole read and hands every control word it does not
// handle itself to RtfApplyPropertyWord, with the formats the word acts on. Header destinations are
// read by the Read... functions below from just past their control word to their closing brace.
#pragma once

#include "document/borders/BorderSet.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TabStops.h"
#include "document/styles/StyleList.h"
#include "platform/Charsets.h"
#include "services/languages/LanguageIds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TPar;
class TSection;
class TAutoList;
class TLoadInput;
struct TDocLoadState;
struct TRtfToken;
struct TCellFormat;
struct TRowFormat;
struct TListLevel;

struct TRtfFontEntry {
    int32_t Number = 0;
    THandle Font = kNilHandle;
    std::u16string Name;
    int32_t Charset = kAnsiCharSet;
};

// The number of the built-in default font entry: never an "f" number, sorts last.
inline constexpr int32_t kDefaultFontNumber = 0x7FFFFFFF;

// Where character-format changes go. The core implements it for its current format: a changed slot
// is also coded into the paragraph being read. Formats of styles and list levels are only stored.
class IRtfCharSink {
public:
    virtual ~IRtfCharSink() = default;
    // Stores the value in the slot of `format` (and codes it when `format` is the reader's own).
    virtual void SetCharSlot(TCharFormat& format, int slot, int32_t value) = 0;
    // The character set of the font just selected (decides the code page of the text that follows).
    virtual void SetFontCharset(int32_t charset) = 0;
};

// A sink that only stores: for styles and list levels.
class TStoringCharSink final : public IRtfCharSink {
public:
    void SetCharSlot(TCharFormat& format, int slot, int32_t value) override { format[slot] = value; }
    void SetFontCharset(int32_t) override { }
};

// The formats a control word acts on.
struct TRtfPropTarget {
    TCharFormat& Char;
    TParFormat& Par;
    IRtfCharSink& Sink;
    enum TKind : uint8_t { Paragraph, StyleSheet, ListLevel, ListOverride } Kind = Paragraph;
    // The paragraph being read (for "pard" and "collapsedh"); null in styles and list levels.
    TPar* CurrentPar = nullptr;
};

// A drop cap defined by the paragraph's words, made at its "par".
struct TRtfDropCap {
    int32_t Type = 0; // 1 in text, 2 in margin
    int32_t Lines = 0;
    int32_t Distance = 0;
};

// What the receiving document allows (set by a paste into a note, a header or a table).
struct TRtfPasteLimits {
    bool OneStory = false; // pasted into a note or a header or footer
    bool IntoTable = false; // pasted into a table
    bool NoTables = false; // tables are read as plain paragraphs
    bool IntoNote = false;
    bool IntoHeader = false; // pasted into a header or footer
    bool CollapsibleHeadingsOff = false; // the collapsible-headings setting is not 0
};

// The limits a receiving document sets through its paste-target mode flags.
TRtfPasteLimits RtfPasteLimitsOf(const TDoc& doc);

struct TRtfProps {
    TRtfProps(TDoc& doc, TDocLoadState* load);
    ~TRtfProps();
    TRtfProps(const TRtfProps&) = delete;
    TRtfProps& operator=(const TRtfProps&) = delete;

    TDoc& Doc;
    TDocLoadState* Load; // null in tests that drive the handlers alone

    // Tables.
    std::vector<TRtfFontEntry> Fonts; // sorted by number once the table is read; the default entry last
    std::vector<int32_t> Colors;
    // Reader values.
    int32_t DocCodePage = 1252;
    int32_t DefaultLanguage = kLanguageEnglishUs;
    bool MacCharset = false;
    // The font of text that names none (\deff); -1 until the header gives one.
    int32_t DefaultFontNumber = -1;
    int32_t ParShading = 0;
    int32_t ParPattern = kAutoColor;
    int32_t CharShading = 0;
    int32_t CharPattern = kAutoColor;
    TRtfDropCap DropCap;
    bool WidowControl = false; // the document's widow-control setting
    // Pending paragraph tab stops and borders, stored at the paragraph end or when a group opens.
    TTabTable PendingTabs;
    uint8_t TabAlign = 0;
    uint8_t TabLeader = 0;
    TBorderSet PendingBorders {};
    bool BordersChanged = false;
    // \box: the border words that follow describe all four sides alike.
    bool BoxBorder = false;
    // The four targets of the border words after a side selector; each is written once.
    int32_t* BorderWidth = nullptr;
    int32_t* BorderStyle = nullptr;
    int32_t* BorderColour = nullptr;
    int32_t* BorderSpacing = nullptr;
    // The row and cell being defined (kept by the table words of the core).
    TRowFormat* Row = nullptr;
    TCellFormat* Cell = nullptr;
    // The six row borders as the row words define them (left, top, right, bottom, inside horizontal,
    // inside vertical); the row record of the model keeps cell borders only.
    TBorderSide RowBorders[6] {};
    // Sections.
    TSection* Section = nullptr;
    int32_t Column = 0;
    // How the current section begins ("sbknone" ... "sbkodd"): a section that follows without
    // "sectd" begins the same way, so the break that ends this one takes it over.
    uint8_t SectionStart = 1; // sbNewPage
    // Reading state the core keeps up to date.
    bool InNote = false;
    bool InHeaderFooter = false;
    bool InContentsField = false;
    bool Endnote = false; // "ftnalt"
    bool SkipText = false;
    bool HasTables = false;
    TRtfPasteLimits Limits;
    // The information group's date parts.
    int32_t DateParts[6] {};
    // Document values without a place in the document record.
    int32_t Version = 0;
    int32_t Statistics[4] {}; // pages, words, characters, characters with spaces
    int32_t WritingTarget[3] {};
    int32_t TableSelectionKind = 255;
    int32_t LanguageCoding = 0;
    bool ClipBank = false;
    bool SelectShapesAfterPaste = false;
    double PrintTime = 0;
    int32_t CaretPar = 0, CaretOffset = 0; // "dskparnr", "dskcharnr"

    // Styles as the file has them, character styles included, and the character styles alone.
    // Owned apart so that the load can keep it for the passes after reading.
    std::unique_ptr<TStyleList> ImportedStyles = std::make_unique<TStyleList>();
    std::vector<int32_t> CharStyles; // indexes into ImportedStyles
    bool InStyleSheet = false;
    // The character format of style 0 as the style sheet gives it (unset slots where it gives none):
    // text of the document's paragraphs starts from it, and \plain goes back to it.
    TCharFormat NormalChar = UnsetCharFormat();
    // Lists: the list table's definitions (the first is the empty list), the override numbers that
    // name each document list, the pictures of picture bullets.
    std::vector<std::unique_ptr<TAutoList>> ListDefs;
    std::vector<std::pair<int32_t, TAutoList*>> ListAliases;
    std::vector<uint32_t> ListPictures;
    bool ListPicturesRead = false;
    // Reads a "listpicture" group (from just past its word, closing brace included), appending each
    // picture's shape code to ListPictures. Set by the core, which reads pictures; without it the
    // group is skipped.
    std::function<void(TLoadInput&)> ReadListPicture;
    bool ListTableRead = false;
};

// Applies one control word to the target formats, the section or the document. False when the word
// is none of the property words (the core handles or ignores it).
bool RtfApplyPropertyWord(TRtfProps& props, TRtfPropTarget& target, int keyword, const TRtfToken& token);

// The pieces RtfApplyPropertyWord is made of.
bool RtfApplyCharWord(TRtfProps& props, TRtfPropTarget& target, int keyword, const TRtfToken& token);
bool RtfApplyParWord(TRtfProps& props, TRtfPropTarget& target, int keyword, const TRtfToken& token);
bool RtfApplySectionWord(TRtfProps& props, int keyword, const TRtfToken& token);
bool RtfApplyDocumentWord(TRtfProps& props, TRtfPropTarget& target, int keyword, const TRtfToken& token);

// Colour N of the table; outside the table the automatic colour.
int32_t RtfColor(const TRtfProps& props, int32_t index);
// The font entry of number N, else the default entry.
const TRtfFontEntry& RtfFontEntry(const TRtfProps& props, int32_t number);
// "plain": every slot back to the defaults (font of the default entry, default language).
void RtfApplyPlain(TRtfProps& props, TRtfPropTarget& target);
// Lays style 0's character format over the text's format: the format of text that names no other.
void RtfApplyNormalStyle(TRtfProps& props, TRtfPropTarget& target);
// "pard".
void RtfApplyPard(TRtfProps& props, TRtfPropTarget& target);

// "cellx" ends a cell definition: the border words after it select nothing until a side selector.
void RtfClearBorderTargets(TRtfProps& props);

// Stores the pending tab stops and borders into a paragraph (or style) format, as at a paragraph end
// or when a group opens; the pending lists are emptied.
void RtfStorePendingParProps(TRtfProps& props, TParFormat& format);

// "sect": the section that the ending paragraph's break carries (the document's last), after which a
// copy of it becomes the current section. Null when no section break may be made here (the core
// writes a plain paragraph end instead).
TSection* RtfBreakSection(TRtfProps& props, bool paragraphInTable);

// At "par", before the paragraph end is written: makes the drop cap of the paragraph when one is
// defined and allowed (its mark spans the text read so far). True when the "par" ends nothing: the
// core writes no paragraph end and the text that follows continues the same paragraph.
bool RtfMakeDropCapAtPar(TRtfProps& props, TPar& par);

// Header destinations; the input is just past the destination's control word, and the group's
// closing brace is consumed.
void RtfReadFontTable(TRtfProps& props, TLoadInput& in, TRtfPropTarget& current);
// Starts a box border (\box): the border words that follow give the paragraph's four sides.
void RtfSelectBoxBorder(TRtfProps& props);
// Makes font NUMBER the default font (\deff), before or after the font table.
void RtfSetDefaultFont(TRtfProps& props, int32_t number, TRtfPropTarget& current);
void RtfReadColorTable(TRtfProps& props, TLoadInput& in);
void RtfReadStyleSheet(TRtfProps& props, TLoadInput& in);
void RtfReadListTable(TRtfProps& props, TLoadInput& in);
void RtfReadListOverrideTable(TRtfProps& props, TLoadInput& in);
// Old-style numbering of a paragraph (or of the style being defined): "pn".
void RtfReadOldNumbering(TRtfProps& props, TLoadInput& in, TParFormat& target);
void RtfReadInfo(TRtfProps& props, TLoadInput& in);
// A list picture has been read: pending picture bullets take it.
void RtfResolvePendingPictureBullets(TRtfProps& props);
// The list whose override numbers hold N (searched from the last), or null.
TAutoList* RtfListOfOverride(const TRtfProps& props, int32_t number);

} // namespace vel
