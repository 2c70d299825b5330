// The command table: one row for every command the program has (every id of CommandIds.h): who
// registers its handler, the rule that enables it, the rule of its check mark, what its menu item
// shows, what it is besides (TCommandFlags), the kind of argument it takes, the command whose name it
// shows, where its name comes from and which notes its hint adds. The enabling check, the check
// states, the menus, the names and hints read the rules from here instead of naming commands in
// their code: a command that behaves like another takes a row with that command's rules and needs no
// code of its own. The rows written in CommandRows.cpp are the commands with a handler or a rule; the
// other commands (submenus, separators, menu-only items) get a row with every column at its default.
//
// A rule is named after what it checks, or after the command it was first written for when no shorter
// name says more; its code is the case of that name in enabling/Enabling.cpp (enabling),
// enabling/CommandState.cpp (check marks) or menus/MenuUpdate.cpp (menus).
#pragma once

#include "commands/manager/CommandHost.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vel {

// clang-format off
// Who registers the command's handler: one value for each topic's registering function (the
// Register… function that opens a TRegistrarScope, CommandManager.h). At the program's set-up the
// manager holds the registrations against this column: a handler registered by a topic its row does
// not name, or a row naming a topic that registered nothing for it, stops the start.
enum class TRegistrar : uint8_t {
    None, // no handler: a menu-only item, a submenu, a separator, the end of a list
    // The engine's own set-up (the command manager's unit)
    Editing,
    Tables,
    Sections,
    Pictures,
    Paste,
    Format,
    References,
    Styles,
    Navigation,
    Spelling,
    FileCommands,
    ClipCommands,
    SplitView,
    // The commands whose handler needs a dialog, panel or window, registered as the window is made
    AddressBooks,
    BookmarkPanel,
    ClipLibrary,
    ControlBoard,
    DocMap,
    Envelope,
    Export,
    Favorites,
    FieldDialogs,
    Find,
    FormatDialogs,
    FormatPalette,
    HorizontalLine,
    Hyperlink,
    IndexPanel,
    InsertFile,
    Language,
    ListDialogs,
    NoteDialogs,
    PictureFormat,
    Proofing,
    ReferenceDialogs,
    RevealPanel,
    SectionDialogs,
    SectionPanel,
    SelectionPanel,
    Settings,
    Options,
    Spotlight,
    StyleDialogs,
    StyleListPanels,
    Symbols,
    TableDialogs,
    Toolbars,
    ViewWindows,
    // The shell's document, view, link, window and help commands, registered with the dispatcher
    DocCommands,
    DocWindows,
    ViewCommands,
    LinkCommands,
    WindowCommands,
    HelpCommands,
    // A registration made outside every registrar's scope (a test's own handler); never a row's value.
    Unnamed = 255,
};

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

// Where a command's name comes from: the names table (Commands.txt, replaced by a language pack), or
// a run of interface texts of which a fact of the shell chooses one.
enum class TNameRule : uint8_t {
    Table,
    InstallationKind, // what installing a copy does here (THostFact::InstallationKind)
    PreviousObject, // the browse object, "Previous find" ... (THostFact::BrowseObject)
    NextObject, // the browse object, "Next find" ...
};

// Which notes a command's hint adds about the text it formats: none, the paragraphs' (selected or at
// the caret, mixed across the selection), the characters' (selected, the word, mixed).
enum class THintRule : uint8_t {
    None,
    Paragraph,
    Font,
};

struct TCommandRow {
    int32_t id = 0;
    TRegistrar handler = TRegistrar::None;
    TEnableRule enable = TEnableRule::None;
    TStateRule state = TStateRule::None;
    TMenuRule menu = TMenuRule::None;
    uint8_t flags = 0; // bits of TCommandFlags
    TArgKind arg = TArgKind::None;
    // The command whose name, hint and hot-key text the command shows: a second id of one command
    // (0: its own).
    int32_t nameOf = 0;
    TNameRule name = TNameRule::Table;
    THintRule hint = THintRule::None;
};

// The texts a name rule chooses from: the first, how many, and the fact of the shell that picks one.
struct TNameTexts {
    int firstText;
    int count;
    THostFact fact;
};
// The texts of a rule other than Table.
TNameTexts NameTextsOf(TNameRule rule);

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

// The rows, one for every command of CommandIds.h, in increasing order of their ids.
std::span<const TCommandRow> CommandRows();
// The row of the id, or null for an id that names no command (the lists filled in at run time).
const TCommandRow* FindCommandRow(int id);
TEnableRule EnableRuleOf(int id);
TStateRule StateRuleOf(int id);
TMenuRule MenuRuleOf(int id);
TArgKind ArgKindOf(int id);
// The id whose name the command shows (the id itself unless its row names another).
int NameIdOf(int id);
bool HasCommandFlag(int id, TCommandFlags flag);
TRegistrar RegistrarOfRow(int id);
TNameRule NameRuleOf(int id);
THintRule HintRuleOf(int id);
// The registrar's name as messages show it ("Tables", "a handler registered outside every registrar").
std::string_view RegistrarName(TRegistrar registrar);

} // namespace vel
