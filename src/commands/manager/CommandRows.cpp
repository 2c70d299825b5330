/*
 * Builds at compile time one table with a row for each id in kAllCommandIds, saying who registers
 * the command's handler and which rules, flags, argument and name it has. Hand-written rows are
 * merged with rows of defaults, and a chain of static_asserts walks the result, so a row that
 * breaks the table's order or its ties to the other tables stops the build. At run time the data
 * is constant: the command manager compares its real handlers with it, and the queries by id share
 * one binary search, answering with a default where an id has no row.
 */
#include "commands/manager/CommandRows.h"

#include "commands/CommandTexts.h"
#include "commands/manager/CommandArgs.h"
#include "services/CommandIds.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vel {

namespace {

using E = TEnableRule;
using S = TStateRule;
using M = TMenuRule;
using A = TArgKind;
using H = TRegistrar;
using N = TNameRule;
using Hint = THintRule;

// clang-format off
// The commands with a handler or a rule of their own, in increasing order of their ids: the id, who
// registers the handler, the enabling, check-mark and menu rules, the flags, the argument, the command
// whose name it shows, where its name comes from, its hint's notes (trailing defaults left out).
constexpr TCommandRow kWrittenRows[] = {
    { cmCreateNewDocument,               H::DocCommands },
    { cmCreateNewDocumentFromTemplate,   H::DocCommands },
    { cmOpenDocument,                    H::DocCommands },
    { cmReadOnlyDocument,                H::FileCommands,   E::ReadOnlyDocument,       S::ReadOnlyDocument },
    { cmViewBackups,                     H::DocCommands },
    { cmBackupOptions,                   H::Settings },
    { cmOpenContainingFolder,            H::DocCommands },
    { cmDocumentTemplates,               H::DocCommands },
    { cmCloseActiveDocument,             H::DocWindows },
    { cmCloseAllDocuments,               H::DocCommands },
    { cmCloseAndDeleteActiveDocument,    H::DocCommands,    E::CloseAndDeleteActiveDocument },
    { cmSaveDocument,                    H::FileCommands,   E::SaveDocument },
    { cmSaveDocumentAs,                  H::FileCommands },
    { cmSaveDocumentAsZip,               H::DocCommands },
    { cmSaveCopyOfDocumentAs,            H::FileCommands },
    { cmSaveDocumentAsTemplate,          H::FileCommands },
    { cmSaveAllDocuments,                H::DocCommands,    E::SaveAllDocuments },
    { cmSaveAllDocumentsAsZip,           H::DocCommands },
    { cmSaveAsWebPage,                   H::Export },
    { cmSaveAsEBook,                     H::Export },
    { cmSaveAsPDF,                       H::Export },
    { cmBatchConversion,                 H::Export },
    { cmSaveToBackups,                   H::DocCommands },
    { cmDocumentProperties,              H::SectionDialogs, E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPageSettings,                    H::SectionDialogs, E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmChangePageOrientation,           H::Sections,       E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPrintDocument,                   H::Export },
    { cmPrintPreview,                    H::Export,         E::None,                   S::PrintPreview },
    { cmClosePrintPreview,               H::Export },
    { cmSendDocumentByEmail,             H::DocCommands },
    { cmSendDocumentByEmailZipped,       H::DocCommands },
    { cmSendAllDocumentsByEmail,         H::DocCommands },
    { cmSendAllDocumentsByEmailZipped,   H::DocCommands },
    { cmRemoveObsoleteRecent,            H::DocCommands,    E::None,                   S::None,               M::RemoveObsolete },
    { cmRemoveAllRecent,                 H::DocCommands },
    { cmRemoveObsoleteInserted,          H::DocCommands,    E::None,                   S::None,               M::RemoveObsolete },
    { cmRemoveAllInserted,               H::DocCommands },
    { cmRemoveObsoletePictures,          H::DocCommands,    E::None,                   S::None,               M::RemoveObsoletePictures },
    { cmRemoveAllPictures,               H::DocCommands,    E::None,                   S::None,               M::RecentPicturesListed },
    { cmRemoveObsoleteDocPaths,          H::DocCommands,    E::None,                   S::None,               M::RemoveObsolete },
    { cmRemoveAllDocPaths,               H::DocCommands },
    { cmClearClipHistory,                H::ClipCommands },
    { cmExit,                            H::DocCommands,    E::Exit },
    { cmWordCount,                       H::Editing },
    { cmQuickPersonalization,            H::Settings },
    { cmChangeSettings,                  H::Options },
    { cmSoundSettings,                   H::Settings },
    { cmHotKeys,                         H::Settings },
    { cmDocumentFormatsTemplates,        H::Settings },
    { cmCustomizeStatusBar,              H::Settings },
    { cmCustomizeToolbars,               H::Toolbars },
    { cmDocBarCustomizeToolbars,         H::Toolbars,       E::None,                   S::None,               M::DocBarEmbedded },
    { cmFactorySettings,                 H::Settings },
    { cmInstallCopy,                     H::Settings,       E::None,                   S::None,               M::InstallCopy,        cfNone,              A::None,         0,               N::InstallationKind },
    { cmNormalTool,                      H::Editing },
    { cmEasyHand,                        H::Editing },
    { cmFormatBrush,                     H::Editing,        E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed | cfFormatBrush },
    { cmMagnifyingGlass,                 H::Editing },
    { cmHighlight,                       H::Format,         E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed | cfFormatBrush },
    { cmFontColor,                       H::Format,         E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed | cfFormatBrush },
    { cmPickNewFormatFromDocument,       H::FormatPalette,  E::PickNewFormatFromDocument },
    { cmSpellcheck,                      H::Spelling,       E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmNoSpellingSuggestions,           H::None,           E::Never },
    { cmDownloadSpellchecker,            H::Spelling,       E::DownloadSpellchecker,   S::None,               M::DownloadSpellchecker },
    { cmSpellingIgnoreAll,               H::Spelling },
    { cmSpellIgnoredWords,               H::Spelling,       E::None,                   S::None,               M::SpellIgnoredWords },
    { cmAddToSpellcheckDictionary,       H::Spelling,       E::AddToSpellcheckDictionary },
    { cmSpellingEditDictionary,          H::Spelling },
    { cmMisspeltMore,                    H::Proofing },
    { cmSpellingSpellcheckDialog,        H::Spelling,       E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSpellingSpellcheckAsYouType,     H::Spelling },
    { cmSpellingUnderlineMisspellings,   H::Spelling,       E::SpellingUnderlineMisspellings },
    { cmSpellingMoreOptions,             H::Options },
    { cmSpellingDeleteDoubledWord,       H::Spelling,       E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmShowNextMisspelling,             H::Spelling,       E::ShowNextMisspelling,    S::None,               M::None,               cfReadOnlyReversed },
    { cmAutoCorrect,                     H::Editing,        E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmAutoCorrectOptions,              H::Proofing,       E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmAutoCorrectItem861,              H::Proofing },
    { cmAutoCorrectDisplayUserAddedItemsInBold, H::Proofing },
    { cmRazedArid,                       H::Proofing,       E::NoObjectsSelected },
    { cmAddToRazedArid,                  H::Proofing,       E::AddToRazedArid },
    { cmAutoCorrectSpellcheckersChangeAllAddsNewItems, H::Proofing },
    { cmHyphenation,                     H::Proofing,       E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmToggleAutomaticHyphenation,      H::Proofing,       E::None,                   S::ToggleAutomaticHyphenation, M::None,               cfReadOnlyReversed },
    { cmThesaurus,                       H::Proofing,       E::NoObjectsSelected,      S::None,               M::Thesaurus,          cfReadOnlyReversed },
    { cmOverusedWords,                   H::Proofing,       E::NoObjectsSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmFirstNewOfFormat,                H::DocCommands },
    { cmCreateNewMSWordDOCDocument,      H::DocCommands },
    { cmCreateNewMSWordDOCXDocument,     H::DocCommands },
    { cmCreateNewEncryptedDocument,      H::DocCommands },
    { cmCreateNewPlainTextDocument,      H::DocCommands },
    { cmEnvelopes,                       H::Envelope },
    { cmFavoritesStart,                  H::None,           E::None,                   S::None,               M::Hidden },
    { cmFavoritesEnd,                    H::None,           E::None,                   S::None,               M::Hidden },
    { cmAddToFavorites,                  H::Favorites,      E::AddToFavorites },
    { cmOrganizeFavorites,               H::Favorites },
    { cmRecentStart,                     H::None,           E::None,                   S::None,               M::Hidden },
    { cmRecentEnd,                       H::None,           E::None,                   S::None,               M::Hidden },
    { cmNewDocumentProject,              H::DocCommands },
    { cmOpenDocumentProject,             H::DocCommands },
    { cmSaveDocumentProject,             H::DocCommands },
    { cmSaveDocumentProjectAs,           H::DocCommands },
    { cmCloseDocumentProject,            H::DocCommands },
    { cmCloseDocumentProjectKeepDocuments, H::DocCommands },
    { cmWritingDataResetWritingTimeSpeedForActiveDocument, H::DocCommands,    E::WritingDataResetWritingTimeSpeedForActiveDocument },
    { cmWritingDataResetWritingTimeSpeedForALLDocuments, H::DocCommands,    E::WritingDataResetWritingTimeSpeedForALLDocuments },
    { cmDocBarSelectAllDocuments,        H::DocCommands,    E::DocBarSelectAllDocuments },
    { cmDocBarDeselectAllDocuments,      H::DocCommands },
    { cmDocBarSaveAsZip,                 H::DocCommands },
    { cmDocBarSendByEmail,               H::DocCommands },
    { cmDocBarSendByEmailZipped,         H::DocCommands },
    { cmDocBarCombineIntoOneDocument,    H::DocCommands },
    { cmDocBarWordCount,                 H::DocCommands },
    { cmDocBarClose,                     H::DocCommands },
    { cmDocBarSaveAsDocumentProject,     H::DocCommands },
    { cmDocBarCloseAndDelete,            H::DocCommands,    E::DocBarCloseAndDelete },
    { cmDocBarReadOnly,                  H::DocCommands,    E::None,                   S::DocBarReadOnly },
    { cmCustomizeFirst,                  H::Toolbars },
    { cmToolbarsToolbarNames,            H::Toolbars },
    { cmToolbarsBriefTooltips,           H::Toolbars },
    { cmToolbarsAdvancedTooltips,        H::Toolbars },
    { cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay, H::Toolbars },
    { cmCustomizeLast,                   H::Toolbars },
    { cmAutoBulletHeading,               H::None,           E::Never,                  S::None,               M::AutoBulletHeading },
    { cmAutoBulletAsterisk,              H::Proofing },
    { cmAutoBulletGreaterThanSign,       H::Proofing },
    { cmAutoBulletDash,                  H::Proofing },
    { cmAutoBulletSmallPicture,          H::Proofing },
    { cmAutoBulletCharacterFormattedWithSymbolFont, H::Proofing },
    { cmInsertParagraphEndMark,          H::Editing },
    { cmInsertLineBreak,                 H::Editing },
    { cmInsertPageBreak,                 H::Editing,        E::BreakInMainText },
    { cmInsertTab,                       H::Editing },
    { cmSymbolCopyright,                 H::Editing },
    { cmSymbolRegistered,                H::Editing },
    { cmSymbolTrademark,                 H::Editing },
    { cmInsertNonbreakingSpace,          H::Editing },
    { cmInsertNonbreakingHyphen,         H::Editing },
    { cmInsertOptionalHyphen,            H::Editing },
    { cmInsertEllipsis,                  H::Editing },
    { cmInsertLongDash,                  H::Editing },
    { cmInsertShortDash,                 H::Editing },
    { cmInsertLeftQuote,                 H::Editing },
    { cmInsertRightQuote,                H::Editing },
    { cmInsertLeftDoubleQuote,           H::Editing },
    { cmInsertRightDoubleQuote,          H::Editing },
    { cmInsertLeftFrenchQuote,           H::Editing },
    { cmInsertRightFrenchQuote,          H::Editing },
    { cmInsertLeftGermanQuote,           H::Editing },
    { cmInsertRightGermanQuote,          H::Editing },
    { cmInsertColumnBreak,               H::Editing,        E::BreakInMainText },
    { cmInsertEmSpace,                   H::Editing },
    { cmInsertEnSpace,                   H::Editing },
    { cmInsert14EmSpace,                 H::Editing },
    { cmInsertSectionBreakContinuous,    H::Editing,        E::BreakInMainText },
    { cmInsertSectionBreakNextPage,      H::Editing,        E::BreakInMainText },
    { cmInsertSectionBreakEvenPage,      H::Editing,        E::BreakInMainText },
    { cmInsertSectionBreakOddPage,       H::Editing,        E::BreakInMainText },
    { cmDelete,                          H::Editing,        E::DocumentOpen },
    { cmDeleteSelectionCharacterBeforeCursor, H::Editing },
    { cmDeletePreviousWord,              H::Editing },
    { cmDeleteNextWord,                  H::Editing },
    { cmDeleteCurrentLine,               H::Navigation },
    { cmDeleteToBeginningOfLine,         H::Navigation },
    { cmDeleteToEndOfLine,               H::Navigation },
    { cmCopy,                            H::ClipCommands,   E::SomethingSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmPaste,                           H::Paste,          E::None,                   S::None,               M::Paste },
    { cmPasteAsEnvironment,              H::Paste },
    { cmPasteAsNewRows,                  H::Paste },
    { cmPasteAsNewColumns,               H::Paste },
    { cmPasteCells,                      H::Paste },
    { cmPasteAsCellContents,             H::Paste },
    { cmPasteSpecial,                    H::ClipLibrary },
    { cmCut,                             H::ClipCommands,   E::SomethingSelected },
    { cmAppendToClipBank,                H::ClipCommands,   E::SelectionForClipBank,   S::None,               M::None,               cfReadOnlyReversed },
    { cmCutToClipBank,                   H::ClipCommands,   E::SelectionForClipBank },
    { cmEmptyClipBank,                   H::ClipCommands,   E::EmptyClipBank,          S::None,               M::None,               cfReadOnlyReversed },
    { cmPasteFromClipBank,               H::ClipCommands,   E::PasteFromClipBank },
    { cmClipBankCollectsClipboardData,   H::ClipCommands,   E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmClipBankCollectPlainText,        H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDuplicateSelection,              H::Navigation,     E::DuplicateSelection },
    { cmCopyAllFormatting,               H::Navigation,     E::CopyAllFormatting,      S::None,               M::None,               cfReadOnlyReversed },
    { cmPasteAllFormatting,              H::Navigation,     E::PasteAllFormatting },
    { cmInsertDateTime,                  H::FieldDialogs },
    { cmInsertCurrentDate,               H::Navigation },
    { cmInsertCurrentTime,               H::Navigation },
    { cmInsertPageNumber,                H::Editing },
    { cmInsertNumberOfPages,             H::Navigation },
    { cmInsertSymbol,                    H::Symbols },
    { cmInsertHorizontalLine,            H::HorizontalLine },
    { cmInsertDropCap,                   H::FormatDialogs,  E::InsertDropCap },
    { cmInsertPicture,                   H::InsertFile },
    { cmInsertPictureClipartGallery,     H::InsertFile },
    { cmInsertFile,                      H::InsertFile },
    { cmInsertField,                     H::FieldDialogs },
    { cmInsertEmptyField,                H::Navigation },
    { cmFindDialog,                      H::Find,           E::DocumentOpen,           S::None,               M::None,               cfReadOnlyReversed },
    { cmReplace,                         H::Find,           E::DocumentOpen,           S::None,               M::None,               cfReadOnlyReversed },
    { cmFindNext,                        H::Find },
    { cmReplaceNext,                     H::Find },
    { cmRedoLastFindReplaceOperation,    H::Find },
    { cmReplaceAllNextOccurrences,       H::Find },
    { cmClearSearchHistory,              H::Find,           E::ClearSearchHistory,     S::None,               M::ClearSearchHistory, cfReadOnlyReversed },
    { cmFindPanelWholeWords,             H::Find,           E::FindPanelWholeWords,    S::FindPanelWholeWords, M::None,               cfReadOnlyReversed },
    { cmFindPanelExactMatch,             H::Find,           E::None,                   S::FindPanelExactMatch, M::None,               cfReadOnlyReversed },
    { cmFindPanelUseWildcards,           H::Find,           E::None,                   S::FindPanelUseWildcards, M::None,               cfReadOnlyReversed },
    { cmFindPanelUseInsteadOfFindReplaceDialog, H::Find,           E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmFindPanelOpenFindReplaceDialog,  H::Find,           E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSavedSearchesStart,              H::None,           E::None,                   S::None,               M::SavedSearchesStart },
    { cmFindPanelSaveCurrentSearch,      H::Find,           E::FindPanelSaveCurrentSearch, S::None,               M::None,               cfReadOnlyReversed },
    { cmFindPanelEditSavedSearches,      H::Find,           E::FindPanelEditSavedSearches, S::None,               M::None,               cfReadOnlyReversed },
    { cmSaveSelectionAs,                 H::ClipCommands,   E::SomethingSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmBatchListStart,                  H::None,           E::None,                   S::None,               M::BatchListStart },
    { cmFindPanelEditBatchFindAndReplace, H::Find,           E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSavePictureAs,                   H::ClipLibrary,    E::SavePictureAs,          S::None,               M::None,               cfReadOnlyReversed },
    { cmToggleInsertOverwriteMode,       H::Navigation,     E::None,                   S::None,               M::ToggleInsertOverwriteMode, cfReadOnlyReversed },
    { cmSelectAll,                       H::Navigation,     E::DocumentOpen,           S::None,               M::None,               cfReadOnlyReversed },
    { cmInvertSelection,                 H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectCurrentWord,               H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectCurrentLine,               H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectCurrentSentence,           H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectCurrentParagraph,          H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectCurrentPage,               H::Navigation,     E::BreakInMainText,        S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectCurrentSection,            H::Navigation,     E::BreakInMainText,        S::None,               M::None,               cfReadOnlyReversed },
    { cmNavigateAmongRecentLocations,    H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmUndo,                            H::Editing,        E::UndoAvailable,          S::None,               M::UndoCaption },
    { cmRedo,                            H::Editing,        E::RedoAvailable,          S::None,               M::UndoCaption },
    { cmUndoAll,                         H::Editing,        E::UndoAvailable },
    { cmRedoAll,                         H::Editing,        E::RedoAvailable },
    { cmJoinParagraphs,                  H::Navigation,     E::JoinParagraphs },
    { cmSplitParagraphs,                 H::Navigation,     E::SplitParagraphs },
    { cmSortInAscendingOrder,            H::Navigation,     E::SortParagraphs },
    { cmSortInDescendingOrder,           H::Navigation,     E::SortParagraphs },
    { cmMoveParagraphsUp,                H::Editing },
    { cmMoveParagraphsDown,              H::Editing },
    { cmConvertToNextKeyboardLayout,     H::Editing },
    { cmConvertTextBetweenKeyboardLayouts, H::Spotlight },
    { cmUppercase,                       H::Editing },
    { cmLowercase,                       H::Editing },
    { cmInvertCapitals,                  H::Editing },
    { cmChangeCaseSentences,             H::Editing },
    { cmChangeCaseHeadings,              H::Editing },
    { cmCycleThroughCase,                H::Navigation },
    { cmChangeCase,                      H::Toolbars },
    { cmCalculate,                       H::Editing },
    { cmCenterDocumentWindowHorizontally, H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmBrowsePrevious,                  H::Navigation,     E::BrowseObjectBuilt,      S::None,               M::None,               cfReadOnlyReversed,  A::None,         0,               N::PreviousObject },
    { cmBrowseNext,                      H::Navigation,     E::BrowseObjectBuilt,      S::None,               M::None,               cfReadOnlyReversed,  A::None,         0,               N::NextObject },
    { cmSelectBrowseObject,              H::ViewWindows },
    { cmFindPanel,                       H::Navigation },
    { cmGraphic,                         H::Navigation },
    { cmHeading,                         H::Navigation },
    { cmSection,                         H::Navigation },
    { cmPage,                            H::Navigation },
    { cmField,                           H::Navigation },
    { cmHyperlink,                       H::Navigation },
    { cmBookmark,                        H::Navigation },
    { cmFootnote,                        H::Navigation },
    { cmEndnote,                         H::Navigation },
    { cmRepetition,                      H::Navigation },
    { cmOverlongSentence,                H::Navigation },
    { cmTable,                           H::Navigation },
    { cmGoTo,                            H::ReferenceDialogs, E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPreviousBookmark,                H::Navigation,     E::DocHasBookmarks,        S::None,               M::DocHasBookmarks,    cfReadOnlyReversed },
    { cmNextBookmark,                    H::Navigation,     E::DocHasBookmarks,        S::None,               M::DocHasBookmarks,    cfReadOnlyReversed },
    { cmGoToBookmark,                    H::BookmarkPanel,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmNewBookmark,                     H::ReferenceDialogs },
    { cmRenameBookmark,                  H::BookmarkPanel },
    { cmDeleteBookmark,                  H::BookmarkPanel },
    { cmSortBookmarksByName,             H::Navigation,     E::None,                   S::BookmarkOrder,      M::None,               cfReadOnlyReversed },
    { cmSortBookmarksByLocation,         H::Navigation,     E::None,                   S::BookmarkOrder,      M::None,               cfReadOnlyReversed },
    { cmLinkSelectionToBookmark,         H::BookmarkPanel },
    { cmNewBookmarkAlias,                H::ReferenceDialogs, E::None,                   S::None,               M::None,               cfNone,              A::None,         cmNewBookmark },
    { cmShowBookmarks,                   H::ViewWindows,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmInsertHyperlink,                 H::Hyperlink,      E::InsertHyperlink },
    { cmEditHyperlink,                   H::Hyperlink,      E::EditHyperlink },
    { cmOpenHyperlink,                   H::FieldDialogs,   E::HyperlinkAtSelection,   S::None,               M::None,               cfReadOnlyReversed },
    { cmBack,                            H::Navigation,     E::Back,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmForward,                         H::FieldDialogs,   E::Forward,                S::None,               M::None,               cfReadOnlyReversed },
    { cmCloseHyperlinkHistory,           H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectHyperlink,                 H::Navigation,     E::HyperlinkAtSelection,   S::None,               M::None,               cfReadOnlyReversed },
    { cmCopyHyperlink,                   H::Navigation,     E::HyperlinkAtSelection,   S::None,               M::None,               cfReadOnlyReversed },
    { cmDeactivateHyperlink,             H::Navigation,     E::HyperlinkAtSelection },
    { cmConvertHyperlinkToURL,           H::Navigation,     E::ConvertHyperlinkToURL },
    { cmDeleteHyperlink,                 H::Navigation,     E::HyperlinkAtSelection },
    { cmTableOfContents,                 H::ReferenceDialogs },
    { cmModifyTableOfContents,           H::ReferenceDialogs },
    { cmUpdateEntireTableOfContents,     H::References },
    { cmUpdatePageNumbersOnly,           H::Navigation },
    { cmSelectTableOfContents,           H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmCopyTableOfContents,             H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDeactivateTableOfContents,       H::Navigation },
    { cmDeleteTableOfContents,           H::Navigation },
    { cmFieldUpdate,                     H::Navigation,     E::None,                   S::None,               M::FieldUpdatable },
    { cmFieldSelect,                     H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmFieldCopy,                       H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmFieldConvertToText,              H::Navigation },
    { cmFieldDelete,                     H::Navigation },
    { cmFieldModify,                     H::FieldDialogs,   E::None,                   S::None,               M::FieldUpdatable },
    { cmUpdateFields,                    H::Navigation },
    { cmFootnoteEndnote,                 H::NoteDialogs },
    { cmInsertFootnote,                  H::Navigation },
    { cmInsertEndnote,                   H::Navigation },
    { cmConvertToFootnote,               H::Navigation },
    { cmConvertToEndnote,                H::Navigation },
    { cmSwapFootnotesAndEndnotes,        H::Navigation },
    { cmDeleteFootnotesAndEndnotes,      H::Navigation },
    { cmDeleteFootnote,                  H::Navigation },
    { cmDeleteEndnote,                   H::Navigation },
    { cmGoToFootnote,                    H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmGoToEndnote,                     H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPreviousFootnote,                H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmNextFootnote,                    H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPreviousEndnote,                 H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmNextEndnote,                     H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmNoteOptions,                     H::NoteDialogs },
    { cmSwitchFootnoteAndReference,      H::Navigation,     E::None,                   S::None,               M::NoteSwitchCaption,  cfReadOnlyReversed },
    { cmSwitchEndnoteAndReference,       H::Navigation,     E::None,                   S::None,               M::NoteSwitchCaption,  cfReadOnlyReversed },
    { cmSelectFootnoteReference,         H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectEndnoteReference,          H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectFootnote,                  H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectEndnote,                   H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmInsertAddresses,                 H::AddressBooks },
    { cmAddressBooks,                    H::AddressBooks,   E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmInsertClip,                      H::ClipLibrary,    E::None,                   S::None,               M::DefaultItem },
    { cmDeleteClip,                      H::ClipLibrary,    E::ClipChosen,             S::None,               M::None,               cfReadOnlyReversed },
    { cmEditClip,                        H::ClipLibrary,    E::ClipChosen,             S::None,               M::None,               cfReadOnlyReversed },
    { cmRenameClip,                      H::ClipLibrary,    E::ClipChosen,             S::None,               M::None,               cfReadOnlyReversed },
    { cmCopyToClipboard,                 H::ClipLibrary,    E::ClipChosen,             S::None,               M::None,               cfReadOnlyReversed },
    { cmClipLibraryOptions,              H::ClipLibrary,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmAddDocumentSelectionToClipLibrary, H::ClipLibrary,    E::SomethingSelected,      S::None,               M::None,               cfReadOnlyReversed },
    { cmEditQuickTables,                 H::ClipLibrary,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmIndexDialog,                     H::FieldDialogs },
    { cmNewIndexEntry,                   H::FieldDialogs },
    { cmNewIndexEntryAlias,              H::FieldDialogs,   E::None,                   S::None,               M::None,               cfNone,              A::None,         cmNewIndexEntry },
    { cmIndexAutoMark,                   H::FieldDialogs },
    { cmEditIndexEntry,                  H::IndexPanel },
    { cmDeleteIndexEntry,                H::IndexPanel },
    { cmSortIndexEntriesAlphabetically,  H::Navigation,     E::None,                   S::IndexOrder,         M::None,               cfReadOnlyReversed },
    { cmSortIndexEntriesByLocation,      H::Navigation,     E::None,                   S::IndexOrder,         M::None,               cfReadOnlyReversed },
    { cmGoToIndexEntry,                  H::IndexPanel,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmModifyIndex,                     H::FieldDialogs },
    { cmUpdateIndex,                     H::References },
    { cmSelectIndex,                     H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmCopyIndex,                       H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDeactivateIndex,                 H::Navigation },
    { cmDeleteIndex,                     H::Navigation },
    { cmLockSelection,                   H::Navigation,     E::None,                   S::LockSelection },
    { cmIncludeInLockedSelection,        H::Navigation },
    { cmExcludeFromLockedSelection,      H::SelectionPanel },
    { cmDeleteLockedFragment,            H::SelectionPanel },
    { cmCopyLockedFragment,              H::SelectionPanel },
    { cmReselectLockedFragment,          H::SelectionPanel },
    { cmHighlightInstances,              H::Navigation,     E::None,                   S::None,               M::HighlightInstances, cfReadOnlyReversed },
    { cmInstancesExactMatch,             H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmInstancesEnterKeySelectsHighlightedInstances, H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmInstancesMouseHoverPreviews,     H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmHeadingCollapse,                 H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmHeadingExpand,                   H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmHeadingCollapseAll,              H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmHeadingExpandAll,                H::Navigation,     E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSpecialSymbols,                  H::ViewCommands,   E::NotInPrintPreview,      S::ToggleSetting },
    { cmPageMarginBorders,               H::ViewCommands,   E::PageMarginBorders,      S::ToggleSetting },
    { cmHorizontalRuler,                 H::ViewCommands,   E::Rulers,                 S::HorizontalRuler },
    { cmVerticalRuler,                   H::ViewCommands,   E::Rulers,                 S::VerticalRuler },
    { cmHideToolbars,                    H::Toolbars,       E::ToolbarsAllowed },
    { cmShowToolbars,                    H::Toolbars,       E::ToolbarsAllowed },
    { cmAutohideToolbars,                H::Toolbars,       E::ToolbarsAllowed },
    { cmMainTop,                         H::Toolbars,       E::ToolbarPlacement },
    { cmMainLeft,                        H::Toolbars,       E::ToolbarPlacement },
    { cmMainRight,                       H::Toolbars,       E::ToolbarPlacement },
    { cmMainToolBands,                   H::Toolbars,       E::ToolbarStyle,           S::ToolbarStyle },
    { cmMainClassicToolbars,             H::Toolbars,       E::ToolbarStyle,           S::ToolbarStyle },
    { cmHorizontalScrollbar,             H::ViewCommands,   E::HorizontalScrollbar,    S::HorizontalScrollbar },
    { cmVerticalScrollbar,               H::ViewCommands,   E::VerticalScrollbar,      S::VerticalScrollbar },
    { cmDocumentBar,                     H::Toolbars,       E::None,                   S::DocumentBar },
    { cmDocBarEmbeddedInToolbars,        H::Toolbars },
    { cmDocBarTop,                       H::Toolbars },
    { cmDocBarBottom,                    H::Toolbars },
    { cmDocBarLeft,                      H::Toolbars },
    { cmDocBarRight,                     H::Toolbars },
    { cmDocBarFileExtensions,            H::Toolbars },
    { cmDocBarSortButtons,               H::Toolbars },
    { cmDocBarVerticalButtons,           H::Toolbars },
    { cmDocBarCenteredButtons,           H::Toolbars },
    { cmDocBarMaximumWidth,              H::Toolbars },
    { cmStatusBar,                       H::ViewCommands,   E::StatusBar,              S::StatusBar },
    { cmStatusBarMaximumWidth,           H::ViewCommands },
    { cmOpenZoomListBox,                 H::Toolbars },
    { cmZoomPageWidth,                   H::ViewCommands,   E::PageZoom },
    { cmZoomTextWidth,                   H::ViewCommands,   E::TextWidthZoom },
    { cmZoomWholePage,                   H::ViewCommands,   E::PageZoom },
    { cmZoomTwoPages,                    H::ViewCommands,   E::PageZoom },
    { cmZoom100,                         H::ViewCommands },
    { cmDecreaseZoomFactor10,            H::ViewCommands },
    { cmIncreaseZoomFactor10,            H::ViewCommands },
    { cmShowZoomDialog,                  H::ViewWindows },
    { cmClipBank,                        H::DocWindows,     E::None,                   S::ClipBank,           M::ShowHideCaption },
    { cmPanelsHeadings,                  H::ControlBoard },
    { cmPanelsBookmarks,                 H::ControlBoard },
    { cmPanelsIndex,                     H::ControlBoard },
    { cmPanelsSections,                  H::ControlBoard },
    { cmPanelsStyles,                    H::ControlBoard },
    { cmPanelsLists,                     H::ControlBoard },
    { cmPanelsRevealFormatting,          H::ControlBoard },
    { cmPanelsSelection,                 H::ControlBoard },
    { cmPanelsFindReplace,               H::ControlBoard },
    { cmPanelsFormatPalette,             H::ControlBoard },
    { cmPanelsClipLibrary,               H::ControlBoard },
    { cmControlBoard,                    H::ControlBoard,   E::ControlBoard,           S::ControlBoard },
    { cmCloseLeftBoard,                  H::ControlBoard },
    { cmCloseRightBoard,                 H::ControlBoard },
    { cmPanelsLeft,                      H::ControlBoard },
    { cmPanelsRight,                     H::ControlBoard },
    { cmPanelsLeftAndRight,              H::ControlBoard },
    { cmPanelsMouseHoverPreviews,        H::ControlBoard },
    { cmPanelsSwapSides,                 H::ControlBoard,   E::PanelsSwapSides },
    { cmDocMap1Only,                     H::DocMap },
    { cmDocMap1And2,                     H::DocMap },
    { cmDocMap1To3,                      H::DocMap },
    { cmDocMap1To4,                      H::DocMap },
    { cmDocMap1To5,                      H::DocMap },
    { cmDocMap1To6,                      H::DocMap },
    { cmDocMap1To7,                      H::DocMap },
    { cmDocMap1To8,                      H::DocMap },
    { cmDocMapAll,                       H::DocMap },
    { cmDocMapExpandAll,                 H::DocMap,         E::HeadingsListed },
    { cmDocMapCollapseAll,               H::DocMap,         E::HeadingsListed },
    { cmDeleteHeadings,                  H::DocMap,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDeleteHeadingsAndAssociatedBodyText, H::DocMap,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmConvertHeadingsToBodyText,       H::DocMap,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectHeadingsInDocumentWindow,  H::DocMap },
    { cmSelectHeadingsWithBodyText,      H::DocMap },
    { cmPromoteHeadings,                 H::DocMap,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDemoteHeadings,                  H::DocMap,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDocMapSendMapToClipboard,        H::DocMap },
    { cmDocMapLargerFonts,               H::DocMap },
    { cmDocMapLevel1InBold,              H::DocMap },
    { cmHyperBoxExpandAll,               H::RevealPanel },
    { cmHyperBoxCollapseAll,             H::RevealPanel },
    { cmFullScreen,                      H::WindowCommands, E::None,                   S::FullScreen },
    { cmHeaderFooter,                    H::Editing,        E::None,                   S::HeaderFooter },
    { cmShowHideDocumentText,            H::Editing,        E::None,                   S::ShowHideDocumentText },
    { cmSameAsPrevious,                  H::Editing,        E::None,                   S::SameAsPrevious,     M::None,               cfReadOnlyReversed },
    { cmSwitchBetweenHeaderAndFooter,    H::Editing },
    { cmShowPrevious,                    H::Editing },
    { cmShowNext,                        H::Editing },
    { cmCloseHeaderFooter,               H::Editing },
    { cmShowMoreSelections,              H::Navigation,     E::ShowMoreSelections },
    { cmDraftView,                       H::ViewCommands,   E::None,                   S::DraftView },
    { cmPrintLayoutView,                 H::ViewCommands,   E::None,                   S::PrintLayoutView },
    { cmDraftViewWrapToWindow,           H::ViewCommands,   E::None,                   S::DraftViewWrapToWindow },
    { cmHideShowWhiteSpace,              H::ViewCommands,   E::None,                   S::ToggleSetting },
    { cmSpotlight,                       H::Spotlight,      E::None,                   S::Spotlight },
    { cmSpotlightSettings,               H::Spotlight },
    { cmCloseSpotlight,                  H::Spotlight,      E::CloseSpotlight },
    { cmSplit,                           H::ViewCommands,   E::None,                   S::Split },
    { cmSwapPanes,                       H::ViewCommands },
    { cmSplitSettings,                   H::Toolbars },
    { cmCloseSplit,                      H::SplitView },
    { cmSplitSplitHorizontally,          H::ViewCommands,   E::None,                   S::SplitSplitHorizontally },
    { cmSplitSplitVertically,            H::ViewCommands,   E::None,                   S::SplitSplitVertically },
    { cmSplitDimInactivePane,            H::ViewCommands },
    { cmSplitFollowHyperlinksIntoNextPane, H::ViewCommands },
    { cmSwitchToInactivePane,            H::ViewCommands },
    { cmAutoColorMode,                   H::Settings,       E::AutoColorMode,          S::AutoColorMode,      M::AutoColorMode },
    { cmLightColorMode,                  H::Settings },
    { cmDarkColorMode,                   H::Settings },
    { cmCustomColorMode,                 H::Settings },
    { cmColorModeCustomize,              H::Options },
    { cmParagraphFormat,                 H::FormatDialogs,  E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmCopyParagraphFormat,             H::Format,         E::None,                   S::None,               M::None,               cfReadOnlyReversed,  A::None,         0,               N::Table,            Hint::Paragraph },
    { cmPasteParagraphFormat,            H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmOpenStyleListBox,                H::Toolbars },
    { cmLeftAlign,                       H::Editing,        E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmCenteredAlign,                   H::Editing,        E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmRightAlign,                      H::Editing,        E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmJustifiedAlign,                  H::Editing,        E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmIncreaseLeftIndent,              H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmDecreaseLeftIndent,              H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmIncreaseFirstLineOutdent,        H::Editing },
    { cmDecreaseFirstLineOutdent,        H::Editing },
    { cmAddRemoveFirstLineIndent,        H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmSingleLineSpacing,               H::Format,         E::None,                   S::LineSpacing,        M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmLineSpacing1_5,                  H::Format,         E::None,                   S::LineSpacing,        M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmDoubleLineSpacing,               H::Format,         E::None,                   S::LineSpacing,        M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmSpacingBeforeAfter,              H::Toolbars,       E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmAddRemoveSpacingBeforeParagraph, H::Format,         E::None,                   S::None,               M::SpacingCaptions },
    { cmAddRemoveSpacingAfterParagraph,  H::Format,         E::None,                   S::None,               M::SpacingCaptions },
    { cmAddRemoveSpacingBeforeAfterParagraph, H::Format,         E::None,                   S::None,               M::SpacingCaptions },
    { cmDecreaseSpacingBeforeParagraph,  H::Editing },
    { cmIncreaseSpacingBeforeParagraph,  H::Editing },
    { cmDecreaseSpacingAfterParagraph,   H::Editing },
    { cmIncreaseSpacingAfterParagraph,   H::Editing },
    { cmResetParagraphFormat,            H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmKeepWithNextParagraph,           H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmKeepParagraphLinesTogether,      H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmPageBreakBeforeParagraph,        H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmWidowOrphanControl,              H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmDontAddSpaceBetweenSameStyle,    H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmTabs,                            H::Format },
    { cmParagraphBordersShading,         H::FormatDialogs,  E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Paragraph },
    { cmStyleDialog,                     H::StyleDialogs,   E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmUpdateStyle,                     H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmList,                            H::ListDialogs },
    { cmBullets,                         H::References,     E::None,                   S::ListKind,           M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmNumbering,                       H::References,     E::None,                   S::ListKind,           M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmOutlineList,                     H::References,     E::None,                   S::ListKind,           M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Paragraph },
    { cmSelectListInDocument,            H::StyleListPanels, E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmAddSelectionToHighlightedList,   H::StyleListPanels },
    { cmNewListForSelection,             H::StyleListPanels },
    { cmNewListFromHighlightedTemplate,  H::StyleListPanels },
    { cmEditHighlightedListFormat,       H::StyleListPanels },
    { cmRemoveHighlightedListFormat,     H::StyleListPanels },
    { cmPromoteBulletedListItem,         H::Styles },
    { cmDemoteBulletedListItem,          H::Styles },
    { cmPromoteNumberedListItem,         H::Styles },
    { cmDemoteNumberedListItem,          H::Styles },
    { cmStartNewList,                    H::References },
    { cmResumePreviousList,              H::References },
    { cmDecreaseBulletSize,              H::References },
    { cmIncreaseBulletSize,              H::References },
    { cmDecreaseNumberSize,              H::References },
    { cmIncreaseNumberSize,              H::References },
    { cmConvertBulletedToManualList,     H::References },
    { cmConvertNumberedToManualList,     H::References },
    { cmChooseBulletSymbol,              H::ListDialogs },
    { cmChooseBulletPicture,             H::ListDialogs },
    { cmSendBulletPictureToClipboard,    H::ListDialogs,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmRemoveBullets,                   H::References },
    { cmRemoveNumbering,                 H::References },
    { cmEditBulletedListFormat,          H::ListDialogs },
    { cmEditNumberedListFormat,          H::ListDialogs },
    { cmSelectBulletedList,              H::Styles,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectNumberedList,              H::Styles,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectBulletedListLevel,         H::Styles,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectNumberedListLevel,         H::Styles,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmNewStyle,                        H::StyleListPanels },
    { cmModifyStyle,                     H::StyleListPanels },
    { cmUpdateHighlightedStyleToMatchDocumentSelection, H::StyleListPanels },
    { cmDeleteStyle,                     H::StyleListPanels },
    { cmApplyStyleToDocumentSelection,   H::Styles },
    { cmSelectParagraphsAssociatedWithHighlightedStyle, H::StyleListPanels, E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmImportStyles,                    H::StyleListPanels },
    { cmFontFormat,                      H::FormatDialogs,  E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmCopyFontFormat,                  H::Format,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPasteFontFormat,                 H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmOpenFontListBox,                 H::Toolbars },
    { cmOpenFontSizeListBox,             H::Toolbars },
    { cmBold,                            H::Editing,        E::None,                   S::Bold,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmItalic,                          H::Editing,        E::None,                   S::Italic,             M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmUnderlineColor,                  H::Toolbars,       E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmUnderline,                       H::Editing,        E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmWordUnderline,                   H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmDoubleUnderline,                 H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmDottedUnderline,                 H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmDashUnderline,                   H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmDashDotUnderline,                H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmWaveUnderline,                   H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmLongDashUnderline,               H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmDoubleWaveUnderline,             H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmHeavyWaveUnderline,              H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmStrikeout,                       H::Editing,        E::None,                   S::Strikeout,          M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmDoubleStrikeout,                 H::Editing,        E::None,                   S::DoubleStrikeout,    M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmSuperscript,                     H::Editing,        E::None,                   S::Superscript,        M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmSubscript,                       H::Editing,        E::None,                   S::Subscript,          M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmSmallCaps,                       H::Editing,        E::None,                   S::SmallCaps,          M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmAllCaps,                         H::Editing,        E::None,                   S::AllCaps,            M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmShrinkFontSize,                  H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmGrowFontSize,                    H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmShrinkFontSizeToNearestPredefined, H::Editing },
    { cmGrowFontSizeToNearestPredefined, H::Editing },
    { cmTextShadow,                      H::Editing,        E::None,                   S::TextShadow,         M::None,               cfFormatBrush,       A::None,         0,               N::Table,            Hint::Font },
    { cmProportionalFontScaling,         H::FormatDialogs },
    { cmShrinkPageCount,                 H::Editing },
    { cmResetFontFormat,                 H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmCompressText,                    H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmExpandText,                      H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmOffsetUp,                        H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmOffsetDown,                      H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::None,         0,               N::Table,            Hint::Font },
    { cmLanguage,                        H::Language },
    { cmDefaultLanguage,                 H::Language },
    { cmApplyHighlight,                  H::Format },
    { cmApplyFontColor,                  H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush },
    { cmLanguageHistoryClearLanguageHistory, H::Language,       E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPictureFormat,                   H::PictureFormat,  E::None,                   S::None,               M::DefaultInContextMenu },
    { cmPictureLayout,                   H::Toolbars },
    { cmSelectPicture,                   H::Pictures },
    { cmCopyPicture,                     H::Pictures },
    { cmDeletePicture,                   H::Pictures },
    { cmReducePictureQuality,            H::Toolbars },
    { cmPicture2Colors,                  H::Editing },
    { cmPicture4Colors,                  H::Editing },
    { cmPicture8Colors,                  H::Editing },
    { cmPicture16Colors,                 H::Editing },
    { cmPicture32Colors,                 H::Editing },
    { cmPicture64Colors,                 H::Editing },
    { cmPicture128Colors,                H::Editing },
    { cmPicture256Colors,                H::Editing },
    { cmPictureInLineWithText,           H::Pictures },
    { cmPictureSquare,                   H::Pictures },
    { cmPictureTopAndBottom,             H::Pictures },
    { cmPictureBehindText,               H::Pictures },
    { cmPictureInFrontOfText,            H::Pictures },
    { cmPictureTight,                    H::Pictures },
    { cmPictureThrough,                  H::Pictures },
    { cmPictureEditWrapPoints,           H::Editing,        E::None,                   S::PictureEditWrapPoints },
    { cmPictureResetWrapPoints,          H::Editing },
    { cmBringForward,                    H::Editing },
    { cmSendBackward,                    H::Editing },
    { cmBringToFront,                    H::Editing },
    { cmSendToBack,                      H::Editing },
    { cmPictureMoveWithText,             H::Pictures },
    { cmPictureFixPositionOnPage,        H::Pictures },
    { cmPictureItem15097,                H::Pictures },
    { cmPictureItem15098,                H::Pictures },
    { cmPictureItem15099,                H::Pictures },
    { cmPictureItem15100,                H::Pictures },
    { cmPictureItem15101,                H::Pictures },
    { cmPictureItem15102,                H::Pictures },
    { cmPictureItem15103,                H::Pictures },
    { cmPictureItem15104,                H::Pictures },
    { cmPictureItem15105,                H::Pictures },
    { cmHorizontalLineFormat,            H::HorizontalLine },
    { cmSelectHorizontalLine,            H::HorizontalLine },
    { cmDeleteHorizontalLine,            H::HorizontalLine },
    { cmDropCapFormat,                   H::FormatDialogs },
    { cmSelectDropCap,                   H::Editing },
    { cmRemoveDropCap,                   H::Editing },
    { cmApplyDocumentTemplate,           H::StyleDialogs },
    { cmApplyFormatBrush,                H::Editing },
    { cmColumns,                         H::SectionDialogs },
    { cmChangeSectionBreakType,          H::Toolbars },
    { cmDeleteSectionBreakMergeNextIntoPrevious, H::Editing },
    { cmDeleteSectionBreakMergePreviousIntoNext, H::Editing },
    { cmSectionProperties,               H::SectionPanel },
    { cmSectionBreakContinuous,          H::Sections },
    { cmSectionBreakNextPage,            H::Sections },
    { cmSectionBreakEvenPage,            H::Sections },
    { cmSectionBreakOddPage,             H::Sections },
    { cmGoToHighlightedSection,          H::SectionPanel,   E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmSelectSectionInDocumentWindow,   H::SectionPanel,   E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmMergeHighlightedAndPreviousSection, H::SectionPanel },
    { cmMergeHighlightedAndNextSection,  H::SectionPanel },
    { cmDeleteSection,                   H::SectionPanel },
    { cmInsertSectionBreak,              H::SectionPanel },
    { cmGoToHighlightedSectionStart,     H::SectionPanel,   E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPageNumberingFormat,             H::SectionDialogs },
    { cmInsertPageNumbers,               H::FieldDialogs },
    { cmAddNewFormat,                    H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmEditPropertiesOfHighlightedFormat, H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPaletteFont,                     H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPaletteParagraph,                H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPaletteName,                     H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmPaletteHotKey,                   H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmDeleteFormatHighlightedAbove,    H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmRestoreDefaultFormatPalette,     H::FormatPalette,  E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmLoadPaletteFormat,               H::FormatPalette,  E::None,                   S::LoadPaletteFormat,  M::None,               cfReadOnlyReversed },
    { cmApplyPaletteFormat,              H::FormatPalette },
    { cmInsertTable,                     H::TableDialogs },
    { cmInsertRowsAbove,                 H::Tables },
    { cmInsertRowsBelow,                 H::Tables },
    { cmInsertColumnsToLeft,             H::Tables },
    { cmInsertColumnsToRight,            H::Tables },
    { cmInsertCells,                     H::TableDialogs },
    { cmInsertItem,                      H::Toolbars },
    { cmSelectItem,                      H::Toolbars,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmTableSelectCell,                 H::Tables,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmTableSelectColumn,               H::Tables,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmTableSelectRow,                  H::Tables,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmTableSelectTable,                H::Tables,         E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmTableProperties,                 H::TableDialogs,   E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmGridlines,                       H::ViewCommands,   E::None,                   S::ToggleSetting,      M::None,               cfReadOnlyReversed },
    { cmMergeCells,                      H::Tables,         E::MergeCells },
    { cmSplitCells,                      H::TableDialogs,   E::CellAtCaret },
    { cmSplitTable,                      H::Tables },
    { cmSortTableRows,                   H::TableDialogs,   E::SortTableRows },
    { cmCellAlignmentSubmenu,            H::Toolbars },
    { cmFirstCellAlignment,              H::Tables },
    { cmCellAlignItem16121,              H::Tables },
    { cmCellAlignItem16122,              H::Tables },
    { cmCellAlignItem16123,              H::Tables },
    { cmCellAlignItem16124,              H::Tables },
    { cmCellAlignItem16125,              H::Tables },
    { cmCellAlignItem16126,              H::Tables },
    { cmCellAlignItem16127,              H::Tables },
    { cmLastCellAlignment,               H::Tables },
    { cmDeleteCells,                     H::TableDialogs,   E::CellAtCaret,            S::None,               M::DeleteCellsCaption },
    { cmDistributeRowsEvenly,            H::Tables,         E::DistributeRowsEvenly },
    { cmDistributeColumnsEvenly,         H::Tables,         E::DistributeColumnsEvenly },
    { cmConvertTableToText,              H::TableDialogs },
    { cmCellAlignment,                   H::Toolbars },
    { cmCellShading,                     H::Toolbars,       E::CellAtCaret },
    { cmRepeatAsHeaderRow,               H::Tables,         E::RepeatAsHeaderRow,      S::RepeatAsHeaderRow },
    { cmFindSimilarFontFormatting,       H::RevealPanel,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmFindSimilarParagraphFormatting,  H::RevealPanel,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmFindSimilarFontAndParagraphFormatting, H::RevealPanel,    E::None,                   S::None,               M::None,               cfReadOnlyReversed },
    { cmCompareFormatting,               H::RevealPanel },
    { cmCascade,                         H::WindowCommands },
    { cmTileHorizontal,                  H::WindowCommands },
    { cmTileVertical,                    H::WindowCommands },
    { cmMinimizeAll,                     H::WindowCommands },
    { cmUndoMinimizeAll,                 H::WindowCommands },
    { cmActivateDocument,                H::WindowCommands },
    { cmActivateDocument1,               H::WindowCommands },
    { cmActivateDocument2,               H::WindowCommands },
    { cmActivateDocument3,               H::WindowCommands },
    { cmActivateDocument4,               H::WindowCommands },
    { cmActivateDocument5,               H::WindowCommands },
    { cmActivateDocument6,               H::WindowCommands },
    { cmActivateDocument7,               H::WindowCommands },
    { cmActivateDocument8,               H::WindowCommands },
    { cmActivateDocument9,               H::WindowCommands },
    { cmWindowStateNormal,               H::WindowCommands },
    { cmWindowStateMinimized,            H::WindowCommands },
    { cmWindowStateMaximized,            H::WindowCommands },
    { cmWindowListStart,                 H::None,           E::None,                   S::None,               M::Hidden },
    { cmWindowListEnd,                   H::None,           E::None,                   S::None,               M::Hidden },
    { cmViewSideBySide,                  H::WindowCommands, E::None,                   S::ViewSideBySide,     M::ViewSideBySide },
    { cmSynchronizedScrolling,           H::WindowCommands },
    { cmTileHorizontally,                H::WindowCommands, E::None,                   S::TileDirection },
    { cmTileVertically,                  H::WindowCommands, E::None,                   S::TileDirection },
    { cmRestoreSideBySide,               H::WindowCommands },
    { cmSwapWindows,                     H::WindowCommands },
    { cmCloseSideBySide,                 H::WindowCommands },
    { cmHelp,                            H::HelpCommands },
    { cmHelpHotKeys,                     H::HelpCommands },
    { cmHelpTechnicalSupport,            H::HelpCommands },
    { cmHomeSite,                        H::HelpCommands },
    { cmLatestNews,                      H::HelpCommands },
    { cmVelmoriaOnFacebook,              H::HelpCommands },
    { cmVelmoriaOnX,                     H::HelpCommands },
    { cmVelmoriaOnYouTube,               H::HelpCommands },
    { cmProductivityTips,                H::HelpCommands },
    { cmCheckForUpdates,                 H::HelpCommands },
    { cmAboutVelmoria,                   H::HelpCommands },
    { cmPictureSubmenu,                  H::None,           E::None,                   S::None,               M::PictureSubmenu },
    { cmHorizontalLineSubmenu,           H::None,           E::None,                   S::None,               M::HorizontalLineSubmenu },
    { cmDropCapSubmenu,                  H::None,           E::None,                   S::None,               M::DropCapSubmenu },
    { cmReduceQualitySubmenu,            H::None,           E::None,                   S::None,               M::ReduceQualitySubmenu },
    { cmBulletedListSubmenu,             H::None,           E::None,                   S::None,               M::ListSubmenu },
    { cmNumberedListSubmenu,             H::None,           E::None,                   S::None,               M::ListSubmenu },
    { cmFieldSubmenu,                    H::None,           E::None,                   S::None,               M::FieldSubmenu },
    { cmHyperlinkSubmenu,                H::None,           E::None,                   S::None,               M::HyperlinkSubmenu },
    { cmFootnoteSubmenu,                 H::None,           E::None,                   S::None,               M::FootnoteSubmenu },
    { cmEndnoteSubmenu,                  H::None,           E::None,                   S::None,               M::EndnoteSubmenu },
    { cmNotesSubmenu,                    H::None,           E::None,                   S::None,               M::NotesSubmenu },
    { cmHeadings,                        H::ControlBoard },
    { cmBookmarks,                       H::ControlBoard },
    { cmIndexSubmenu,                    H::ControlBoard },
    { cmSections,                        H::ControlBoard },
    { cmStyles,                          H::ControlBoard },
    { cmLists,                           H::ControlBoard },
    { cmRevealFormatting,                H::ControlBoard },
    { cmSelection,                       H::ControlBoard },
    { cmFindReplace,                     H::ControlBoard },
    { cmFormatPalette,                   H::ControlBoard },
    { cmClipLibrary,                     H::ControlBoard },
    { cmSectionBreakSubmenu,             H::None,           E::None,                   S::None,               M::SectionBreakSubmenu },
    { cmSectionBreakSeparator,           H::None,           E::None,                   S::None,               M::SectionBreakSubmenu },
    { cmInsertPictureSeparator150315,    H::None,           E::None,                   S::None,               M::RecentPicturesListed },
    { cmInsertPictureSeparator150320,    H::None,           E::None,                   S::None,               M::RecentPicturesListed },
    { cmMisspeltSeparator150330,         H::None,           E::None,                   S::None,               M::Thesaurus },
    { cmDocBarSeparator150333,           H::None,           E::None,                   S::None,               M::DocBarEmbedded },
    { cmSelectedDocumentsSubmenu,        H::None,           E::None,                   S::None,               M::SelectedDocumentsSubmenu },
    { cmHeadingSubmenu,                  H::None,           E::None,                   S::None,               M::HeadingSubmenu },
    { cmAddFavoriteLink,                 H::Favorites,      E::None,                   S::None,               M::None,               cfNone,              A::FavoriteLink },
    { cmOpenLinkTarget,                  H::LinkCommands,   E::None,                   S::None,               M::None,               cfNone,              A::Text },
    { cmGoToPlace,                       H::ReferenceDialogs, E::None,                   S::None,               M::None,               cfReadOnlyReversed,  A::Number },
    { cmChangeCaseKind,                  H::Editing,        E::None,                   S::None,               M::None,               cfNone,              A::Number },
    { cmInsertPictureFiles,              H::InsertFile,     E::None,                   S::None,               M::None,               cfNone,              A::Text },
    { cmZoom,                            H::ViewCommands,   E::None,                   S::None,               M::None,               cfNone,              A::Zoom },
    { cmZoomStep,                        H::ViewCommands,   E::None,                   S::None,               M::None,               cfNone,              A::ZoomStep },
    { cmStyle,                           H::Styles,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::Text,         0,               N::Table,            Hint::Paragraph },
    { cmTabsAt,                          H::FormatDialogs,  E::None,                   S::None,               M::None,               cfNone,              A::Number },
    { cmOutlineLevel,                    H::References,     E::None,                   S::None,               M::None,               cfNone,              A::Number },
    { cmFont,                            H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::Text,         0,               N::Table,            Hint::Font },
    { cmFontSize,                        H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::Number,       0,               N::Table,            Hint::Font },
    { cmFontColorValue,                  H::Format,         E::None,                   S::None,               M::None,               cfNone,              A::Number },
    { cmUnderlineKindValue,              H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::Number },
    { cmUnderlineColorValue,             H::Format,         E::None,                   S::None,               M::None,               cfFormatBrush,       A::Number },
    { cmCellShadingValue,                H::Tables,         E::None,                   S::None,               M::None,               cfNone,              A::Number },
};
// clang-format on

constexpr bool IdsIncrease()
{
    // Starts at 1 so that each row is compared with the one before it. Comparing neighbours is
    // enough: if each id is below the next, the whole sequence rises. With ids 100, 101, 103 the
    // pairs (100, 101) and (101, 103) pass. A table of a single row would skip the loop and count
    // as ordered.
    for (size_t i = 1; i < std::size(kWrittenRows); ++i) {
        // Equality is refused together with a falling id: ids 100, 100 end here because 100 >=
        // 100. A repeated id must not get through, because the merge below places one written row
        // per command. It would place the first 100, then wait for another 100 that never comes,
        // and every written row behind it would be replaced by defaults.
        if (kWrittenRows[i - 1].id >= kWrittenRows[i].id)
            return false;
    }
    return true;
}
// The merge below and the lookup walk the rows in order; a row out of order, or a second row of one id,
// would hide a rule.
static_assert(IdsIncrease(), "command rows must be in increasing order of their ids, one row per id");

// Every command of CommandIds.h with its row: the written one, else a row of defaults.
constexpr auto kCommandRows = [] {
    // The size comes from kAllCommandIds and not from kWrittenRows, so a command that nobody
    // described by hand still gets a row and can be found by its id. The braces give the elements
    // a value to begin with; the loop then writes each of them once.
    std::array<TCommandRow, std::size(kAllCommandIds)> rows {};
    // Index of the next written row still to be placed. It only moves forward, at the moment its
    // id comes up in kAllCommandIds, so both lists are walked once, side by side. That relies on
    // both being in increasing order: a written row whose id had already gone by would hold this
    // index still, and that row and all later written rows would be left out without a word. The
    // assertions before and after this merge rule that out.
    size_t written = 0;
    // Say the commands are 100, 101, 102 and the written rows are 100 and 102. Pass 0 takes
    // written row 0 and moves on to row 1; pass 1 meets 102 where it needs 101 and makes a row of
    // defaults; pass 2 takes row 1. The result stands in the order of kAllCommandIds, and
    // FindCommandRow's binary search depends on that order being an increasing one.
    for (size_t i = 0; i < rows.size(); ++i) {
        // The bound is tested before the element is read. Once the last written row is placed,
        // written equals the number of written rows, and the remaining commands must go to the
        // default branch; reading one past the end is not allowed in a constant expression and
        // would stop the build. In the default branch only the id is named, so the other members
        // keep the initial values that TCommandRow gives them.
        if (written < std::size(kWrittenRows) && kWrittenRows[written].id == kAllCommandIds[i])
            rows[i] = kWrittenRows[written++];
        else
            rows[i] = TCommandRow { .id = kAllCommandIds[i] };
    }
    // The lambda is called on the spot, which lets a loop fill an array that is itself constexpr.
    // It has to be a constant: the static_asserts below read it, and RowsNameTheirRecords turns
    // its ids into template arguments.
    return rows;
}();

// The first written row whose id names no command (0 when every one does): a row of an id that
// CommandIds.h does not know would never be read.
constexpr int32_t FirstRowOfNoCommand()
{
    // Position in kAllCommandIds, kept from one written row to the next and never set back. Since
    // the written ids rise, a later row cannot match a command that an earlier row has already
    // passed, so the two lists are walked once in all.
    size_t merged = 0;
    // With commands 100, 101, 103 and written rows 100 and 102, row 100 matches at position 0. For
    // row 102 the walk passes 100 and 101 and stops at 103; as 103 is not 102, the function
    // returns 102. Later rows are not examined, so after one bad id is put right another may be
    // reported.
    for (const TCommandRow& row : kWrittenRows) {
        // Passes over the commands that have no written row. The bound comes first in the
        // condition: for a row whose id lies above the last command the walk ends with merged at
        // the size of the list, and the element there must not be read.
        while (merged < std::size(kAllCommandIds) && kAllCommandIds[merged] < row.id)
            ++merged;
        // There are two ways to miss: the commands ran out, or the walk stopped at a greater id
        // because the wanted one is not there. The order of the two tests matters for the same
        // reason as in the loop above. On a match merged stays where it is, and the next row's
        // greater id moves it on.
        if (merged == std::size(kAllCommandIds) || kAllCommandIds[merged] != row.id)
            return row.id;
    }
    // Using 0 for "every row has its command" works only while no written row carries the id 0,
    // since such a row would look the same as success to the assertion below.
    return 0;
}
// This guards the merge as much as the single row. One written row with an unknown id would keep
// the merge waiting for that id to the end of the list, so the rows after it, though correct in
// themselves, would be replaced by defaults. When the check passes, every written row has found
// its place in kCommandRows.
static_assert(FirstRowOfNoCommand() == 0, "a written row names an id that is no command of CommandIds.h");

// The ids each family's rules are asked about: a rule given to a command outside them would never be
// asked, and the command would silently follow its family's rules instead.
struct TRuleReach {
    // The span from first to last includes both ends and follows the order in which TEnableRule
    // declares its values. The rules of one group must therefore stay together in that enum:
    // moving a rule, or declaring a new one between two others, changes which ids are allowed to
    // name it.
    TEnableRule first;
    TEnableRule last;
    // The commands that may name a rule of the span. This is a whole family or a part of one, and
    // as with the families the last id belongs to the range.
    TCommandRange ids;
};
// The paragraph, font, window, help and argument commands have no entry, so their rows must leave
// the enabling rule at None. The last entry covers only part of the object family: a rule given to
// cmPictureFormat, which comes before cmInsertRowsAbove, would be refused. A new rule is best
// declared inside the span of its group; if it becomes the first or last of the group, the end of
// the span has to be moved here as well.
constexpr TRuleReach kRuleReach[] = {
    { E::ReadOnlyDocument, E::DocBarSelectAllDocuments, kFileFamily }, // file commands
    { E::EmptyClipBank, E::InsertHyperlink, kEditFamily }, // editing commands
    { E::NotInPrintPreview, E::AutoColorMode, kViewFamily }, // view commands
    { E::CellAtCaret, E::RepeatAsHeaderRow, { cmInsertRowsAbove, cmRepeatAsHeaderRow } }, // table commands
};

// Looks for an entry of kRuleReach that fits each row naming an enabling rule. For example
// cmMergeCells names E::MergeCells: the rule lies between E::CellAtCaret and E::RepeatAsHeaderRow,
// and the id lies between cmInsertRowsAbove and cmRepeatAsHeaderRow, so the table entry accepts
// it. One row without a fitting entry makes the whole check fail.
constexpr bool RulesReachTheirCommands()
{
    // Reads the merged table and not kWrittenRows, so what is checked is exactly what EnableRuleOf
    // will answer at run time, rows of defaults included.
    for (const TCommandRow& row : kCommandRows) {
        // None means that the command has no rule of its own, which is open to commands of every
        // family. It belongs to no span of kRuleReach, so without this test the very first plain
        // row, such as that of cmCreateNewDocument, would make the check fail.
        if (row.enable == TEnableRule::None)
            continue;
        const bool reached
            = std::any_of(std::begin(kRuleReach), std::end(kRuleReach), [&row](const TRuleReach& r) {
                  // The rule and the id must fit the same entry. If a view command named
                  // E::UndoAvailable, the rule would fit the editing entry and the id the view
                  // entry, but no single entry would hold both, and the row would be refused.
                  // Testing the two halves separately over all entries would let such a row
                  // through.
                  return row.enable >= r.first && row.enable <= r.last && r.ids.Holds(row.id);
              });
        if (!reached)
            return false;
    }
    return true;
}
// When this stops the build, either a row names a rule meant for another group of commands, or a
// new rule was declared in TEnableRule outside the spans of kRuleReach. In the second case the
// span has to grow, and the code that asks the rules of that group has to know the new one too.
static_assert(RulesReachTheirCommands(), "a command's enabling rule must be one of its family's rules");

// A rule no row names is code nobody runs.
template <typename TRule, typename TColumn> constexpr bool EveryRuleUsed(TRule last, TColumn column)
{
    // Counts through the numeric values of the rule enum, from 1 because None needs no row to
    // justify it, up to and including last. This expects the values to follow one another without
    // gaps: a number between 1 and last that belongs to no rule could be named by no row and would
    // make the check fail.
    for (int rule = 1; rule <= int(last); ++rule) {
        // The parameter column picks the member of the row to look at, so the same loop serves the
        // enabling, check-mark and menu rules. Both sides are compared as int because the loop has
        // only a number while the column returns an enum value. The search starts from the first
        // row again for each rule, a cost paid at compile time only.
        const bool used = std::any_of(std::begin(kCommandRows), std::end(kCommandRows),
            [&](const TCommandRow& row) { return int(column(row)) == rule; });
        if (!used)
            return false;
    }
    // Several rows may share one rule, as cmBullets, cmNumbering and cmOutlineList share
    // S::ListKind; the check asks for at least one row per rule and not for exactly one.
    return true;
}
// The first argument sets how far the check goes. A rule declared after RepeatAsHeaderRow is not
// looked at until it is named here in its place, so adding a rule at the end of TEnableRule means
// changing this line, and the last entry of kRuleReach along with it.
static_assert(EveryRuleUsed(E::RepeatAsHeaderRow, [](const TCommandRow& row) { return row.enable; }),
    "an enabling rule has no command");
// The same holds for the check marks: rules up to TextShadow are examined. Taking the last command
// away from a check-mark rule stops the build here, which is the sign to remove the rule from
// TStateRule and the code that answers it.
static_assert(EveryRuleUsed(S::TextShadow, [](const TCommandRow& row) { return row.state; }),
    "a check-mark rule has no command");
// Menu rules are counted as used even when their row has no handler: SelectedDocumentsSubmenu
// itself is named only by cmSelectedDocumentsSubmenu, whose registrar is None because a submenu
// opens and does not run. As above, a rule declared after the one named here is not examined.
static_assert(EveryRuleUsed(M::SelectedDocumentsSubmenu, [](const TCommandRow& row) { return row.menu; }),
    "a menu rule has no command");

// Exactly the commands from 200000 take an argument, and each row names the record its command
// declares (CommandArgs.h): the manager's typed calls carry that record, its handler unpacks it.
constexpr bool ArgumentsOnlyFrom200000()
{
    // The two sides are compared as truth values, so a row fails in either direction. cmZoom has
    // A::Zoom and lies in kArgCommands: true equals true. cmZoom100 has no argument and lies
    // outside: false equals false. A row with an argument but a lower id, or one from 200000 with
    // no argument, gives true against false and is refused.
    return std::all_of(std::begin(kCommandRows), std::end(kCommandRows),
        [](const TCommandRow& row) { return (row.arg != TArgKind::None) == kArgCommands.Holds(row.id); });
}
// The manager relies on this split. Execute does not dispatch an id of the argument family, and
// ExecuteArg runs only ids of that family. A command with an argument and an id outside the range
// could be started by neither with its record, and one inside the range without an argument would
// have no record for ExecuteWithArg to carry.
static_assert(ArgumentsOnlyFrom200000(), "a command takes an argument exactly when its id is from 200000");

// The kind of the record the command declares, None when it takes no argument.
template <TCommandId Id> constexpr TArgKind DeclaredArgKind()
{
    // The choice has to be made with if constexpr: the branch not taken is then not instantiated,
    // so TCommandArgRecord is not asked for the record of a command that declares none. With an
    // ordinary if both branches would have to compile for every id, and the build would break at
    // the first command without an argument.
    if constexpr (CommandTakesArg<Id>)
        return ArgKindOfRecord<TCommandArgRecord<Id>>();
    else
        return TArgKind::None;
}

// Takes the row numbers as a parameter pack because a command's declared record can be reached
// only through its id as a template argument, and a loop variable cannot be one. Each number in
// Row is a constant, so kCommandRows[Row].id is a constant too and can be handed to
// DeclaredArgKind.
template <size_t... Row> constexpr bool RowsNameTheirRecords(std::index_sequence<Row...>)
{
    // The pack expands to one element per row in the order of the rows: for Row = 0, 1, 2 the
    // array holds the declared kinds of the commands of rows 0, 1 and 2. From here on the kinds
    // are plain values and an ordinary loop can compare them.
    constexpr TArgKind kDeclared[] = { DeclaredArgKind<TCommandId(kCommandRows[Row].id)>()... };
    // The comparison covers the commands without an argument as well. A command that declares a
    // record while its row leaves the argument at None fails here, and so does a row that names
    // A::Text for a command whose record is of kind A::Number. Checking only the rows from 200000
    // would miss a record declared for a lower id.
    for (size_t row = 0; row < sizeof...(Row); ++row)
        if (kCommandRows[row].arg != kDeclared[row])
            return false;
    return true;
}
// The sequence must have the length of kCommandRows: a shorter one would leave the last rows
// unchecked, and the argument commands stand at the end of the table. Together with this check the
// test in TCommandManager::RegisterAnyArgHandler holds for a handler registered through
// RegisterArgHandler, since both sides then come from the record the command declares.
static_assert(RowsNameTheirRecords(std::make_index_sequence<std::size(kCommandRows)>()),
    "a row's argument kind must be the kind of the record its command declares (TCommandArgOf)");

// A lookup for use inside the static_asserts. FindCommandRow cannot serve there, because it is not
// constexpr. The two give the same answer for a table in order; code that runs should call
// FindCommandRow, which does not walk the rows one by one.
constexpr const TCommandRow* RowOf(int id)
{
    // The rows are taken by reference, so the address returned is that of the element in
    // kCommandRows and stays valid. Taking them by value would return the address of a copy that
    // is gone when the loop ends.
    for (const TCommandRow& row : kCommandRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// A command shows the name of another only when both are one command under two ids, of one family;
// the other shows its own name.
constexpr bool NamesAreOwnNames()
{
    // Checks the nameOf column, which lets one command show another's name: cmNewBookmarkAlias
    // shows that of cmNewBookmark, and cmNewIndexEntryAlias that of cmNewIndexEntry. It keeps
    // NameIdOf simple, since after this check one step from a row always reaches the id whose own
    // name is to be shown.
    return std::all_of(std::begin(kCommandRows), std::end(kCommandRows), [](const TCommandRow& row) {
        // 0 in the column means that the command shows its own name, which is the case for nearly
        // all rows, and there is nothing further to check.
        if (row.nameOf == 0)
            return true;
        // The other command is looked up to see whether it borrows a name in its turn. The result
        // may be null when the id has no row; the test below accepts that, because an id without a
        // row counts as showing its own name in NameIdOf as well.
        const TCommandRow* named = RowOf(row.nameOf);
        // The families are ranges of equal width from 0 (the file commands' starts above 0).
        constexpr int32_t kFamilyWidth = kEditFamily.last + 1 - kEditFamily.first;
        // Dividing by the family width turns an id into the number of its block. The editing ids
        // run from 3000 to 5999, so the width is 5999 + 1 - 3000 = 3000: 3000 and 5999 both give
        // 1, while 6000, the first view command, gives 2 and could not borrow an editing command's
        // name. The last condition forbids chains: if A showed B's name and B showed C's, NameIdOf
        // would stop at B.
        return row.nameOf != row.id && row.id / kFamilyWidth == row.nameOf / kFamilyWidth
            && (!named || named->nameOf == 0);
    });
}
// To make this pass after it fails, point the row straight at the command whose own name is
// wanted, and not at another row that borrows.
static_assert(
    NamesAreOwnNames(), "a command shows the name of another command of its family, which shows its own");

// A registrar never registers while the program runs unless its row says so; Unnamed marks a test's
// own handler and is no row's value.
constexpr bool NoRowNamesUnnamed()
{
    // Unnamed is what the manager records for a handler registered outside every TRegistrarScope.
    // As no row may expect it, CheckHandlersAgainstTable reports such a handler whenever its
    // command has a row, so a topic that forgets its scope is noticed at the program's start. A
    // row naming Unnamed would make the forgotten scope look correct.
    return std::none_of(std::begin(kCommandRows), std::end(kCommandRows),
        [](const TCommandRow& row) { return row.handler == TRegistrar::Unnamed; });
}
static_assert(
    NoRowNamesUnnamed(), "a row names the registrar of the handlers registered outside every scope");

// The registrars' names, in the order of TRegistrar.
constexpr std::string_view kRegistrarNames[] = { "no handler", "Editing", "Tables", "Sections", "Pictures",
    "Paste", "Format", "References", "Styles", "Navigation", "Spelling", "FileCommands", "ClipCommands",
    "SplitView", "AddressBooks", "BookmarkPanel", "ClipLibrary", "ControlBoard", "DocMap", "Envelope",
    "Export", "Favorites", "FieldDialogs", "Find", "FormatDialogs", "FormatPalette", "HorizontalLine",
    "Hyperlink", "IndexPanel", "InsertFile", "Language", "ListDialogs", "NoteDialogs", "PictureFormat",
    "Proofing", "ReferenceDialogs", "RevealPanel", "SectionDialogs", "SectionPanel", "SelectionPanel",
    "Settings", "Options", "Spotlight", "StyleDialogs", "StyleListPanels", "Symbols", "TableDialogs",
    "Toolbars", "ViewWindows", "DocCommands", "DocWindows", "ViewCommands", "LinkCommands", "WindowCommands",
    "HelpCommands" };
// RegistrarName uses the numeric value of a registrar as an index, so the names must be as many as
// the values from None to HelpCommands. The assertion compares the counts only; the order has to
// be kept by whoever adds a registrar, by putting its name at the same place as its value in
// TRegistrar. For one added after HelpCommands, the end named here must change too.
static_assert(
    std::size(kRegistrarNames) == size_t(TRegistrar::HelpCommands) + 1, "every registrar has its name");

} // namespace

// Gives a registrar's name for messages, above all the list that CheckHandlersAgainstTable puts
// into its exception. The text returned is a string literal, so the view stays valid for as long
// as the program runs.
std::string_view RegistrarName(TRegistrar registrar)
{
    // Unnamed has no entry among the names, so it is answered before the array is indexed. It
    // needs a wording of its own because it does occur in the manager's report, where it tells the
    // reader that a registration lacks its scope.
    if (registrar == TRegistrar::Unnamed)
        return "a handler registered outside every registrar";
    // The conversion to size_t lets one comparison cover both ends: a negative value becomes a
    // very large number and fails the test like one that is too high. Such a value gives "?" and
    // not a read outside the array. None is the first entry, so it comes out as "no handler".
    return size_t(registrar) < std::size(kRegistrarNames) ? kRegistrarNames[size_t(registrar)] : "?";
}

// Turns a name rule into what is needed to find the name: the first text, a number that goes with
// it, and the fact to ask the command host for. Only the rules whose name depends on such a fact
// have texts here. The three go together, so a change to one line must keep them matching.
TNameTexts NameTextsOf(TNameRule rule)
{
    // The switch has no default branch, so a compiler that warns about unhandled enum values can
    // point to a rule added without a case. Such a rule would otherwise reach the return at the
    // end and be treated like Table.
    switch (rule) {
    // Named by the row of cmInstallCopy. A host without windows has no answer of its own for this
    // fact: TNoWindowsHost::Fact returns 0 for it through its default branch.
    case TNameRule::InstallationKind:
        return { ctInstallNameFirst, 4, THostFact::InstallationKind };
    // Named by the row of cmBrowsePrevious. The fact is the kind of object being browsed, which
    // TNoWindowsHost::Fact can answer as well, because it is a setting of the program and not of a
    // window.
    case TNameRule::PreviousObject:
        return { ctPreviousObjectFirst, 13, THostFact::BrowseObject };
    // Asks the same fact as PreviousObject and differs only in the first text, so the names of
    // cmBrowsePrevious and cmBrowseNext change together when another browse object is chosen. The
    // numbers of the two cases are equal and have to stay so as long as both follow the same list
    // of objects.
    case TNameRule::NextObject:
        return { ctNextObjectFirst, 13, THostFact::BrowseObject };
    // The ordinary case: the name does not depend on any fact, so the rule has no texts to give.
    // It is listed all the same to show that it was thought of, and it shares the return below.
    case TNameRule::Table:
        break;
    }
    // Both numbers are 0 here, which is how a caller can tell that there is no list of texts to
    // choose from. The fact only fills the third place and has no meaning in this result, so look
    // at the numbers before asking the host for it.
    return { 0, 0, THostFact::BrowseObject };
}

// Answers which way the name of a command is found. The result can be passed to NameTextsOf, which
// gives the texts for a rule that depends on a host fact.
TNameRule NameRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // An id without a row gets Table, the same rule as a row that leaves the column out. A caller
    // therefore needs no separate test for the ids that lists add at run time, and a command does
    // not get a changing name unless its row says so.
    return row ? row->name : TNameRule::Table;
}

// Tells which extra notes a command's hint carries. Rows such as cmLeftAlign ask for the paragraph
// notes and rows such as cmBold for the font notes. It follows the id as given and not the id
// whose name is shown, so an alias needs the hint in its own row.
THintRule HintRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // None covers both an unknown id and a row without notes; in either case the hint gets nothing
    // added by this rule.
    return row ? row->hint : THintRule::None;
}

