// What the Find/Replace panel decides apart from drawing: the documents its scope covers, the text
// it searches for, when its results are rebuilt while the user types, its caption, the lines of its
// results list (what each says, which part of a hit is the found text, where each link leads), which
// of its buttons are open, what its result links say and when they react, and the options its own
// Find Next and Replace All run with. The panel shows what this says.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

// The panel's scopes (the values of its scope box).
enum TQuickFindScope : int { qfsCurrent = 0, qfsProject = 1, qfsAll = 2 };

// A link of the results: a document's group folded or unfolded, a hit selected or replaced.
struct TQuickFindLink {
    enum Kind : uint8_t { None, Fold, Select, Replace };
    Kind What = None;
    int Doc = -1; // the document's index among the open documents
    int Hit = -1;
    friend bool operator==(const TQuickFindLink&, const TQuickFindLink&) = default;
};
std::string QuickFindLinkAddress(const TQuickFindLink& link);
// None for anything that is not a link the results make.
TQuickFindLink ParseQuickFindLink(std::string_view address);

// Where a result link leads: its document among the `open` ones and, for a hit's link, the hit's
// range; a null document and no range when it leads nowhere now (the document closed, the hits
// found again and fewer).
struct TQuickFindLinkTarget {
    TDoc* Doc = nullptr;
    std::optional<TTextRange> Hit;
};
TQuickFindLinkTarget QuickFindLinkTarget(const TQuickFindLink& link, const std::vector<TDoc*>& open);

// The hit count as the caption shows it: digits grouped by thousands with a blank.
std::string GroupedHitCount(int64_t hits);

// One line of the results list, as plain text and links; the panel only gives each kind its look.
struct TQuickFindResultRow {
    enum Kind : uint8_t {
        Message, // Text alone: nothing to search for, no matches, too many matches to list
        Group, // a document's header while the scope has several: the fold glyph Text as Link, the
               // document's name Title emphasised and its hit count Number
        Note, // Title emphasised, Text after it
        Hit, // Number, "." and a no-break space, then the snippet as Link: Before, Found emphasised,
             // After; with "More" a Replace link too. Shaded lines (the first, third ...) take the
             // panel's shade
    };
    Kind What = Message;
    std::u16string Title;
    std::u16string Text;
    std::u16string Before;
    std::u16string Found;
    std::u16string After;
    int64_t Number = 0;
    bool Shaded = false;
    TQuickFindLink Link;
    // None without "More".
    TQuickFindLink ReplaceLink;
};

// The three parts of a context snippet (QuickFind.h), each as one line of text.
struct TSnippetParts {
    std::u16string Before;
    std::u16string Found;
    std::u16string After;
};
TSnippetParts SplitSnippet(std::u16string_view snippet);

class TQuickFindPanelModel {
public:
    // Results are rebuilt at most this often while the user types.
    static constexpr uint64_t kRebuildMs = 1000;
    // The moving dots of a running search change this often.
    static constexpr uint64_t kDotsMs = 300;

    int Scope = qfsCurrent;
    // The replacement box, its links and Replace All show ("More").
    bool More = false;
    // The find and replace window is open: the panel is closed to input and says why.
    bool Notice = false;

    // "Search selected documents" is offered while an open project has more than one document.
    static bool ProjectScopeOffered(bool project, size_t openDocs);
    // A project scope no longer offered falls back to the current document; true when it did.
    bool SyncScope(bool projectOffered);
    // The documents the scope covers, in the order of the open documents. The project's documents
    // are the open ones; without a project the scope searches the current document.
    std::vector<TDoc*> ScopeDocs(const std::vector<TDoc*>& open, TDoc* active, bool projectOffered) const;

    // What the search box's text searches for: a typed tab is the tab code "^t".
    static std::u16string SearchText(std::u16string_view boxText);
    // The user changed the search at `now` (ms): links wait and results are rebuilt at most once a
    // second until the search is complete.
    void Edited(uint64_t now) { lastEdit_ = now; }
    // The search started again: its complete results are still to be shown.
    void Restarted() { builtComplete_ = false; }
    // The results are to be rebuilt at the next chance: all of them (a group folded), or with the
    // same search's results in another form ("More" changed) once no change is pending.
    void Invalidate()
    {
        builtComplete_ = false;
        lastBuild_ = 0;
    }
    void RebuildSoon() { lastBuild_ = 0; }
    bool EditPending() const { return lastEdit_ != 0; }

    // Whether the results are rebuilt now: a finished search shows at once; while the user types
    // or the search runs, at most once a second.
    bool RebuildDue(uint64_t now, bool complete) const;
    // The results were rebuilt at `now`; a complete search's ends the pending change.
    void Built(uint64_t now, bool complete, bool searching);

    // The caption over the results. `searching`: a search text is set.
    static std::string Caption(bool searching, int64_t hits, bool complete, uint64_t now);
    // "Select All" wants a document with 1 to 32,767 hits; "Replace All" a complete search with hits.
    bool SelectAllEnabled(const std::vector<int64_t>& hitsPerDoc) const;
    bool ReplaceAllEnabled(bool complete, int64_t hits) const;
    // Result links select or replace only once the search is complete and no change is pending.
    bool LinksReact(bool complete) const { return complete && !EditPending(); }

    // The options of the panel's own Find Next and Replace All: always forward.
    static uint8_t SearchOptions(uint8_t windowOptions);

    // The results list of a search whose documents are all searched (`searching`: a search text is
    // set; without one the list asks for it). Per document of the scope, in its order: a group
    // header when the scope is not the current document alone (a folded group shows nothing more),
    // a note of the collapsed parts the search passed over, then one line per hit, or "Too many
    // matches." past the selection cap; "No matches." when no document has a hit. Links name a
    // document by its index among the `open` ones. Makes the snippets still missing.
    std::vector<TQuickFindResultRow> ResultRows(
        const std::vector<TDoc*>& scoped, const std::vector<TDoc*>& open, bool searching) const;

private:
    uint64_t lastEdit_ = 0; // 0: no change pending
    uint64_t lastBuild_ = 0;
    bool builtComplete_ = false;
};

} // namespace vel
