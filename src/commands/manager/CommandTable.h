// The command table: one row for each command that has a rule of its own: the rule that enables it,
// the rule of its check mark, what its menu item shows, what it is besides (TCommandFlags), the kind
// of argument it takes (every command from 200000 has a row) and the command whose name it shows. The
// enabling check, the check states and the menus read the rules from here instead of naming commands
// in their code: a command that behaves like another takes a row with that command's rules and needs
// no code of its own. A command without a row follows the rules of its family (the file commands, the
// editing commands ...) alone.
//
// A rule is named after what it checks, or after the command it was first written for when no shorter
// name says more; its code is the case of that name in enabling/Enabling.cpp (enabling),
// enabling/CommandState.cpp (check marks) or menus/MenuUpdate.cpp (menus).
#pragma once

#include <cstdint>
#include <span>

namespace vel {

// clang-format off
// The enabling rules, by the family whose rules hold them: a rule is asked only of the commands of
// its family.
enum class TEnableRule : uint8_t {
    None, // the family's rules alone
    // File commands
    ReadOnlyDocument,
    CloseAndDeleteActiveDocument,
    DocBarCloseAndDelete,
    SaveDocument,
    SaveAllDocuments,
    Exit,
    NoObjectsSelected,
    PickNewFormatFromDocument,
    AddToSpellcheckDictionary,
    ShowNextMisspelling,
    AddToRazedArid,
    Never,
    DownloadSpellchecker,
    SpellingUnderlineMisspellings,
    WritingDataResetWritingTimeSpeedForActiveDocument,
    WritingDataResetWritingTimeSpeedForALLDocuments,
    AddToFavorites,
    DocBarSelectAllDocuments,
    // Editing commands
    EmptyClipBank,
    ClipChosen,
    BreakInMainText,
    DocumentOpen,
    SomethingSelected,
    SelectionForClipBank,
    PasteFromClipBank,
    DuplicateSelection,
    CopyAllFormatting,
    PasteAllFormatting,
    InsertDropCap,
    ClearSearchHistory,
    FindPanelWholeWords,
    FindPanelSaveCurrentSearch,
    FindPanelEditSavedSearches,
    SavePictureAs,
    UndoAvailable,
    RedoAvailable,
    JoinParagraphs,
    SplitParagraphs,
    SortParagraphs,
    BrowseObjectBuilt,
    DocHasBookmarks,
    EditHyperlink,
    HyperlinkAtSelection,
    ConvertHyperlinkToURL,
    Back,
    Forward,
    InsertHyperlink,
    // View commands
    NotInPrintPreview,
    PageMarginBorders,
    Rulers,
    ToolbarsAllowed,
    ToolbarPlacement,
    ToolbarStyle,
    HorizontalScrollbar,
    VerticalScrollbar,
    StatusBar,
    PageZoom,
    TextWidthZoom,
    ControlBoard,
    PanelsSwapSides,
    HeadingsListed,
    ShowMoreSelections,
    CloseSpotlight,
    AutoColorMode,
    // Table commands
    CellAtCaret,
    MergeCells,
    DistributeRowsEvenly,
    DistributeColumnsEvenly,
    SortTableRows,
    RepeatAsHeaderRow,
};

enum class TStateRule : uint8_t {
    None, // no check mark of its own (or one of the runs of ids the check states know)
    ReadOnlyDocument,
    PrintPreview,
    ToggleAutomaticHyphenation,
    DocBarReadOnly,
    FindPanelWholeWords,
    FindPanelExactMatch,
    FindPanelUseWildcards,
    BookmarkOrder,
    IndexOrder,
    LockSelection,
    ToggleSetting,
    HorizontalRuler,
    VerticalRuler,
    DocumentBar,
    StatusBar,
    ToolbarStyle,
    HorizontalScrollbar,
    VerticalScrollbar,
    ClipBank,
    ControlBoard,
    FullScreen,
    HeaderFooter,
    PictureEditWrapPoints,
    ShowHideDocumentText,
    SameAsPrevious,
    DraftView,
    PrintLayoutView,
    DraftViewWrapToWindow,
    Spotlight,
    Split,
    SplitSplitHorizontally,
    SplitSplitVertically,
    AutoColorMode,
    LineSpacing,
    ListKind,
    Superscript,
    Subscript,
    LoadPaletteFormat,
    RepeatAsHeaderRow,
    ViewSideBySide,
    TileDirection,
    Bold,
    Italic,
    Strikeout,
    DoubleStrikeout,
    SmallCaps,
    AllCaps,
    TextShadow,
};

// What a menu shows of the item beyond its name and enabling: a caption naming what it acts on, a
// check mark, a default item, an item or submenu shown only where it can act.
enum class TMenuRule : uint8_t {
    None, // the name, enabling and check mark of the command
    HighlightInstances,
    AutoColorMode,
    RemoveObsolete,
    RemoveObsoletePictures,
    RecentPicturesListed,
    DocBarEmbedded,
    InstallCopy,
    DownloadSpellchecker,
    SpellIgnoredWords,
    Thesaurus,
    Hidden,
    AutoBulletHeading,
    Paste,
    ClearSearchHistory,
    SavedSearchesStart,
    BatchListStart,
    ToggleInsertOverwriteMode,
    UndoCaption,
    DocHasBookmarks,
    FieldUpdatable,
    NoteSwitchCaption,
    DefaultItem,
    ShowHideCaption,
    SpacingCaptions,
    DefaultInContextMenu,
    DeleteCellsCaption,
    ViewSideBySide,
    PictureSubmenu,
    HorizontalLineSubmenu,
    DropCapSubmenu,
    ReduceQualitySubmenu,
    ListSubmenu,
    FieldSubmenu,
    HyperlinkSubmenu,
    FootnoteSubmenu,
    EndnoteSubmenu,
    HeadingSubmenu,
    NotesSubmenu,
    SectionBreakSubmenu,
    SelectedDocumentsSubmenu,
};

// The argument a command takes: which record of TCommandArg (CommandArgs.h) its handler receives.
enum class TArgKind : uint8_t {
    None, // the command takes no argument
    Text, // std::u16string: a name, a typed text, a folder
    Number, // int32_t: a colour, a kind, a level, a size
    Zoom, // TZoomArg
    ZoomStep, // TZoomStepArg
    FavoriteLink, // TAddToFavoritesOptions
};
// clang-format on

struct TCommandRow {
    int32_t id;
    TEnableRule enable;
    TStateRule state;
    TMenuRule menu;
    uint8_t flags; // bits of TCommandFlags
    TArgKind arg = TArgKind::None;
    // The command whose name, hint and hot-key text the command shows: a second id of one command
    // (0: its own).
    int32_t nameOf = 0;
};

// What a command is besides its rules.
enum TCommandFlags : uint8_t {
    cfNone = 0,
    // A read-only document reverses its family's rule for the command: an editing command that changes
    // nothing (copying, finding, selecting ...) runs, a command of another family that changes the
    // document (its properties, its page settings ...) does not.
    cfReadOnlyReversed = 1 << 0,
    // The command acts on the Format Brush while the brush's mode is on, and its check mark shows the
    // brush's formats.
    cfFormatBrush = 1 << 1,
};

// The rows, in increasing order of their ids; no id has two.
std::span<const TCommandRow> CommandRows();
// The row of the id, or null when the command has no rule of its own.
const TCommandRow* FindCommandRow(int id);
TEnableRule EnableRuleOf(int id);
TStateRule StateRuleOf(int id);
TMenuRule MenuRuleOf(int id);
TArgKind ArgKindOf(int id);
// The id whose name the command shows (the id itself unless its row names another).
int NameIdOf(int id);
bool HasCommandFlag(int id, TCommandFlags flag);

} // namespace vel
