// TDoc: one open document: its paragraphs in four stories, its sections, marks, lists and table rows,
// its selection and caret, its view state, the mode flags with their save stack, and the small
// whole-document queries. Working documents (reading and converting files, previews, samples) are
// TDoc objects without a window.
//
// The document's methods are spread over files by topic: this file's source holds creation, stories,
// flags and names; the table queries live in document/tables/TableQueries.cpp.
#pragma once

#include "document/doc/DocExtensions.h"
#include "document/doc/ModeFlags.h"
#include "document/doc/ViewMode.h"
#include "document/fields/Field.h"
#include "document/interfaces/DocWindow.h"
#include "document/lists/AutoList.h"
#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/ParDocument.h"
#include "document/model/TextPos.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "document/tables/TableRow.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TCanvas;
class IPdfOutput;
class TShape;

// The stories of the paragraph list.
enum : int { stMain = 0, stFootnotes = 1, stEndnotes = 2, stHeadersFooters = 3, kStoryCount = 4 };

// What to do after an editing command changed the document.
class TPostActions {
public:
    TPostActions();
    // No repagination, no caret point, no selection, one empty range in NewFragment.
    void Clear();

    int32_t RepaginateFrom = kUnset32;
    TTextRange NewSelection {};
    TTextPos NewCaret {};
    TFragmentPtr NewFragment;
    int32_t CaretX = kUnset32;
    int32_t CaretY = kUnset32;
    TTextPos CaretAnchor {};
    // The part of the view to repaint after the command (empty: the whole view, or nothing when no
    // relayout happened); a relayout that moves lines clears it.
    TTextRange RepaintRange {};
};

// Objects of higher layers that a document holds in its lists (pages, undo operations): the document
// frees them through this base. The state the layers keep about the document is its extensions.
class TDocOwned {
public:
    virtual ~TDocOwned() = default;
};

struct TDocProperties {
    std::u16string Author;
    std::u16string LastSavedBy;
    std::u16string Title;
    std::u16string Subject;
    std::u16string Keywords;
    std::u16string Comments;
    std::u16string Company;
    std::u16string Manager;
    std::u16string Category;
    double CreationTime = 0; // days since 1899-12-30
    double RevisionTime = 0;
    double PrintTime = 0; // when the whole document was last printed; 0: never
    int32_t Revision = 0; // 0: none recorded
    // The statistics the file recorded when it was written (0: none): pages, words, characters
    // without and with spaces.
    int32_t Pages = 0;
    int32_t Words = 0;
    int32_t Characters = 0;
    int32_t CharactersWithSpaces = 0;
};

// The web-page information Save As Web Page writes into the page's head. A title of a single NUL
// character has not been set yet (the document's properties then propose one).
struct TSaveAsWebInfo {
    std::u16string Title = std::u16string(1, u'\0');
    std::u16string Keywords;
    std::u16string Author;
    bool TitleSet() const { return !(Title.size() == 1 && Title[0] == u'\0'); }
};

// A cached table: its range and its rows in order.
struct TTableCacheEntry {
    TTextRange Range {};
    std::vector<TTableRow*> Rows;
};
// A cached row or cell: its first and last paragraph (and, for the cell index cache, its index).
struct TParSpanCacheEntry {
    int32_t First = 0;
    int32_t Last = 0;
    int32_t CellIndex = 0;
};

class TDoc final : public IParDocument {
public:
    // A document with a window when withWindow (made by the installed window factory, or headless),
    // else a working document.
    explicit TDoc(bool withWindow);
    ~TDoc() override;
    TDoc(const TDoc&) = delete;
    TDoc& operator=(const TDoc&) = delete;

    // Prepares a new empty document: properties, a sized paragraph end, the caret at the start.
    void InitNewDocument();

