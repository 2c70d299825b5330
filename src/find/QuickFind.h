// Quick find: the Find/Replace panel searches every document in its scope as the user types, in
// short slices that the main window's timer runs, so a keystroke never waits for a search. Each
// document keeps its own hits, whole matches and context snippets until the search text changes or
// the document is edited.
#pragma once

#include "document/model/TextPos.h"
#include "find/FindReplace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// More hits than this cannot be selected together; the results then read "Too many matches.".
inline constexpr int32_t kQuickFindSelectCap = 32767;
// Each slice of the background search ends after about this long (looked at between paragraphs), so
// a keystroke in the panel never waits long for the search.
inline constexpr int64_t kQuickFindSliceMs = 20;
// Context on each side of a hit (and the hit itself) is cut to about this many characters.
inline constexpr int32_t kSnippetPartChars = 32;

namespace quickfindtext {
inline constexpr const char* kTooMany = "Too many matches.";
inline constexpr const char* kNoMatches = "No matches.";
inline constexpr const char* kWindowShown
    = "This tool is unavailable because the \"Find/Replace\" dialog is displaying.";
inline constexpr const char* kReplaceLink = "Replace";
inline constexpr const char* kNoteLead = "Note:";
inline constexpr const char* kOmittedParts = " The search has omitted the collapsed document parts (%d).";
} // namespace quickfindtext

// Snippet markers: the found text stands between two form feeds, the context before and after it
// each between two U+000F characters.
inline constexpr char16_t kSnippetHitMark = u'\f';
inline constexpr char16_t kSnippetContextMark = u'\x0F';

// What the quick find keeps on each document (one of its extensions).
struct TQuickFindDocState {
    // The search these hits belong to (text and options); another search starts afresh.
    std::u16string Key;
    bool Started = false;
    // The paragraph where the next slice begins; -1 once the whole text was searched.
    int32_t Resume = -1;
    std::vector<TTextRange> Hits;
    std::vector<TTextRange> Matches;
    // Made by BuildPanelSnippets, one per hit.
    std::vector<std::u16string> Snippets;
    // Paragraphs hidden under collapsed headings that the search passed over.
    int32_t OmittedParts = 0;
    // The document's group is folded in the results (several documents in scope).
    bool Folded = false;
    // The hits shown are those of the document's text as it is (an edit clears this).
    bool Current = false;
};
TQuickFindDocState& QuickFindState(TDoc& doc);
// Drops the document's hits and highlights; the next slice starts its search again.
void ClearQuickFind(TDoc& doc);

// A search key from the session's text, options and format criteria.
std::u16string QuickFindKey(const TFindSession& session);

// One slice of the document's background search with the session's compiled find pattern: searches
// from the resume paragraph until `budgetMs` passed (looked at only between paragraphs) or the text
// ended. The hits become the document's find highlights. True when the document's search is complete.
bool CollectPanelHits(TDoc& doc, TFindSession& session, int64_t budgetMs);
bool QuickFindComplete(TDoc& doc);

// The snippets of the hits found so far that have none yet (none when there are too many to list).
// They are made when the results are shown rather than during the search: the search slices then
// allocate almost nothing.
void BuildPanelSnippets(TDoc& doc);
// The context snippet of a hit (see the markers above).
std::u16string BuildSnippet(TDoc& doc, const TTextRange& hit);
// Shortens one part of a snippet at a word boundary; `keepEnd` keeps the part's end (the context
// before a hit) and puts " ... " in front, otherwise the start stays and " ... " goes behind.
std::u16string ShortenSnippetPart(const std::u16string& text, bool keepEnd);

// Select All: the document's hits become the selection; none, or more than the cap, clears it.
// Answers the number of ranges selected.
int32_t SelectQuickFindHits(TDoc& doc);
// One hit becomes the selection with the caret at its start and is scrolled into view.
bool SelectQuickFindHit(TDoc& doc, int32_t index);

} // namespace vel
