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
    efOvertypeMultiSelection = 49,
    efChangedSinceSafeguard = 76,
    efKeepMarkPositions = 88,
    efFormatsAsStored = 89, // character formats are read as stored, without the mark adjustments
    efMarksStale = 90,
    efRestoringHeaderFields = 93,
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
    efClipBankInsertion = 123,
    efHeadingsChanged = 127,
    efFindSelectsHit = 128, // the find dialog selects a hit itself: the find state stays
    efTypingFormatAtParEnd = 130,
    efListLabelSelection = 131,
    efBuildingListLabelSelection = 132,
    efNotInteractive = 138,
    efKeepStatusMessage = 140,
    efDeletingShapes = 141,
    efNoTableAdjust = 144,
    efDraftWidthsValid = 149,
    efListsStale = 150,
    efRevealPanelCommand = 157,
    efSpotlightRecentre = 158,
    efInactivePaneStale = 161,
    efStylesStale = 163, // styles or section layout to refresh (collapsed ranges rebuilt)
    efFloatingShapesCached = 167,
};

} // namespace vel
