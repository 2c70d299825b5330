// Find Next, Replace, Find All and Replace All: the search session that the find window, the menu
// commands and the command line tool drive. It compiles the texts, decides the scope (selection or
// document), runs the search loop over the document, asks whether to go on at the other end, selects
// or replaces the occurrences, and keeps the per-document state that ties one search to the next.
//
// Every change goes through the editing engine inside one undoable "Find/Replace" operation per pass:
// a Replace All that wraps around adds a second operation chained to the first, so one Undo takes all
// of it back, and a Replace All that replaced nothing adds none.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/TextPos.h"
#include "find/SearchMatcher.h"
#include "find/SearchPattern.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

// The operation kind of every find and replace change ("Find/Replace").
inline constexpr uint8_t kFindReplaceOperationKind = 23;
// Find All selects at most this many ranges.
inline constexpr int32_t kFindAllCap = 32767;

// What the search keeps on each document between commands (one of the document's extensions).
class TDocFindState {
public:
    uint8_t ScopeMode = 0; // 0 the document, 1 the selection, 2 the rest after the selection
    std::vector<TTextRange> Scope;
    bool LastSearchFound = false;
    TTextRange LastMatchRange {};
    bool FindStartSet = false;
    TTextPos FindStart {};
    // The caret the last command left; a caret moved by the user since starts a new run of searches.
    TTextPos CaretAfterSearch {};
};
TDocFindState& DocFindState(TDoc& doc);
void ResetFindStartPosition(TDoc& doc);
void RecordFindStartPosition(TDoc& doc);

// What the session asks of the user and tells them (the window implements it; tests and the command
// line tool answer without asking).
class IFindUi {
public:
    virtual ~IFindUi() = default;
    // A Yes/No question; `messageId` names it among the optional messages whose answer may be kept.
    virtual bool Confirm(const std::string& text, int messageId) = 0;
    virtual void Inform(const std::string& text) = 0;
    // A long search begins or ends: the program watches for Escape meanwhile.
    virtual void BeginLongWork() { }
    virtual void EndLongWork() { }
    // Lets the window repaint (called at most once a second during a search); true once Escape was
    // pressed.
    virtual bool PollStop() { return false; }
    virtual void ShowProgress(const std::string& /*text*/, int /*percent*/) { }
    virtual void HideProgress() { }
    // The scope chosen with the window's radio buttons: -1 none offered, 0 whole document, 1 selection.
    virtual int ScopeChoice() { return -1; }
    // The clipboard's plain text ("^c" in a replacement).
    virtual std::u16string ClipboardText() { return {}; }
};

// The texts the session shows.
namespace findtext {
inline constexpr const char* kNoMoreInstances = "No (other) instance of the search item could be found.";
inline constexpr const char* kReplacedCount = "Search complete. Replaced %d occurrence(s).";
inline constexpr const char* kFoundCount = "Search complete. Velmoria found and selected %d occurrence(s).";
inline constexpr const char* kTooMany
    = "Velmoria found too many items. They cannot all be selected together.\n"
      "Only the first %d items were actually selected.";
inline constexpr const char* kSearching = "Searching... Press Esc to cancel.";
inline constexpr const char* kNoteEnd = "This operation is not possible when the selection includes the last "
                                        "paragraph mark of a footnote/endnote.";
inline constexpr const char* kStoryEnd = "The selected paragraph end marks cannot be replaced.";
inline constexpr const char* kFindInvalid = "The \"Find what\" pattern is invalid.";
inline constexpr const char* kReplaceInvalid = "The \"Replace with\" pattern is invalid.";
inline constexpr const char* kSpecifyText = "Please specify text to find.";
inline constexpr const char* kSpecifyTextMore
    = "Please either specify text to find, or check \"Format\" below the "
      "\"Find what\" box and specify a format pattern to search for.";
inline constexpr const char* kSpecifyTextFormat
    = "Please either specify text to find, or use the buttons below the "
      "\"Find what\" box to specify a format pattern to search for.";
} // namespace findtext

