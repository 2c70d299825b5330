#include "commands/manager/CommandTable.h"

#include "services/CommandIds.h"

#include <algorithm>

namespace vel {

namespace {

using E = TEnableRule;
using S = TStateRule;

// clang-format off
constexpr TCommandRow kCommandRows[] = {
    { cmReadOnlyDocument,                  E::ReadOnlyDocument,             S::ReadOnlyDocument },
    { cmCloseAndDeleteActiveDocument,      E::CloseAndDeleteActiveDocument, S::None },
    { cmSaveDocument,                      E::SaveDocument,                 S::None },
    { cmSaveAllDocuments,                  E::SaveAllDocuments,             S::None },
    { cmPrintPreview,                      E::None,                         S::PrintPreview },
    { cmExit,                              E::Exit,                         S::None },
    { cmFormatBrush,                       E::NoObjectsSelected,            S::None },
    { cmHighlight,                         E::NoObjectsSelected,            S::None },
    { cmFontColor,                         E::NoObjectsSelected,            S::None },
    { cmPickNewFormatFromDocument,         E::PickNewFormatFromDocument,    S::None },
    { cmSpellcheck,                        E::NoObjectsSelected,            S::None },
    { cmNoSpellingSuggestions,             E::Never,                        S::None },
    { cmDownloadSpellchecker,              E::DownloadSpellchecker,         S::None },
    { cmAddToSpellcheckDictionary,         E::AddToSpellcheckDictionary,    S::None },
    { cmSpellingUnderlineMisspellings,     E::SpellingUnderlineMisspellings, S::None },
    { cmShowNextMisspelling,               E::ShowNextMisspelling,          S::None },
    { cmAutoCorrect,                       E::NoObjectsSelected,            S::None },
    { cmAutoCorrectOptions,                E::NoObjectsSelected,            S::None },
    { cmRazedArid,                         E::NoObjectsSelected,            S::None },
    { cmAddToRazedArid,                    E::AddToRazedArid,               S::None },
    { cmHyphenation,                       E::NoObjectsSelected,            S::None },
    { cmToggleAutomaticHyphenation,        E::None,                         S::ToggleAutomaticHyphenation },
    { cmThesaurus,                         E::NoObjectsSelected,            S::None },
    { cmOverusedWords,                     E::NoObjectsSelected,            S::None },
    { cmAddToFavorites,                    E::AddToFavorites,               S::None },
    { cmWritingDataResetWritingTimeSpeedForActiveDocument, E::WritingDataResetWritingTimeSpeedForActiveDocument, S::None },
    { cmWritingDataResetWritingTimeSpeedForALLDocuments, E::WritingDataResetWritingTimeSpeedForALLDocuments, S::None },
    { cmDocBarSelectAllDocuments,          E::DocBarSelectAllDocuments,     S::None },
    { cmDocBarCloseAndDelete,              E::DocBarCloseAndDelete,         S::None },
    { cmDocBarReadOnly,                    E::None,                         S::DocBarReadOnly },
    { cmAutoBulletHeading,                 E::Never,                        S::None },
    { cmInsertPageBreak,                   E::BreakInMainText,              S::None },
    { cmInsertColumnBreak,                 E::BreakInMainText,              S::None },
    { cmInsertSectionBreakContinuous,      E::BreakInMainText,              S::None },
    { cmInsertSectionBreakNextPage,        E::BreakInMainText,              S::None },
    { cmInsertSectionBreakEvenPage,        E::BreakInMainText,              S::None },
    { cmInsertSectionBreakOddPage,         E::BreakInMainText,              S::None },
    { cmDelete,                            E::DocumentOpen,                 S::None },
    { cmCopy,                              E::SomethingSelected,            S::None },
    { cmCut,                               E::SomethingSelected,            S::None },
    { cmAppendToClipBank,                  E::SelectionForClipBank,         S::None },
    { cmCutToClipBank,                     E::SelectionForClipBank,         S::None },
    { cmEmptyClipBank,                     E::EmptyClipBank,                S::None },
    { cmPasteFromClipBank,                 E::PasteFromClipBank,            S::None },
    { cmDuplicateSelection,                E::DuplicateSelection,           S::None },
    { cmCopyAllFormatting,                 E::CopyAllFormatting,            S::None },
    { cmPasteAllFormatting,                E::PasteAllFormatting,           S::None },
    { cmInsertDropCap,                     E::InsertDropCap,                S::None },
    { cmFindDialog,                        E::DocumentOpen,                 S::None },
    { cmReplace,                           E::DocumentOpen,                 S::None },
    { cmClearSearchHistory,                E::ClearSearchHistory,           S::None },
    { cmFindPanelWholeWords,               E::FindPanelWholeWords,          S::FindPanelWholeWords },
    { cmFindPanelExactMatch,               E::None,                         S::FindPanelExactMatch },
    { cmFindPanelUseWildcards,             E::None,                         S::FindPanelUseWildcards },
    { cmFindPanelSaveCurrentSearch,        E::FindPanelSaveCurrentSearch,   S::None },
    { cmFindPanelEditSavedSearches,        E::FindPanelEditSavedSearches,   S::None },
    { cmSaveSelectionAs,                   E::SomethingSelected,            S::None },
    { cmSavePictureAs,                     E::SavePictureAs,                S::None },
    { cmSelectAll,                         E::DocumentOpen,                 S::None },
    { cmSelectCurrentPage,                 E::BreakInMainText,              S::None },
    { cmSelectCurrentSection,              E::BreakInMainText,              S::None },
    { cmUndo,                              E::UndoAvailable,                S::None },
    { cmRedo,                              E::RedoAvailable,                S::None },
    { cmUndoAll,                           E::UndoAvailable,                S::None },
    { cmRedoAll,                           E::RedoAvailable,                S::None },
    { cmJoinParagraphs,                    E::JoinParagraphs,               S::None },
    { cmSplitParagraphs,                   E::SplitParagraphs,              S::None },
    { cmSortInAscendingOrder,              E::SortParagraphs,               S::None },
    { cmSortInDescendingOrder,             E::SortParagraphs,               S::None },
    { cmBrowsePrevious,                    E::BrowseObjectBuilt,            S::None },
    { cmBrowseNext,                        E::BrowseObjectBuilt,            S::None },
    { cmPreviousBookmark,                  E::DocHasBookmarks,              S::None },
    { cmNextBookmark,                      E::DocHasBookmarks,              S::None },
    { cmSortBookmarksByName,               E::None,                         S::BookmarkOrder },
    { cmSortBookmarksByLocation,           E::None,                         S::BookmarkOrder },
    { cmInsertHyperlink,                   E::InsertHyperlink,              S::None },
    { cmEditHyperlink,                     E::EditHyperlink,                S::None },
    { cmOpenHyperlink,                     E::HyperlinkAtSelection,         S::None },
    { cmBack,                              E::Back,                         S::None },
    { cmForward,                           E::Forward,                      S::None },
    { cmSelectHyperlink,                   E::HyperlinkAtSelection,         S::None },
    { cmCopyHyperlink,                     E::HyperlinkAtSelection,         S::None },
    { cmDeactivateHyperlink,               E::HyperlinkAtSelection,         S::None },
    { cmConvertHyperlinkToURL,             E::ConvertHyperlinkToURL,        S::None },
    { cmDeleteHyperlink,                   E::HyperlinkAtSelection,         S::None },
    { cmDeleteClip,                        E::ClipChosen,                   S::None },
    { cmEditClip,                          E::ClipChosen,                   S::None },
    { cmRenameClip,                        E::ClipChosen,                   S::None },
    { cmCopyToClipboard,                   E::ClipChosen,                   S::None },
    { cmAddDocumentSelectionToClipLibrary, E::SomethingSelected,            S::None },
    { cmSortIndexEntriesAlphabetically,    E::None,                         S::IndexOrder },
    { cmSortIndexEntriesByLocation,        E::None,                         S::IndexOrder },
    { cmLockSelection,                     E::None,                         S::LockSelection },
    { cmSpecialSymbols,                    E::NotInPrintPreview,            S::ToggleSetting },
    { cmPageMarginBorders,                 E::PageMarginBorders,            S::ToggleSetting },
    { cmHorizontalRuler,                   E::Rulers,                       S::HorizontalRuler },
    { cmVerticalRuler,                     E::Rulers,                       S::VerticalRuler },
    { cmHideToolbars,                      E::ToolbarsAllowed,              S::None },
    { cmShowToolbars,                      E::ToolbarsAllowed,              S::None },
    { cmAutohideToolbars,                  E::ToolbarsAllowed,              S::None },
    { cmMainTop,                           E::ToolbarPlacement,             S::None },
    { cmMainLeft,                          E::ToolbarPlacement,             S::None },
    { cmMainRight,                         E::ToolbarPlacement,             S::None },
    { cmMainToolBands,                     E::ToolbarStyle,                 S::ToolbarStyle },
    { cmMainClassicToolbars,               E::ToolbarStyle,                 S::ToolbarStyle },
    { cmHorizontalScrollbar,               E::HorizontalScrollbar,          S::HorizontalScrollbar },
    { cmVerticalScrollbar,                 E::VerticalScrollbar,            S::VerticalScrollbar },
    { cmDocumentBar,                       E::None,                         S::DocumentBar },
    { cmStatusBar,                         E::StatusBar,                    S::StatusBar },
    { cmZoomPageWidth,                     E::PageZoom,                     S::None },
    { cmZoomTextWidth,                     E::TextWidthZoom,                S::None },
    { cmZoomWholePage,                     E::PageZoom,                     S::None },
    { cmZoomTwoPages,                      E::PageZoom,                     S::None },
    { cmClipBank,                          E::None,                         S::ClipBank },
    { cmControlBoard,                      E::ControlBoard,                 S::ControlBoard },
    { cmPanelsSwapSides,                   E::PanelsSwapSides,              S::None },
    { cmDocMapExpandAll,                   E::HeadingsListed,               S::None },
    { cmDocMapCollapseAll,                 E::HeadingsListed,               S::None },
    { cmFullScreen,                        E::None,                         S::FullScreen },
    { cmHeaderFooter,                      E::None,                         S::HeaderFooter },
    { cmShowHideDocumentText,              E::None,                         S::ShowHideDocumentText },
    { cmSameAsPrevious,                    E::None,                         S::SameAsPrevious },
    { cmShowMoreSelections,                E::ShowMoreSelections,           S::None },
    { cmDraftView,                         E::None,                         S::DraftView },
    { cmPrintLayoutView,                   E::None,                         S::PrintLayoutView },
    { cmDraftViewWrapToWindow,             E::None,                         S::DraftViewWrapToWindow },
    { cmHideShowWhiteSpace,                E::None,                         S::ToggleSetting },
    { cmSpotlight,                         E::None,                         S::Spotlight },
    { cmCloseSpotlight,                    E::CloseSpotlight,               S::None },
    { cmSplit,                             E::None,                         S::Split },
    { cmSplitSplitHorizontally,            E::None,                         S::SplitSplitHorizontally },
    { cmSplitSplitVertically,              E::None,                         S::SplitSplitVertically },
    { cmAutoColorMode,                     E::AutoColorMode,                S::AutoColorMode },
    { cmSingleLineSpacing,                 E::None,                         S::LineSpacing },
    { cmLineSpacing1_5,                    E::None,                         S::LineSpacing },
    { cmDoubleLineSpacing,                 E::None,                         S::LineSpacing },
    { cmBullets,                           E::None,                         S::ListKind },
    { cmNumbering,                         E::None,                         S::ListKind },
    { cmOutlineList,                       E::None,                         S::ListKind },
    { cmBold,                              E::None,                         S::Bold },
    { cmItalic,                            E::None,                         S::Italic },
    { cmStrikeout,                         E::None,                         S::Strikeout },
    { cmDoubleStrikeout,                   E::None,                         S::DoubleStrikeout },
    { cmSuperscript,                       E::None,                         S::Superscript },
    { cmSubscript,                         E::None,                         S::Subscript },
    { cmSmallCaps,                         E::None,                         S::SmallCaps },
    { cmAllCaps,                           E::None,                         S::AllCaps },
    { cmTextShadow,                        E::None,                         S::TextShadow },
    { cmPictureEditWrapPoints,             E::None,                         S::PictureEditWrapPoints },
    { cmLoadPaletteFormat,                 E::None,                         S::LoadPaletteFormat },
    { cmGridlines,                         E::None,                         S::ToggleSetting },
    { cmMergeCells,                        E::MergeCells,                   S::None },
    { cmSplitCells,                        E::CellAtCaret,                  S::None },
    { cmSortTableRows,                     E::SortTableRows,                S::None },
    { cmDeleteCells,                       E::CellAtCaret,                  S::None },
    { cmDistributeRowsEvenly,              E::DistributeRowsEvenly,         S::None },
    { cmDistributeColumnsEvenly,           E::DistributeColumnsEvenly,      S::None },
    { cmCellShading,                       E::CellAtCaret,                  S::None },
    { cmRepeatAsHeaderRow,                 E::RepeatAsHeaderRow,            S::RepeatAsHeaderRow },
    { cmViewSideBySide,                    E::None,                         S::ViewSideBySide },
    { cmTileHorizontally,                  E::None,                         S::TileDirection },
    { cmTileVertically,                    E::None,                         S::TileDirection },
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

} // namespace vel
