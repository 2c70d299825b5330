/*
 * Runs the spellcheck that stops at each finding and asks the user what to do.
 * RunInteractiveSpellcheck splits the text into ranges and hands them to one TCheckRun, whose
 * CheckRange walks the words, CheckWordAt judges them, AskUser shows the dialog and Replace edits
 * the document. The dialog side comes back through LookUpSuggestions and SpellDialogButtonClick,
 * which returns the same result codes that AskUser acts on. A closed dialog travels up as false
 * through those calls and ends the run. Shared between the two sides are the run flags, the
 * registered dialog interface and the checkers' Change All lists, which are cleared when a run
 * ends.
 */
#include "editing/spelling/InteractiveCheck.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/interfaces/ShellServices.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/model/CharFormat.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/Executor.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/marks/MarkList.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <unicode/uchar.h>

namespace vel {

namespace {

// Null until SetSpellingUi is called. AskUser treats a missing interface as a closed dialog, so a
// run without one ends at its first finding.
ISpellingUi* gUi = nullptr;

// The optional messages of the check.
constexpr int kMsgRemainderOfDocument = 10;
// The header variants have numbers of their own, so an answer for the body and one for a header
// are kept apart.
constexpr int kMsgRemainderOfHeader = 23;
constexpr int kMsgHeadersAndFooters = 24;
constexpr int kMsgOtherHeadersAndFooters = 25;
constexpr int kMsgCheckComplete = 39;
// ReportNoChecker both shows the offer under this number and reads the remembered answer back with
// it, so the two uses must agree.
constexpr int kMsgOfferDownload = 40;

constexpr const char* kTextUncodedSkipped
    = "\r\rCaution! All text fragments with no specific language coding have been skipped over by the "
      "spellchecker.\rIf you wish Velmoria to check over such uncoded fragments of text, please select "
      "them first, then apply the appropriate language coding to them.\rLaunch spellchecking again.";

// Decides where CheckRange may begin and end a word. Tab and the other control characters below 10
// count as stops, and so does the no-break space; punctuation does not, since the word itself is
// found by WordAt.
bool IsTextStop(char16_t c)
{
    return c < 10 || c == u' ' || c == 0xA0 || c == 13 || c == 11 || c == 12;
}

// Lowers each UTF-16 unit by itself, so the length never changes and surrogates pass through as
// they are. It serves the doubled-word comparison, where "The the" must match.
std::u16string InteractiveCheckLower(std::u16string_view w)
{
    std::u16string out(w);
    for (char16_t& c : out)
        c = char16_t(u_tolower(c));
    return out;
}

// Returns a copy with the same offsets as the paragraph. It does not follow edits, so CheckRange
// reads it again once a replacement has changed the length.
std::u16string InteractiveCheckParText(const TPar& par)
{
    TParText chars(par);
    return std::u16string(chars.Data(), size_t(par.CharCount));
}

// Tells list numbering typed by hand from real words, so that the dialog does not stop at it. The
// word must be followed by ")" or ".".
bool InteractiveCheckIsListMarkerWord(const std::u16string& text, int32_t start, int32_t end)
{
    if (size_t(end) >= text.size() || (text[size_t(end)] != u')' && text[size_t(end)] != u'.'))
        return false;
    for (int32_t i = start - 1; i >= 0; --i)
        if (text[size_t(i)] != u' ' && text[size_t(i)] != u'\t')
            return text[size_t(i)] == 11;
    // Reached when only blanks stand between the paragraph's start and the word. With "a) milk"
    // the word has one character and counts as a marker; with "12. milk" it is all digits and
    // counts too.
    const std::u16string_view w(text.data() + start, size_t(end - start));
    return w.size() == 1 || RomanToInt(w) > 0
        || std::all_of(w.begin(), w.end(), [](char16_t c) { return u_isdigit(c); });
}

// One interactive run over a list of ranges.
class TCheckRun {
public:
    // Notes the newest undo operation before the run changes anything; Replace measures from it
    // which operations belong to this run.
    explicit TCheckRun(TDoc& doc)
        : doc_(doc)
        , manager_(SpellcheckManager())
        , firstOperation_(LastOperationId(doc))
    {
    }

    // Checks a range word by word; false when the user closed the dialog.
    bool CheckRange(TTextRange& range);

