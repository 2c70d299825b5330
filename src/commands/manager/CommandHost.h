// What the command manager asks of the rest of the program. The enabling rules, check states and
// menus need facts that live in windows and managers above this layer (the main window, the
// document bar, the Control Board panels, the clip bank, the clipboard, the find window); the program
// shell answers them through ICommandHost. A fact nobody answers reads as "absent": the default host
// has no windows, so commands that need one are refused with a reason instead of guessing.
//
// ICommandTarget is what a document window does for the commands of its document: it is found as
// the document's window (TDoc::Form) and asked for the typing pop-ups, the selection preview and the
// character-code entry of the keyboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

// Facts of the program shell, each an integer (0 false, 1 true, or a value as noted).
enum class THostFact : int {
    CustomizeToolbarsOpen, // the Customize Toolbars dialog is open
    AcceptsInput, // the main window accepts input (not blocked by a modal window); default 1
    FullScreen,
    FullScreenAllows, // arg: TFullScreenElement; the element is shown under Full Screen
    StatusBarLocked, // the status bar cannot be switched (second status-bar setting)
    DocProjectOpen,
    DocBarChosenCount, // documents chosen in the document bar
    DocBarChosenReadOnly, // 0 none, 1 all, 2 mixed
    DocBarChosenDeletable, // some chosen document qualifies for deletion
    DocBarShown,
    DocBarPlacement, // 0 embedded in the toolbars, 1 top, 2 bottom, 3 left, 4 right
    DocBarHidesWithSingleDoc,
    DocBarSetting, // the Document Bar setting that 6134 needs equal to 1
    DocBarLayoutFits, // the Document Bar's own layout test for 6134
    SpellWordMisspelt, // the word at the selection or caret is misspelt
    SpellLanguageKnown, // the spellchecker's language is one of the built-in languages
    SpellOptionSet, // arg: command id of a spellcheck option toggle
    SpellIgnoredWords, // the current spellchecker ignores some words
    ClipBankHoldsContent, // the clip bank holds text or floating pictures
    ClipBankVisible,
    ClipLibraryHasClips, // the Clip Library panel is shown and lists clips
    ClipLibraryChosen, // a clip is chosen in the Clip Library
    FindHistoryNotEmpty,
    FindOption, // arg: 0 whole words, 1 exact match, 2 wildcards, 3 use instead of the dialog
    FindPanelSearchActive,
    SavedSearchesNotEmpty,
    BatchListNotEmpty,
    HyperlinkHistoryBack,
    HyperlinkHistoryForward,
    BookmarksPanelChosen, // number of bookmarks chosen in the bookmarks panel
    IndexPanelChosen, // number of index entries chosen in the index panel
    ListsPanelExists,
    ListsPanelChosen, // a list is chosen in the lists panel
    ListsPanelChosenOutsideSelection, // some item of the chosen list lies outside the selection
    ListsPanelSelectionBelongs, // the selection already belongs to the chosen list
    StylesPanelChosen, // a style is chosen in the styles panel
    StylesPanelChosenIsDefault,
    StylesPanelChosenHasPars, // paragraphs of the chosen style lie in the available parts
    SectionsPanelChosen, // 0 none, else 1 + the chosen section's index
    SelectionPanelChosen, // a fragment is chosen in the Selection panel
    HeadingsPanelShown,
    HeadingsPanelHasHeadings,
    HeadingsSelectedAtLevel1,
    HeadingsSelectedAtDeepest,
    HeadingDepth, // the heading depth setting (0-8)
    CollapsedHeadings, // arg: 0 among the selection collapsed, 1 anywhere collapsed, 2 selection expanded, 3
                       // anywhere expanded
    ControlBoardShown,
    ControlBoardMode, // 0-2
    ControlBoardPanelOff, // arg: panel; disabled or in the second pane
    ControlBoardPanelSecond, // arg: panel; placed in the second pane
    FormatPaletteHasFormats,
    FormatPaletteIsDefault,
    ToolbarMode, // 0 hidden, 1 shown, 2 autohide
    ToolbarStyle, // 0 tool bands, 1 classic toolbars
    ToolbarPosition, // 0 top, 1 left, 2 right
    ToolbarOption, // arg: 1500-1506; the option's value in the toolbar settings record
    ScrollBars, // 0 none, 1 horizontal, 2 vertical, 3 both
    HorizontalScrollNeeded, // the laid-out width does not fit the window
    RulerShown, // arg: 0 horizontal, 1 vertical
    StatusBarShown,
    SplitView,
    SplitHorizontal,
    SideBySide,
    SideBySideVertical,
    AutoColorAvailable,
    AutoColorMode,
    ColorMode, // 0 light, 1 dark, 2 custom
    WindowNotMinimizedExists,
    MinimizedByMinimizeAll,
    DocWindowState, // arg: index of the open document; 0 normal, 1 minimised, 2 maximised
    ToggleSetting, // arg: command id; the boolean setting that the command toggles
    BrowseObject, // 0-12
    BookmarkOrderByLocation,
    IndexOrderByLocation,
    ClipboardPasteable, // the clipboard holds data the program can paste
    ClipboardTableLayout, // the table shape of copied cells, 255 unknown
    FormatWithoutSelection, // the Edit option "Format without selection"
    InstallationKind, // 0-3, the index of the installation texts
    RecentPicturesNotEmpty,
    LanguageHistoryNotEmpty,
    RecentFilesObsoleteOption, // FlagsDOff bit 8: obsolete files leave the histories by themselves
    SafeguardMinutes,
    Overtype, // the target document is in overtype mode
    SelectionAllVisible, // every selected item is visible in the document window
    Count,
};

