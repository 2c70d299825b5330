/*
 * Maps a group number to a fixed table of command ids and hands it out as a read-only view. Each
 * table is a compile-time array listing its ids in the order in which they are offered, and
 * CommandGroup chooses among them with a switch. Nothing is copied or built at run time, so the
 * views stay valid for the whole run. A group number doubles as a bit position in
 * TCommandManager::AddGroupCommands, which walks the groups in rising order and keeps the first
 * occurrence of an id. Some ids stand in more than one table on purpose, since each group must be
 * complete when it is shown alone.
 */
#include "commands/names/CommandGroups.h"
#include "services/CommandIds.h"

#include <array>

namespace vel {

namespace {

// File
constexpr int kGroup0[] = { cmCreateNewDocument, cmCreateNewDocumentFromTemplate, cmFirstNewOfFormat,
    cmCreateNewMSWordDOCDocument, cmCreateNewMSWordDOCXDocument, cmCreateNewPlainTextDocument,
    cmCreateNewEncryptedDocument, cmDocumentFormatsTemplates, cmOpenDocument, cmReadOnlyDocument,
    cmOpenContainingFolder, cmAddToFavorites, cmOrganizeFavorites, cmDocumentTemplates,
    cmApplyDocumentTemplate, cmSaveDocument, cmSaveDocumentAs, cmSaveDocumentAsTemplate, cmSaveAsEBook,
    cmSaveAsPDF, cmSaveAsWebPage, cmSaveDocumentAsZip, cmSaveCopyOfDocumentAs, cmSaveToBackups,
    cmSaveAllDocuments, cmSaveAllDocumentsAsZip, cmBatchConversion, cmViewBackups, cmBackupOptions,
    cmDocumentProperties, cmPageSettings, cmChangePageOrientation, cmShrinkPageCount, cmPrintPreview,
    cmPrintDocument, cmSendDocumentByEmail, cmSendDocumentByEmailZipped, cmSendAllDocumentsByEmail,
    cmSendAllDocumentsByEmailZipped, cmCloseActiveDocument, cmCloseAndDeleteActiveDocument,
    cmCloseAllDocuments, cmNewDocumentProject, cmOpenDocumentProject, cmExit };
// Edit
constexpr int kGroup1[] = { cmUndo, cmRedo, cmUndoAll, cmRedoAll, cmCopy, cmCut, cmPaste,
    cmPasteAsEnvironment, cmPasteSpecial, cmFindDialog, cmReplace, cmFindNext, cmRedoLastFindReplaceOperation,
    cmReplaceNext, cmReplaceAllNextOccurrences, cmGoTo, cmNavigateAmongRecentLocations, cmPreviousBookmark,
    cmNextBookmark, cmGoToFootnote, cmGoToEndnote, cmPreviousFootnote, cmNextFootnote, cmPreviousEndnote,
    cmNextEndnote, cmDelete, cmDeleteSelectionCharacterBeforeCursor, cmDeleteCurrentLine,
    cmDeletePreviousWord, cmDeleteNextWord, cmDeleteToBeginningOfLine, cmDeleteToEndOfLine, cmSelectAll,
    cmSelectCurrentWord, cmSelectCurrentSentence, cmSelectCurrentLine, cmSelectCurrentParagraph,
    cmSelectCurrentPage, cmSelectCurrentSection, cmShowMoreSelections, cmDuplicateSelection,
    cmInvertSelection, cmSaveSelectionAs, cmAddDocumentSelectionToClipLibrary, cmChangeCase, cmUppercase,
    cmLowercase, cmInvertCapitals, cmChangeCaseSentences, cmChangeCaseHeadings, cmCycleThroughCase,
    cmJoinParagraphs, cmSplitParagraphs, cmSortInAscendingOrder, cmSortInDescendingOrder,
    cmMoveParagraphsDown, cmMoveParagraphsUp, cmToggleInsertOverwriteMode,
    cmConvertTextBetweenKeyboardLayouts, cmConvertToNextKeyboardLayout, cmClipBank, cmAppendToClipBank,
    cmCutToClipBank, cmPasteFromClipBank, cmEmptyClipBank, cmClipBankCollectsClipboardData };
// Font
constexpr int kGroup2[] = { cmFont, cmOpenFontListBox, cmFontSize, cmOpenFontSizeListBox,
    cmShrinkFontSizeToNearestPredefined, cmGrowFontSizeToNearestPredefined, cmProportionalFontScaling, cmBold,
    cmItalic, cmUnderline, cmWordUnderline, cmDoubleUnderline, cmDottedUnderline, cmDashUnderline,
    cmLongDashUnderline, cmDashDotUnderline, cmWaveUnderline, cmDoubleWaveUnderline, cmHeavyWaveUnderline,
    cmUnderlineColor, cmStrikeout, cmDoubleStrikeout, cmHighlight, cmFontColor, cmFormatBrush, cmSuperscript,
    cmSubscript, cmOffsetUp, cmOffsetDown, cmAllCaps, cmSmallCaps, cmTextShadow, cmExpandText, cmCompressText,
    cmGrowFontSize, cmShrinkFontSize, cmCopyFontFormat, cmPasteFontFormat, cmCopyAllFormatting,
    cmPasteAllFormatting, cmResetFontFormat, cmFontFormat };
// Paragraph
constexpr int kGroup3[] = { cmStyle, cmOpenStyleListBox, cmUpdateStyle, cmLeftAlign, cmCenteredAlign,
    cmRightAlign, cmJustifiedAlign, cmBullets, cmNumbering, cmOutlineList, cmDecreaseLeftIndent,
    cmIncreaseLeftIndent, cmAddRemoveFirstLineIndent, cmIncreaseFirstLineOutdent, cmDecreaseFirstLineOutdent,
    cmSpacingBeforeAfter, cmAddRemoveSpacingBeforeParagraph, cmAddRemoveSpacingAfterParagraph,
    cmAddRemoveSpacingBeforeAfterParagraph, cmDecreaseSpacingBeforeParagraph,
    cmIncreaseSpacingBeforeParagraph, cmDecreaseSpacingAfterParagraph, cmIncreaseSpacingAfterParagraph,
    cmSingleLineSpacing, cmLineSpacing1_5, cmDoubleLineSpacing, cmStyleDialog, cmKeepWithNextParagraph,
    cmKeepParagraphLinesTogether, cmPageBreakBeforeParagraph, cmWidowOrphanControl,
    cmDontAddSpaceBetweenSameStyle, cmTabs, cmParagraphBordersShading, cmList, cmOutlineLevel,
    cmCopyParagraphFormat, cmPasteParagraphFormat, cmCopyAllFormatting, cmPasteAllFormatting,
    cmResetParagraphFormat, cmParagraphFormat };
// Insert
constexpr int kGroup4[] = { cmInsertSymbol, cmInsertParagraphEndMark, cmInsertLineBreak, cmInsertPageBreak,
    cmInsertTab, cmInsertNonbreakingSpace, cmInsertEmSpace, cmInsertEnSpace, cmInsert14EmSpace,
    cmInsertNonbreakingHyphen, cmInsertOptionalHyphen, cmInsertEllipsis, cmInsertLongDash, cmInsertShortDash,
    cmInsertLeftQuote, cmInsertRightQuote, cmInsertLeftDoubleQuote, cmInsertRightDoubleQuote,
    cmInsertLeftFrenchQuote, cmInsertRightFrenchQuote, cmInsertLeftGermanQuote, cmInsertRightGermanQuote,
    cmInsertColumnBreak, cmInsertSectionBreakContinuous, cmInsertSectionBreakNextPage,
    cmInsertSectionBreakEvenPage, cmInsertSectionBreakOddPage, cmInsertCurrentDate, cmInsertCurrentTime,
    cmInsertDateTime, cmInsertFile, cmInsertPicture, cmInsertHorizontalLine, cmInsertDropCap, cmColumns,
    cmFootnoteEndnote, cmInsertFootnote, cmInsertEndnote, cmInsertHyperlink, cmNewBookmark, cmShowBookmarks,
    cmInsertTable, cmTableOfContents, cmNewIndexEntry, cmIndexAutoMark, cmIndexDialog, cmInsertField,
    cmUpdateFields, cmInsertPageNumbers, cmInsertAddresses };
// View
constexpr int kGroup5[] = { cmZoom, cmOpenZoomListBox, cmZoomWholePage, cmZoomTwoPages, cmZoomPageWidth,
    cmZoomTextWidth, cmZoom100, cmDecreaseZoomFactor10, cmIncreaseZoomFactor10, cmMagnifyingGlass,
    cmShowZoomDialog, cmAutoColorMode, cmLightColorMode, cmDarkColorMode, cmCustomColorMode, cmDraftView,
    cmDraftViewWrapToWindow, cmPrintLayoutView, cmHideShowWhiteSpace, cmCenterDocumentWindowHorizontally,
    cmSpecialSymbols, cmSpotlight, cmFullScreen, cmShowToolbars, cmHideToolbars, cmAutohideToolbars,
    cmControlBoard, cmHeaderFooter, cmHorizontalRuler, cmVerticalRuler, cmPageMarginBorders,
    cmHorizontalScrollbar, cmVerticalScrollbar, cmDocumentBar, cmStatusBar, cmEasyHand, cmSplit,
    cmViewSideBySide, cmCascade, cmTileHorizontal, cmTileVertical, cmMinimizeAll, cmUndoMinimizeAll,
    cmActivateDocument, cmActivateDocument1, cmActivateDocument2, cmActivateDocument3, cmActivateDocument4,
    cmActivateDocument5, cmActivateDocument6, cmActivateDocument7, cmActivateDocument8, cmActivateDocument9 };
// Tools
constexpr int kGroup6[] = { cmSpellcheck, cmShowNextMisspelling, cmAddToSpellcheckDictionary, cmLanguage,
    cmDefaultLanguage, cmHyphenation, cmToggleAutomaticHyphenation, cmAutoCorrect, cmAutoCorrectOptions,
    cmRazedArid, cmAddToRazedArid, cmWordCount, cmThesaurus, cmOverusedWords, cmEnvelopes, cmCalculate,
    cmInstallCopy, cmQuickPersonalization, cmCustomizeToolbars, cmHotKeys, cmCustomizeStatusBar,
    cmSoundSettings, cmChangeSettings, cmFactorySettings };
// Hyperlink History
constexpr int kGroup10[] = { cmBack, cmForward, cmCloseHyperlinkHistory };
// Hyperlink
constexpr int kGroup11[] = { cmEditHyperlink, cmOpenHyperlink, cmSelectHyperlink, cmCopyHyperlink,
    cmDeactivateHyperlink, cmConvertHyperlinkToURL, cmDeleteHyperlink };
// Table of Contents
constexpr int kGroup12[] = { cmModifyTableOfContents, cmUpdateEntireTableOfContents, cmUpdatePageNumbersOnly,
    cmSelectTableOfContents, cmCopyTableOfContents, cmDeactivateTableOfContents, cmDeleteTableOfContents };
// Index
constexpr int kGroup13[]
    = { cmModifyIndex, cmUpdateIndex, cmSelectIndex, cmCopyIndex, cmDeactivateIndex, cmDeleteIndex };
// Document Project
constexpr int kGroup14[] = { cmNewDocumentProject, cmOpenDocumentProject, cmSaveDocumentProject,
    cmSaveDocumentProjectAs, cmCloseDocumentProject, cmCloseDocumentProjectKeepDocuments };
// Header & Footer
constexpr int kGroup15[]
    = { cmShowPrevious, cmShowNext, cmSwitchBetweenHeaderAndFooter, cmInsertPageNumber, cmInsertNumberOfPages,
          cmPageNumberingFormat, cmSameAsPrevious, cmShowHideDocumentText, cmCloseHeaderFooter };
// Bulleted List
constexpr int kGroup16[] = { cmEditBulletedListFormat, cmSelectBulletedList, cmSelectBulletedListLevel,
    cmDecreaseBulletSize, cmIncreaseBulletSize, cmConvertBulletedToManualList, cmPromoteBulletedListItem,
    cmDemoteBulletedListItem, cmRemoveBullets, cmChooseBulletSymbol, cmChooseBulletPicture,
    cmSendBulletPictureToClipboard };
// Numbered List
constexpr int kGroup17[] = { cmEditNumberedListFormat, cmSelectNumberedList, cmSelectNumberedListLevel,
    cmDecreaseNumberSize, cmIncreaseNumberSize, cmConvertNumberedToManualList, cmPromoteNumberedListItem,
    cmDemoteNumberedListItem, cmRemoveNumbering, cmStartNewList, cmResumePreviousList };
// View Side By Side
constexpr int kGroup18[] = { cmRestoreSideBySide, cmSynchronizedScrolling, cmTileHorizontally,
    cmTileVertically, cmSwapWindows, cmCloseSideBySide };
// Table
constexpr int kGroup19[] = { cmTableProperties, cmSelectItem, cmGridlines, cmCellAlignmentSubmenu,
    cmCellShading, cmMergeCells, cmSplitCells, cmInsertItem, cmDeleteCells, cmDistributeColumnsEvenly,
    cmDistributeRowsEvenly, cmRepeatAsHeaderRow, cmSplitTable, cmConvertTableToText, cmSortTableRows };
// Picture
constexpr int kGroup20[] = { cmPictureFormat, cmPictureLayout, cmSavePictureAs, cmSelectPicture,
    cmCopyPicture, cmReducePictureQuality, cmDeletePicture, cmBringToFront, cmSendToBack, cmBringForward,
    cmSendBackward };
// Horizontal Line
constexpr int kGroup21[] = { cmHorizontalLineFormat, cmSelectHorizontalLine, cmDeleteHorizontalLine };
// Footnote
constexpr int kGroup22[] = { cmNoteOptions, cmSwitchFootnoteAndReference, cmSelectFootnoteReference,
    cmSelectFootnote, cmConvertToEndnote, cmDeleteFootnote };
// Endnote
constexpr int kGroup23[] = { cmNoteOptions, cmSwitchEndnoteAndReference, cmSelectEndnoteReference,
    cmSelectEndnote, cmConvertToFootnote, cmDeleteEndnote };
// Footnote & Endnote
constexpr int kGroup24[] = { cmNoteOptions, cmSwapFootnotesAndEndnotes, cmSelectFootnoteReference,
    cmSelectFootnote, cmSelectEndnoteReference, cmSelectEndnote, cmDeleteFootnotesAndEndnotes };
// Section Break
constexpr int kGroup25[] = { cmChangeSectionBreakType, cmDeleteSectionBreakMergeNextIntoPrevious,
    cmDeleteSectionBreakMergePreviousIntoNext, cmSectionProperties };
// Spotlight
constexpr int kGroup26[] = { cmSpotlightSettings, cmCloseSpotlight };
// Split
constexpr int kGroup27[] = { cmSwapPanes, cmSwitchToInactivePane, cmSplitSettings, cmCloseSplit };
// Drop Cap
constexpr int kGroup28[] = { cmDropCapFormat, cmSelectDropCap, cmRemoveDropCap };
// Print Preview
constexpr int kGroup29[] = { cmMagnifyingGlass, cmClosePrintPreview };
// Help
constexpr int kGroup30[]
    = { cmHelp, cmHelpHotKeys, cmCheckForUpdates, cmHomeSite, cmLatestNews, cmProductivityTips,
          cmVelmoriaOnFacebook, cmVelmoriaOnX, cmVelmoriaOnYouTube, cmAboutVelmoria, cmChangeSettings };

} // namespace

// The array converts to a span that takes its length from the array type, so a command added to a
// table needs no count changed elsewhere. The span owns nothing; it points into an array with
// static storage, and callers may keep it. Any int is accepted: a number without a table gives an
// empty span, which a range-for simply passes over.
std::span<const int> CommandGroup(int group)
{
    // The case labels are fixed numbers known to the callers, not positions in a packed list.
    // Renumbering a group would change which bit of a group mask selects it: group 4, for example,
    // is chosen by 1u << 4, which is 16. A new table needs its own case here, or its number falls
    // through to the empty result.
    switch (group) {
    // cmNewDocumentProject and cmOpenDocumentProject are in this table and in group 14. Because 0
    // is walked first, a merged list shows them at their place here.
    case 0:
        return kGroup0;
    case 1:
        return kGroup1;
    // cmCopyAllFormatting and cmPasteAllFormatting are in this table and in group 3. A mask of 12
    // (bits 2 and 3) lists them once, among the font commands, and the paragraph part then lacks
    // them; group 3 alone still shows both.
    case 2:
        return kGroup2;
    case 3:
        return kGroup3;
    case 4:
        return kGroup4;
    // Group 29 repeats cmMagnifyingGlass from this table, so merging both groups adds only
    // cmClosePrintPreview for group 29.
    case 5:
        return kGroup5;
    // cmChangeSettings closes this table and also group 30. In a merged list it keeps the place it
    // gets here, and group 30 ends with cmAboutVelmoria instead.
    case 6:
        return kGroup6;
    // The labels jump from 6 to 10. Groups 7 to 9 have no table and reach the default branch, so
    // the gap must stay unless those groups get fixed commands.
    case 10:
        return kGroup10;
    case 11:
        return kGroup11;
    case 12:
        return kGroup12;
    case 13:
        return kGroup13;
    // Merged with group 0, this table contributes four entries: saving the project, saving it
    // under another name, and the two ways to close it. The first two ids are skipped as already
    // present.
    case 14:
        return kGroup14;
    // cmInsertPageNumber in this table is a different constant from cmInsertPageNumbers in group
    // 4, so take care not to swap them when editing either table.
    case 15:
        return kGroup15;
    // Groups 16 and 17 run in parallel for their first nine entries, from editing the list format
    // to removing the bullets or numbers, but with separate ids for each kind of list. The entries
    // after those exist for one kind only, so the tables differ in length.
    case 16:
        return kGroup16;
    case 17:
        return kGroup17;
    // The tiling commands here, cmTileHorizontally and cmTileVertically, are other constants than
    // cmTileHorizontal and cmTileVertical in group 5.
    case 18:
        return kGroup18;
    // cmRepeatAsHeaderRow from this table is the one command that TCommandManager::GetCommandHint
    // gives a note of its own for state 2.
    case 19:
        return kGroup19;
    case 20:
        return kGroup20;
    case 21:
        return kGroup21;
    // Groups 22, 23 and 24 overlap. cmNoteOptions opens all three, so with bits 22 and 23 set it
    // is listed once, and group 23 adds its remaining five commands.
    case 22:
        return kGroup22;
    case 23:
        return kGroup23;
    // This table repeats the selecting commands of groups 22 and 23 so that it is complete by
    // itself. Merged after both of them, it adds just two of its seven ids:
    // cmSwapFootnotesAndEndnotes and cmDeleteFootnotesAndEndnotes.
    case 24:
        return kGroup24;
    case 25:
        return kGroup25;
    case 26:
        return kGroup26;
    case 27:
        return kGroup27;
    case 28:
        return kGroup28;
    case 29:
        return kGroup29;
    // This is the highest number with a table. Group 31 is still counted by kCommandGroupCount, so
    // loops up to that count ask for it and get the empty result. The 32 groups exactly fill a
    // 32-bit mask; one more would not fit.
    case 30:
        return kGroup30;
    // An empty span rather than an error lets callers loop over all group numbers without knowing
    // which ones have commands. Negative and too large numbers end here as well.
    default:
        return {};
    }
}

} // namespace vel