    int changes = 0;
    // Words handed to CheckWordAt, including those that are then skipped for want of a language or
    // a checker.
    int words = 0;
    // The part of `words` without a language. When both counts are equal at the end, nothing could
    // be checked and the user is asked for a language.
    int uncoded = 0;
    // Set by AskUser alone. It lets the caller tell a closed dialog from a run that reached its
    // end.
    bool cancelled = false;
    int64_t checkedPars = 0; // paragraphs the run went through: the progress display's position

private:
    // Returns false only when AskUser does; skipped, correct, ignored and replaced words all
    // return true.
    bool CheckWordAt(int32_t par, const std::u16string& text, const TSpellWord& w, TTextRange& range);
    // Shows the dialog; returns false when the run ends. A change shifts `range` for the new length.
    bool AskUser(TSpellDialogFinding& finding, int32_t par, int32_t start, int32_t length, TTextRange& range);
    void Replace(int32_t par, int32_t start, int32_t length, std::u16string_view text, TTextRange& range);
    // Tells once per language that no checker serves it and offers its download; true when one was
    // installed.
    bool ReportNoChecker(int32_t language);

    TDoc& doc_;
    TSpellcheckManager& manager_;
    int32_t firstOperation_;
    // Languages already reported as lacking a checker. It lives as long as the run, so a new run
    // reports them again.
    std::set<int32_t> reported_;
    // The last word that passed the check, with its place below; the next word is compared with it
    // to find doubled words.
    std::u16string previous_;
    // An end of -1 means there is no word to compare with. It is reset at a new paragraph and
    // after every finding or replacement, because the offsets would no longer fit or the pair has
    // been dealt with.
    int32_t previousPar_ = -1, previousStart = -1, previousEnd_ = -1;
};

void TCheckRun::Replace(
    int32_t par, int32_t start, int32_t length, std::u16string_view text, TTextRange& range)
{
    // ReplaceSelectionForSpelling takes its target from the selection, so the span must be
    // selected first.
    SetSelection(doc_, par, start, par, start + length, 0);
    ReplaceSelectionForSpelling(doc_, text);
    // The run's first change has none of its own operations before it and stays unflagged; from
    // the second on, the newest operation is flagged as chained.
    if (OperationsSince(doc_, firstOperation_) > 1)
        if (TOperation* op = OperationAtUndoIndex(doc_))
            op->Flags |= ofChained;
    // Replacing 7 characters by 3 gives -4, so a range that ended at offset 20 of this paragraph
    // now ends at 16. Offsets count within a paragraph, so an end in a later paragraph needs no
    // shift.
    const int32_t delta = int32_t(text.size()) - length;
    if (range.End.Par == par && range.End.Offset >= start + length)
        range.End.Offset += delta;
    ++changes;
}

bool TCheckRun::ReportNoChecker(int32_t language)
{
    // The insertion fails for a language already in the set, so its later words are passed over in
    // silence. The language counts as reported even if the download is then declined or fails.
    if (!reported_.insert(language).second)
        return false;
    const bool downloadable = DictionaryDownloadIndex(language) >= 0;
    const bool refused = MessageBoxes().RememberedAnswer(kMsgOfferDownload) == mrNo;
    // When there is nothing to download, or the user's remembered answer is No, a plain warning
    // replaces the question.
    if (!downloadable || refused) {
        ShowWarningBoxFmt("No spellchecker is installed for language %s.", GetLanguageName(language));
        return false;
    }
    if (DictionaryDownloadBusy())
        return false;
    if (ShowOptionalMessageBox(
            FormatText("The proofing module for language %s is unavailable or not completely "
                       "installed.\r\rWould you like to download and install it now?",
                GetLanguageName(language)),
            TMessageKind::Confirm, kMsgOfferDownload)
        != mrYes)
        return false;
    CancelDictionaryDownload(language);
    QueueDictionaryDownload(language);
    // True makes CheckWordAt look for the checker once more, so the word that led to the download
    // is still checked.
    return DownloadQueuedDictionary(true);
}

bool TCheckRun::AskUser(
    TSpellDialogFinding& finding, int32_t par, int32_t start, int32_t length, TTextRange& range)
{
    // Selecting and scrolling come before the dialog, so that the user sees the word in its
    // context while deciding.
    SetSelection(doc_, par, start, par, start + length, 0);
    ScrollToCaret(doc_, 0);
    finding.OneWord = (SpellRunFlags() & srfOneWord) != 0;
    // Handed to the dialog by reference: it goes in as the proposed text and comes back as the
    // text to insert.
    std::u16string replacement = finding.Replacement;
    const int result = gUi ? gUi->ShowSpellingDialog(finding, replacement) : sdrCancel;
    if (result == sdrCancel) {
        cancelled = true;
        return false;
    }
    // Any other result, such as Ignore, leaves the text alone and lets the run go on.
    if (result == sdrReplace)
        Replace(par, start, length, replacement, range);
    return true;
}

bool TCheckRun::CheckWordAt(int32_t par, const std::u16string& text, const TSpellWord& w, TTextRange& range)
{
    const int32_t end = w.Start + w.Length;
    ++words;
    TSpellchecker* checker = nullptr;
    // A word without a language is counted and then skipped through the null checker; neither a
    // forced language nor a download is considered for it.
    if (w.Language == kLanguageNone) {
        ++uncoded;
    } else {
        checker = manager_.ForcedLanguage() ? manager_.FindSpellchecker(manager_.ForcedLanguage())
                                            : manager_.FindSpellchecker(w.Language);
        if (!checker) {
            // The word is selected before the message appears, so the user can see which text has
            // the unserved language.
            SetSelection(doc_, par, w.Start, par, end, 0);
            if (ReportNoChecker(w.Language))
                checker = manager_.FindSpellchecker(w.Language);
        }
    }
    // The previous word is kept here. It cannot pair with a later one across this word, because
    // the gap between them would no longer be spaces only.
    if (!checker)
        return true;
    // The checker sees the word without its optional hyphens, so its length can differ from
    // w.Length. Positions in the document must be taken from w.
    const std::u16string word
        = WithoutOptionalHyphens(std::u16string_view(text).substr(size_t(w.Start), size_t(w.Length)));
    if (word.empty() || InteractiveCheckIsListMarkerWord(text, w.Start, end))
        return true;
    TSpellDialogFinding finding;
    finding.Checker = checker;
    finding.Language = w.Language;
    // No suggestions are asked for in this pass. A misspelt word is marked as pending instead, and
    // LookUpSuggestions fetches them when they are wanted.
    const TSpellResult r = checker->CheckWord(word, false, nullptr, w.Language);
    // The user chose Change All for this word earlier in the run, so it is replaced without a
    // dialog.
    if (r == srChangeAll) {
        const std::optional<std::u16string> to = checker->ChangeAllReplacement(word);
        Replace(par, w.Start, w.Length, to ? *to : std::u16string(), range);
        previousEnd_ = -1;
        return true;
    }
    if (r == srMisspelt) {
        finding.Word = word;
        finding.SuggestionsPending = true;
        previousEnd_ = -1;
        return AskUser(finding, par, w.Start, w.Length, range);
    }
    // A doubled word: the same word just before, separated by spaces only.
    const bool doubled = (manager_.Options() & scDoubledWords) && previousPar_ == par && previousEnd_ >= 0
        && InteractiveCheckLower(previous_) == InteractiveCheckLower(word)
        && !std::all_of(word.begin(), word.end(), [](char16_t c) { return u_isdigit(c); })
        && std::all_of(
            text.begin() + previousEnd_, text.begin() + w.Start, [](char16_t c) { return c == u' '; });
    // The finding covers both words and the spaces between. With "the" at 4 to 7 and again at 8 to
    // 11, the span is 4 to 11 and its 7 characters are replaced by 3.
    if (doubled) {
        finding.Word = WithoutOptionalHyphens(
            std::u16string_view(text).substr(size_t(previousStart), size_t(end - previousStart)));
        finding.Doubled = true;
        // Change All for a doubled word is stored under the whole pair, spaces included, so the
        // same words with two spaces between them are a different entry.
        if (checker->ChangeAllReplacement(finding.Word)) {
            Replace(
                par, previousStart, end - previousStart, *checker->ChangeAllReplacement(finding.Word), range);
            previousEnd_ = -1;
            return true;
        }
        // A single copy of the first word is the proposal. The suggestions are complete with it,
        // so SuggestionsPending stays false and no lookup follows.
        finding.Replacement = previous_;
        finding.Suggestions.assign(1, previous_);
        const int32_t pairStart = previousStart;
        previousEnd_ = -1;
        return AskUser(finding, par, pairStart, end - pairStart, range);
    }
    // Only a word that is neither misspelt nor doubled gets here and becomes the one the next word
    // is compared with.
    previous_ = word;
    previousPar_ = par;
    previousStart = w.Start;
    previousEnd_ = end;
    return true;
}

bool TCheckRun::CheckRange(TTextRange& range)
{
    // range.End is read afresh on each pass because Replace may move it.
    for (int32_t p = range.Start.Par; p <= range.End.Par && size_t(p) < doc_.Pars.size(); ++p) {
        ProgressRelay().Step(++checkedPars);
        int32_t pos = p == range.Start.Par ? range.Start.Offset : 0;
        std::u16string text = InteractiveCheckParText(*doc_.Pars[size_t(p)]);
        // A start inside a word goes back to the word's first character: with the caret after
        // "hel" in "hello", the check begins at the "h" and not with "lo".
        while (pos > 0 && !IsTextStop(text[size_t(pos - 1)]))
            --pos;
        // Words in different paragraphs are not compared, so a word ending one paragraph and
        // starting the next is no doubled word.
        previousEnd_ = -1;
        for (;;) {
            // Worked out again for every word, since a replacement may have changed both the text
            // and the range's end.
            int32_t to = p == range.End.Par ? std::min<int32_t>(range.End.Offset, int32_t(text.size()))
                                            : int32_t(text.size());
            // An end inside a word takes in the whole word; an end at a word's start stays.
            while (to > 0 && to < int32_t(text.size()) && !IsTextStop(text[size_t(to - 1)])
                && !IsTextStop(text[size_t(to)]))
                ++to;
            if (pos >= to)
                break;
            if (IsTextStop(text[size_t(pos)])) {
                ++pos;
                continue;
            }
            const TSpellWord w = manager_.WordAt(doc_, { p, pos, 0, 0 });
            if (w.Length == 0) {
                ++pos;
                continue;
            }
            // A word that began before this position, or an address, is stepped over whole. Taking
            // at least pos + 1 guarantees progress, without which the loop could hang.
            if (w.Start < pos || w.Address) {
                pos = std::max(pos + 1, w.Start + w.Length);
                continue;
            }
            const int32_t before = doc_.Pars[size_t(p)]->CharCount;
            if (!CheckWordAt(p, text, w, range))
                return false;
            // A replacement changed the paragraph: go on after the new text.
            const int32_t after = doc_.Pars[size_t(p)]->CharCount;
            // Only the net change in length counts, which also fits a doubled pair replaced from
            // its first word. For the pair at 4 to 11 cut to 3 characters, w ends at 11, the
            // change is -4, and the walk goes on at 7.
            pos = w.Start + w.Length + (after - before);
            if (after != before) {
                text = InteractiveCheckParText(*doc_.Pars[size_t(p)]);
                previousEnd_ = -1;
            }
        }
    }
    return true;
}

// The selection as one range from its first to its last position.
TTextRange SelectionBounds(const TDoc& doc)
{
    // Several separate ranges become one span that includes the text between them. The first range
    // must exist, so the callers test HasSelection beforehand.
    const TCompoundFragment& ranges = *doc.Selection;
    TTextRange out = ranges[0];
    for (int32_t i = 1; i < ranges.Count(); ++i) {
        if (ComparePositions(ranges[i].Start, out.Start) < 0)
            out.Start = ranges[i].Start;
        if (ComparePositions(ranges[i].End, out.End) > 0)
            out.End = ranges[i].End;
    }
    return out;
}

// Tests the positions only: an empty or reversed range fails, while a range holding nothing but
// spaces passes.
bool RangeHasText(const TDoc& doc, const TTextRange& range)
{
    return ComparePositions(range.Start, range.End) < 0 && range.Start.Par >= 0
        && size_t(range.Start.Par) < doc.Pars.size();
}

void ApplyLanguage(TDoc& doc, int32_t language, bool selection)
{
    // Everything but the language stays unset, so the language is the only attribute this format
    // carries.
    TCharFormat format = UnsetCharFormat();
    format[csLanguage] = language;
    if (selection) {
        ExecuteCommand<dcFormatCharacters>(doc, { .Format = &format });
        return;
    }
    TTextRange whole;
    GetEditableTextRange(doc, whole);
    ExecuteCommand<dcFormatCharacters>(doc, { .Range = &whole, .Format = &format });
}

} // namespace

// Fills in the suggestions that CheckWordAt left out. The pending flag is cleared before the
// lookup, so a further call for the same finding does nothing.
void LookUpSuggestions(TSpellDialogFinding& finding)
{
    if (!finding.SuggestionsPending || !finding.Checker)
        return;
    finding.SuggestionsPending = false;
    finding.Checker->CheckWord(finding.Word, false, &finding.Suggestions, finding.Language);
    // A replacement that is already there is kept; otherwise the first suggestion becomes the
    // proposal.
    if (finding.Replacement.empty() && !finding.Suggestions.empty())
        finding.Replacement = finding.Suggestions.front();
}

// One set of flags for the whole program. The run reads the one-word flag and
// SpellDialogButtonClick adds the request for the whole document; neither clears them, which is
// left to the callers.
uint8_t& SpellRunFlags()
{
    static uint8_t flags = 0;
    return flags;
}

void SetSpellingUi(ISpellingUi* ui)
{
    gUi = ui;
}

// Makes sure there is a dictionary to add words to, creating one if the user agrees. False means
// there is still none, because the user declined or the creation failed.
bool EnsureUserLexicon(TSpellchecker& checker, int32_t language)
{
    if (!checker.UserLexicons().empty())
        return true;
    if (ShowMessageBoxFmt("No custom dictionary is currently available for this language (%s). Would you "
                          "like to create one?",
            GetLanguageName(language), TMessageKind::Confirm, mbYesNo)
        != mrYes)
        return false;
    std::string error;
    if (checker.AddLexiconFile(checker.NewUserLexiconName(), 2, error) < 0) {
        ShowMessageBoxFmt("The dictionary could not be created: %s", error, TMessageKind::Error, mbOK);
        return false;
    }
    return true;
}

void EditUserLexicon(TSpellchecker& checker, int index, const std::u16string& initialEntry)
{
    if (!gUi || index < 0 || size_t(index) >= checker.UserLexicons().size())
        return;
    const TSpellcheckLexicon& lexicon = *checker.UserLexicons()[size_t(index)];
    // The user edits a copy, so cancelling the list leaves the dictionary as it was.
    std::vector<std::u16string> words = lexicon.Words();
    if (!gUi->EditWordList(words, lexicon.FileName().filename().string(), initialEntry))
        return;
    std::string error;
    const bool saved = checker.SetUserLexiconWords(index, words, error);
    ReportDictionarySave(*checker.UserLexicons()[size_t(index)], saved, error);
    // Earlier verdicts may rest on words just added or removed, so they are all dropped.
    SpellcheckManager().InvalidateResults();
}

void ReportDictionarySave(const TSpellcheckLexicon& lexicon, bool saved, const std::string& error)
{
    // Files whose failure was already shown. A later successful save removes the file again, so a
    // new failure after that is reported once more.
    static std::set<std::filesystem::path> reported;
    if (saved) {
        reported.erase(lexicon.FileName());
        return;
    }
    // The empty error is tested first, so a failure without a text is not recorded and cannot
    // suppress a later one that has a message.
    if (error.empty() || !reported.insert(lexicon.FileName()).second)
        return;
    ShowMessageBoxFmt("The dictionary could not be saved: %s", error, TMessageKind::Error, mbOK);
}

namespace {
std::function<void(TDoc*, int32_t, std::u16string_view, std::u16string_view)>& ChangeAllAutocorrect()
{
    static std::function<void(TDoc*, int32_t, std::u16string_view, std::u16string_view)> hook;
    return hook;
}
} // namespace

// Sets what Change All calls besides the checker's own list. An empty function switches it off,
// since the call is made only when a hook is set.
void SetChangeAllAutocorrectHook(
    std::function<void(TDoc*, int32_t, std::u16string_view, std::u16string_view)> hook)
{
    ChangeAllAutocorrect() = std::move(hook);
}

// Carries out the dialog's button and returns what the dialog should do: a result that closes it,
// or kSpellDialogStaysOpen when the user has to correct something or goes on deciding.
int SpellDialogButtonClick(
    TDoc* doc, const TSpellDialogFinding& finding, int button, std::u16string& replacement, int lexicon)
{
    TSpellchecker* checker = finding.Checker;
    switch (button) {
    case sdbChange:
        return sdrReplace;
    case sdbChangeAll:
        // Change All has nothing to work on in a check of one word. If the user agrees, the flag
        // records the wish for a full check and the cancel result ends this one.
        if (finding.OneWord) {
            if (ShowMessageBox("This function requires spellchecking of the entire document.\r\rDo you want "
                               "Velmoria to start spellchecking the whole document?",
                    TMessageKind::Confirm, mbYesNo)
                != mrYes)
                return kSpellDialogStaysOpen;
            SpellRunFlags() |= srfWholeDocumentAsked;
            return sdrCancel;
        }
        if (ChangeAllAutocorrect())
            ChangeAllAutocorrect()(doc, finding.Language, finding.Word, replacement);
        if (checker) {
            // Keeps the low ten bits, so regional variants take the same path: 0x409 and 0x809
            // both give 9.
            const int32_t primary = finding.Language & 0x3FF;
            const std::u16string word = primary == 9 || primary == 12
                ? NormalizeWordForLexicon(finding.Word, finding.Language, false)
                : finding.Word;
            checker->AddChangeAll(word, replacement);
            // The word as found is stored as well when the normalized form differs, because
            // CheckWordAt asks the checker with the unnormalized word.
            if (word != finding.Word)
                checker->AddChangeAll(finding.Word, replacement);
        }
        return sdrReplace;
    case sdbIgnore:
        return sdrIgnore;
    case sdbIgnoreAll:
        if (checker)
            checker->IgnoreAll(finding.Word);
        return sdrIgnore;
    case sdbAddWord:
    case sdbAddReplacement: {
        const bool addReplacement = button == sdbAddReplacement;
        if (addReplacement && replacement.empty()) {
            ShowInfoBox("Please specify the word you want added to the dictionary.");
            return kSpellDialogStaysOpen;
        }
        // Must come before the index is used below: it ensures that at least one user dictionary
        // exists.
        if (!checker || !EnsureUserLexicon(*checker, finding.Language))
            return kSpellDialogStaysOpen;
        // An index out of range, such as -1 for no choice, falls back to the checker's current
        // dictionary.
        if (lexicon < 0 || size_t(lexicon) >= checker->UserLexicons().size())
            lexicon = checker->CurrentUserLexicon();
        std::string error;
        const bool added
            = checker->AddToUserLexicon(addReplacement ? replacement : finding.Word, lexicon, error);
        ReportDictionarySave(*checker->UserLexicons()[size_t(lexicon)], added, error);
        // A word that could not be added leaves the dialog open, and the current dictionary does
        // not change.
        if (!added)
            return kSpellDialogStaysOpen;
        checker->SetCurrentUserLexicon(lexicon);
        SpellcheckManager().InvalidateResults();
        // Adding the replacement also puts it into the text; adding the word itself leaves the
        // text as it is.
        return addReplacement ? sdrReplace : sdrIgnore;
    }
    case sdbEdit:
        if (checker)
            EditUserLexicon(*checker, lexicon < 0 ? checker->CurrentUserLexicon() : lexicon, finding.Word);
        return kSpellDialogStaysOpen;
    // An unknown button counts as closing the dialog and so ends the run.
    default:
        return sdrCancel;
    }
}

void ReplaceSelectionForSpelling(TDoc& doc, std::u16string_view text)
{
    if (!HasSelection(doc))
        return;
    // Taken as a copy before the command runs; the command gets these positions and not the live
    // selection.
    const TTextRange bounds = SelectionBounds(doc);
    TTextPos start = bounds.Start;
    TTextPos end = bounds.End;
    TMemory memory;
    // The length is in bytes: a text of 3 characters takes 6.
    memory.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcReplaceRangeWithText>(doc, { .Start = &start, .End = &end, .Text = &memory });
}

namespace {

// A header or footer the pages show, and the first page that shows it.
struct THeaderFooterVisit {
    TField* Mark;
    int32_t Page;
};

// The headers and then the footers the laid-out pages show, each once and only when it has text;
// the one being edited was checked with the body.
std::vector<THeaderFooterVisit> HeaderFooterVisits(TDoc& doc)
{
    // The pages must all be laid out first, or headers that first appear on later pages would be
    // missed.
    PaginateToEnd(doc);
    std::vector<THeaderFooterVisit> visits;
    std::set<const TField*> seen { doc.EditedHeaderFooter };
    for (const bool footer : { false, true })
        for (int32_t i = 0; i < PageCount(doc); ++i) {
            const TPage* page = PageAt(doc, i);
            TField* mark = page ? (footer ? page->FooterMark : page->HeaderMark) : nullptr;
            // The mark is recorded before its text is looked at, so an empty header shared by many
            // pages is examined only once.
            if (!mark || !seen.insert(mark).second)
                continue;
            const TTextRange range = MarkRange(doc, *mark);
            for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p)
                if (doc.ParAt(p)->CharCount > 1) {
                    // A paragraph with a single character holds only its end, so more than one is
                    // needed to count as text.
                    visits.push_back({ mark, i });
                    break;
                }
        }
    return visits;
}

// Checks each header and footer where the user edits it: entered on its page, so the word the dialog
// asks about is shown in place and a change is an edit of that header. The body's caret (or the
// header the user was editing) comes back at the end; a closed dialog leaves the user where it was.
bool CheckHeadersAndFooters(TDoc& doc, TCheckRun& run, const std::vector<THeaderFooterVisit>& visits)
{
    // Remembered now because the loop leaves and enters headers and overwrites both fields.
    TField* const current = doc.EditedHeaderFooter;
    const int32_t currentPage = doc.EditedHeaderFooterPage;
    // Only outside a header is the current caret the body's; inside one, saving it here would
    // overwrite the body's position with one in the header.
    if (!current)
        doc.SavedCaret = doc.Caret;
    if (doc.ViewMode != TViewMode::PrintLayout)
        SetViewMode(doc, TViewMode::PrintLayout);
    for (const THeaderFooterVisit& visit : visits) {
        LeaveHeaderFooter(doc);
        EditHeaderFooter(doc, visit.Mark, visit.Page);
        // The header could not be entered, so it is skipped and the others are still checked.
        if (doc.EditedHeaderFooter != visit.Mark)
            continue;
        TTextRange range = MarkRange(doc, *visit.Mark);
        if (!run.CheckRange(range))
            return false;
    }
    LeaveHeaderFooter(doc);
    if (current)
        EditHeaderFooter(doc, current, currentPage);
    return true;
}

} // namespace

