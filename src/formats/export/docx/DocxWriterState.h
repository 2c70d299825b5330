// The working state of one DOCX write, shared by the parts of the writer: the package and its parts
// (DocxPackage.cpp), styles and numbering (DocxWriterStyles.cpp), the property writers (DocxProperties.cpp),
// the body walker (DocxWriterBody.cpp), tables (DocxWriterTables.cpp) and pictures (DocxWriterPictures.cpp).
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/export/save/SectionMap.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vel {

class TAutoList;
class TDoc;
class TField;
class TMemory;
class TPar;
class TSection;
class TShape;
class TTableRow;
class TXML;
struct TBorderSide;
struct TNoteOptions;

// One part of the package: its element tree and, once it refers to another part, its
// relationships part.
struct TDocxPart {
    std::string Name; // the path inside the package, "word/document.xml"
    TXML* Root = nullptr;
    TXML* Relationships = nullptr;
    // Internal targets with their relationship ids, so that a target named twice shares one id.
    std::vector<std::pair<std::string, std::string>> Targets;
};

// The media kinds whose Default content type is declared once per package, in table order.
enum TDocxMedia : int { dmEmf = 0, dmJpeg, dmPng, dmRels, dmSvg, dmWmf, dmXml, kDocxMediaCount };

// The drop-cap settings of the paragraph being written.
struct TDocxDropCap {
    int32_t Type = 0; // 1 in the text, 2 in the margin
    int32_t Lines = 0;
    int32_t Distance = 0; // twips
    int32_t LineHeight = 0; // twips, negative: exactly
};

// What the walk of one paragraph keeps while it writes runs.
struct TDocxRuns {
    TXML* Par = nullptr; // the w:p receiving runs and bookmarks
    TXML* Run = nullptr; // the open run (null: the next content starts one)
    TXML* Text = nullptr; // the open text element of that run
    TCharFormat Format {}; // the format of the content to come
    TCharFormat RunFormat {}; // the format the open run was made with
    const TCharFormat* StyleChars = nullptr; // the paragraph style's effective character format
    int NoteStyle = -1; // while in a note reference or note number: 0 footnote, 1 endnote style
    bool FieldChars = false; // the run holds field characters: written without the font
    bool FormatChanged = false; // Format may differ from RunFormat
};

// A story being written into a part: its range and the marks open in it.
struct TDocxStory {
    TDocxPart* Part = nullptr;
    TTextRange Range {};
    std::vector<TField*> OpenMarks;
    // Mark ends met after a paragraph's end character, and marks of a table's row-end paragraph
    // (which is no paragraph of the file), written at the start of the next paragraph.
    std::vector<TField*> DeferredEnds;
    std::vector<TField*> DeferredStarts;
};

class TDocxWriter {
public:
    explicit TDocxWriter(TDocSaveState& state);
    ~TDocxWriter();
    TDocxWriter(const TDocxWriter&) = delete;
    TDocxWriter& operator=(const TDocxWriter&) = delete;

    int Run();

    // --- package (DocxPackage.cpp)
    // A new part whose root element is `rootName`; a part with paragraph text (the main document,
    // headers, footers, notes) gets the WordprocessingML namespaces and keeps its blanks.
    TDocxPart& NewPart(std::string name, std::string_view rootName, bool wordprocessing);
    // The id of a relationship of the part to the target; an internal target named before shares
    // its id.
    std::string AddRelationship(
        TDocxPart& part, std::string_view type, std::string_view target, bool external = false);
    void AddDefaultContentType(TDocxMedia kind);
    void AddOverrideContentType(std::string_view partName, std::string_view contentType);
    // A "<!-- name=value -->" comment among the parent's children: the program's own data, which
    // other consumers pass over.
    static void AddDataComment(TXML* parent, std::string_view name, std::string_view value);

    // --- styles and numbering (DocxWriterStyles.cpp)
    void PrepareStyles();
    void WriteStyles();
    void WriteNumbering();
    // The style id of a style index (empty for an index outside the sheet).
    const std::string& StyleId(int32_t index) const;
    // The effective formats of a paragraph style (style 0's for an index outside the sheet).
    const TCharFormat& StyleChars(int32_t index) const;
    const TParFormat& StyleParFormat(int32_t index) const;
    // The style id and format of the note-reference character style of notes of a kind (0 footnotes,
    // 1 endnotes).
    const std::string& NoteStyleId(int kind) const { return noteStyleIds_[size_t(kind)]; }
    const TCharFormat& NoteStyleChars(int kind) const;
    // The list number a list is written with (both its abstract and its instance id), 0 for none.
    int32_t ListNumber(TListHandle list) const;

    // --- properties (DocxProperties.cpp)
    // w:pPr as the last child of `parent` when anything is to be written: the set properties of the
    // format, the drop-cap frame, the paragraph mark's run properties and the section that ends here.
    void WriteParagraphProperties(TXML* parent, const TParFormat& format, const TDocxDropCap* dropCap,
        const TCharFormat* markFormat, const TSection* section, int32_t styleForTabs);
    // w:rPr with the set slots of the format; nothing for a format without a set slot.
    void WriteRunProperties(TXML* parent, const TCharFormat& format, bool withFont);
    // The same with w:rStyle naming a character style first.
    void WriteRunPropertiesWithStyle(
        TXML* parent, const TCharFormat& format, bool withFont, std::string_view runStyle);
    void WriteBorder(TXML* parent, std::string_view side, const TBorderSide& border, bool paragraph);
    void WriteNoteFormat(TXML* parent, std::string_view element, const TNoteOptions& options);
    // The character format a run writes: the format less what the style base already gives.
    TCharFormat ReducedChars(const TCharFormat& format, const TCharFormat& base) const;

    // --- body (DocxWriterBody.cpp)
    // Writes a range of paragraphs (with its tables) into `container` within the current story; no
    // container: into the main body.
    void WriteRange(TXML* container, const TTextRange& range);
    // Writes the paragraphs of a story range into a part: a note, a header or a footer.
    void WriteStory(TDocxPart& part, TXML* container, const TTextRange& range);
    void WriteParagraph(TXML* container, int32_t parIndex, int32_t start, int32_t end);
    void WriteSectionProperties(TXML* parent, const TSection& section);
    bool InMainStory() const { return story_ == &mainStory_; }

    // --- tables (DocxWriterTables.cpp)
    // Writes the table that starts at `par`, limited to `range`; answers the first paragraph after it.
    int32_t WriteTable(TXML* container, int32_t par, const TTextRange& range);
    // The marks of a row-end paragraph wait for the next paragraph of the story.
    void DeferRowEndMarks(int32_t par);

    // --- pictures (DocxWriterPictures.cpp)
    void WriteDrawing(TShape& shape, TXML* run);
    // A picture as VML (picture bullets); nothing when its data cannot be stored.
    void WriteVmlPicture(TShape& shape, TXML* parent);

    TDocSaveState& out_;
    TDoc& doc_;

private:
    friend struct TDocxPackageGuard;

    // package
    void WritePackageRelationships();
    void WriteDocProperties();
    void WriteAppProperties();
    void WriteSettings();
    void WriteMainPart();
    void EnsureNotesPart(bool endnote);
    void SerializeParts();
    bool PackFolder(const std::filesystem::path& archive);
    void CopyArchiveToOutput(const std::filesystem::path& archive);
    void FlushBody();

    // body
    const TSection* PreviousSection(const TSection& section) const;
    bool SectionOverlapsRange(const TSection& section) const;
    bool TablesAllowed() const;
    TXML* CurrentRun(TDocxRuns& runs);
    void AppendChar(TDocxRuns& runs, char16_t c);
    TXML* AddRunChild(TDocxRuns& runs, std::string_view element);
    void WriteSpecial(TDocxRuns& runs, uint32_t value, int32_t parIndex, bool& passedEnd);
    void WriteMarkStart(TDocxRuns& runs, TField& mark, int32_t parIndex);
    void WriteMarkEnd(TDocxRuns& runs, TField& mark);
    void WriteInstructionText(TXML* run, std::u16string_view instruction);
    void WriteFieldChars(TDocxRuns& runs, TField* field, bool begin);
    void WriteNoteReference(TDocxRuns& runs, TField& reference);
    void WriteHeaderFooter(TXML* sectPr, TField* slot, int slotNumber, const TSection& section);
    bool ReadDropCap(int32_t parIndex, TDocxDropCap& dropCap);

    // pictures
    std::string WritePictureMedia(TShape& shape, bool svgSource);
    std::string RegisterPackageSource(const std::filesystem::path& source, std::string_view extension);
    void WriteHorizontalRule(TShape& shape, TXML* run);

    // styles
    void WriteStyle(TXML* styles, int32_t index);
    void WriteTabs(TXML* pPr, int32_t tabs, int32_t styleForTabs);

    // --- package state
    std::filesystem::path folder_; // the package folder
    std::vector<std::unique_ptr<TDocxPart>> parts_;
    TDocxPart* mainPart_ = nullptr;
    TDocxPart* contentTypes_ = nullptr;
    TDocxPart* numberingPart_ = nullptr;
    std::array<TDocxPart*, 2> notesParts_ {}; // footnotes, endnotes
    std::array<int32_t, 2> nextNoteId_ { 2, 2 };
    int32_t nextRelationship_ = 0;
    int32_t headerCount_ = 0;
    int32_t footerCount_ = 0;
    int32_t pictureCount_ = 0;
    int32_t drawingCount_ = 0;
    uint32_t declaredMedia_ = 0;
    std::vector<std::filesystem::path> tempFiles_;
    bool mediaFolderMade_ = false;
    struct TMediaSource {
        uintmax_t Size = 0;
        std::filesystem::path Source;
        std::string Name; // "image3.png"
    };
    std::vector<TMediaSource> media_;
    // The body of the main part, serialised as each top-level element is finished.
    std::unique_ptr<TMemory> body_;
    std::string batchText_; // the serialised elements of one batch of the body

    // --- styles and lists
    std::vector<std::string> styleIds_;
    std::vector<TCharFormat> styleChars_;
    std::vector<TParFormat> stylePars_;
    std::array<std::string, 2> noteStyleIds_;
    std::array<TCharFormat, 2> noteStyleChars_ {};
    std::map<std::pair<const TAutoList*, int>, int32_t> levelStyles_; // level -> linked style
    std::map<std::pair<const TAutoList*, int>, int32_t> pictureBulletIds_;
    TCharFormat baseChars_ {};
    TCharFormat sheetlessChars_ {};
    bool styleMode_ = false;
    std::unordered_map<const TField*, int32_t> markNumbers_;

    // --- body state
    TDocxStory mainStory_;
    // Top-level elements of the main body not yet serialised, and how many are kept at most.
    TXML* bodyBatch_ = nullptr;
    static constexpr int kBodyBatch = 256;
    TDocxStory* story_ = nullptr;
    TSectionMap sections_;
    int32_t tableDepth_ = 0;
    const TDocxDropCap* pendingDropCap_ = nullptr;
};

// Helpers of the XML built here.
TXML* NewDocxNode(std::string_view name);
// Adds the node as the last child when it has children or attributes; frees it otherwise.
void AppendIfNotEmpty(TXML* parent, TXML* node);
// A child "w:NAME" with w:val.
TXML* AddVal(TXML* parent, std::string_view element, std::string_view value);
TXML* AddValInt(TXML* parent, std::string_view element, int32_t value);
// A toggle: the bare element when on, w:val "0" when off.
void AddToggle(TXML* parent, std::string_view element, bool on);
void AddIntAttr(TXML* node, std::string_view attribute, int64_t value);
// "auto" for the automatic colour, else six hexadecimal digits red, green, blue.
std::string FormatOoxmlColor(int32_t colour);

} // namespace vel
