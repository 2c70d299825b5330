#include "commands/manager/CommandTable.h"

#include "services/CommandIds.h"

#include <algorithm>

namespace vel {

namespace {

using E = TEnableRule;
using S = TStateRule;
using M = TMenuRule;

// clang-format off
constexpr TCommandRow kCommandRows[] = {
    { cmReadOnlyDocument,                  E::ReadOnlyDocument,             S::ReadOnlyDocument,        M::None },
    { cmCloseAndDeleteActiveDocument,      E::CloseAndDeleteActiveDocument, S::None,                    M::None },
    { cmSaveDocument,                      E::SaveDocument,                 S::None,                    M::None },
    { cmSaveAllDocuments,                  E::SaveAllDocuments,             S::None,                    M::None },
    { cmPrintPreview,                      E::None,                         S::PrintPreview,            M::None },
    { cmRemoveObsoleteRecent,              E::None,                         S::None,                    M::RemoveObsolete },
    { cmRemoveObsoleteInserted,            E::None,                         S::None,                    M::RemoveObsolete },
    { cmRemoveObsoletePictures,            E::None,                         S::None,                    M::RemoveObsoletePictures },
    { cmRemoveAllPictures,                 E::None,                         S::None,                    M::RecentPicturesListed },
    { cmRemoveObsoleteDocPaths,            E::None,                         S::None,                    M::RemoveObsolete },
    { cmExit,                              E::Exit,                         S::None,                    M::None },
    { cmDocBarCustomizeToolbars,           E::None,                         S::None,                    M::DocBarEmbedded },
    { cmInstallCopy,                       E::None,                         S::None,                    M::InstallCopy },
    { cmFormatBrush,                       E::NoObjectsSelected,            S::None,                    M::None },
    { cmHighlight,                         E::NoObjectsSelected,            S::None,                    M::None },
    { cmFontColor,                         E::NoObjectsSelected,            S::None,                    M::None },
    { cmPickNewFormatFromDocument,         E::PickNewFormatFromDocument,    S::None,                    M::None },
    { cmSpellcheck,                        E::NoObjectsSelected,            S::None,                    M::None },
    { cmNoSpellingSuggestions,             E::Never,                        S::None,                    M::None },
    { cmDownloadSpellchecker,              E::DownloadSpellchecker,         S::None,                    M::DownloadSpellchecker },
    { cmSpellIgnoredWords,                 E::None,                         S::None,                    M::SpellIgnoredWords },
    { cmAddToSpellcheckDictionary,         E::AddToSpellcheckDictionary,    S::None,                    M::None },
    { cmSpellingUnderlineMisspellings,     E::SpellingUnderlineMisspellings, S::None,                    M::None },
    { cmShowNextMisspelling,               E::ShowNextMisspelling,          S::None,                    M::None },
    { cmAutoCorrect,                       E::NoObjectsSelected,            S::None,                    M::None },
    { cmAutoCorrectOptions,                E::NoObjectsSelected,            S::None,                    M::None },
    { cmRazedArid,                         E::NoObjectsSelected,            S::None,                    M::None },
    { cmAddToRazedArid,                    E::AddToRazedArid,               S::None,                    M::None },
    { cmHyphenation,                       E::NoObjectsSelected,            S::None,                    M::None },
    { cmToggleAutomaticHyphenation,        E::None,                         S::ToggleAutomaticHyphenation, M::None },
    { cmThesaurus,                         E::NoObjectsSelected,            S::None,                    M::Thesaurus },
    { cmOverusedWords,                     E::NoObjectsSelected,            S::None,                    M::None },
    { cmFavoritesStart,                    E::None,                         S::None,                    M::Hidden },
    { cmFavoritesEnd,                      E::None,                         S::None,                    M::Hidden },
    { cmAddToFavorites,                    E::AddToFavorites,               S::None,                    M::None },
    { cmRecentStart,                       E::None,                         S::None,                    M::Hidden },
    { cmRecentEnd,                         E::None,                         S::None,                    M::Hidden },
    { cmWritingDataResetWritingTimeSpeedForActiveDocument, E::WritingDataResetWritingTimeSpeedForActiveDocument, S::None,                    M::None },
    { cmWritingDataResetWritingTimeSpeedForALLDocuments, E::WritingDataResetWritingTimeSpeedForALLDocuments, S::None,                    M::None },
    { cmDocBarSelectAllDocuments,          E::DocBarSelectAllDocuments,     S::None,                    M::None },
    { cmDocBarCloseAndDelete,              E::DocBarCloseAndDelete,         S::None,                    M::None },
    { cmDocBarReadOnly,                    E::None,                         S::DocBarReadOnly,          M::None },
    { cmAutoBulletHeading,                 E::Never,                        S::None,                    M::AutoBulletHeading },
    { cmInsertPageBreak,                   E::BreakInMainText,              S::None,                    M::None },
    { cmInsertColumnBreak,                 E::BreakInMainText,              S::None,                    M::None },
    { cmInsertSectionBreakContinuous,      E::BreakInMainText,              S::None,                    M::None },
    { cmInsertSectionBreakNextPage,        E::BreakInMainText,              S::None,                    M::None },
    { cmInsertSectionBreakEvenPage,        E::BreakInMainText,              S::None,                    M::None },
    { cmInsertSectionBreakOddPage,         E::BreakInMainText,              S::None,                    M::None },
    { cmDelete,                            E::DocumentOpen,                 S::None,                    M::None },
    { cmCopy,                              E::SomethingSelected,            S::None,                    M::None },
    { cmPaste,                             E::None,                         S::None,                    M::Paste },
    { cmCut,                               E::SomethingSelected,            S::None,                    M::None },
    { cmAppendToClipBank,                  E::SelectionForClipBank,         S::None,                    M::None },
    { cmCutToClipBank,                     E::SelectionForClipBank,         S::None,                    M::None },
    { cmEmptyClipBank,                     E::EmptyClipBank,                S::None,                    M::None },
    { cmPasteFromClipBank,                 E::PasteFromClipBank,            S::None,                    M::None },
    { cmDuplicateSelection,                E::DuplicateSelection,           S::None,                    M::None },
    { cmCopyAllFormatting,                 E::CopyAllFormatting,            S::None,                    M::None },
    { cmPasteAllFormatting,                E::PasteAllFormatting,           S::None,                    M::None },
    { cmInsertDropCap,                     E::InsertDropCap,                S::None,                    M::None },
    { cmFindDialog,                        E::DocumentOpen,                 S::None,                    M::None },
    { cmReplace,                           E::DocumentOpen,                 S::None,                    M::None },
    { cmClearSearchHistory,                E::ClearSearchHistory,           S::None,                    M::ClearSearchHistory },
    { cmFindPanelWholeWords,               E::FindPanelWholeWords,          S::FindPanelWholeWords,     M::None },
    { cmFindPanelExactMatch,               E::None,                         S::FindPanelExactMatch,     M::None },
    { cmFindPanelUseWildcards,             E::None,                         S::FindPanelUseWildcards,   M::None },
    { cmSavedSearchesStart,                E::None,                         S::None,                    M::SavedSearchesStart },
    { cmFindPanelSaveCurrentSearch,        E::FindPanelSaveCurrentSearch,   S::None,                    M::None },
    { cmFindPanelEditSavedSearches,        E::FindPanelEditSavedSearches,   S::None,                    M::None },
    { cmSaveSelectionAs,                   E::SomethingSelected,            S::None,                    M::None },
    { cmBatchListStart,                    E::None,                         S::None,                    M::BatchListStart },
    { cmSavePictureAs,                     E::SavePictureAs,                S::None,                    M::None },
    { cmToggleInsertOverwriteMode,         E::None,                         S::None,                    M::ToggleInsertOverwriteMode },
    { cmSelectAll,                         E::DocumentOpen,                 S::None,                    M::None },
    { cmSelectCurrentPage,                 E::BreakInMainText,              S::None,                    M::None },
    { cmSelectCurrentSection,              E::BreakInMainText,              S::None,                    M::None },
    { cmUndo,                              E::UndoAvailable,                S::None,                    M::UndoCaption },
    { cmRedo,                              E::RedoAvailable,                S::None,                    M::UndoCaption },
    { cmUndoAll,                           E::UndoAvailable,                S::None,                    M::None },
    { cmRedoAll,                           E::RedoAvailable,                S::None,                    M::None },
    { cmJoinParagraphs,                    E::JoinParagraphs,               S::None,                    M::None },
    { cmSplitParagraphs,                   E::SplitParagraphs,              S::None,                    M::None },
    { cmSortInAscendingOrder,              E::SortParagraphs,               S::None,                    M::None },
    { cmSortInDescendingOrder,             E::SortParagraphs,               S::None,                    M::None },
    { cmBrowsePrevious,                    E::BrowseObjectBuilt,            S::None,                    M::None },
    { cmBrowseNext,                        E::BrowseObjectBuilt,            S::None,                    M::None },
    { cmPreviousBookmark,                  E::DocHasBookmarks,              S::None,                    M::DocHasBookmarks },
    { cmNextBookmark,                      E::DocHasBookmarks,              S::None,                    M::DocHasBookmarks },
    { cmSortBookmarksByName,               E::None,                         S::BookmarkOrder,           M::None },
    { cmSortBookmarksByLocation,           E::None,                         S::BookmarkOrder,           M::None },
    { cmInsertHyperlink,                   E::InsertHyperlink,              S::None,                    M::None },
    { cmEditHyperlink,                     E::EditHyperlink,                S::None,                    M::None },
    { cmOpenHyperlink,                     E::HyperlinkAtSelection,         S::None,                    M::None },
    { cmBack,                              E::Back,                         S::None,                    M::None },
    { cmForward,                           E::Forward,                      S::None,                    M::None },
    { cmSelectHyperlink,                   E::HyperlinkAtSelection,         S::None,                    M::None },
    { cmCopyHyperlink,                     E::HyperlinkAtSelection,         S::None,                    M::None },
    { cmDeactivateHyperlink,               E::HyperlinkAtSelection,         S::None,                    M::None },
    { cmConvertHyperlinkToURL,             E::ConvertHyperlinkToURL,        S::None,                    M::None },
    { cmDeleteHyperlink,                   E::HyperlinkAtSelection,         S::None,                    M::None },
    { cmFieldUpdate,                       E::None,                         S::None,                    M::FieldUpdatable },
    { cmFieldModify,                       E::None,                         S::None,                    M::FieldUpdatable },
    { cmSwitchFootnoteAndReference,        E::None,                         S::None,                    M::NoteSwitchCaption },
    { cmSwitchEndnoteAndReference,         E::None,                         S::None,                    M::NoteSwitchCaption },
    { cmInsertClip,                        E::None,                         S::None,                    M::DefaultItem },
    { cmDeleteClip,                        E::ClipChosen,                   S::None,                    M::None },
    { cmEditClip,                          E::ClipChosen,                   S::None,                    M::None },
    { cmRenameClip,                        E::ClipChosen,                   S::None,                    M::None },
    { cmCopyToClipboard,                   E::ClipChosen,                   S::None,                    M::None },
    { cmAddDocumentSelectionToClipLibrary, E::SomethingSelected,            S::None,                    M::None },
    { cmSortIndexEntriesAlphabetically,    E::None,                         S::IndexOrder,              M::None },
    { cmSortIndexEntriesByLocation,        E::None,                         S::IndexOrder,              M::None },
    { cmLockSelection,                     E::None,                         S::LockSelection,           M::None },
    { cmHighlightInstances,                E::None,                         S::None,                    M::HighlightInstances },
    { cmSpecialSymbols,                    E::NotInPrintPreview,            S::ToggleSetting,           M::None },
    { cmPageMarginBorders,                 E::PageMarginBorders,            S::ToggleSetting,           M::None },
    { cmHorizontalRuler,                   E::Rulers,                       S::HorizontalRuler,         M::None },
    { cmVerticalRuler,                     E::Rulers,                       S::VerticalRuler,           M::None },
    { cmHideToolbars,                      E::ToolbarsAllowed,              S::None,                    M::None },
    { cmShowToolbars,                      E::ToolbarsAllowed,              S::None,                    M::None },
    { cmAutohideToolbars,                  E::ToolbarsAllowed,              S::None,                    M::None },
    { cmMainTop,                           E::ToolbarPlacement,             S::None,                    M::None },
    { cmMainLeft,                          E::ToolbarPlacement,             S::None,                    M::None },
    { cmMainRight,                         E::ToolbarPlacement,             S::None,                    M::None },
    { cmMainToolBands,                     E::ToolbarStyle,                 S::ToolbarStyle,            M::None },
    { cmMainClassicToolbars,               E::ToolbarStyle,                 S::ToolbarStyle,            M::None },
    { cmHorizontalScrollbar,               E::HorizontalScrollbar,          S::HorizontalScrollbar,     M::None },
    { cmVerticalScrollbar,                 E::VerticalScrollbar,            S::VerticalScrollbar,       M::None },
    { cmDocumentBar,                       E::None,                         S::DocumentBar,             M::None },
    { cmStatusBar,                         E::StatusBar,                    S::StatusBar,               M::None },
    { cmZoomPageWidth,                     E::PageZoom,                     S::None,                    M::None },
    { cmZoomTextWidth,                     E::TextWidthZoom,                S::None,                    M::None },
    { cmZoomWholePage,                     E::PageZoom,                     S::None,                    M::None },
    { cmZoomTwoPages,                      E::PageZoom,                     S::None,                    M::None },
    { cmClipBank,                          E::None,                         S::ClipBank,                M::ShowHideCaption },
    { cmControlBoard,                      E::ControlBoard,                 S::ControlBoard,            M::None },
    { cmPanelsSwapSides,                   E::PanelsSwapSides,              S::None,                    M::None },
    { cmDocMapExpandAll,                   E::HeadingsListed,               S::None,                    M::None },
    { cmDocMapCollapseAll,                 E::HeadingsListed,               S::None,                    M::None },
    { cmFullScreen,                        E::None,                         S::FullScreen,              M::None },
    { cmHeaderFooter,                      E::None,                         S::HeaderFooter,            M::None },
    { cmShowHideDocumentText,              E::None,                         S::ShowHideDocumentText,    M::None },
    { cmSameAsPrevious,                    E::None,                         S::SameAsPrevious,          M::None },
    { cmShowMoreSelections,                E::ShowMoreSelections,           S::None,                    M::None },
    { cmDraftView,                         E::None,                         S::DraftView,               M::None },
    { cmPrintLayoutView,                   E::None,                         S::PrintLayoutView,         M::None },
    { cmDraftViewWrapToWindow,             E::None,                         S::DraftViewWrapToWindow,   M::None },
    { cmHideShowWhiteSpace,                E::None,                         S::ToggleSetting,           M::None },
    { cmSpotlight,                         E::None,                         S::Spotlight,               M::None },
    { cmCloseSpotlight,                    E::CloseSpotlight,               S::None,                    M::None },
    { cmSplit,                             E::None,                         S::Split,                   M::None },
    { cmSplitSplitHorizontally,            E::None,                         S::SplitSplitHorizontally,  M::None },
    { cmSplitSplitVertically,              E::None,                         S::SplitSplitVertically,    M::None },
    { cmAutoColorMode,                     E::AutoColorMode,                S::AutoColorMode,           M::AutoColorMode },
    { cmSingleLineSpacing,                 E::None,                         S::LineSpacing,             M::None },
    { cmLineSpacing1_5,                    E::None,                         S::LineSpacing,             M::None },
    { cmDoubleLineSpacing,                 E::None,                         S::LineSpacing,             M::None },
    { cmAddRemoveSpacingBeforeParagraph,   E::None,                         S::None,                    M::SpacingCaptions },
    { cmAddRemoveSpacingAfterParagraph,    E::None,                         S::None,                    M::SpacingCaptions },
    { cmAddRemoveSpacingBeforeAfterParagraph, E::None,                         S::None,                    M::SpacingCaptions },
    { cmBullets,                           E::None,                         S::ListKind,                M::None },
    { cmNumbering,                         E::None,                         S::ListKind,                M::None },
    { cmOutlineList,                       E::None,                         S::ListKind,                M::None },
    { cmBold,                              E::None,                         S::Bold,                    M::None },
    { cmItalic,                            E::None,                         S::Italic,                  M::None },
    { cmStrikeout,                         E::None,                         S::Strikeout,               M::None },
    { cmDoubleStrikeout,                   E::None,                         S::DoubleStrikeout,         M::None },
    { cmSuperscript,                       E::None,                         S::Superscript,             M::None },
    { cmSubscript,                         E::None,                         S::Subscript,               M::None },
    { cmSmallCaps,                         E::None,                         S::SmallCaps,               M::None },
    { cmAllCaps,                           E::None,                         S::AllCaps,                 M::None },
    { cmTextShadow,                        E::None,                         S::TextShadow,              M::None },
    { cmPictureFormat,                     E::None,                         S::None,                    M::DefaultInContextMenu },
    { cmPictureEditWrapPoints,             E::None,                         S::PictureEditWrapPoints,   M::None },
    { cmLoadPaletteFormat,                 E::None,                         S::LoadPaletteFormat,       M::None },
    { cmGridlines,                         E::None,                         S::ToggleSetting,           M::None },
    { cmMergeCells,                        E::MergeCells,                   S::None,                    M::None },
    { cmSplitCells,                        E::CellAtCaret,                  S::None,                    M::None },
    { cmSortTableRows,                     E::SortTableRows,                S::None,                    M::None },
    { cmDeleteCells,                       E::CellAtCaret,                  S::None,                    M::DeleteCellsCaption },
    { cmDistributeRowsEvenly,              E::DistributeRowsEvenly,         S::None,                    M::None },
    { cmDistributeColumnsEvenly,           E::DistributeColumnsEvenly,      S::None,                    M::None },
    { cmCellShading,                       E::CellAtCaret,                  S::None,                    M::None },
    { cmRepeatAsHeaderRow,                 E::RepeatAsHeaderRow,            S::RepeatAsHeaderRow,       M::None },
    { cmWindowListStart,                   E::None,                         S::None,                    M::Hidden },
    { cmWindowListEnd,                     E::None,                         S::None,                    M::Hidden },
    { cmViewSideBySide,                    E::None,                         S::ViewSideBySide,          M::ViewSideBySide },
    { cmTileHorizontally,                  E::None,                         S::TileDirection,           M::None },
    { cmTileVertically,                    E::None,                         S::TileDirection,           M::None },
    { cmPictureSubmenu,                    E::None,                         S::None,                    M::PictureSubmenu },
    { cmHorizontalLineSubmenu,             E::None,                         S::None,                    M::HorizontalLineSubmenu },
    { cmDropCapSubmenu,                    E::None,                         S::None,                    M::DropCapSubmenu },
    { cmReduceQualitySubmenu,              E::None,                         S::None,                    M::ReduceQualitySubmenu },
    { cmBulletedListSubmenu,               E::None,                         S::None,                    M::ListSubmenu },
    { cmNumberedListSubmenu,               E::None,                         S::None,                    M::ListSubmenu },
    { cmFieldSubmenu,                      E::None,                         S::None,                    M::FieldSubmenu },
    { cmHyperlinkSubmenu,                  E::None,                         S::None,                    M::HyperlinkSubmenu },
    { cmFootnoteSubmenu,                   E::None,                         S::None,                    M::FootnoteSubmenu },
    { cmEndnoteSubmenu,                    E::None,                         S::None,                    M::EndnoteSubmenu },
    { cmNotesSubmenu,                      E::None,                         S::None,                    M::NotesSubmenu },
    { cmSectionBreakSubmenu,               E::None,                         S::None,                    M::SectionBreakSubmenu },
    { cmSectionBreakSeparator,             E::None,                         S::None,                    M::SectionBreakSubmenu },
    { cmInsertPictureSeparator150315,      E::None,                         S::None,                    M::RecentPicturesListed },
    { cmInsertPictureSeparator150320,      E::None,                         S::None,                    M::RecentPicturesListed },
    { cmMisspeltSeparator150330,           E::None,                         S::None,                    M::Thesaurus },
    { cmDocBarSeparator150333,             E::None,                         S::None,                    M::DocBarEmbedded },
    { cmSelectedDocumentsSubmenu,          E::None,                         S::None,                    M::SelectedDocumentsSubmenu },
    { cmHeadingSubmenu,                    E::None,                         S::None,                    M::HeadingSubmenu },
};
// clang-format on

constexpr bool IdsIncrease()
{
    for (size_t i = 1; i < std::size(kCommandRows); ++i) {
        if (kCommandRows[i - 1].id >= kCommandRows[i].id)
            return false;
    }
    return true;
}
// The lookup searches by halves; a row out of order, or a second row of one id, would hide a rule.
static_assert(IdsIncrease(), "command rows must be in increasing order of their ids, one row per id");

// The ids each family's rules are asked about: a rule given to a command outside them would never be
// asked, and the command would silently follow its family's rules instead.
struct TRuleReach {
    TEnableRule first;
    TEnableRule last;
    TCommandRange ids;
};
constexpr TRuleReach kRuleReach[] = {
    { E::ReadOnlyDocument, E::DocBarSelectAllDocuments, kFileFamily }, // file commands
    { E::EmptyClipBank, E::InsertHyperlink, kEditFamily }, // editing commands
    { E::NotInPrintPreview, E::AutoColorMode, kViewFamily }, // view commands
    { E::CellAtCaret, E::RepeatAsHeaderRow, { cmInsertRowsAbove, cmRepeatAsHeaderRow } }, // table commands
};

constexpr bool RulesReachTheirCommands()
{
    for (const TCommandRow& row : kCommandRows) {
        if (row.enable == TEnableRule::None)
            continue;
        const bool reached
            = std::any_of(std::begin(kRuleReach), std::end(kRuleReach), [&row](const TRuleReach& r) {
                  return row.enable >= r.first && row.enable <= r.last && r.ids.Holds(row.id);
              });
        if (!reached)
            return false;
    }
    return true;
}
static_assert(RulesReachTheirCommands(), "a command's enabling rule must be one of its family's rules");

// A rule no row names is code nobody runs.
template <typename TRule, typename TColumn> constexpr bool EveryRuleUsed(TRule last, TColumn column)
{
    for (int rule = 1; rule <= int(last); ++rule) {
        const bool used = std::any_of(std::begin(kCommandRows), std::end(kCommandRows),
            [&](const TCommandRow& row) { return int(column(row)) == rule; });
        if (!used)
            return false;
    }
    return true;
}
static_assert(EveryRuleUsed(E::RepeatAsHeaderRow, [](const TCommandRow& row) { return row.enable; }),
    "an enabling rule has no command");
static_assert(EveryRuleUsed(S::TextShadow, [](const TCommandRow& row) { return row.state; }),
    "a check-mark rule has no command");
static_assert(EveryRuleUsed(M::SelectedDocumentsSubmenu, [](const TCommandRow& row) { return row.menu; }),
    "a menu rule has no command");

} // namespace

std::span<const TCommandRow> CommandRows()
{
    return kCommandRows;
}

const TCommandRow* FindCommandRow(int id)
{
    const auto it = std::lower_bound(std::begin(kCommandRows), std::end(kCommandRows), id,
        [](const TCommandRow& row, int wanted) { return row.id < wanted; });
    return it != std::end(kCommandRows) && it->id == id ? it : nullptr;
}

TEnableRule EnableRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    return row ? row->enable : TEnableRule::None;
}

TStateRule StateRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    return row ? row->state : TStateRule::None;
}

TMenuRule MenuRuleOf(int id)
{
    const TCommandRow* row = FindCommandRow(id);
    return row ? row->menu : TMenuRule::None;
}

} // namespace vel
