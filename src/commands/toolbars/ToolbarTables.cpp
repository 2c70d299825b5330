/*
 * Answers what a toolbar (by index) or a command (by id) is like from constant tables, so its
 * functions keep no state and can be called in any order. Toolbar facts lie in parallel arrays
 * that share one index order; a range check comes before each array access, and an unknown index
 * gets a harmless default instead. Command facts lie in short lists searched from the front, where
 * a miss means an ordinary command. Widths of bars, side column and combo boxes all pick their
 * column from button size and spacing through one helper, and they come out in 96 DPI units, so
 * scaling is left to the caller.
 */
#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"

#include <algorithm>
#include <string>

namespace vel {

namespace {

// One toolbar's row in kToolbars. The row's position is the toolbar's index, which the other
// per-toolbar arrays below repeat, so inserting or moving a row means changing all of them and the
// index constants in the header.
struct TToolbarFacts {
    // Stored records name a toolbar by this code, so it must stay unique and unchanged even when
    // the rows move. 0 must stay unused, because ToolbarIndexToCode returns it for an invalid
    // index.
    uint8_t code;
    // Views a string literal, so it stays valid for the whole run; a "\r" inside marks a line
    // break.
    std::string_view name;
    // The number of rows used in a side band until the user sets one.
    uint8_t sideRows;
};

// Index order; the codes of the later toolbars were given out after the first ones were stored, so
// they do not follow the indexes.
constexpr std::array<TToolbarFacts, kToolbarCount> kToolbars { {
    { 1, "File", 3 },
    { 2, "Edit", 3 },
    { 3, "Font", 3 },
    { 4, "Paragraph", 3 },
    { 5, "Insert", 3 },
    { 6, "View", 2 },
    { 7, "Tools", 2 },
    { 8, "Custom 1", 1 },
    { 9, "Custom 2", 1 },
    { 10, "Custom 3", 1 },
    { 11, "Hyperlink\rHistory", 1 },
    { 12, "Hyperlink", 2 },
    { 13, "Table of\rContents", 1 },
    { 28, "Index", 1 },
    { 14, "Document\rProject", 1 },
    { 15, "Header &\rFooter", 2 },
    { 16, "Bulleted List", 2 },
    { 17, "Numbered List", 2 },
    { 18, "View Side\rBy Side", 1 },
    { 19, "Table", 2 },
    { 20, "Picture", 1 },
    { 29, "Horizontal\rLine", 1 },
    { 21, "Footnote", 2 },
    { 22, "Endnote", 2 },
    { 23, "Footnote &\rEndnote", 2 },
    { 24, "Section\rBreak", 1 },
    { 30, "Spotlight", 1 },
    { 31, "Split", 1 },
    { 32, "Drop Cap", 1 },
    { 25, "Print\rPreview", 1 },
    { 26, "Help", 1 },
    { 27, "Document Bar", 2 },
} };

// File
constexpr int kDefault0[] = { cmCreateNewDocument, cmOpenDocument, cmSaveDocument, cmAddToFavorites,
    cmSaveDocumentAs, cmSendDocumentByEmail, cmDocumentProperties, cmPageSettings, cmPrintPreview,
    cmPrintDocument, cmDocumentTemplates, cmChangePageOrientation, cmShrinkPageCount, cmBackupOptions,
    cmSaveAsEBook, cmSaveAsPDF, cmSaveAsWebPage, cmSaveDocumentAsZip, cmSaveAllDocuments,
    cmNewDocumentProject, cmOpenDocumentProject, cmBatchConversion };
// Edit
constexpr int kDefault1[] = { cmUndo, cmRedo, cmFindDialog, cmCut, cmCopy, cmPaste, cmDelete, cmSelectAll,
    cmShowMoreSelections, cmJoinParagraphs, cmDuplicateSelection, cmSaveSelectionAs, cmSplitParagraphs,
    cmInvertSelection, cmAddDocumentSelectionToClipLibrary, cmChangeCase, cmSortInAscendingOrder,
    cmSortInDescendingOrder, cmUndoAll, cmRedoAll, cmGoTo, cmClipBank, cmAppendToClipBank, cmCutToClipBank,
    cmEmptyClipBank, cmPasteFromClipBank, cmClipBankCollectsClipboardData };
// Font
constexpr int kDefault2[] = { cmFont, cmFontSize, cmBold, cmItalic, cmUnderline, cmStrikeout, cmHighlight,
    cmFontColor, cmFormatBrush, cmSuperscript, cmSubscript, cmOffsetUp, cmOffsetDown, cmAllCaps, cmSmallCaps,
    cmUnderlineColor, cmDoubleStrikeout, cmExpandText, cmCompressText, cmGrowFontSize, cmShrinkFontSize,
    cmCopyFontFormat, cmPasteFontFormat, cmResetFontFormat, cmFontFormat };
// Paragraph
constexpr int kDefault3[] = { cmStyle, cmLeftAlign, cmCenteredAlign, cmRightAlign, cmJustifiedAlign,
    cmBullets, cmNumbering, cmOutlineList, cmDecreaseLeftIndent, cmIncreaseLeftIndent,
    cmAddRemoveFirstLineIndent, cmSpacingBeforeAfter, cmSingleLineSpacing, cmLineSpacing1_5,
    cmDoubleLineSpacing, cmStyleDialog, cmKeepWithNextParagraph, cmKeepParagraphLinesTogether,
    cmPageBreakBeforeParagraph, cmUpdateStyle, cmCopyParagraphFormat, cmPasteParagraphFormat,
    cmResetParagraphFormat, cmParagraphBordersShading, cmParagraphFormat };
// Insert
constexpr int kDefault4[]
    = { cmInsertSymbol, cmInsertCurrentDate, cmInsertCurrentTime, cmInsertFile, cmInsertPicture, cmColumns,
          cmFootnoteEndnote, cmInsertHyperlink, cmNewBookmark, cmInsertTable, cmInsertDateTime,
          cmTableOfContents, cmNewIndexEntry, cmIndexDialog, cmInsertFootnote, cmInsertEndnote, cmInsertField,
          cmUpdateFields, cmInsertHorizontalLine, cmInsertPageNumbers, cmInsertAddresses, cmInsertDropCap };
// View
constexpr int kDefault5[] = { cmSpecialSymbols, cmFullScreen, cmControlBoard, cmHeaderFooter,
    cmHorizontalRuler, cmVerticalRuler, cmPageMarginBorders, cmSpotlight, cmViewSideBySide, cmCascade,
    cmTileHorizontal, cmTileVertical, cmSplit, cmHideShowWhiteSpace };
// Tools
constexpr int kDefault6[] = { cmSpellcheck, cmLanguage, cmHyphenation, cmAutoCorrect, cmRazedArid,
    cmWordCount, cmThesaurus, cmOverusedWords, cmEnvelopes, cmCalculate };
// Hyperlink History
constexpr int kDefault10[] = { cmBack, cmForward, cmCloseHyperlinkHistory };
// Hyperlink
constexpr int kDefault11[] = { cmEditHyperlink, cmOpenHyperlink, cmSelectHyperlink, cmCopyHyperlink,
    cmDeactivateHyperlink, cmDeleteHyperlink, cmConvertHyperlinkToURL };
// Table of Contents
constexpr int kDefault12[] = { cmModifyTableOfContents, cmDeactivateTableOfContents, cmSelectTableOfContents,
    cmCopyTableOfContents, cmUpdateEntireTableOfContents, cmDeleteTableOfContents, cmUpdatePageNumbersOnly };
// Index
constexpr int kDefault13[]
    = { cmModifyIndex, cmDeactivateIndex, cmSelectIndex, cmCopyIndex, cmUpdateIndex, cmDeleteIndex };
// Document Project
constexpr int kDefault14[] = { cmSaveDocumentProject, cmSaveDocumentProjectAs,
    cmCloseDocumentProjectKeepDocuments, cmCloseDocumentProject };
// Header & Footer
constexpr int kDefault15[]
    = { cmShowPrevious, cmShowNext, cmSwitchBetweenHeaderAndFooter, cmInsertPageNumber, cmInsertNumberOfPages,
          cmPageNumberingFormat, cmSameAsPrevious, cmShowHideDocumentText, cmCloseHeaderFooter };
// Bulleted List
constexpr int kDefault16[] = { cmEditBulletedListFormat, cmSelectBulletedList, cmSelectBulletedListLevel,
    cmDecreaseBulletSize, cmIncreaseBulletSize, cmConvertBulletedToManualList, cmPromoteBulletedListItem,
    cmDemoteBulletedListItem, cmRemoveBullets, cmChooseBulletSymbol, cmChooseBulletPicture,
    cmSendBulletPictureToClipboard };
// Numbered List
constexpr int kDefault17[] = { cmEditNumberedListFormat, cmSelectNumberedList, cmSelectNumberedListLevel,
    cmDecreaseNumberSize, cmIncreaseNumberSize, cmConvertNumberedToManualList, cmPromoteNumberedListItem,
    cmDemoteNumberedListItem, cmRemoveNumbering, cmStartNewList, cmResumePreviousList };
// View Side By Side
constexpr int kDefault18[] = { cmRestoreSideBySide, cmSynchronizedScrolling, cmTileHorizontally,
    cmTileVertically, cmSwapWindows, cmCloseSideBySide };
// Table
constexpr int kDefault19[] = { cmTableProperties, cmSelectItem, cmGridlines, cmCellAlignment, cmMergeCells,
    cmInsertItem, cmCellShading, cmSplitCells, cmDeleteCells, cmDistributeColumnsEvenly,
    cmDistributeRowsEvenly, cmRepeatAsHeaderRow, cmSplitTable, cmConvertTableToText, cmSortTableRows };
// Picture
constexpr int kDefault20[] = { cmPictureLayout, cmSavePictureAs, cmSelectPicture, cmCopyPicture,
    cmReducePictureQuality, cmDeletePicture, cmBringToFront, cmSendToBack };
// Horizontal Line
constexpr int kDefault21[] = { cmHorizontalLineFormat, cmSelectHorizontalLine, cmDeleteHorizontalLine };
// Footnote
constexpr int kDefault22[] = { cmNoteOptions, cmSwitchFootnoteAndReference, cmSelectFootnoteReference,
    cmSelectFootnote, cmConvertToEndnote, cmDeleteFootnote };
// Endnote
constexpr int kDefault23[] = { cmNoteOptions, cmSwitchEndnoteAndReference, cmSelectEndnoteReference,
    cmSelectEndnote, cmConvertToFootnote, cmDeleteEndnote };
// Footnote & Endnote
constexpr int kDefault24[] = { cmNoteOptions, cmSwapFootnotesAndEndnotes, cmSelectFootnoteReference,
    cmSelectFootnote, cmSelectEndnoteReference, cmSelectEndnote, cmDeleteFootnotesAndEndnotes };
// Section Break
constexpr int kDefault25[] = { cmChangeSectionBreakType, cmDeleteSectionBreakMergeNextIntoPrevious,
    cmDeleteSectionBreakMergePreviousIntoNext, cmSectionProperties };
// Spotlight
constexpr int kDefault26[] = { cmSpotlightSettings, cmCloseSpotlight };
// Split
constexpr int kDefault27[] = { cmSwapPanes, cmSplitSettings, cmCloseSplit };
// Drop Cap
constexpr int kDefault28[] = { cmDropCapFormat, cmSelectDropCap, cmRemoveDropCap };
// Print Preview
constexpr int kDefault29[] = { cmMagnifyingGlass, cmClosePrintPreview };
// Help
constexpr int kDefault30[] = { cmHelp, cmHomeSite, cmChangeSettings };
// The classic style's single bar: separators (cmToolbarSeparator) group it, a row break splits it in two.
constexpr int kClassicList[] = { cmCreateNewDocument, cmOpenDocument, cmSaveDocument, cmSendDocumentByEmail,
    cmAddToFavorites, cmToolbarSeparator, cmPrintDocument, cmPrintPreview, cmSpellcheck, cmToolbarSeparator,
    cmCut, cmCopy, cmPaste, cmFormatBrush, cmToolbarSeparator, cmUndo, cmRedo, cmToolbarSeparator,
    cmInsertSymbol, cmInsertHyperlink, cmInsertTable, cmColumns, cmToolbarSeparator, cmSpecialSymbols, cmHelp,
    cmToolbarRowBreak, cmStyle, cmFont, cmFontSize, cmToolbarSeparator, cmBold, cmItalic, cmUnderline,
    cmToolbarSeparator, cmLeftAlign, cmCenteredAlign, cmRightAlign, cmJustifiedAlign, cmToolbarSeparator,
    cmNumbering, cmBullets, cmDecreaseLeftIndent, cmIncreaseLeftIndent, cmToolbarSeparator, cmHighlight,
    cmFontColor };

// Position N holds kDefaultN. The three custom toolbars (7 to 9) and the Document Bar (31) have
// empty spans, which must stay in place or the lists after them would shift to the wrong toolbars.
// An array with too few entries still compiles and ends in empty spans, so a new toolbar needs its
// entry added by hand.
constexpr std::array<std::span<const int>, kToolbarCount> kDefaultLists { std::span<const int>(kDefault0),
    std::span<const int>(kDefault1), std::span<const int>(kDefault2), std::span<const int>(kDefault3),
    std::span<const int>(kDefault4), std::span<const int>(kDefault5), std::span<const int>(kDefault6),
    std::span<const int>(), std::span<const int>(), std::span<const int>(), std::span<const int>(kDefault10),
    std::span<const int>(kDefault11), std::span<const int>(kDefault12), std::span<const int>(kDefault13),
    std::span<const int>(kDefault14), std::span<const int>(kDefault15), std::span<const int>(kDefault16),
    std::span<const int>(kDefault17), std::span<const int>(kDefault18), std::span<const int>(kDefault19),
    std::span<const int>(kDefault20), std::span<const int>(kDefault21), std::span<const int>(kDefault22),
    std::span<const int>(kDefault23), std::span<const int>(kDefault24), std::span<const int>(kDefault25),
    std::span<const int>(kDefault26), std::span<const int>(kDefault27), std::span<const int>(kDefault28),
    std::span<const int>(kDefault29), std::span<const int>(kDefault30), std::span<const int>() };

// Default widths in the top band (96 DPI): Small, Normal, Large, each normal then compact spacing.
struct TWidthRow {
    // Indexed by WidthColumn: columns 0 and 1 are Small, 2 and 3 Normal, 4 and 5 Large, with the
    // compact width in the odd column.
    std::array<int16_t, 6> widths;
};
// A row can serve several toolbars through kWidthOf, so a changed number here moves both File and
// Paragraph.
constexpr TWidthRow kWidthFileParagraph { { 138, 118, 153, 134, 171, 151 } };
constexpr TWidthRow kWidthEdit { { 114, 98, 127, 111, 141, 125 } };
// Holds the same numbers as kSideWidths, but they are separate copies: changing one leaves the
// other as it is.
constexpr TWidthRow kWidthFontInsert { { 146, 126, 163, 143, 181, 161 } };
// Shared by View and a number of context toolbars, such as Hyperlink, Picture and Footnote.
constexpr TWidthRow kWidthNarrow { { 70, 60, 78, 68, 86, 76 } };
constexpr TWidthRow kWidthTools { { 82, 70, 91, 79, 101, 89 } };
// Compact spacing makes no difference here: both columns of a size are equal, 150 for Normal
// buttons.
constexpr TWidthRow kWidthCustom { { 125, 125, 150, 150, 180, 180 } };
constexpr TWidthRow kWidthTiny { { 38, 32, 42, 36, 46, 40 } };
constexpr TWidthRow kWidthMedium { { 102, 88, 114, 100, 126, 112 } };
constexpr TWidthRow kWidthHelp { { 50, 42, 55, 47, 61, 53 } };
// The same width in every column, so neither button size nor spacing changes the Document Bar's
// default.
constexpr TWidthRow kWidthDocBar { { 270, 270, 270, 270, 270, 270 } };

// Maps the toolbar index to its width row; index 19 (Table) points to kWidthMedium, for example.
// It needs one pointer per toolbar, because an entry left out at the end would be null and
// DefaultToolbarWidth96 dereferences it without a test.
constexpr std::array<const TWidthRow*, kToolbarCount> kWidthOf { &kWidthFileParagraph, &kWidthEdit,
    &kWidthFontInsert, &kWidthFileParagraph, &kWidthFontInsert, &kWidthNarrow, &kWidthTools, &kWidthCustom,
    &kWidthCustom, &kWidthCustom, &kWidthTiny, &kWidthNarrow, &kWidthNarrow, &kWidthNarrow, &kWidthTiny,
    &kWidthMedium, &kWidthMedium, &kWidthMedium, &kWidthNarrow, &kWidthMedium, &kWidthNarrow, &kWidthTiny,
    &kWidthNarrow, &kWidthNarrow, &kWidthNarrow, &kWidthTiny, &kWidthTiny, &kWidthTiny, &kWidthTiny,
    &kWidthTiny, &kWidthHelp, &kWidthDocBar };

// One row for the whole side column, whichever toolbars stand in it.
constexpr TWidthRow kSideWidths { { 146, 126, 163, 143, 181, 161 } };

// Turns button size and spacing into a column of a TWidthRow. Normal (1) with compact spacing
// gives 1 * 2 + 1 = 3.
int WidthColumn(int buttonSize, bool compact)
{
    // The clamp keeps the result within 0 to 5 for any size passed in: a size of 7 counts as
    // Large, a negative one as Small. Without it, a size of 3 would read past the six columns.
    return std::clamp(buttonSize, 0, 2) * 2 + (compact ? 1 : 0);
}

// A command shown as a combo box. Being listed in kCombos is what makes a command a combo box for
// the functions below.
struct TComboFacts {
    int id;
    // True when the user can type into the box, false when it only offers a choice from its list.
    bool editable;
    TWidthRow widths;
};
// Adding a row is enough to make IsComboCommand, IsEditableCombo and DefaultComboWidth96 know a
// command. The outline level is the one box without typing, and its width is 80 in all columns.
constexpr TComboFacts kCombos[] = {
    { cmZoom, true, { { 60, 54, 68, 62, 76, 70 } } },
    { cmStyle, true, { { 128, 112, 143, 128, 161, 145 } } },
    { cmOutlineLevel, false, { { 80, 80, 80, 80, 80, 80 } } },
    { cmFont, true, { { 88, 75, 103, 93, 116, 108 } } },
    { cmFontSize, true, { { 44, 42, 46, 42, 51, 45 } } },
};

// Returns a pointer into the constant table, so the caller neither frees it nor needs to copy the
// row. Null means that the command is no combo box; callers must test for it before reading the
// row.
const TComboFacts* FindCombo(int id)
{
    for (const TComboFacts& combo : kCombos)
        if (combo.id == id)
            return &combo;
    return nullptr;
}

// Membership is all that counts, so the order is free. No command is named both here and in
// kMenuButtons, which keeps the two kinds of button apart.
constexpr int kSplitButtons[]
    = { cmCreateNewDocument, cmOpenDocument, cmSaveDocumentAs, cmSendDocumentByEmail, cmChangeSettings,
          cmAutoCorrect, cmAddToFavorites, cmPaste, cmClipBankCollectsClipboardData,
          cmConvertTextBetweenKeyboardLayouts, cmInsertCurrentDate, cmInsertCurrentTime, cmInsertSymbol,
          cmInsertPicture, cmInsertFile, cmSelectAll, cmFormatBrush, cmHighlight, cmFontColor, cmLanguage,
          cmColumns, cmInsertTable, cmBullets, cmNumbering, cmOutlineList, cmUnderline, cmHelp, cmHomeSite };
constexpr int kMenuButtons[] = { cmChangeCase, cmSplitSettings, cmSpacingBeforeAfter, cmUnderlineColor,
    cmPictureLayout, cmReducePictureQuality, cmChangeSectionBreakType, cmInsertSectionBreak,
    cmEditPropertiesOfHighlightedFormat, cmInsertItem, cmSelectItem, cmCellAlignment, cmCellShading };

// A command (id) that borrows the image of another one (target).
struct TAlias {
    int id;
    int target;
};
// The lookup takes one step only, so a target must be the command that owns the image and not
// itself an alias. If an id stood here twice, the first entry would win.
constexpr TAlias kAliases[] = { { cmClosePrintPreview, cmCloseHeaderFooter }, { cmFindPanel, cmFindDialog },
    { cmGraphic, cmPictureSubmenu }, { cmHeading, cmHeadings }, { cmSection, cmSections },
    { cmPage, cmCreateNewDocument }, { cmField, cmInsertField }, { cmHyperlink, cmInsertHyperlink },
    { cmBookmark, cmNewBookmark }, { cmFootnote, cmInsertFootnote }, { cmEndnote, cmInsertEndnote },
    { cmTable, cmInsertTable }, { cmCloseHyperlinkHistory, cmCloseHeaderFooter },
    { cmSortIndexEntriesAlphabetically, cmSortBookmarksByName }, { cmCloseSpotlight, cmCloseHeaderFooter },
    { cmCloseSplit, cmCloseHeaderFooter }, { 9001, cmParagraphFormat }, { 9002, cmParagraphFormat },
    { 9301, cmStyleDialog }, { 9302, cmStyleDialog }, { cmAddNewListFormat, cmNewListForSelection },
    { cmEditHighlightedListFormatInPanel, cmEditHighlightedListFormat },
    { cmDeleteHighlightedListFormat, cmRemoveHighlightedListFormat },
    { cmMoveHighlightedItemLeft, cmPromoteHeadings }, { cmMoveHighlightedItemRight, cmDemoteHeadings },
    { cmRemoveBullets, cmRemoveHighlightedListFormat },
    { cmEditBulletedListFormat, cmEditHighlightedListFormat },
    { cmSelectBulletedList, cmSelectListInDocument },
    { cmUpdateHighlightedStyleToMatchDocumentSelection, cmUpdateStyle }, { 12001, cmFontFormat },
    { 12002, cmFontFormat }, { 12441, cmLanguage }, { 12442, cmLanguage },
    { cmDeleteSectionBreakMergeNextIntoPrevious, cmMergeHighlightedAndPreviousSection },
    { cmDeleteSectionBreakMergePreviousIntoNext, cmMergeHighlightedAndNextSection },
    { cmRestoreDefaultFormatPalette, cmRestoreDefaultListGallery }, { cmTileHorizontally, cmTileHorizontal },
    { cmTileVertically, cmTileVertical }, { cmIndexSubmenu, cmIndexDialog }, { cmStyles, cmStyleDialog },
    { cmLists, cmList }, { cmFindReplace, cmFindDialog } };

// Must come before the cast to size_t at the array accesses: a negative index would otherwise turn
// into a huge one. It also rejects kNoToolbar (255), so a failed code lookup can be passed on to
// the functions below.
bool ValidIndex(int index)
{
    return index >= 0 && index < kToolbarCount;
}

} // namespace

// The code differs from the index for most context toolbars: index 13 (Index) gives 28. An invalid
// index gives 0, which ToolbarCodeToIndex in turn maps to kNoToolbar.
int ToolbarIndexToCode(int index)
{
    return ValidIndex(index) ? kToolbars[size_t(index)].code : 0;
}

// The inverse of ToolbarIndexToCode, by a search because the codes do not follow the indexes: code
// 28 gives 13, while code 14 gives 14.
uint8_t ToolbarCodeToIndex(int32_t code)
{
    // The code is compared at its full width, so a damaged value such as 257 does not pass for
    // code 1. The cast of the index loses nothing, as it is 31 at most and cannot collide with
    // kNoToolbar.
    for (size_t i = 0; i < kToolbars.size(); ++i)
        if (kToolbars[i].code == code)
            return uint8_t(i);
    return kNoToolbar;
}

// An invalid index gives an empty view. The text is not copied, and the view can be kept because
// it points to a literal.
std::string_view ToolbarName(int index)
{
    return ValidIndex(index) ? kToolbars[size_t(index)].name : std::string_view();
}

// Works on its own copy, since the table's text is constant: "Hyperlink\rHistory" becomes
// "Hyperlink History". An invalid index gives an empty string.
std::string ToolbarOneLineName(int index)
{
    std::string name(ToolbarName(index));
    std::replace(name.begin(), name.end(), '\r', ' ');
    return name;
}

// Depends on the context toolbars standing together in the index order, from Hyperlink History
// (10) to Print Preview (29). Both ends count, and any index outside them, valid or not, gives
// false.
bool IsContextToolbar(int index)
{
    return index >= kFirstContextToolbar && index <= kLastContextToolbar;
}

int DefaultSideRows(int index)
{
    return ValidIndex(index) ? kToolbars[size_t(index)].sideRows : 1;
}

// An empty result has two meanings: an invalid index, or a toolbar that starts without commands,
// such as Custom 1. The span points to constant data, so a caller that wants to edit the list has
// to copy it first.
std::span<const int> DefaultToolbarCommands(int index)
{
    return ValidIndex(index) ? kDefaultLists[size_t(index)] : std::span<const int>();
}

// Kept apart from kDefaultLists because the classic bar uses index 7 (kClassicBar), where the tool
// bands have the empty Custom 1. The caller has to choose by toolbar style. The result contains
// separators and a row break besides real commands.
std::span<const int> ClassicToolbarCommands()
{
    return kClassicList;
}

// For File (index 0) with Normal buttons and compact spacing the column is 3 and the width 134. An
// invalid index gives the smallest storable width, 36, rather than 0.
int32_t DefaultToolbarWidth96(int index, int buttonSize, bool compact)
{
    if (!ValidIndex(index))
        return kSmallestStorableWidth96;
    return kWidthOf[size_t(index)]->widths[size_t(WidthColumn(buttonSize, compact))];
}

// Normal buttons with compact spacing give 143, from column 3.
int32_t DefaultSideWidth96(int buttonSize, bool compact)
{
    return kSideWidths.widths[size_t(WidthColumn(buttonSize, compact))];
}

bool IsComboCommand(int id)
{
    return FindCombo(id) != nullptr;
}

// False for a combo box without typing and also for a command that is no combo box; IsComboCommand
// tells the two apart.
bool IsEditableCombo(int id)
{
    const TComboFacts* combo = FindCombo(id);
    return combo && combo->editable;
}

// Gives 0 for a command that is no combo box. The font box with Large buttons and compact spacing
// uses column 5, which is 108.
int32_t DefaultComboWidth96(int id, int buttonSize, bool compact)
{
    const TComboFacts* combo = FindCombo(id);
    return combo ? combo->widths.widths[size_t(WidthColumn(buttonSize, compact))] : 0;
}

bool IsSplitButton(int id)
{
    return std::find(std::begin(kSplitButtons), std::end(kSplitButtons), id) != std::end(kSplitButtons);
}

bool IsMenuButton(int id)
{
    return std::find(std::begin(kMenuButtons), std::end(kMenuButtons), id) != std::end(kMenuButtons);
}

// Maps an option command to its single bit, so a caller can test or flip it in the View flags. The
// flag for hiding the bar with a single document has no command here.
uint32_t DocBarOptionFlag(int id)
{
    switch (id) {
    case cmDocBarFileExtensions:
        return kViewDocBarExtensions;
    case cmDocBarSortButtons:
        return kViewDocBarSorted;
    // This bit works the other way round: the tabs are vertical while it is clear, so a caller
    // that shows the option's state must invert it.
    case cmDocBarVerticalButtons:
        return kViewDocBarNotVertical;
    case cmDocBarCenteredButtons:
        return kViewDocBarCentered;
    case cmDocBarMaximumWidth:
        return kViewDocBarMaximumWidth;
    default:
        return 0;
    }
}

// Chooses an image only; the command to run remains the id passed in. Closing the print preview,
// for example, shows the image of cmCloseHeaderFooter.
int ImageAlias(int id)
{
    for (const TAlias& alias : kAliases)
        if (alias.id == id)
            return alias.target;
    return id;
}

} // namespace vel