// The window elements Full Screen may keep.
enum TFullScreenElement : int { fsToolbars, fsRulers, fsScrollBars, fsControlBoard, fsDocBar, fsStatusBar };

class ICommandHost {
public:
    virtual ~ICommandHost() = default;
    virtual int Fact(THostFact fact, int arg) = 0;
    // The open documents in window order (the clip bank is not among them).
    virtual std::vector<TDoc*> OpenDocs() = 0;
    // The document of the active document window, or null.
    virtual TDoc* ActiveDoc() = 0;
    // The clip bank's document, or null when it is not loaded.
    virtual TDoc* ClipBankDoc() = 0;
    // The operation kind (0-67) Undo (or Redo) would take back next in the document, -1 when none.
    virtual int UndoKind(TDoc& doc, bool redo) = 0;
    // The caption a document's window shows.
    virtual std::string WindowCaption(TDoc& doc) = 0;
    // The name of the style chosen in the styles panel ("" when none).
    virtual std::string StyleChosenName() = 0;
    // Opens a document in a window (the recent-files and favourites menus); false when it was not
    // opened (the user has been told why).
    virtual bool OpenDocument(const std::filesystem::path& path) = 0;
    // Puts a text on the clipboard (the Calculate tool's result); false when it could not.
    virtual bool CopyText(const std::string& /*text*/) { return false; }
};

// The answers of a program without windows: every fact at its default (AcceptsInput 1, everything
// else 0, ClipboardTableLayout 255), no documents.
class TNoWindowsHost : public ICommandHost {
public:
    int Fact(THostFact fact, int arg) override;
    std::vector<TDoc*> OpenDocs() override { return {}; }
    TDoc* ActiveDoc() override { return nullptr; }
    TDoc* ClipBankDoc() override { return nullptr; }
    // Read from the document's own undo history.
    int UndoKind(TDoc& doc, bool redo) override;
    std::string WindowCaption(TDoc& doc) override;
    std::string StyleChosenName() override { return {}; }
    // Without document windows nothing can be opened: the user is told so.
    bool OpenDocument(const std::filesystem::path& path) override;
};

// What a document window does for the commands of its document.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    // The window may take input now (not while toolbar customisation runs, not while closing).
    virtual bool IsReady() = 0;
    // Hides the word-completion list and the clip-name list.
    virtual void HideTypingPopups() { }
    // Ends a temporary selection shown while the mouse hovers over a side-panel item.
    virtual void EndSelectionPreview() { }
    // Keys the window takes before the hot keys (Enter in its pop-ups, Tab in tables, list levels);
    // true when the key was taken.
    virtual bool HandleKeyBeforeHotKeys(uint8_t shift, uint8_t key)
    {
        (void)shift;
        (void)key;
        return false;
    }
    // Character-code entry: "X" toggles the character before the caret and its hexadecimal code
    // (Alt+X); digits collected with Alt held on the numeric keypad insert that character.
    virtual void InsertCharCode(std::string_view code) = 0;
};

} // namespace vel