    // --- Whole-document queries ---
    bool IsActive() const;
    bool IsTemplate() const;
    bool IsReadOnly() const;
    // As IsReadOnly; when true, tells the user why the command cannot run.
    bool CheckReadOnly();
    void SetModified(bool modified);
    bool NeedsSaving() const;
    std::filesystem::path GetFileName() const { return FileName; }
    // "Doc01.rtf" ... in the folder for new documents: the first such name whose file does not exist.
    std::filesystem::path DefaultDocName();
    // A file name proposed when saving: the first sentence of the text, else the default name.
    std::filesystem::path SuggestFileName(const std::filesystem::path& defaultName, bool plain) const;
    void ForgetPanelItems();
    void SetBookmarkPanelItem(TField* item);
    void SetIndexPanelItem(TField* item);
    // Fills a rectangle on the output: into the PDF page while an export runs, else on the canvas.
    void FillOutputRect(TCanvas* canvas, const TRect& rect, int32_t colour);
    // The default tab width as layout uses it: a width read from a file that is not above 0 falls
    // back to 720 twips.
    int32_t UsableDefaultTabWidth() const;

    // --- Stories ---
    int32_t ParCount() const override { return int32_t(Pars.size()); }
    TPar* ParAt(int32_t index) const override;
    // 0-3, or 4 for an index past the last paragraph (and for a negative index).
    int StoryOfPar(int32_t index) const;
    bool IsNotePar(int32_t index) const;
    int32_t FirstParOfStory(int story) const;
    int32_t LastParOfStory(int story) const;
    // Appends a paragraph at the end of a story (used by builders: readers, tests).
    TPar* AppendPar(int story, std::unique_ptr<TPar> par);
    // A new empty paragraph of this document with the default paragraph format.
    std::unique_ptr<TPar> NewPar();

    // --- Mode flags (ModeFlags.h) and their stack ---
    bool Flag(TModeFlag flag) const { return Flags[size_t(flag)] != 0; }
    void SetFlag(TModeFlag flag, bool value) { Flags[size_t(flag)] = value ? 1 : 0; }
    TModeFlag PushFlagSet(TModeFlag flag);
    TModeFlag PushFlagClear(TModeFlag flag);
    void PushTwoFlagsSet(TModeFlag a, TModeFlag b);
    // Saves the flag and sets it when the condition holds; the saved entry is the same either way.
    void PushFlagSetIf(TModeFlag flag, bool condition);
    void PopFlag();
    void PopFlags(int count);
    int32_t FlagStackCapacity() const { return int32_t(flagStack_.size() * 2); }
    int32_t FlagStackUsed() const { return flagStackUsed_ * 2; }

    // --- Guarded work ---
    void BeginGuardedWork();
    void EndGuardedWork();

    // --- Objects the document owns ---
    TTableRow* AddRow(std::unique_ptr<TTableRow> row);
    // Takes a row out of the list without freeing it (an undo step keeps it).
    std::unique_ptr<TTableRow> DetachRow(TTableRow* row);
    TField* AddMark(std::unique_ptr<TField> mark);
    std::unique_ptr<TField> DetachMark(TField* mark);
    TAutoList* AddList(std::unique_ptr<TAutoList> list);
    // Takes a shape into the document; code 27 entries and shape anchors refer to it by its Handle().
    TShape* AddShape(std::unique_ptr<TShape> shape);
    TSection* AddSection(std::unique_ptr<TSection> section);

    // --- IParDocument ---
    int32_t SerialNumber() const override { return serialNumber_; }
    TMarkInfo GetMarkInfo(THandle mark) const override;
    bool IsHorizontalRule(THandle shape) const override;
    void SetShapeAnchor(THandle shape, TPar* par, int32_t position, THandle mark) override;
    bool IsNumberedListLevel(THandle list, int32_t level) const override;
    int32_t ListLevelFollow(THandle list, int32_t level) const override;
    void RenumberListsIfStale() override;
    THandle FindFontForChar(char32_t ch, THandle font) override;
    const TStyle* StyleAt(int32_t index) const override;

