// The OpenDocument reader's state and the routines its parts share. One TOdtReader reads one package;
// its methods are spread over files by topic: the package, settings, meta data and the end of the
// read (OdtReader.cpp), styles and formatting properties (OdtStyles.cpp), lists and the outline
// numbering (OdtLists.cpp), master pages, headers, footers and columns (OdtPages.cpp), the body
// walker with paragraphs, spans and sections (OdtBody.cpp), fields, links, bookmarks and notes
// (OdtFields.cpp) and pictures (OdtPictures.cpp).
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vel {

class TAutoList;
class TDoc;
class TField;
class TPar;
class TSection;
class TShape;
class TStyle;
class TStyleList;
class TUnpackedZip;
class TXML;
struct TDocLoadState;
struct TListLevel;

// Stories of the walker.
enum TOdtStory : uint8_t { osMain = 0, osFootnotes = 1, osEndnotes = 2, osHeadersFooters = 3 };

// A style list with its names: the last style of a name is the one found.
struct TOdtStyleList {
    TStyleList* List = nullptr;
    std::unordered_map<std::string, int32_t> Names;
};

// The three character formats of the paragraph being read.
struct TOdtFormats {
    TCharFormat Explicit {}; // the run's own format (spans, links); slot 8 the run's text style
    TCharFormat Base {}; // the paragraph style's resolved character format
    TCharFormat Emitted {}; // what the paragraph's codes have set so far
};

class TOdtReader {
public:
    explicit TOdtReader(TDocLoadState& state);
    ~TOdtReader();
    TOdtReader(const TOdtReader&) = delete;
    TOdtReader& operator=(const TOdtReader&) = delete;

    // Reads the parts and the body; may throw, leaving what was read in the document.
    void Read();
    // Runs after Read, however it ended: the fix-ups of the end of the text.
    void Finish();
    // The package is encrypted: nothing of it can be read.
    bool Encrypted() const { return encrypted_; }
    bool HasContent() const { return hasContent_; }
    bool LeftOut() const { return leftOut_; }

    // --- The package and the document-wide parts (OdtReader.cpp)
    bool IsEncrypted();
    TXML* ReadPart(std::string_view name);
    // Counts one visit of an element; false once the package has used up its visits.
    bool Visit();
    // Whether `count` more text units may still be produced; past the bound reading stops.
    bool TakeTextUnits(size_t count);
    void ReadSettings(const TXML* settings);
    void ReadMetaElement(int name, const TXML* node);
    void FixLastSection();

    // --- Styles (OdtStyles.cpp)
    void ReadStyles();
    void ReadStyle(const TXML* node, bool automatic, bool prefix);
    void ApplyProperties(const TXML* properties, TParFormat* par, TCharFormat* chr);
    void ApplyParagraphAttribute(int name, std::u16string_view value, TParFormat& par, TCharFormat* chr);
    void ApplyTextAttribute(int name, std::u16string_view value, const TXML* properties, TCharFormat& chr);
    int32_t ReadTabStops(const TXML* tabStops);
    // The index of a style by name in one of the four lists; -1 when absent or when the name is empty.
    int32_t FindStyle(const TOdtStyleList& list, bool automatic, std::string_view name) const;
    const TStyle* FindParagraphStyle(std::string_view name, int32_t* index) const;
    const TStyle* FindTextStyle(std::string_view name, bool automaticFirst) const;
    void ShiftTabs(TParFormat& format) const;
    std::u16string DateTimeFormat(std::u16string_view styleName) const;
    int32_t FontOf(std::u16string_view name);
    void ResolveCommonStyles();
    void ResolveAutomaticStyles();
    void ReadNotesConfiguration(const TXML* officeStyles);
    const TXML* StyleElement(const TXML* container, std::string_view element, std::u16string_view name) const;
    const TXML* AutomaticStyleElement(
        const TXML* root, std::string_view element, std::u16string_view name) const;

    // --- Lists (OdtLists.cpp)
    void ReadList(const TXML* node);
    void ReadListItem(const TXML* node, bool header);
    TAutoList* ContinuedNumbering(const TXML* node);
    TAutoList* NewListOf(const TXML* node);
    void ReadListLevelStyle(const TXML* node, TAutoList& list);
    void ReadListLevelProperties(const TXML* properties, TListLevel& level, const TAutoList& list, int index);
    void ReadOutlineStyle();
    void ApplyListToParagraph(TParFormat& format, const TStyle* style);
    TShape* ReadBulletImage(std::u16string_view reference);

    // --- Pages (OdtPages.cpp)
    void ReadMasterPage(const std::u16string& name, TSection& section);
    void ReadHeaderFooter(const TXML* node, int slot, TSection& section, const TSection* previous);
    void ReadColumns(const TXML* properties, TSection& section);
    // Ends the current paragraph with a section break and starts a new section; false past the
    // limit (the paragraph end stays ordinary).
    bool BreakSectionBefore(TPar& par, uint8_t newBreakKind);

    // --- The body walker (OdtBody.cpp)
    void Walk(const TXML* node);
    void ReadChild(const TXML* child);
    void ReadParagraph(const TXML* node);
    void ReadDeferred();
    void ReadSpan(const TXML* node);
    void ReadSpaces(const TXML* node);
    void ReadLineBreak();
    void ReadSection(const TXML* node);
    void ReadTableElement(const TXML* node);
    void AppendText(std::u16string_view text);
    void AppendSpecial(uint8_t special);
    void FlushCharFormat();
    void StartNewParagraph();
    bool InsideStoryOfItsOwn() const;
    // Reads a note body or a header or footer into a paragraph list of its own (empty when it made
    // no paragraph); the first paragraph opens with `mark`, or receives `prefix` at its start.
    void ReadStory(const TXML* node, TOdtStory story, std::vector<std::unique_ptr<TPar>>& pars, TField* mark,
        const std::vector<uint8_t>* prefix);
    // The paragraph's end becomes a section break with the document's last section, and `next`
    // follows; false past the limit (the paragraph end stays).
    bool EndParWithSection(TPar& par, std::unique_ptr<TSection> next);
    void SetSectionMasterPage(const TSection& section, const std::u16string& name);

    // --- Fields, links, bookmarks and notes (OdtFields.cpp)
    bool ReadField(int name, const TXML* node);
    TField* BeginField(std::u16string instruction, int fieldType);
    void EndField(const TXML* node, TField* field);
    void ReadTableOfContents(const TXML* node);
    void ReadLink(const TXML* node);
    void ReadBookmark(int name, const TXML* node);
    void ReadNote(const TXML* node);
    void ReadCitation(const TXML* citation, bool automatic);
    void BindOutlineLinks();
    void FixChapterFields();
    bool MayAddMark();

    // --- Pictures (OdtPictures.cpp)
    void ReadFrame(const TXML* node);
    // The picture of a package entry named by an "xlink:href", added to the document; null when the
    // reference leaves the package, names no entry or holds no picture.
    TShape* LoadPackagePicture(std::u16string_view reference);

    // --- Shared state: the reader's files (and nothing else) work on it directly.
    TDocLoadState& state_;
    TDoc& doc_;
    TUnpackedZip& zip_;

    std::vector<TXML*> documents_; // parsed parts, owned
    TXML* content_;
    TXML* styles_;
    size_t elements_ = 0;
    size_t visits_ = 0;
    size_t textUnits_ = 0;
    uint64_t pictureBytes_ = 0;
    size_t pictures_ = 0;
    bool stopped_ = false;
    bool leftOut_ = false;
    bool encrypted_ = false;
    bool hasContent_ = false;

    // Styles: the document's paragraph styles, the text styles (handed to the load as its imported
    // styles), and the automatic styles of both parts, which live only during the read.
    TOdtStyleList parStyles_;
    TOdtStyleList textStyles_;
    TOdtStyleList autoParStyles_;
    TOdtStyleList autoTextStyles_;
    std::unique_ptr<TStyleList> textStyleList_;
    std::unique_ptr<TStyleList> autoParStyleList_;
    std::unique_ptr<TStyleList> autoTextStyleList_;
    // Styles whose font size is a percentage of the size in force (negative slot values).
    std::unordered_map<std::u16string, int32_t> fonts_;
    bool tabsRelative_ = true;
    // Style elements of each container by kind and name ("style:style\nP1"), built on first use.
    mutable std::unordered_map<const TXML*, std::unordered_map<std::string, const TXML*>> styleIndexes_;

    // The walker.
    TOdtStory story_ = osMain;
    bool inParagraph_ = false;
    std::vector<const TXML*> deferred_;
    bool readingDeferred_ = false;
    std::vector<uint8_t> notePrefix_;
    bool notePrefixWaiting_ = false;
    TAutoList* list_ = nullptr;
    int32_t listDepth_ = -1;
    bool firstOfItem_ = false;
    bool inListHeader_ = false;
    // Levels whose indents came from the older positioning and add to the paragraph's own.
    std::unordered_set<const TListLevel*> relativeLevels_;
    // The list of the last numbered paragraph, of all and by list style.
    TAutoList* lastNumberedList_ = nullptr;
    std::unordered_map<std::string, TAutoList*> lastListOfStyle_;
    std::u16string pendingMasterPage_;
    int32_t walkDepth_ = 0;
    int32_t tocLevel_ = 9;
    bool inToc_ = false;
    bool chapterFieldSeen_ = false;
    bool inSection_ = false;
    TOdtFormats formats_;
    // The table-of-contents level each hyperlink was read under.
    std::unordered_map<const TField*, int32_t> linkTocLevels_;
    std::vector<TField*> links_;
    std::unordered_map<std::u16string, std::vector<TField*>> openBookmarks_;
    std::unordered_set<std::u16string> bookmarkNames_; // folded as names are compared
    std::unordered_map<const TSection*, std::u16string> sectionMasterPages_;
    bool firstParagraphSeen_ = false;
    bool lastBlank_ = true; // the last unit appended was a blank (or the paragraph is new)
    bool metaKeywordsStarted_ = false;
};

// The style-name rule of the reader: automatic styles of "styles.xml" (header and footer content)
// carry this prefix, so they do not collide with the body's automatic styles of the same name.
inline constexpr std::string_view kOdtAutoPrefix = "_vlm_";

// An attribute as UTF-8 (style names, references); empty when absent.
std::string OdtAttrUtf8(const TXML* node, std::string_view name);
std::u16string OdtAttr(const TXML* node, std::string_view name);
bool OdtAttrIs(const TXML* node, std::string_view name, std::string_view value);
int32_t OdtAttrInt(const TXML* node, std::string_view name, int32_t defaultValue);

} // namespace vel
