// The neighbouring subsystems as the editing engine reaches them: the shell's bars and state markers,
// the spellchecker, the find panel and the document windows, reached as engine services.
#pragma once

namespace vel {

class TDoc;

// The toolbars, command bars and status bar are out of date (served by the idle handler).
void RequestBarRefresh();
// The bars are brought up to date now.
void UpdateBarsNow();
// A byte of the program-wide state markers that the shell's idle handler reads.
void SetStateMarker(int marker);
void RestartSpellcheck(TDoc& doc);
// Ends the highlighting of the other occurrences of the selected word.
void CancelSameWordHighlight(TDoc& doc);
// Brings the document's window to the front.
void ActivateDocWindow(TDoc& doc);

// State markers the editing engine sets.
inline constexpr int kMarkerSectionsChanged = 6;
inline constexpr int kMarkerSelectionChanged = 10;
inline constexpr int kMarkerRearrangeWindows = 22;

} // namespace vel
