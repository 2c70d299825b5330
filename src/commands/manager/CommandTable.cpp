/*
 * Holds the rules of the commands as one constant array sorted by id, proves at compile time that
 * the array agrees with itself and with the argument declarations, and answers lookups from it at
 * run time. The checks are constexpr functions that each feed a static_assert, so a bad row stops
 * the build and costs nothing when the program runs. The lookups for single columns go through
 * FindCommandRow, a binary search that is right only because the ids are proved to increase. An id
 * without a row is no error: each column lookup then answers with that column's default, and the
 * name lookup answers with the id itself. The array is never changed after the build, so the
 * lookups share no mutable state and need no set-up call first.
 */
#include "commands/manager/CommandTable.h"

#include "commands/manager/CommandArgs.h"
#include "services/CommandIds.h"

#include <algorithm>
#include <utility>

namespace vel {

namespace {

using E = TEnableRule;
using S = TStateRule;
using M = TMenuRule;
using A = TArgKind;

// clang-format off
constexpr TCommandRow kCommandRows[] = {
    { cmReadOnlyDocument,              E::ReadOnlyDocument,        S::ReadOnlyDocument,    M::None,                cfNone },
    { cmCloseAndDeleteActiveDocument,  E::CloseAndDeleteActiveDocument, S::None,                M::None,                cfNone },
    { cmSaveDocument,                  E::SaveDocument,            S::None,                M::None,                cfNone },
    { cmSaveAllDocuments,              E::SaveAllDocuments,        S::None,                M::None,                cfNone },
    { cmDocumentProperties,            E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPageSettings,                  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmChangePageOrientation,         E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPrintPreview,                  E::None,                    S::PrintPreview,        M::None,                cfNone },
    { cmRemoveObsoleteRecent,          E::None,                    S::None,                M::RemoveObsolete,      cfNone },
    { cmRemoveObsoleteInserted,        E::None,                    S::None,                M::RemoveObsolete,      cfNone },
    { cmRemoveObsoletePictures,        E::None,                    S::None,                M::RemoveObsoletePictures, cfNone },
    { cmRemoveAllPictures,             E::None,                    S::None,                M::RecentPicturesListed, cfNone },
    { cmRemoveObsoleteDocPaths,        E::None,                    S::None,                M::RemoveObsolete,      cfNone },
    { cmExit,                          E::Exit,                    S::None,                M::None,                cfNone },
    { cmDocBarCustomizeToolbars,       E::None,                    S::None,                M::DocBarEmbedded,      cfNone },
    { cmInstallCopy,                   E::None,                    S::None,                M::InstallCopy,         cfNone },
    { cmFormatBrush,                   E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed | cfFormatBrush },
    { cmHighlight,                     E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed | cfFormatBrush },
    { cmFontColor,                     E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed | cfFormatBrush },
    { cmPickNewFormatFromDocument,     E::PickNewFormatFromDocument, S::None,                M::None,                cfNone },
    { cmSpellcheck,                    E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmNoSpellingSuggestions,         E::Never,                   S::None,                M::None,                cfNone },
    { cmDownloadSpellchecker,          E::DownloadSpellchecker,    S::None,                M::DownloadSpellchecker, cfNone },
    { cmSpellIgnoredWords,             E::None,                    S::None,                M::SpellIgnoredWords,   cfNone },
    { cmAddToSpellcheckDictionary,     E::AddToSpellcheckDictionary, S::None,                M::None,                cfNone },
    { cmSpellingSpellcheckDialog,      E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSpellingUnderlineMisspellings, E::SpellingUnderlineMisspellings, S::None,                M::None,                cfNone },
    { cmSpellingDeleteDoubledWord,     E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmShowNextMisspelling,           E::ShowNextMisspelling,     S::None,                M::None,                cfReadOnlyReversed },
    { cmAutoCorrect,                   E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmAutoCorrectOptions,            E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmRazedArid,                     E::NoObjectsSelected,       S::None,                M::None,                cfNone },
    { cmAddToRazedArid,                E::AddToRazedArid,          S::None,                M::None,                cfNone },
    { cmHyphenation,                   E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmToggleAutomaticHyphenation,    E::None,                    S::ToggleAutomaticHyphenation, M::None,                cfReadOnlyReversed },
    { cmThesaurus,                     E::NoObjectsSelected,       S::None,                M::Thesaurus,           cfReadOnlyReversed },
    { cmOverusedWords,                 E::NoObjectsSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmFavoritesStart,                E::None,                    S::None,                M::Hidden,              cfNone },
    { cmFavoritesEnd,                  E::None,                    S::None,                M::Hidden,              cfNone },
    { cmAddToFavorites,                E::AddToFavorites,          S::None,                M::None,                cfNone },
    { cmRecentStart,                   E::None,                    S::None,                M::Hidden,              cfNone },
    { cmRecentEnd,                     E::None,                    S::None,                M::Hidden,              cfNone },
    { cmWritingDataResetWritingTimeSpeedForActiveDocument, E::WritingDataResetWritingTimeSpeedForActiveDocument, S::None,                M::None,                cfNone },
    { cmWritingDataResetWritingTimeSpeedForALLDocuments, E::WritingDataResetWritingTimeSpeedForALLDocuments, S::None,                M::None,                cfNone },
    { cmDocBarSelectAllDocuments,      E::DocBarSelectAllDocuments, S::None,                M::None,                cfNone },
    { cmDocBarCloseAndDelete,          E::DocBarCloseAndDelete,    S::None,                M::None,                cfNone },
    { cmDocBarReadOnly,                E::None,                    S::DocBarReadOnly,      M::None,                cfNone },
    { cmAutoBulletHeading,             E::Never,                   S::None,                M::AutoBulletHeading,   cfNone },
    { cmInsertPageBreak,               E::BreakInMainText,         S::None,                M::None,                cfNone },
    { cmInsertColumnBreak,             E::BreakInMainText,         S::None,                M::None,                cfNone },
    { cmInsertSectionBreakContinuous,  E::BreakInMainText,         S::None,                M::None,                cfNone },
    { cmInsertSectionBreakNextPage,    E::BreakInMainText,         S::None,                M::None,                cfNone },
    { cmInsertSectionBreakEvenPage,    E::BreakInMainText,         S::None,                M::None,                cfNone },
    { cmInsertSectionBreakOddPage,     E::BreakInMainText,         S::None,                M::None,                cfNone },
    { cmDelete,                        E::DocumentOpen,            S::None,                M::None,                cfNone },
    { cmCopy,                          E::SomethingSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmPaste,                         E::None,                    S::None,                M::Paste,               cfNone },
    { cmCut,                           E::SomethingSelected,       S::None,                M::None,                cfNone },
    { cmAppendToClipBank,              E::SelectionForClipBank,    S::None,                M::None,                cfReadOnlyReversed },
    { cmCutToClipBank,                 E::SelectionForClipBank,    S::None,                M::None,                cfNone },
    { cmEmptyClipBank,                 E::EmptyClipBank,           S::None,                M::None,                cfReadOnlyReversed },
    { cmPasteFromClipBank,             E::PasteFromClipBank,       S::None,                M::None,                cfNone },
    { cmClipBankCollectsClipboardData, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmClipBankCollectPlainText,      E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmDuplicateSelection,            E::DuplicateSelection,      S::None,                M::None,                cfNone },
    { cmCopyAllFormatting,             E::CopyAllFormatting,       S::None,                M::None,                cfReadOnlyReversed },
    { cmPasteAllFormatting,            E::PasteAllFormatting,      S::None,                M::None,                cfNone },
    { cmInsertDropCap,                 E::InsertDropCap,           S::None,                M::None,                cfNone },
    { cmFindDialog,                    E::DocumentOpen,            S::None,                M::None,                cfReadOnlyReversed },
    { cmReplace,                       E::DocumentOpen,            S::None,                M::None,                cfReadOnlyReversed },
    { cmClearSearchHistory,            E::ClearSearchHistory,      S::None,                M::ClearSearchHistory,  cfReadOnlyReversed },
    { cmFindPanelWholeWords,           E::FindPanelWholeWords,     S::FindPanelWholeWords, M::None,                cfReadOnlyReversed },
    { cmFindPanelExactMatch,           E::None,                    S::FindPanelExactMatch, M::None,                cfReadOnlyReversed },
    { cmFindPanelUseWildcards,         E::None,                    S::FindPanelUseWildcards, M::None,                cfReadOnlyReversed },
    { cmFindPanelUseInsteadOfFindReplaceDialog, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFindPanelOpenFindReplaceDialog, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSavedSearchesStart,            E::None,                    S::None,                M::SavedSearchesStart,  cfNone },
    { cmFindPanelSaveCurrentSearch,    E::FindPanelSaveCurrentSearch, S::None,                M::None,                cfReadOnlyReversed },
    { cmFindPanelEditSavedSearches,    E::FindPanelEditSavedSearches, S::None,                M::None,                cfReadOnlyReversed },
    { cmSaveSelectionAs,               E::SomethingSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmBatchListStart,                E::None,                    S::None,                M::BatchListStart,      cfNone },
    { cmFindPanelEditBatchFindAndReplace, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSavePictureAs,                 E::SavePictureAs,           S::None,                M::None,                cfReadOnlyReversed },
    { cmToggleInsertOverwriteMode,     E::None,                    S::None,                M::ToggleInsertOverwriteMode, cfReadOnlyReversed },
    { cmSelectAll,                     E::DocumentOpen,            S::None,                M::None,                cfReadOnlyReversed },
    { cmInvertSelection,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectCurrentWord,             E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectCurrentLine,             E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectCurrentSentence,         E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectCurrentParagraph,        E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectCurrentPage,             E::BreakInMainText,         S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectCurrentSection,          E::BreakInMainText,         S::None,                M::None,                cfReadOnlyReversed },
    { cmNavigateAmongRecentLocations,  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmUndo,                          E::UndoAvailable,           S::None,                M::UndoCaption,         cfNone },
    { cmRedo,                          E::RedoAvailable,           S::None,                M::UndoCaption,         cfNone },
    { cmUndoAll,                       E::UndoAvailable,           S::None,                M::None,                cfNone },
    { cmRedoAll,                       E::RedoAvailable,           S::None,                M::None,                cfNone },
    { cmJoinParagraphs,                E::JoinParagraphs,          S::None,                M::None,                cfNone },
    { cmSplitParagraphs,               E::SplitParagraphs,         S::None,                M::None,                cfNone },
    { cmSortInAscendingOrder,          E::SortParagraphs,          S::None,                M::None,                cfNone },
    { cmSortInDescendingOrder,         E::SortParagraphs,          S::None,                M::None,                cfNone },
    { cmCenterDocumentWindowHorizontally, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmBrowsePrevious,                E::BrowseObjectBuilt,       S::None,                M::None,                cfReadOnlyReversed },
    { cmBrowseNext,                    E::BrowseObjectBuilt,       S::None,                M::None,                cfReadOnlyReversed },
    { cmGoTo,                          E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPreviousBookmark,              E::DocHasBookmarks,         S::None,                M::DocHasBookmarks,     cfReadOnlyReversed },
    { cmNextBookmark,                  E::DocHasBookmarks,         S::None,                M::DocHasBookmarks,     cfReadOnlyReversed },
    { cmGoToBookmark,                  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSortBookmarksByName,           E::None,                    S::BookmarkOrder,       M::None,                cfReadOnlyReversed },
    { cmSortBookmarksByLocation,       E::None,                    S::BookmarkOrder,       M::None,                cfReadOnlyReversed },
    { cmNewBookmarkAlias,              E::None,                    S::None,                M::None,                cfNone, A::None, cmNewBookmark },
    { cmShowBookmarks,                 E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmInsertHyperlink,               E::InsertHyperlink,         S::None,                M::None,                cfNone },
    { cmEditHyperlink,                 E::EditHyperlink,           S::None,                M::None,                cfNone },
    { cmOpenHyperlink,                 E::HyperlinkAtSelection,    S::None,                M::None,                cfReadOnlyReversed },
    { cmBack,                          E::Back,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmForward,                       E::Forward,                 S::None,                M::None,                cfReadOnlyReversed },
    { cmCloseHyperlinkHistory,         E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectHyperlink,               E::HyperlinkAtSelection,    S::None,                M::None,                cfReadOnlyReversed },
    { cmCopyHyperlink,                 E::HyperlinkAtSelection,    S::None,                M::None,                cfReadOnlyReversed },
    { cmDeactivateHyperlink,           E::HyperlinkAtSelection,    S::None,                M::None,                cfNone },
    { cmConvertHyperlinkToURL,         E::ConvertHyperlinkToURL,   S::None,                M::None,                cfNone },
    { cmDeleteHyperlink,               E::HyperlinkAtSelection,    S::None,                M::None,                cfNone },
    { cmSelectTableOfContents,         E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmCopyTableOfContents,           E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFieldUpdate,                   E::None,                    S::None,                M::FieldUpdatable,      cfNone },
    { cmFieldSelect,                   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFieldCopy,                     E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFieldModify,                   E::None,                    S::None,                M::FieldUpdatable,      cfNone },
    { cmGoToFootnote,                  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmGoToEndnote,                   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPreviousFootnote,              E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmNextFootnote,                  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPreviousEndnote,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmNextEndnote,                   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSwitchFootnoteAndReference,    E::None,                    S::None,                M::NoteSwitchCaption,   cfReadOnlyReversed },
    { cmSwitchEndnoteAndReference,     E::None,                    S::None,                M::NoteSwitchCaption,   cfReadOnlyReversed },
    { cmSelectFootnoteReference,       E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectEndnoteReference,        E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectFootnote,                E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectEndnote,                 E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmAddressBooks,                  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmInsertClip,                    E::None,                    S::None,                M::DefaultItem,         cfNone },
    { cmDeleteClip,                    E::ClipChosen,              S::None,                M::None,                cfReadOnlyReversed },
    { cmEditClip,                      E::ClipChosen,              S::None,                M::None,                cfReadOnlyReversed },
    { cmRenameClip,                    E::ClipChosen,              S::None,                M::None,                cfReadOnlyReversed },
    { cmCopyToClipboard,               E::ClipChosen,              S::None,                M::None,                cfReadOnlyReversed },
    { cmClipLibraryOptions,            E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmAddDocumentSelectionToClipLibrary, E::SomethingSelected,       S::None,                M::None,                cfReadOnlyReversed },
    { cmEditQuickTables,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmNewIndexEntryAlias,            E::None,                    S::None,                M::None,                cfNone, A::None, cmNewIndexEntry },
    { cmSortIndexEntriesAlphabetically, E::None,                    S::IndexOrder,          M::None,                cfReadOnlyReversed },
    { cmSortIndexEntriesByLocation,    E::None,                    S::IndexOrder,          M::None,                cfReadOnlyReversed },
    { cmGoToIndexEntry,                E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectIndex,                   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmCopyIndex,                     E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmLockSelection,                 E::None,                    S::LockSelection,       M::None,                cfNone },
    { cmHighlightInstances,            E::None,                    S::None,                M::HighlightInstances,  cfReadOnlyReversed },
    { cmInstancesExactMatch,           E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmInstancesEnterKeySelectsHighlightedInstances, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmInstancesMouseHoverPreviews,   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmHeadingCollapse,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmHeadingExpand,                 E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmHeadingCollapseAll,            E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmHeadingExpandAll,              E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSpecialSymbols,                E::NotInPrintPreview,       S::ToggleSetting,       M::None,                cfNone },
    { cmPageMarginBorders,             E::PageMarginBorders,       S::ToggleSetting,       M::None,                cfNone },
    { cmHorizontalRuler,               E::Rulers,                  S::HorizontalRuler,     M::None,                cfNone },
    { cmVerticalRuler,                 E::Rulers,                  S::VerticalRuler,       M::None,                cfNone },
    { cmHideToolbars,                  E::ToolbarsAllowed,         S::None,                M::None,                cfNone },
    { cmShowToolbars,                  E::ToolbarsAllowed,         S::None,                M::None,                cfNone },
    { cmAutohideToolbars,              E::ToolbarsAllowed,         S::None,                M::None,                cfNone },
    { cmMainTop,                       E::ToolbarPlacement,        S::None,                M::None,                cfNone },
    { cmMainLeft,                      E::ToolbarPlacement,        S::None,                M::None,                cfNone },
    { cmMainRight,                     E::ToolbarPlacement,        S::None,                M::None,                cfNone },
    { cmMainToolBands,                 E::ToolbarStyle,            S::ToolbarStyle,        M::None,                cfNone },
    { cmMainClassicToolbars,           E::ToolbarStyle,            S::ToolbarStyle,        M::None,                cfNone },
    { cmHorizontalScrollbar,           E::HorizontalScrollbar,     S::HorizontalScrollbar, M::None,                cfNone },
    { cmVerticalScrollbar,             E::VerticalScrollbar,       S::VerticalScrollbar,   M::None,                cfNone },
    { cmDocumentBar,                   E::None,                    S::DocumentBar,         M::None,                cfNone },
    { cmStatusBar,                     E::StatusBar,               S::StatusBar,           M::None,                cfNone },
    { cmZoomPageWidth,                 E::PageZoom,                S::None,                M::None,                cfNone },
    { cmZoomTextWidth,                 E::TextWidthZoom,           S::None,                M::None,                cfNone },
    { cmZoomWholePage,                 E::PageZoom,                S::None,                M::None,                cfNone },
    { cmZoomTwoPages,                  E::PageZoom,                S::None,                M::None,                cfNone },
    { cmClipBank,                      E::None,                    S::ClipBank,            M::ShowHideCaption,     cfNone },
    { cmControlBoard,                  E::ControlBoard,            S::ControlBoard,        M::None,                cfNone },
    { cmPanelsSwapSides,               E::PanelsSwapSides,         S::None,                M::None,                cfNone },
    { cmDocMapExpandAll,               E::HeadingsListed,          S::None,                M::None,                cfNone },
    { cmDocMapCollapseAll,             E::HeadingsListed,          S::None,                M::None,                cfNone },
    { cmDeleteHeadings,                E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmDeleteHeadingsAndAssociatedBodyText, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmConvertHeadingsToBodyText,     E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPromoteHeadings,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmDemoteHeadings,                E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFullScreen,                    E::None,                    S::FullScreen,          M::None,                cfNone },
    { cmHeaderFooter,                  E::None,                    S::HeaderFooter,        M::None,                cfNone },
    { cmShowHideDocumentText,          E::None,                    S::ShowHideDocumentText, M::None,                cfNone },
    { cmSameAsPrevious,                E::None,                    S::SameAsPrevious,      M::None,                cfReadOnlyReversed },
    { cmShowMoreSelections,            E::ShowMoreSelections,      S::None,                M::None,                cfNone },
    { cmDraftView,                     E::None,                    S::DraftView,           M::None,                cfNone },
    { cmPrintLayoutView,               E::None,                    S::PrintLayoutView,     M::None,                cfNone },
    { cmDraftViewWrapToWindow,         E::None,                    S::DraftViewWrapToWindow, M::None,                cfNone },
    { cmHideShowWhiteSpace,            E::None,                    S::ToggleSetting,       M::None,                cfNone },
    { cmSpotlight,                     E::None,                    S::Spotlight,           M::None,                cfNone },
    { cmCloseSpotlight,                E::CloseSpotlight,          S::None,                M::None,                cfNone },
    { cmSplit,                         E::None,                    S::Split,               M::None,                cfNone },
    { cmSplitSplitHorizontally,        E::None,                    S::SplitSplitHorizontally, M::None,                cfNone },
    { cmSplitSplitVertically,          E::None,                    S::SplitSplitVertically, M::None,                cfNone },
    { cmAutoColorMode,                 E::AutoColorMode,           S::AutoColorMode,       M::AutoColorMode,       cfNone },
    { cmParagraphFormat,               E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmCopyParagraphFormat,           E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmLeftAlign,                     E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmCenteredAlign,                 E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmRightAlign,                    E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmJustifiedAlign,                E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmSingleLineSpacing,             E::None,                    S::LineSpacing,         M::None,                cfFormatBrush },
    { cmLineSpacing1_5,                E::None,                    S::LineSpacing,         M::None,                cfFormatBrush },
    { cmDoubleLineSpacing,             E::None,                    S::LineSpacing,         M::None,                cfFormatBrush },
    { cmAddRemoveSpacingBeforeParagraph, E::None,                    S::None,                M::SpacingCaptions,     cfNone },
    { cmAddRemoveSpacingAfterParagraph, E::None,                    S::None,                M::SpacingCaptions,     cfNone },
    { cmAddRemoveSpacingBeforeAfterParagraph, E::None,                    S::None,                M::SpacingCaptions,     cfNone },
    { cmKeepWithNextParagraph,         E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmKeepParagraphLinesTogether,    E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmPageBreakBeforeParagraph,      E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmWidowOrphanControl,            E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmDontAddSpaceBetweenSameStyle,  E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmParagraphBordersShading,       E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmBullets,                       E::None,                    S::ListKind,            M::None,                cfNone },
    { cmNumbering,                     E::None,                    S::ListKind,            M::None,                cfNone },
    { cmOutlineList,                   E::None,                    S::ListKind,            M::None,                cfNone },
    { cmSelectListInDocument,          E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSendBulletPictureToClipboard,  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectBulletedList,            E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectNumberedList,            E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectBulletedListLevel,       E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectNumberedListLevel,       E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectParagraphsAssociatedWithHighlightedStyle, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFontFormat,                    E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmCopyFontFormat,                E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmBold,                          E::None,                    S::Bold,                M::None,                cfFormatBrush },
    { cmItalic,                        E::None,                    S::Italic,              M::None,                cfFormatBrush },
    { cmUnderlineColor,                E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmUnderline,                     E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmWordUnderline,                 E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmDoubleUnderline,               E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmDottedUnderline,               E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmDashUnderline,                 E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmDashDotUnderline,              E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmWaveUnderline,                 E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmLongDashUnderline,             E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmDoubleWaveUnderline,           E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmHeavyWaveUnderline,            E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmStrikeout,                     E::None,                    S::Strikeout,           M::None,                cfFormatBrush },
    { cmDoubleStrikeout,               E::None,                    S::DoubleStrikeout,     M::None,                cfFormatBrush },
    { cmSuperscript,                   E::None,                    S::Superscript,         M::None,                cfFormatBrush },
    { cmSubscript,                     E::None,                    S::Subscript,           M::None,                cfFormatBrush },
    { cmSmallCaps,                     E::None,                    S::SmallCaps,           M::None,                cfFormatBrush },
    { cmAllCaps,                       E::None,                    S::AllCaps,             M::None,                cfFormatBrush },
    { cmTextShadow,                    E::None,                    S::TextShadow,          M::None,                cfFormatBrush },
    { cmApplyFontColor,                E::None,                    S::None,                M::None,                cfFormatBrush },
    { cmLanguageHistoryClearLanguageHistory, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPictureFormat,                 E::None,                    S::None,                M::DefaultInContextMenu, cfNone },
    { cmPictureEditWrapPoints,         E::None,                    S::PictureEditWrapPoints, M::None,                cfNone },
    { cmGoToHighlightedSection,        E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmSelectSectionInDocumentWindow, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmGoToHighlightedSectionStart,   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmAddNewFormat,                  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmEditPropertiesOfHighlightedFormat, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPaletteFont,                   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPaletteParagraph,              E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPaletteName,                   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmPaletteHotKey,                 E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmDeleteFormatHighlightedAbove,  E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmRestoreDefaultFormatPalette,   E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmLoadPaletteFormat,             E::None,                    S::LoadPaletteFormat,   M::None,                cfReadOnlyReversed },
    { cmSelectItem,                    E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmTableSelectCell,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmTableSelectColumn,             E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmTableSelectRow,                E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmTableSelectTable,              E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmTableProperties,               E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmGridlines,                     E::None,                    S::ToggleSetting,       M::None,                cfReadOnlyReversed },
    { cmMergeCells,                    E::MergeCells,              S::None,                M::None,                cfNone },
    { cmSplitCells,                    E::CellAtCaret,             S::None,                M::None,                cfNone },
    { cmSortTableRows,                 E::SortTableRows,           S::None,                M::None,                cfNone },
    { cmDeleteCells,                   E::CellAtCaret,             S::None,                M::DeleteCellsCaption,  cfNone },
    { cmDistributeRowsEvenly,          E::DistributeRowsEvenly,    S::None,                M::None,                cfNone },
    { cmDistributeColumnsEvenly,       E::DistributeColumnsEvenly, S::None,                M::None,                cfNone },
    { cmCellShading,                   E::CellAtCaret,             S::None,                M::None,                cfNone },
    { cmRepeatAsHeaderRow,             E::RepeatAsHeaderRow,       S::RepeatAsHeaderRow,   M::None,                cfNone },
    { cmFindSimilarFontFormatting,     E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFindSimilarParagraphFormatting, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmFindSimilarFontAndParagraphFormatting, E::None,                    S::None,                M::None,                cfReadOnlyReversed },
    { cmWindowListStart,               E::None,                    S::None,                M::Hidden,              cfNone },
    { cmWindowListEnd,                 E::None,                    S::None,                M::Hidden,              cfNone },
    { cmViewSideBySide,                E::None,                    S::ViewSideBySide,      M::ViewSideBySide,      cfNone },
    { cmTileHorizontally,              E::None,                    S::TileDirection,       M::None,                cfNone },
    { cmTileVertically,                E::None,                    S::TileDirection,       M::None,                cfNone },
    { cmPictureSubmenu,                E::None,                    S::None,                M::PictureSubmenu,      cfNone },
    { cmHorizontalLineSubmenu,         E::None,                    S::None,                M::HorizontalLineSubmenu, cfNone },
    { cmDropCapSubmenu,                E::None,                    S::None,                M::DropCapSubmenu,      cfNone },
    { cmReduceQualitySubmenu,          E::None,                    S::None,                M::ReduceQualitySubmenu, cfNone },
    { cmBulletedListSubmenu,           E::None,                    S::None,                M::ListSubmenu,         cfNone },
    { cmNumberedListSubmenu,           E::None,                    S::None,                M::ListSubmenu,         cfNone },
    { cmFieldSubmenu,                  E::None,                    S::None,                M::FieldSubmenu,        cfNone },
    { cmHyperlinkSubmenu,              E::None,                    S::None,                M::HyperlinkSubmenu,    cfNone },
    { cmFootnoteSubmenu,               E::None,                    S::None,                M::FootnoteSubmenu,     cfNone },
    { cmEndnoteSubmenu,                E::None,                    S::None,                M::EndnoteSubmenu,      cfNone },
    { cmNotesSubmenu,                  E::None,                    S::None,                M::NotesSubmenu,        cfNone },
    { cmSectionBreakSubmenu,           E::None,                    S::None,                M::SectionBreakSubmenu, cfNone },
    { cmSectionBreakSeparator,         E::None,                    S::None,                M::SectionBreakSubmenu, cfNone },
    { cmInsertPictureSeparator150315,  E::None,                    S::None,                M::RecentPicturesListed, cfNone },
    { cmInsertPictureSeparator150320,  E::None,                    S::None,                M::RecentPicturesListed, cfNone },
    { cmMisspeltSeparator150330,       E::None,                    S::None,                M::Thesaurus,           cfNone },
    { cmDocBarSeparator150333,         E::None,                    S::None,                M::DocBarEmbedded,      cfNone },
    { cmSelectedDocumentsSubmenu,      E::None,                    S::None,                M::SelectedDocumentsSubmenu, cfNone },
    { cmHeadingSubmenu,                E::None,                    S::None,                M::HeadingSubmenu,      cfNone },
    { cmAddFavoriteLink,               E::None,                    S::None,                M::None,                cfNone, A::FavoriteLink },
    { cmOpenLinkTarget,                E::None,                    S::None,                M::None,                cfNone, A::Text },
    { cmGoToPlace,                     E::None,                    S::None,                M::None,                cfReadOnlyReversed, A::Number },
    { cmChangeCaseKind,                E::None,                    S::None,                M::None,                cfNone, A::Number },
    { cmInsertPictureFiles,            E::None,                    S::None,                M::None,                cfNone, A::Text },
    { cmZoom,                          E::None,                    S::None,                M::None,                cfNone, A::Zoom },
    { cmZoomStep,                      E::None,                    S::None,                M::None,                cfNone, A::ZoomStep },
    { cmStyle,                         E::None,                    S::None,                M::None,                cfFormatBrush, A::Text },
    { cmTabsAt,                        E::None,                    S::None,                M::None,                cfNone, A::Number },
    { cmOutlineLevel,                  E::None,                    S::None,                M::None,                cfNone, A::Number },
    { cmFont,                          E::None,                    S::None,                M::None,                cfFormatBrush, A::Text },
    { cmFontSize,                      E::None,                    S::None,                M::None,                cfFormatBrush, A::Number },
    { cmFontColorValue,                E::None,                    S::None,                M::None,                cfNone, A::Number },
    { cmUnderlineKindValue,            E::None,                    S::None,                M::None,                cfFormatBrush, A::Number },
    { cmUnderlineColorValue,           E::None,                    S::None,                M::None,                cfFormatBrush, A::Number },
    { cmCellShadingValue,              E::None,                    S::None,                M::None,                cfNone, A::Number },
};
// clang-format on

constexpr bool IdsIncrease()
{
    // Starts at 1 because each step compares a row with the one before it. Comparing neighbours is
    // enough: if every row's id is above its predecessor's, the whole array increases. The
    // comparison rejects equal ids too, so ids 5, 7, 7 fail at the third row just as 5, 7, 6
    // would.
    for (size_t i = 1; i < std::size(kCommandRows); ++i) {
        if (kCommandRows[i - 1].id >= kCommandRows[i].id)
            return false;
    }
    // Reached only when no neighbouring pair was out of order. A new row therefore goes in at the
    // place its id's number gives it, not beside commands of a similar topic; a row put elsewhere
    // makes the assertion below fail.
    return true;
}
// The lookup searches by halves; a row out of order, or a second row of one id, would hide a rule.
static_assert(IdsIncrease(), "command rows must be in increasing order of their ids, one row per id");

// The ids each family's rules are asked about: a rule given to a command outside them would never be
// asked, and the command would silently follow its family's rules instead.
struct TRuleReach {
    // First rule of a run of TEnableRule values, itself included. The run is compared by the
    // enum's numeric order, so the order in which the rules are declared carries meaning: moving a
    // rule to another group of the enum changes which ids may use it.
    TEnableRule first;
    // Last rule of the run, itself included. A rule appended to the end of a group in the enum
    // lies outside the run until this bound names it, and a row using it would then fail the check
    // below.
    TEnableRule last;
    // The ids whose rows may name a rule of this run. Its last id belongs to the range as well:
    // cmRepeatAsHeaderRow ends the table commands' range, carries a rule of that run, and has to
    // be accepted.
    TCommandRange ids;
};
// The four runs follow one another in the enum without gap or overlap, so a rule other than None
// belongs to exactly one of them. For instance DocBarSelectAllDocuments closes the first run and
// EmptyClipBank, the next value, opens the second. The table commands get an explicit pair of ids
// where the other three name a family range, so a table command outside that pair cannot take one
// of the table rules.
constexpr TRuleReach kRuleReach[] = {
    { E::ReadOnlyDocument, E::DocBarSelectAllDocuments, kFileFamily }, // file commands
    { E::EmptyClipBank, E::InsertHyperlink, kEditFamily }, // editing commands
    { E::NotInPrintPreview, E::AutoColorMode, kViewFamily }, // view commands
    { E::CellAtCaret, E::RepeatAsHeaderRow, { cmInsertRowsAbove, cmRepeatAsHeaderRow } }, // table commands
};

// Checks each row's enabling rule together with its id, by looking for a run in kRuleReach that
// holds both. Finding the rule in one run and the id in another is not enough. The function is
// constexpr so that the assertion after it can evaluate it during the build, which relies on
// std::any_of being usable in constant expressions, as it is from C++20.
constexpr bool RulesReachTheirCommands()
{
    // Goes through the written rows only. A command without a row has the rule None as far as the
    // lookups can tell, so there is nothing of it to check here.
    for (const TCommandRow& row : kCommandRows) {
        // None means that the family's own rules decide alone, which is valid for an id of
        // whatever family. It also lies before the first run, so without this skip the first row
        // without an enabling rule, such as cmDocumentProperties, would fail the build.
        if (row.enable == TEnableRule::None)
            continue;
        // One matching run is enough, and as the runs do not overlap there can be at most one.
        // Take cmAutoBulletHeading: its rule Never lies between ReadOnlyDocument and
        // DocBarSelectAllDocuments, so only the first run can accept it, and the id must be in
        // kFileFamily for the build to pass.
        const bool reached
            = std::any_of(std::begin(kRuleReach), std::end(kRuleReach), [&row](const TRuleReach& r) {
                  // All three conditions must hold for the same run. The relational operators on a
                  // scoped enum compare the underlying numbers, so no cast is needed. By the
                  // enum's order SomethingSelected is 23, between EmptyClipBank at 19 and
                  // InsertHyperlink at 47, so cmCopy passes through the editing run and its id is
                  // then tested against kEditFamily.
                  return row.enable >= r.first && row.enable <= r.last && r.ids.Holds(row.id);
              });
        // The first row out of reach ends the check. The assertion can say only that some row is
        // wrong, not which one, so after a failure look first at the rows or runs changed last.
        if (!reached)
            return false;
    }
    // Every row either had no enabling rule or found a run that holds both its rule and its id.
    return true;
}
// When this fails, either the row names a rule of another family or a run's bounds were not moved
// along with the enum. To give a command of one family a rule that belongs to another, add a rule
// to the command's own group instead of widening the id range, since the range records where the
// rules are really asked.
static_assert(RulesReachTheirCommands(), "a command's enabling rule must be one of its family's rules");

// A rule no row names is code nobody runs.
template <typename TRule, typename TColumn> constexpr bool EveryRuleUsed(TRule last, TColumn column)
{
    // Counts from 1 because None has the value 0 and needs no row to justify it. The count relies
    // on the enum's values running without gaps from None to the last one: a value set by hand
    // further up would make the loop ask for numbers that name no rule, and the check would fail
    // on them.
    for (int rule = 1; rule <= int(last); ++rule) {
        // The column function picks the enum member to compare, which lets one template serve the
        // enabling, check-mark and menu columns. Both sides are compared as int because the three
        // enums are different scoped types that do not convert by themselves. One row is enough:
        // ListKind is used by cmBullets, cmNumbering and cmOutlineList, and the search stops at
        // the first of them.
        const bool used = std::any_of(std::begin(kCommandRows), std::end(kCommandRows),
            [&](const TCommandRow& row) { return int(column(row)) == rule; });
        // A single unused value fails the whole check. Taking away the last row that names a rule
        // therefore means taking the rule out of its enum as well, together with the case that
        // carries it out.
        if (!used)
            return false;
    }
    // Each value from 1 up to the given last one was found in some row. Values beyond the last one
    // are not looked at, so the result is only as complete as the argument the caller passes.
    return true;
}
// The first argument has to be the last value of TEnableRule. It is also the end of the table
// commands' run in kRuleReach, so a rule appended after RepeatAsHeaderRow has to be named in both
// places: here to be checked for use, and there to be accepted for a row.
static_assert(EveryRuleUsed(E::RepeatAsHeaderRow, [](const TCommandRow& row) { return row.enable; }),
    "an enabling rule has no command");
// TextShadow is the last value of TStateRule, so the check covers the values 1 to 48 of that enum.
// A check-mark rule added after it must take its place here, or the new rule is left out of the
// check. There is no test of reach for this column: a state rule may be given to a command of
// another family.
static_assert(EveryRuleUsed(S::TextShadow, [](const TCommandRow& row) { return row.state; }),
    "a check-mark rule has no command");
// SelectedDocumentsSubmenu is the last value of TMenuRule and has to stay the one named here. Rows
// of items that run nothing count as uses too: the rules for submenus, such as PictureSubmenu or
// NotesSubmenu, are named only by the rows of the submenus themselves.
static_assert(EveryRuleUsed(M::SelectedDocumentsSubmenu, [](const TCommandRow& row) { return row.menu; }),
    "a menu rule has no command");

// Exactly the commands from 200000 take an argument, and each row names the record its command
// declares (CommandArgs.h): the manager's typed calls carry that record, its handler unpacks it.
constexpr bool ArgumentsOnlyFrom200000()
{
    // Compares two truths for equality, so it fails in both directions: a row with an argument
    // kind and an id outside kArgCommands, and a row with an id inside that range but no argument
    // kind. cmCopy passes as false equals false, cmZoom as true equals true. A test in one
    // direction only would let a new argument command be entered with its kind forgotten.
    return std::all_of(std::begin(kCommandRows), std::end(kCommandRows),
        [](const TCommandRow& row) { return (row.arg != TArgKind::None) == kArgCommands.Holds(row.id); });
}
// A command that needs an argument has to get its id from this range, even if a command of the
// same topic without an argument has an id elsewhere. That is why cmFontColor and cmFontColorValue
// are two commands with two rows, and only the second one has a kind.
static_assert(ArgumentsOnlyFrom200000(), "a command takes an argument exactly when its id is from 200000");

// The kind of the record the command declares, None when it takes no argument.
template <TCommandId Id> constexpr TArgKind DeclaredArgKind()
{
    // The choice has to be made with if constexpr. In a template the branch not taken is not
    // instantiated, so TCommandArgRecord is never asked for a command that declares no record.
    // With an ordinary if, both branches would have to compile for each id.
    if constexpr (CommandTakesArg<Id>)
        return ArgKindOfRecord<TCommandArgRecord<Id>>();
    else
        return TArgKind::None;
}

// Works on a pack of row numbers, not in a plain loop, because DeclaredArgKind takes the id as a
// template argument. Such an argument must be a constant expression, which a loop variable is not,
// while each number of the pack is one.
template <size_t... Row> constexpr bool RowsNameTheirRecords(std::index_sequence<Row...>)
{
    // The pack expands to one entry for each row, in row order, so entry n is the kind declared by
    // the command of row n. The cast turns the row's plain integer id into the TCommandId that the
    // template expects. For the row of cmZoom the entry is what ArgKindOfRecord gives for that
    // command's record, and for cmSaveDocument, which takes no argument, it is None.
    constexpr TArgKind kDeclared[] = { DeclaredArgKind<TCommandId(kCommandRows[Row].id)>()... };
    // With the declared kinds laid out in an array, an ordinary loop can compare the two sides by
    // index. The number of rows comes from the pack, which the assertion makes as long as the
    // table, so neither array is read past its end.
    for (size_t row = 0; row < sizeof...(Row); ++row)
        if (kCommandRows[row].arg != kDeclared[row])
            return false;
    // Every row's kind equals the declared one, None included. This is stricter than the range
    // check above it: a row that said Number for a command declaring a text would satisfy that
    // check and fail here.
    return true;
}
// The index sequence is made from the table's own size, so a new row is covered without a change
// here. To change the argument of a command, change its declared record and the kind in its row
// together. A new kind of record also needs a value in TArgKind and an answer from
// ArgKindOfRecord.
static_assert(RowsNameTheirRecords(std::make_index_sequence<std::size(kCommandRows)>()),
    "a row's argument kind must be the kind of the record its command declares (TCommandArgOf)");

// Finds a row during the build for the check of names below, as a null pointer when the id has
// none. It walks the table from the start, so its answer does not depend on the ids being in
// order. Code that runs in the program uses FindCommandRow, which needs that order and is faster.
constexpr const TCommandRow* RowOf(int id)
{
    // The loop variable has to be a reference. With a copy, the address returned would be that of
    // a local variable that is gone when the function ends, and not that of the row in the table.
    for (const TCommandRow& row : kCommandRows)
        if (row.id == id)
            return &row;
    // An id without a row is an ordinary case and not a mistake: cmNewBookmark and cmNewIndexEntry
    // are named by other rows and have none of their own. The caller has to test for null before
    // it reads a column.
    return nullptr;
}

// A command shows the name of another only when both are one command under two ids, of one family;
// the other shows its own name.
constexpr bool NamesAreOwnNames()
{
    // Examines every row that borrows a name on three points: it does not name itself, the named
    // id is in the same family, and the named command does not borrow a name in turn. The last
    // point is what allows NameIdOf to take a single step and stop.
    return std::all_of(std::begin(kCommandRows), std::end(kCommandRows), [](const TCommandRow& row) {
        // Zero marks a row that shows its own name, which is what the rows get that end before
        // this column. It follows that 0 can never be the id of a command whose name is borrowed.
        if (row.nameOf == 0)
            return true;
        // May be null, because the named command needs no row. This is the case for both borrowing
        // rows in the table: cmNewBookmarkAlias names cmNewBookmark, and cmNewIndexEntryAlias
        // names cmNewIndexEntry.
        const TCommandRow* named = RowOf(row.nameOf);
        // The families are ranges of equal width from 0 (the file commands' starts above 0).
        constexpr int32_t kFamilyWidth = kEditFamily.last + 1 - kEditFamily.first;
        // Integer division by the family width gives the number of the family, so equal quotients
        // mean the same family. Were the width 1000, ids 1003 and 1998 would both give 1 and pass,
        // while 1998 and 2001 would give 1 and 2 and fail. A named command without a row passes
        // the last test because it cannot borrow a name. The null test has to come first, since
        // the member behind it is read through that pointer.
        return row.nameOf != row.id && row.id / kFamilyWidth == row.nameOf / kFamilyWidth
            && (!named || named->nameOf == 0);
    });
}
// If a third id is to show the name of cmNewBookmark, its row has to name cmNewBookmark itself and
// not cmNewBookmarkAlias. Naming the alias would make a chain of two steps, which NameIdOf would
// follow only halfway.
static_assert(
    NamesAreOwnNames(), "a command shows the name of another command of its family, which shows its own");

} // namespace

// Gives a read-only view of the whole table for code that goes through all the rows and does not
// look for one id. The rows come in increasing order of their ids, which a caller may rely on.
std::span<const TCommandRow> CommandRows()
{
    // The array converts to the span without being copied. It has static storage, so the span and
    // pointers into it stay valid for as long as the program runs, and the caller has nothing to
    // free.
    return kCommandRows;
}

// The one search that the column lookups below share. The pointer it returns leads into the
// constant table, so it can be kept and must not be freed. Null means only that the table has no
// row for the id; it does not tell whether the number names a command.
const TCommandRow* FindCommandRow(int id)
{
    // Finds the first row whose id is not below the wanted one, halving the remaining rows at each
    // step. The comparison takes a row on its left and a plain id on its right, so no row has to
    // be made up just to search for it. On rows out of order the search could pass over an id that
    // is present, which is why the order is proved during the build.
    const auto it = std::lower_bound(std::begin(kCommandRows), std::end(kCommandRows), id,
        [](const TCommandRow& row, int wanted) { return row.id < wanted; });
    // The search gives a position even when the id is absent, so the row found there has to be
    // compared with it. With rows 3, 7 and 9, asking for 7 stops at 7 and returns it, asking for 8
    // stops at 9 and returns null, and asking for 10 reaches the end. The test for the end must
    // stay first, because there is no row to read at that position.
    return it != std::end(kCommandRows) && it->id == id ? it : nullptr;
}

// Gives the rule to be checked for the command in addition to its family's rules. For cmCut the
// answer is SomethingSelected, and for cmBold it is None.
TEnableRule EnableRuleOf(int id)
{
    // Here and in the lookups below the pointer is tested before use, because callers may pass an
    // id that has no row, such as one of the commands the table leaves out.
    const TCommandRow* row = FindCommandRow(id);
    // None stands for two cases that the caller cannot tell apart: a row without an enabling rule,
    // and no row at all. Both leave the decision to the family's rules, so None must not be read
    // as saying that the command is disabled. The rule for that is Never.
    return row ? row->enable : TEnableRule::None;
}

// Gives the rule for the check mark. Several commands may share one: cmSingleLineSpacing,
// cmLineSpacing1_5 and cmDoubleLineSpacing all answer LineSpacing. The code that carries out such
// a rule therefore needs the command's id as well to know which item it is working out.
TStateRule StateRuleOf(int id)
{
    // Searches the table anew on each call and keeps nothing between calls. Code that needs
    // several columns of one command can call FindCommandRow once and read them all from the row.
    const TCommandRow* row = FindCommandRow(id);
    // An id without a row gets the same answer as a row that leaves the column at None, so a
    // command with no check mark of its own does not need a row for that reason.
    return row ? row->state : TStateRule::None;
}

// Tells whether the command has the given property. It is meant for one flag at a time: with two
// flags joined in the argument, the answer would be true as soon as the command had either of
// them.
bool HasCommandFlag(int id, TCommandFlags flag)
{
    // One search serves whichever flag is asked for, since the flags of a command are bits of a
    // single column.
    const TCommandRow* row = FindCommandRow(id);
    // The null test comes first, so an id without a row has no flags and answers false. Otherwise
    // the wanted bit is masked out of the column. cmFormatBrush has both flags, 1 | 2 = 3, and
    // answers true for either. cmBold has only cfFormatBrush, so asking it for cfReadOnlyReversed
    // gives 2 & 1 = 0 and false. Asking for cfNone is false for every id, as no bit is left after
    // masking.
    return row && (row->flags & flag) != 0;
}

// Gives what the menu has to do for the item beyond the usual. Items that are not commands to run
// have rules here too: cmSectionBreakSubmenu and cmSectionBreakSeparator share
// SectionBreakSubmenu, so one rule covers the submenu and the separator that goes with it.
TMenuRule MenuRuleOf(int id)
{
    // The menu column is independent of the enabling column, and a row may set either without the
    // other. cmUndo and cmUndoAll share the enabling rule UndoAvailable, but only cmUndo also has
    // UndoCaption here.
    const TCommandRow* row = FindCommandRow(id);
    // None leaves the item with the name, enabling and check mark of its command, which is also
    // the right treatment for an id the table does not list.
    return row ? row->menu : TMenuRule::None;
}

// Gives the kind of the record that goes with the command, such as Text for cmFont and Number for
// cmFontSize. For an id that has a row, the build has already proved that the answer matches the
// record the command declares, so a caller need not compare the two again.
TArgKind ArgKindOf(int id)
{
    // The build checks look only at commands that have a row. A new command that takes an argument
    // therefore needs a row here, even if the columns for its rules all stay at None.
    const TCommandRow* row = FindCommandRow(id);
    // Without a row the answer is None, the same as for a command that takes no argument.
    return row ? row->arg : TArgKind::None;
}

// Gives the id under which to look up the texts that the command shows. Only the texts are shared:
// the other columns of a borrowing row are its own, so the rules of the named command do not carry
// over to it.
int NameIdOf(int id)
{
    // The row looked up is that of the borrowing command. The row of the named command, if it has
    // one, is not consulted here.
    const TCommandRow* row = FindCommandRow(id);
    // Falls back to the id it was given both when there is no row and when the row borrows no
    // name, so the result can be used without a test for a missing one. cmNewBookmarkAlias gives
    // cmNewBookmark, and cmNewBookmark, which has no row, gives itself. One step is enough because
    // a command whose name is borrowed is proved not to borrow one.
    return row && row->nameOf != 0 ? row->nameOf : id;
}

} // namespace vel
