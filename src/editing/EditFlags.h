// The document mode flags that the editing engine sets and reads (TDoc::Flags). The document object
// names its own; the layout and painter theirs. Every subsystem refers to a flag by its number, so
// these names only make the editing code readable.
#pragma once

namespace vel {

enum TEditFlag : int {
    efNoRepaint = 17, // the selection does not repaint what changed
    efKeepSelectedShapes = 18, // SelectionChanged keeps the selected shapes
    efHeaderFooterChanged = 28,
    efParCountsChanged = 29, // the stories' paragraph counts changed (section ranges stale)
    efRelayoutPaginating = 31,
    efNoRelayout = 33, // MarkRelayoutFrom does nothing (headers and footers being laid out)
    efLayoutChanged = 34,
    efTypingFormatFromSelection = 35, // the typing format is the selection's, at both sides of the caret
    efKeepTypingFormat = 36, // the typing format is not computed from the caret position again
    efKeyboardFollow = 37,
    efNoCaretShapeRebuild = 38,
    efNoScrollToCaret = 39,
    efSingleTypingUndo = 40, // the last undo or redo was one typing step: scroll in the typing manner
    efNoFurtherScroll = 41,
    efUndoRunning = 43,
    efUndoRedoRunning = 44,
    efUndoThroughLink = 45,
    efPastingPlainText = 46, // plain text from the clipboard is being pasted
    efInsertLanguageStored = 47, // inserted text takes the stored insertion language
    efKeepTypingLanguage = 48, // inserted text keeps the language of the typing format
    efOvertypeMultiSelection = 49,
    efChangedSinceSafeguard = 76,
    efCallerKeepsMarks = 80, // the insertion routine leaves detaching and re-attaching marks to its caller
    efMarksSavedByCaller = 81, // the deletion routine leaves the marks to its caller
    efWholeStoryDeleted = 82, // the caller deletes the whole story that holds the caret
    efReplaceLeavesMarks = 83, // the replace routines neither save nor restore marks
    efKeepLinkOverReplaced = 84, // a hyperlink exactly covering a replaced range stays
    efTypingLinkText = 85, // the display text of a hyperlink is being typed
    efHeaderFooterCreation = 86, // new header and footer content goes into the header story
    efInsertingParagraphs = 87, // the content being inserted holds paragraph ends
    efKeepMarkPositions = 88,
    efFormatsAsStored = 89, // character formats are read as stored, without the mark adjustments
    efMarksStale = 90,
    efRestoringHeaderFields = 93,
    efMarkEndsIncluded = 97, // a position at a mark's end counts as inside it
    efFastNavigationSetting = 99,
    efCommandMadeOperation = 109,
    efCompositionUpdate = 110, // an input-method composition repaints by itself
    efInteractiveEdit = 111, // content is inserted or deleted interactively (commands marked I)
    efCommandRunning = 112,
    efPostEditUpdate = 113,
    efKeepCaretAtSelection = 114,
    efScrollWithMargins = 115,
    efOperationMarked = 116,
    efCaretNeedsRecreation = 118,
    efRulersStale = 119,
    efRepaintsDeferred = 121,
    efClipBankInsertion = 123, // also: typing never overtypes
    efHeadingsChanged = 127,
    efFindSelectsHit = 128, // the find dialog selects a hit itself: the find state stays
    efTypingFormatAtParEnd = 130, // also: a replacement leaves the typing format alone
    efListLabelSelection = 131,
    efBuildingListLabelSelection = 132,
    efReplaceKeepsParFormats = 133, // replacing carries each replaced paragraph's formats over
    efNoNoteReorder = 134, // the note stories are not brought into reference order
    efNotInteractive = 138, // also: no clean-up after a deletion
    efKeepStatusMessage = 140,
    efDeletingShapes = 141, // while text is deleted: a range of whole table cells empties the cells
    efDeleteTextRunning = 142,
    efNoTableAdjust = 144,
    efEditingTableStructure = 146, // cell and row end marks may be deleted
    efDraftWidthsValid = 149,
    efListsStale = 150,
    efRevealPanelCommand = 157,
    efSpotlightRecentre = 158,
    efInactivePaneStale = 161,
    efStylesStale = 163, // styles or section layout to refresh (collapsed ranges rebuilt)
    efFloatingShapesCached = 167,
};

} // namespace vel
