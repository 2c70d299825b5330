// TOperation: one user action as the undo history sees it: the reversible steps it made, in order,
// with its kind (whose name the Undo and Redo commands show), its flags, and the selection and caret
// before and after it.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/HandleRegistry.h"
#include "document/model/TextPos.h"
#include "editing/undo/SubOperation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TField;

// TOperation::Flags.
enum TOperationFlag : uint8_t {
    ofWordChar = 1, // typing or deleting a word character
    ofSeparator = 2, // typing a space, deleting a separator
    ofChained = 4, // undone and redone together with the operation before it
    ofScrolledToCaret = 8, // committed while scrolling to the caret was allowed
    ofForwardDelete = 16, // a deletion with the Delete key
};

// The 68 operation kinds (0-67). The names are interface texts 1020-1087, indexed by the kind.
inline constexpr int kOperationKindCount = 68;
enum TOperationKind : uint8_t {
    okOperation = 0,
    okChangePageSettings = 1,
    okShrinkPageCount = 4,
    okFormatParagraph = 5,
    okFormatTabs = 6,
    okApplyStyle = 7,
    okFormatDocumentStyles = 8,
    okFontFormat = 9,
    okFormatBrush = 10,
    okHighlight = 11,
    okFontColor = 12,
    okPaste = 13,
    okTextInput = 15,
    okInsertSymbol = 16,
    okDeleteText = 20,
    okDragDrop = 21,
    okJoinParagraphs = 24,
    okSplitParagraphs = 25,
    okSortParagraphs = 26,
    okUpdateStyle = 27,
    okConvertKeyboardLayout = 28,
    okChangeLanguage = 38,
    okChangeDefaultLanguage = 39,
    okAutoCorrect = 40,
    okFormatSections = 41,
    okFormatBookmarks = 42,
    okFormatHyperlinks = 43,
    okDeactivateHyperlinks = 44,
    okTableOfContents = 45,
    okInsertField = 46,
    okRemoveFields = 47,
    okUpdateFields = 48,
    okChangeSectionBreak = 49,
    okHeaderFooter = 50,
    okSameAsPrevious = 51,
    okPageNumbers = 52,
    okEnvelope = 53,
    okHyphenation = 56,
    okLists = 57,
    okMoveParagraphs = 58,
    okNotes = 59,
    okFormatTable = 61,
    okDocumentProperties = 62,
    okIndex = 63,
    okLockSelection = 64,
    okHorizontalLine = 65,
    okFastNavigation = 66,
    okDropCaps = 67,
};

// The interface text naming a kind ("text input", "Drag & Drop" ...); the language pack's when one
// is loaded.
std::string OperationKindName(int kind);

// A field result shown in a header or footer being edited, remembered with its field.
using TFieldSnapshot = std::vector<std::pair<std::u16string, THandle>>;

class TOperation final : public TDocOwned {
public:
    // A new operation with the next id of the program-wide counter.
    TOperation(TDoc& doc, uint8_t kind);
    ~TOperation() override;
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    // Field results of the header or footer being edited when the operation was opened and when it
    // was committed; empty optionals when none was edited.
    std::optional<TFieldSnapshot> FieldValuesBefore;
    std::optional<TFieldSnapshot> FieldValuesAfter;
    THandle EditedMarkBefore = kNilHandle;
    THandle EditedMarkAfter = kNilHandle;
    int32_t Id = 0;
    uint8_t Flags = 0;
    uint8_t Kind = 0;
    TDoc& Doc;
    // Copies of the selection (null when nothing was selected) and the caret, before and after.
    TFragmentPtr SelectionBefore;
    TFragmentPtr SelectionAfter;
    TTextPos CaretBefore {};
    TTextPos CaretAfter {};
    // The operation of another document made by the same drag-and-drop move, and the documents the
    // main window brings forward after this one was undone or redone through that link.
    TOperation* Linked = nullptr;
    TDoc* DocAfterUndo = nullptr;
    TDoc* DocAfterRedo = nullptr;
    // The performed steps, in order; owned.
    std::vector<std::unique_ptr<TSubOperation>> Steps;
    // The bytes counted for the operation when it joined the history.
    size_t CountedBytes = 0;

    int32_t StepCount() const { return int32_t(Steps.size()); }
    bool IsEmpty() const { return Steps.empty(); }
    // The memory the operation keeps: its own record, its selection copies and its steps.
    size_t MemoryUse() const;

    // Takes the steps back, last first, and leaves the selection and caret from before it in the
    // post-edit actions; an operation linked to another document's newest one undoes that too.
    void Undo();
    // Performs the steps again, first first, and leaves the selection and caret from after it.
    void Redo();
    // Remembers the field results of the header or footer being edited at commit.
    void SaveFieldState();
    // The field results of the header or footer being edited (empty optional when none is edited).
    static std::optional<TFieldSnapshot> SnapshotHeaderFields(TDoc& doc);

private:
    void RestoreHeaderFields(const std::optional<TFieldSnapshot>& snapshot, THandle mark);
    void RunSteps(bool undo);
};

} // namespace vel
