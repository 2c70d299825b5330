// The document's mode flags: 172 byte-sized switches in TDoc by which every subsystem suspends or
// changes the document's automatic behaviour for a while. This is the one list of them; a flag is
// read with TDoc::Flag and changed for an action through the document's flag stack
// (TDoc::PushFlagSet ... TDoc::PopFlags), so that nested actions restore what they found.
#pragma once

#include <cstdint>

namespace vel {

inline constexpr int kModeFlagCount = 173;

enum class TModeFlag : uint8_t {
    OpenedFromCopy = 0, // the file was in use and a private copy of it was read
    ReadOnly = 1, // the document was opened read-only
    ReadOnlyByRequest = 2, // read-only because the user asked for it, not because of the file
    RenderingForOutput = 3, // printing or exporting: no fitting zoom, no dimmed paragraphs
    NoHeadersFooters = 4, // headers and footers are not laid out
    ForcedGrowth = 5, // boxes grow whatever their parents allow (merged-cell pieces, row ends)
    NewDocumentReady6 = 6, // set with NewDocumentReady8 and 52 once a new document is ready
    NoScrolling = 7, // the view keeps its scroll position while pages are arranged
    NewDocumentReady8 = 8,
    CaretFollowsView = 11, // the window's caret is placed again after scrolling and arranging
    HoldScreenUpdates = 13, // scrolling only records the position; repaints leave the rulers alone
    ReadClientRectAgain = 14, // the window's client rectangle is read again before it is used
    PaneSwitchHold = 15, // held set while the split view switches or renders its panes
    NoRepaintAfterZoom = 16, // a zoom change does not repaint at its end (the caller does)
    NoRepaint = 17, // the selection does not repaint what changed
    KeepSelectedShapes = 18, // SelectionChanged keeps the selected shapes
    Building = 21, // being built (created, loaded or set up): view updates are skipped
    FitZoomScroll = 22, // the fitting zoom placed the view; the scroll position follows it
    ScrollToAnchor = 23, // a scroll with an anchor keeps the anchor's point where it was
    PaginationComplete = 24,
    PaginationPartial = 25,
    PaneSwitchCleared = 26, // held clear while the split view switches or renders its panes
    HeaderFooterChanged = 28,
    SectionRangesStale = 29, // the sections' paragraph ranges are out of date
    ColumnGeometryStale = 30, // the sections' column geometry is out of date
    KeepEditedHeaderFooter = 31, // pagination leaves the header or footer being edited as it is
    BalancingColumns = 32,
    LayingOutHeadersFooters = 33,
    LayoutChanged = 34, // the layout changed since pagination completed
    TypingFormatFromSelection = 35, // the typing format is the selection's, at both sides of the caret
    KeepTypingFormat = 36, // the typing format is not computed from the caret position again
    KeyboardFollow = 37, // the view follows the keyboard; editing ends it
    NoCaretShapeRebuild = 38,
    NoScrollToCaret = 39,
    SingleTypingUndo = 40, // the last undo or redo was one typing step: scroll in the typing manner
    NoFurtherScroll = 41,
    UndoRunning = 43,
    UndoRedoRunning = 44, // undo or redo is replaying operations
    UndoThroughLink = 45,
    PastingPlainText = 46, // plain text from the clipboard is being pasted
    InsertLanguageStored = 47, // inserted text takes the stored insertion language
    KeepTypingLanguage = 48, // inserted text keeps the language of the typing format
    OvertypeMultiSelection = 49,
    NoFileYet = 51, // new, or made from a template: the document has no file of its own
    NewDocumentReady52 = 52,
    PasteIntoOtherStory = 56, // read to be pasted into a story other than the main text
    PasteIntoHeaderFooter = 57, // read to be pasted into a header or footer
    PasteIntoNote = 58, // read to be pasted into a note
    PasteIntoTable = 59, // read to be pasted into a table
    TablesAsParagraphs = 60, // tables are read as plain paragraphs (text boxes, pastes without tables)
    HasWindow = 67,
    MeasuringPass = 69, // every glyph fits (the drop-cap line, zoom widths)
    TempFileInUse = 73, // the document's temporary file name and handle are in use
    ChangedSinceSafeguard = 76,
    SafeguardCopy = 77, // the document is a safeguard copy written by autosave
    Saving = 78, // raised for the time of a save
    BackupCopy = 79, // a backup copy of the document is being made
    CallerKeepsMarks = 80, // the insertion routine leaves detaching and re-attaching marks to its caller
    MarksSavedByCaller = 81, // the deletion routine leaves the marks to its caller
    WholeStoryDeleted = 82, // the caller deletes the whole story that holds the caret
    ReplaceLeavesMarks = 83, // the replace routines neither save nor restore marks
    KeepLinkOverReplaced = 84, // a hyperlink exactly covering a replaced range stays
    TypingLinkText = 85, // the display text of a hyperlink is being typed
    HeaderFooterCreation = 86, // new header and footer content goes into the header story
    InsertingParagraphs = 87, // the content being inserted holds paragraph ends
    KeepMarkPositions = 88,
    FormatsAsStored = 89, // character formats are taken as stored, without boundary adjustments
    MarksStale = 90, // the marks' ranges are out of date; set at creation
    RestoringHeaderFields = 93,
    MarkEndsIncluded = 97, // a position at a mark's end counts as inside it
    HeaderFooterEditLayout = 99, // headers and footers are laid out for editing one of them
    ClipBankDocument = 104, // the hidden document of the clip bank
    LoadingDefaultTableFormat = 106,
    CommandMadeOperation = 109,
    CompositionUpdate = 110, // an input-method composition repaints by itself
    InteractiveEdit = 111, // content is inserted or deleted interactively (commands marked I)
    CommandRunning = 112,
    PostEditUpdate = 113,
    KeepCaretAtSelection = 114,
    ScrollWithMargins = 115,
    OperationMarked = 116,
    CaretNeedsRecreation = 118,
    RulersStale = 119,
    RepaintsDeferred = 121, // repaints and caret updates wait until the command has run
    SpellCheckFromPaint = 122, // the painter runs the spell check of a line it is about to draw
    ClipBankInsertion = 123,
    OutlineChanged = 127, // headings or the outline changed; set at creation
    FindSelectsHit = 128, // the find panel selects a hit itself: its found-hit state survives
    DestroyWindowWithDoc = 129, // freeing the document frees its window too
    TypingFormatAtParEnd = 130,
    ListLabelSelection = 131,
    BuildingListLabelSelection = 132,
    ReplaceKeepsParFormats = 133, // replacing carries each replaced paragraph's formats over
    NoNoteReorder = 134, // the note stories are not brought into reference order
    PropertiesOnly = 135, // only the document properties are read
    KeepPanelItems = 137, // the side panels' remembered items are not forgotten
    NotInteractive = 138,
    KeepStatusMessage = 140,
    DeletingShapes = 141,
    BulkDeletion = 142, // a range is being deleted or tables rebuilt in one step
    NoTableAdjust = 144,
    KeepCellEndMarks = 146, // deletions keep table cell end marks in place
    DraftWidthsValid = 149,
    ListsStale = 150, // list numbering is out of date
    RevealPanelCommand = 157,
    SpotlightRecentre = 158,
    PaneRendering = 160, // the split view's other pane is being rendered
    InactivePaneStale = 161, // the split view's other pane shows an old picture
    PaneSwitching = 162, // the split view is switching its panes
    CollapsedRangesStale = 163, // the blocks collapsed headings hide are out of date
    FloatingShapesCached = 167,
    LayoutAtZoom = 171, // fonts are made at the zoomed size (measuring at the zoom)
    HideDocumentText = 172, // while a header or footer is edited, the body is not painted on the screen
};

} // namespace vel