    // --- Table structure (document/tables/TableQueries.cpp) ---
    bool IsParInTable(int32_t par) const;
    bool IsRowEndPar(int32_t par) const;
    bool IsCellEndPar(int32_t par) const;
    void GetRowRange(int32_t par, TTextRange& out);
    int32_t FirstParOfRow(int32_t par);
    int32_t LastParOfRow(int32_t par);
    TTableRow* GetRowOfPar(int32_t par);
    std::vector<TTableRow*> GetRowsOfSelection();
    std::vector<TTableRow*> GetSelectedRows();
    void GetCellRange(int32_t par, TTextRange& out);
    int32_t FirstParOfCell(int32_t par);
    int32_t LastParOfCell(int32_t par);
    bool InSameCell(int32_t a, int32_t b);
    int32_t CellIndexOfPar(int32_t par);
    void GetNthCellRange(int32_t par, int32_t count, TTextRange& out);
    // Left and right edge of the paragraph's cell; both kNoCellEdge for the row-end paragraph.
    void GetCellBounds(int32_t par, int32_t& left, int32_t& right);
    bool IsInMergedCell(int32_t par);
    int32_t MergedCellStartPar(int32_t par);
    std::vector<int32_t> ContinuationCellsBelow(int32_t par);
    void GetTableRange(int32_t par, TTextRange& out);
    void GetTableRows(int32_t par, std::vector<TTableRow*>& rows, TTextRange& out);
    void GetSelTableRows(std::vector<TTableRow*>& rows, TTextRange& out);
    int32_t FirstParOfTable(int32_t par);
    int32_t LastParOfTable(int32_t par);
    bool InSameTable(int32_t a, int32_t b);
    std::vector<int32_t> GetTableColumnEdges(int32_t par, bool merge);
    std::vector<int32_t> GetTableColumnEdges(const std::vector<TTableRow*>& rows, bool merge);
    void ResetTableCaches();
    // Sorts and merges a range list the way selections keep it: a whole last-cell paragraph widens to
    // its cell, and ranges that meet at a paragraph boundary merge unless a table cell or row border
    // lies between them.
    void NormalizeFragment(TCompoundFragment& ranges);
    TFragmentPtr SplitFragmentAtRows(const TCompoundFragment& ranges);
    void ExpandFragmentToCells(TCompoundFragment& ranges);
    TFragmentPtr CellsInColumnBand(
        const TTextRange& range, int32_t firstRow, int32_t lastRow, int32_t bandLeft, int32_t bandRight);
    std::vector<int32_t> SelectedCellStarts();
    int TableSelectionType();
    // Whether every range of the selection lies in one table (and the caret, without a selection).
    bool IsSelectionInOneTable();
    // Number of entries of each cache (for tests and diagnostics).
    size_t TableCacheSize() const { return tableCache_.size(); }
    size_t RowCacheSize() const { return rowCache_.size(); }
    size_t CellCacheSize() const { return cellCache_.size(); }

    // --- What the layers above keep about the document (DocExtensions.h) ---
    // One object per state type, made on first use and freed with the document. They are not the
    // document's content, so a const document hands them out for change as well.
    template <class T> T& Extension() const { return extensions_.Get<T>(); }
    template <class T> T* FindExtension() const { return extensions_.Find<T>(); }
    template <class T> void DropExtension() const { extensions_.Drop<T>(); }
    size_t ExtensionCount() const { return extensions_.Count(); }