enum TFindAction : uint8_t { faFindNext = 0, faReplace = 1, faRepeat = 2, faReplaceAll = 3, faNone = 4 };

class TFindSession {
public:
    TFindSession();

    // --- What the window holds ---
    std::u16string FindText;
    std::u16string ReplaceText;
    uint8_t Options = 0; // TFindOption bits
    bool ShowMore = false;
    bool FindFormatChecked = false;
    bool ReplaceFormatChecked = false;
    TFindFormat FindFormat;
    TFindFormat ReplaceFormat;
    uint8_t LastAction = faNone;
    bool UsedForReplace = false;
    bool WindowUsed = false;
    int32_t QuestionCount = 0;
    // A browse command runs: no question at the end, no return to the find start, no report.
    bool Browsing = false;

    void SetUi(IFindUi* ui) { ui_ = ui; }
    IFindUi* Ui() const { return ui_; }

    // --- Compiling (reports through the interface unless quiet) ---
    bool CompileFindPattern(bool quiet);
    bool CompileReplacePattern(bool quiet);
    const TToken& FindPattern() const { return findPattern_; }
    bool FormatOnly() const { return ctx_.FormatOnly; }

    // --- The four commands ---
    bool FindNext(TDoc& doc);
    void Replace(TDoc& doc, bool noFindNext);
    // False when Escape stopped it; `count` receives the occurrences found or replaced.
    bool FindOrReplaceAll(TDoc& doc, bool replace, bool quiet, int32_t& count);
    bool Stopped() const { return stopped_; }

    // --- Searching without changing the selection (the command line tool, tests) ---
    // The next occurrence from `from` in the session's direction within the whole editable text.
    bool FindFrom(TDoc& doc, const TTextPos& from, TTextRange& found);

    // The message a replace refusal shows, or null when the range may be replaced.
    const char* ReplaceRefusal(TDoc& doc, const TTextRange& found) const;

private:
    // Escape is watched from the start of a search to its end, whichever way the search ends.
    class TLongWork {
    public:
        explicit TLongWork(IFindUi* ui);
        ~TLongWork();
        TLongWork(const TLongWork&) = delete;
        TLongWork& operator=(const TLongWork&) = delete;

    private:
        IFindUi* ui_;
    };

    TMatchSettings MakeSettings(TDoc& doc, bool backward, const TTextPos& limit);
    bool Search(
        TDoc& doc, TMatcher& matcher, TTextPos start, bool backward, TTextRange& found, TMatch& match);
    // Replaces one occurrence inside the open operation; answers the new range.
    TTextRange ReplaceHit(TDoc& doc, TMatcher& matcher, const TMatch& match, const TTextRange& found);
    int DecideSelectionScope(TDoc& doc);
    void ApplySearchScope(TDoc& doc);
    bool AskToContinueSearch(TDoc& doc);
    void ReturnToFindStart(TDoc& doc);
    void SelectHit(TDoc& doc, const TTextRange& range);
    void UpdateEditableScope(TDoc& doc);
    bool PollStop();
    bool Begin(TDoc& doc, bool replacing);
    void End(TDoc& doc);
    void Inform(const std::string& text);
    void ShowCount(const char* text, int32_t count);

    TToken findPattern_;
    TToken replacePattern_;
    TPatternContext ctx_;
    IFindUi* ui_ = nullptr;
    bool stopped_ = false;
    int64_t lastPoll_ = 0;
};

// The program's one session (the find window and the menu commands share it).
TFindSession& FindSession();

// Adds a text to the top of a history list: an equal entry goes first (compared with case only when
// `exact`), and the list is cut to `limit` entries.
void AddToHistory(std::vector<std::u16string>& history, const std::u16string& text, bool exact, size_t limit);

// The texts of the range turned back into what a user would type in a find box.
std::u16string RangeAsPatternText(TDoc& doc, const TTextRange& range, bool wildcards);
// What opening the find tools puts into the search box: a single selected range within one paragraph,
// of at most 1024 characters, as pattern text; empty otherwise (the box keeps its text).
std::u16string SelectionAsSearchText(TDoc& doc, bool wildcards);

} // namespace vel