// The registrar that the table expects, as opposed to TCommandManager::RegistrarOf, which tells
// who did register the handler. The two may differ during set-up, while an engine handler still
// stands in for one that a window will register; CheckHandlersAgainstTable compares them once the
// windows are there.
TRegistrar RegistrarOfRow(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // None has two meanings here: the id has no row, or its row says that no handler runs it, as
    // for cmPictureSubmenu. A caller that must tell them apart has to ask FindCommandRow.
    return row ? row->handler : TRegistrar::None;
}

// Gives out the merged table, so a loop over it meets every command of kAllCommandIds, also those
// with nothing but defaults. That is what CheckHandlersAgainstTable needs: a handler registered
// for a command whose row does not name its registrar is found by walking the complete list.
std::span<const TCommandRow> CommandRows()
{
    // The span refers to the constexpr array itself and copies nothing. The array exists for the
    // whole run and cannot be changed, so the span and pointers to its rows can be kept and read
    // without a lock.
    return kCommandRows;
}

// The one lookup by id behind the query functions of this table. It returns a pointer to the row
// inside kCommandRows, which nobody has to free, or null when the id is no command of the table.
// Null is an ordinary result: lists filled at run time and the panels of the second control board
// use ids without a row.
const TCommandRow* FindCommandRow(int id)
{
    // lower_bound halves the range at each step and stops at the first row whose id is not below
    // the wanted one. It is correct only on rows in increasing order of their ids, so the order of
    // kAllCommandIds, which the merge copies, must not be disturbed. The comparison takes a row on
    // the left and a plain number on the right, so no row has to be made up for the search.
    const auto it = std::lower_bound(std::begin(kCommandRows), std::end(kCommandRows), id,
        [](const TCommandRow& row, int wanted) { return row.id < wanted; });
    // The search finds a place and not necessarily a match, so the id has to be compared as well.
    // Among ids 100, 101, 103 a search for 102 stops at 103, which is not 102, and gives null; a
    // search for 104 ends behind the last row. The end has to be tested first, because there is no
    // row to read there.
    return it != std::end(kCommandRows) && it->id == id ? it : nullptr;
}