    // --- Fields ---
    std::array<uint8_t, kModeFlagCount> Flags {};
    std::filesystem::path TempFileName;
    int TempFileHandle = -1;
    uint8_t Modified = 0;
    std::vector<std::unique_ptr<TPar>> Pars;
    std::array<int32_t, kStoryCount> StoryCounts {};
    std::vector<std::unique_ptr<TDocOwned>> Pages;
    int32_t Zoom = 100;
    TViewMode SavedViewMode = TViewMode::PrintLayout;
    uint8_t PrintPreview = 0;
    TViewMode ViewMode = TViewMode::PrintLayout;
    uint8_t Spotlight = 0;
    std::filesystem::path FileName;
    int32_t FormatCode = 0;
    int32_t TextEncoding = 0; // UTF-8 without a byte-order mark
    uint8_t ZoomMode = 0;
    std::unique_ptr<IDocWindow> Form; // null for a working document
    TDocProperties Properties;
    TSaveAsWebInfo WebPageInfo;
    // The style sheet; its document link is this document.
    std::unique_ptr<TStyleList> Styles;
    int32_t AppliedZoom = 100;
    int32_t PixelsPerInchY = 96;
    int32_t PixelsPerInchX = 96;
    uint8_t AutoHyphenation = 0;
    uint8_t HyphenateCapitals = 1;
    int32_t HyphenationZone = 360;
    int32_t ConsecutiveHyphenLimit = 0;
    std::array<int32_t, 2> ScrollPos {};
    std::array<int32_t, 8> MaxPageMetrics {};
    TTextPos Caret {};
    TFragmentPtr Selection;
    std::array<TFragmentPtr, 4> WorkFragments;
    std::vector<THandle> SelectedShapes;
    // The undo history (editing/undo): committed operations, oldest first, and the index of the newest
    // one that is done (-1: none).
    std::vector<std::unique_ptr<TDocOwned>> UndoList;
    int32_t UndoPos = -1;
    // The language of inserted text when set (0: none).
    int32_t DefaultLanguage = 0;
    // The note separator lines shown: bit 0 above footnotes, bit 1 above endnotes.
    uint8_t NoteSeparators = 3;
    // The colour of the pages a file gives (a background colour it shows), kAutoColor for the
    // program's own page colour.
    int32_t PageColor = kAutoColor;
    TPostActions PostActions;
    TPostActions PostActions2;
    int32_t DefaultTabWidth = 720;
    std::vector<std::unique_ptr<TSection>> Sections;
    std::vector<TSection*> SectionsByIndex;
    TCharFormat FootnoteRefFormat {};
    TCharFormat EndnoteRefFormat {};
    TField* EditedHeaderFooter = nullptr;
    int32_t EditedHeaderFooterPage = -1;
    TTextPos SavedCaret {};
    TCharFormat NormalCharFormat {}; // slot 0 is -1 until computed
    int32_t SavedZoom = 100;
    int32_t SplitRatio = 5000;
    // Shapes and pictures of the document; owned.
    std::vector<std::unique_ptr<TShape>> Shapes;
    // Marks, lists and table rows in the document; owned.
    std::vector<std::unique_ptr<TField>> Marks;
    std::vector<std::unique_ptr<TAutoList>> Lists;
    std::vector<std::unique_ptr<TTableRow>> Rows;
    // Side-panel items.
    TField* BookmarkPanelItem = nullptr;
    TField* IndexPanelItem = nullptr;
    int32_t BookmarkPanelTop = 0;
    int32_t IndexPanelTop = 0;
    std::u16string PanelWorkText;
    // The PDF writer while an export of the document runs.
    IPdfOutput* PdfOutput = nullptr;

private:
    void PushFlagEntry(TModeFlag flag);
    void CloseTempFile();
    bool EndsWithCellOrRowEnd(int32_t par) const;
    bool SameStoryInTable(int32_t par, int story) const;
    int32_t ScanCellFirst(int32_t par) const;
    int32_t ScanCellLast(int32_t par) const;
    int32_t ScanRowFirst(int32_t par) const;
    int32_t ScanRowLast(int32_t par) const;
    int32_t TableLastPar(int32_t par) const;
    void ExtendOverContinuationCells(TTextRange& range);

    int32_t serialNumber_ = 0;
    std::vector<uint16_t> flagStack_;
    int32_t flagStackUsed_ = 0; // entries
    std::vector<TTableCacheEntry> tableCache_;
    std::vector<TParSpanCacheEntry> rowCache_;
    std::vector<TParSpanCacheEntry> cellCache_;
    std::vector<TParSpanCacheEntry> cellIndexCache_;
    mutable TDocExtensions extensions_;
};