void RunInteractiveSpellcheck(TDoc& doc)
{
    TDocSpelling& state = DocSpelling(doc);
    // A run is already under way for this document; a second would move its selection and change
    // text under it.
    if (state.RunInProgress)
        return;
    state.RunInProgress = true;
    // Ends the run on every way out, including the early returns, so the document is never left
    // locked against the next check.
    struct TEnd {
        TDoc& doc;
        ~TEnd()
        {
            DocSpelling(doc).RunInProgress = false;
            // The Change All list lasts one run.
            for (const auto& checker : SpellcheckManager().Checkers())
                checker->ClearChangeAll();
        }
    } end { doc };

    const bool oneWord = (SpellRunFlags() & srfOneWord) != 0;
    // Selection and caret are recorded before the check starts, since the run selects each finding
    // and would overwrite both.
    const bool selection = HasSelection(doc);
    const TTextPos caret = doc.Caret;
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    TTextRange edited;
    const bool inHeader = GetEditedHeaderRange(doc, edited);
    TCheckRun run(doc);
    // The status bar shows how far the run went, over the document's paragraphs; the display that
    // was there comes back at the end.
    TProgressPhase progress("Spellchecking ...", doc.ParCount());

    TTextRange first;
    TTextRange rest;
    bool hasRest = false;
    if (selection) {
        first = SelectionBounds(doc);
    } else {
        // Without a selection the check starts at the caret, goes to the end and then wraps round
        // from the beginning to the caret.
        first.Start = caret;
        first.End = editable.End;
        rest.Start = editable.Start;
        rest.End = caret;
    }
    bool ok = run.CheckRange(first);
    if (ok && !selection && RangeHasText(doc, rest))
        ok = run.CheckRange(rest);
    if (ok && selection && !oneWord) {
        // The remainder: the editable text around the selection.
        // The selection's end moved with the changes made in it.
        GetEditableTextRange(doc, editable);
        TTextRange before { editable.Start, first.Start };
        TTextRange after { first.End, editable.End };
        hasRest = RangeHasText(doc, before) || RangeHasText(doc, after);
        if (hasRest
            && ShowOptionalMessageBox(inHeader ? "Velmoria has finished checking the current selection. "
                                                 "Would you like to spellcheck the remainder of this "
                                                 "header/footer?"
                                               : "Velmoria has finished checking the current selection. "
                                                 "Would you like to spellcheck the remainder of this "
                                                 "document?",
                   TMessageKind::Confirm, inHeader ? kMsgRemainderOfHeader : kMsgRemainderOfDocument)
                == mrYes) {
            // The part after the selection goes first: changes there cannot shift the part before
            // it, whereas the reverse could move the start of the later part within a shared
            // paragraph.
            ok = run.CheckRange(after) && (!RangeHasText(doc, before) || run.CheckRange(before));
        }
    }
    const int32_t headerPars = doc.StoryCounts[stHeadersFooters];
    // The cheap count comes first, so a document without headers or footers is spared the full
    // pagination.
    if (ok && !oneWord && headerPars > 0) {
        const std::vector<THeaderFooterVisit> visits = HeaderFooterVisits(doc);
        if (!visits.empty()
            && ShowOptionalMessageBox(inHeader ? "Velmoria has finished checking the active header/footer. "
                                                 "Would you like to spellcheck the other headers/footers "
                                                 "of this document now?"
                                               : "Velmoria has finished checking the body of this document. "
                                                 "Would you like to spellcheck its headers and footers now?",
                   TMessageKind::Confirm, inHeader ? kMsgOtherHeadersAndFooters : kMsgHeadersAndFooters)
                == mrYes)
            ok = CheckHeadersAndFooters(doc, run, visits);
    }
    // After a closed dialog the word it showed stays selected, and no completion message appears.
    if (run.cancelled || oneWord) {
        if (!run.cancelled)
            MoveCaret(doc, doc.Caret, 0);
        return;
    }
    // Requiring at least one word keeps an empty text from being reported as lacking a language.
    if (run.words > 0 && run.uncoded == run.words) {
        ShowMessageBox(
            "No specific language coding could be found for any fragment of this document.\rPlease "
            "specify which language you wish Velmoria to use.",
            TMessageKind::Information, mbOK);
        int32_t language = doc.DefaultLanguage ? doc.DefaultLanguage : kLanguageEnglishUs;
        // Choosing no language is turned down, as the new run would only end at the same question.
        if (gUi && gUi->ChooseLanguage(language) && language != kLanguageNone) {
            ApplyLanguage(doc, language, selection);
            // Without clearing the flag here, the guard at the top would turn the nested run away.
            // That run builds its own TCheckRun, so its counts start from zero.
            DocSpelling(doc).RunInProgress = false;
            RunInteractiveSpellcheck(doc);
        }
        return;
    }
    // The caret goes back where the check started (the selection, moved with its changes, stays
    // selected), not on the last word the dialog showed.
    if (selection) {
        // first.End was moved by Replace along with the changes, so the selection still covers the
        // text it covered before.
        SetSelection(doc, first.Start.Par, first.Start.Offset, first.End.Par, first.End.Offset, 0);
    } else {
        // Replacements may have shortened the text. With a paragraph now of 12 characters, a
        // remembered offset of 15 becomes 11, the last valid position.
        const int32_t par = std::clamp<int32_t>(caret.Par, 0, int32_t(doc.Pars.size()) - 1);
        const int32_t offset = std::clamp<int32_t>(caret.Offset, 0, doc.Pars[size_t(par)]->CharCount - 1);
        SetSelection(doc, par, offset, par, offset, 0);
    }
    // The count first, then the caution: the number routine would fill "%s" as well.
    std::string text = "Spellchecking complete.\r" + std::to_string(run.changes) + " change(s) made.";
    if (run.uncoded > 0)
        text += kTextUncodedSkipped;
    ShowOptionalMessageBox(text, TMessageKind::Information, kMsgCheckComplete);
}

} // namespace vel