// Answers which rule of its own, if any, decides whether the command can be used.
// RulesReachTheirCommands makes sure that a rule returned here is one that is asked for this id,
// so a caller working on one family meets only the rules of that family's span.
TEnableRule EnableRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // None does not mean that the command is enabled. It says that the command has no special
    // rule, and the general ones still apply: the rules of its family, and the refusal of a
    // command that has no handler in the program.
    return row ? row->enable : TEnableRule::None;
}

// Answers which rule works out a command's check mark. One rule may serve several commands, as
// S::LineSpacing does for single, one and a half and double spacing, so the code that carries out
// the rule needs the id too in order to tell them apart.
TStateRule StateRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // None stands for a command with no check-mark rule in the table and also for an id without a
    // row. Neither case says anything about the state itself, only that this table has no rule to
    // offer for it.
    return row ? row->state : TStateRule::None;
}

// Tells whether a command's row carries a flag. It looks at the row of the id itself, so an alias
// such as cmNewBookmarkAlias does not take over the flags of the command whose name it shows.
bool HasCommandFlag(int id, TCommandFlags flag)
{
    const TCommandRow* row = FindCommandRow(id);
    // The flags are bits that a row may combine: cmFormatBrush has cfReadOnlyReversed |
    // cfFormatBrush, so comparing with == would miss both. The & picks out the asked bit. If
    // several bits were passed at once, one of them being set would be enough for true. The test
    // of row comes first because it may be null, and an unknown id carries no flag.
    return row && (row->flags & flag) != 0;
}