// Sets a mode flag for the life of the object through the document's flag stack, and takes it back
// however the scope is left.
class TModeFlagHold {
public:
    TModeFlagHold(TDoc& doc, TModeFlag flag)
        : doc_(doc)
    {
        doc_.PushFlagSet(flag);
    }
    ~TModeFlagHold() { doc_.PopFlag(); }
    TModeFlagHold(const TModeFlagHold&) = delete;
    TModeFlagHold& operator=(const TModeFlagHold&) = delete;

private:
    TDoc& doc_;
};

// The left and right cell edges reported for a row-end paragraph.
inline constexpr int32_t kNoCellEdge = 0x3FFFFFFF;
// Rows and cells longer than this many paragraphs are cached.
inline constexpr int32_t kTableCacheThreshold = 64;

std::unique_ptr<TDoc> NewDocWithForm();
std::unique_ptr<TDoc> NewDocWithoutForm();

// A document a routine works with: one it borrows from the dispatcher's open documents, or a working
// document it owns. Going out of scope frees a working document (FreeDocUnlessOpen).
class TWorkDoc {
public:
    TWorkDoc() = default;
    explicit TWorkDoc(std::unique_ptr<TDoc> working);
    static TWorkDoc Borrow(TDoc* open);
    ~TWorkDoc();
    TWorkDoc(TWorkDoc&& other) noexcept;
    TWorkDoc& operator=(TWorkDoc&& other) noexcept;
    TDoc* Get() const { return doc_; }
    TDoc* operator->() const { return doc_; }
    explicit operator bool() const { return doc_ != nullptr; }
    bool IsOwned() const { return owned_ != nullptr; }

private:
    friend void FreeDocUnlessOpen(TWorkDoc& doc);
    TDoc* doc_ = nullptr;
    std::unique_ptr<TDoc> owned_;
};

// Frees a working document unless the dispatcher lists it among the open documents (then the
// dispatcher owns it); a borrowed document is only let go. The reference is empty afterwards.
void FreeDocUnlessOpen(TWorkDoc& doc);

// The document under guarded work and the depth of the bracket. When an exception escapes, the depth
// stays raised and names the document the error handler offers to save.
TDoc* GuardedWorkDoc();
int32_t GuardedWorkDepth();
// The document whose guarded work an exception broke off last (null: none since work last began at
// the outermost level, or since the error handler dealt with it).
TDoc* InterruptedWorkDoc();
void MarkGuardedWorkInterrupted(TDoc& doc);
// The error handler has dealt with the document whose work was interrupted.
void ResetGuardedWork();
// Brackets guarded work for a scope. A scope left by an exception closes its bracket like any other,
// and names its document as the one whose work broke off, for the error handler to deal with.
class TGuardedWork {
public:
    explicit TGuardedWork(TDoc& doc)
        : doc_(doc)
        , exceptions_(std::uncaught_exceptions())
    {
        doc_.BeginGuardedWork();
    }
    ~TGuardedWork()
    {
        doc_.EndGuardedWork();
        if (std::uncaught_exceptions() > exceptions_)
            MarkGuardedWorkInterrupted(doc_);
    }
    TGuardedWork(const TGuardedWork&) = delete;
    TGuardedWork& operator=(const TGuardedWork&) = delete;

private:
    TDoc& doc_;
    int exceptions_;
};

// Every character below 32 becomes a blank, and unless controlOnly also every path delimiter; then
// leading and trailing blanks are trimmed.
std::u16string SanitizeFileName(const std::u16string& name, bool controlOnly);

// Index-entry texts segment by segment (segments separated by ":"), each pair by the locale's sort.
int CompareIndexTexts(const std::u16string& a, const std::u16string& b);

} // namespace vel