// Answers which rule adapts the command's menu item, for instance its caption or whether it is
// shown. It matters for ids that never run, too: the rows of the submenus and separators have no
// registrar and exist for the sake of this column.
TMenuRule MenuRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // None leaves the menu item as it is. Ids that lists put into menus at run time have no row
    // and so come out the same way, without a special case in the menu code.
    return row ? row->menu : TMenuRule::None;
}

// Answers which kind of record a command takes. TCommandManager::RegisterAnyArgHandler compares it
// with the kind of the record that the handler unpacks and throws std::logic_error when they
// differ, so a disagreement shows at set-up and not when the command is first run.
TArgKind ArgKindOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // None is the answer for a command without an argument and for an id without a row. Because of
    // that, registering an argument handler for an id unknown to the table fails the comparison in
    // RegisterAnyArgHandler and does not pass unnoticed.
    return row ? row->arg : TArgKind::None;
}

// Gives the id whose name is to be shown for a command: cmNewBookmark when asked for
// cmNewBookmarkAlias, otherwise the id itself. The result is meant for finding the name. Running,
// enabling and flags go by the original id, since the two commands have rows of their own.
int NameIdOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    // The condition reads as (row && row->nameOf != 0), so a null row is never read and, like a 0
    // in the column, leads to the id that was passed in. One step is enough: NamesAreOwnNames has
    // made sure that the command named here does not borrow a name itself, so there is no chain to
    // follow and no circle to get caught in.
    return row && row->nameOf != 0 ? row->nameOf : id;
}

} // namespace vel
