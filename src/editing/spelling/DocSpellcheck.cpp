#include "editing/spelling/DocSpellcheck.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ShellServices.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/lines/LinePainter.h"
#include "document/text/SpellState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/InteractiveCheck.h"
#include "editing/spelling/WordCompletion.h"
#include "editing/typing/TypingCommands.h"
#include "editing/typing/TypingState.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "services/EngineServices.h"
#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <unicode/uchar.h>
#include <utility>

namespace vel {

namespace {

// Background work goes this many characters at a time (then to the end of the word there).
constexpr int32_t kChunkChars = 32;

// The processor time the calling thread has used.
std::chrono::nanoseconds ThreadCpuTime()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// How often a background slice reads the processor time it has used (a system call, unlike the
// wall clock): between readings it counts the wall clock's time as the processor's too.
constexpr auto kCpuReadEvery = std::chrono::microseconds(250);

bool gRunning = false;
TSpellingYieldProbe gYieldProbe = nullptr;
bool gLastSliceGaveWay = false;
// Spelling works once the program (or a tool) has applied the spelling options: a document painted
// by a tool that never asked for spelling shows no marks and loads no dictionary.
bool gActive = false;

class TRunFlag {
public:
    explicit TRunFlag(TDoc& doc)
        : doc_(doc)
    {
        gRunning = true;
        DocSpelling(doc_).RunInProgress = true;
    }
    ~TRunFlag()
    {
        gRunning = false;
        DocSpelling(doc_).RunInProgress = false;
    }

private:
    TDoc& doc_;
};

bool DocSpellcheckIsTextStop(char16_t c)
{
    return IsSpellTextStop(c);
}

// The word lower-cased, without the optional hyphens that only mark where it may break.
std::u16string Lower(std::u16string_view w)
{
    std::u16string out;
    out.reserve(w.size());
    for (char16_t c : w)
        if (c != scOptionalHyphen)
            out += char16_t(u_tolower(c));
    return out;
}

// The word that ends right before `start` with only spaces between them: its span, or false when
// there is none. A check that begins at a word (the word just typed, the stretch about an edit) has
// not met the word before it, and a doubled word is a pair.
bool WordBefore(TDoc& doc, int32_t index, const std::u16string& text, int32_t start,
    const TParLanguages* languages, int32_t& wordStart, int32_t& wordEnd)
{
    int32_t end = start;
    while (end > 0 && text[size_t(end - 1)] == u' ')
        --end;
    if (end == start || end == 0)
        return false;
    const TSpellWord w = SpellcheckManager().WordAt(doc, { index, end - 1, 0, 0 }, languages);
    if (w.Length == 0 || w.Address || w.Start + w.Length != end)
        return false;
    wordStart = w.Start;
    wordEnd = end;
    return true;
}

// A single letter, a number or a Roman numeral followed by ")" or "." at the start of a line: a
// hand-typed list label, not a word.
bool DocSpellcheckIsListMarkerWord(const char16_t* text, int32_t length, int32_t start, int32_t end)
{
    if (end >= length || (text[end] != u')' && text[end] != u'.'))
        return false;
    for (int32_t i = start - 1; i >= 0; --i)
        if (text[i] != u' ' && text[i] != u'\t')
            return text[i] == 11;
    const std::u16string_view w(text + start, size_t(end - start));
    return w.size() == 1 || RomanToInt(w) > 0
        || std::all_of(w.begin(), w.end(), [](char16_t c) { return u_isdigit(c); });
}

bool OverlapsPending(TDoc& doc, int32_t par, int32_t start, int32_t end)
{
    const TDocSpelling& s = DocSpelling(doc);
    return s.Pending && !s.CheckingTypedWord && par == s.PendingPar
        && start <= s.PendingStart + s.PendingLength && end >= s.PendingStart;
}

// Moves the span [start, start + length) of a paragraph with an edit of it that put `inserted`
// characters in place of `removed` ones at `at`: an edit inside the span or at its end changes its
// length, one before it moves it. False when the edit is not known (`at` negative) or crosses an end
// of the span.
bool FollowEdit(int32_t& start, int32_t& length, int32_t at, int32_t removed, int32_t inserted)
{
    if (at < 0 || length <= 0)
        return false;
    const int32_t end = start + length;
    if (at > end)
        return true;
    if (at >= start && at + removed <= end) {
        length += inserted - removed;
        return length > 0;
    }
    if (at + removed <= start) {
        start += inserted - removed;
        return true;
    }
    return false;
}

// The end of the word being typed when `pos` lies in it (else -1).
int32_t PendingEndAt(TDoc& doc, int32_t par, int32_t pos)
{
    const TDocSpelling& s = DocSpelling(doc);
    if (!s.Pending || s.CheckingTypedWord || par != s.PendingPar || s.PendingLength <= 0)
        return -1;
    return pos >= s.PendingStart && pos < s.PendingStart + s.PendingLength ? s.PendingStart + s.PendingLength
                                                                           : -1;
}

// The paragraph's text.
std::u16string DocSpellcheckParText(const TPar& par)
{
    TParText chars(par);
    return std::u16string(chars.Data(), size_t(std::max(par.CharCount, 0)));
}

// Checks the words of one paragraph between two offsets (widened to whole words), records the
// misspellings and marks the range checked. Returns the offset where checking stopped. `held` is
// the paragraph's text when the caller read it already (and holds the content unchanged), with
// `languages` its characters' languages.
int32_t CheckParRange(TDoc& doc, int32_t index, int32_t from, int32_t to,
    const std::u16string* held = nullptr, const TParLanguages* languages = nullptr)
{
    TPar& par = *doc.Pars[size_t(index)];
    TSpellContentScope scope(par);
    ResetSpellStateIfStale(par);
    TSpellcheckManager& manager = SpellcheckManager();
    const int32_t length = par.CharCount;
    to = std::min(to, length);
    from = std::clamp(from, 0, to);
    std::u16string own;
    if (!held)
        own = DocSpellcheckParText(par);
    const std::u16string& text = held ? *held : own;
    std::optional<TParLanguages> ownLanguages;
    if (!languages)
        languages = &ownLanguages.emplace(par);
    while (from > 0 && !DocSpellcheckIsTextStop(text[size_t(from - 1)]))
        --from;
    while (to < length && !DocSpellcheckIsTextStop(text[size_t(to)]))
        ++to;
    const int32_t checkedTo = to;
    // After an edit of a checked paragraph only the stretch about it is checked again.
    int32_t recheckFrom = 0, recheckTo = 0;
    if (!DocSpelling(doc).CheckingTypedWord && SpellRecheckSpan(par, recheckFrom, recheckTo)
        && par.Extras().SpellFrom <= from && to <= par.Extras().SpellTo) {
        if (recheckTo <= from || recheckFrom >= to)
            return checkedTo;
        from = std::max(from, recheckFrom);
        to = std::min(to, recheckTo);
        while (from > 0 && !DocSpellcheckIsTextStop(text[size_t(from - 1)]))
            --from;
        while (to < length && !DocSpellcheckIsTextStop(text[size_t(to)]))
            ++to;
    }
    const bool doubled = manager.Options() & scDoubledWords;
    std::u16string previous;
    int32_t previousStart = -1, previousEnd = -1;
    int32_t pos = from;
    while (pos < to) {
        if (DocSpellcheckIsTextStop(text[size_t(pos)])) {
            ++pos;
            continue;
        }
        // The word being typed waits until it is complete: passed over without asking the checker
        // where it ends (a misspelt or half-typed word is the slowest kind to look up).
        if (const int32_t pendingEnd = PendingEndAt(doc, index, pos); pendingEnd > pos) {
            pos = pendingEnd;
            continue;
        }
        const TSpellWord w = manager.WordAt(doc, { index, pos, 0, 0 }, languages);
        if (w.Length == 0) {
            ++pos;
            continue;
        }
        const int32_t end = w.Start + w.Length;
        if (w.Start < pos || w.Address || OverlapsPending(doc, index, w.Start, end)) {
            pos = std::max(pos + 1, end);
            continue;
        }
        pos = end;
        TSpellchecker* checker = manager.FindSpellchecker(w.Language);
        if (!checker) {
            DocSpelling(doc).OtherFindings = true;
            AddMisspelling(par, 0, 0, true);
            continue;
        }
        const std::u16string_view word(text.data() + w.Start, size_t(w.Length));
        if (DocSpellcheckIsListMarkerWord(text.data(), length, w.Start, end))
            continue;
        const bool typed = DocSpelling(doc).CheckingTypedWord;
        TSpellResult r = checker->CheckWord(word, !typed, nullptr, w.Language);
        if (r == srCorrect && typed && index == DocSpelling(doc).PendingPar
            && w.Start >= DocSpelling(doc).PendingStart
            && end <= DocSpelling(doc).PendingStart + DocSpelling(doc).PendingLength)
            CountTypedWord(doc, *checker, { { index, w.Start, 0, 0 }, { index, end, 0, 0 } });
        if (r == srCorrect && doubled && previousEnd < 0
            && WordBefore(doc, index, text, w.Start, languages, previousStart, previousEnd))
            previous.assign(text.data() + previousStart, size_t(previousEnd - previousStart));
        if (r != srCorrect) {
            AddMisspelling(par, w.Start, w.Length, false);
            DocSpelling(doc).MisspellingsFound = true;
        } else if (doubled && previousEnd >= 0 && Lower(previous) == Lower(word)
            && !std::all_of(word.begin(), word.end(), [](char16_t c) { return u_isdigit(c); })
            && std::all_of(
                text.begin() + previousEnd, text.begin() + w.Start, [](char16_t c) { return c == u' '; })) {
            AddMisspelling(par, previousStart, end - previousStart, false);
            DocSpelling(doc).MisspellingsFound = true;
        }
        previous.assign(word);
        previousStart = w.Start;
        previousEnd = end;
    }
    MarkSpellChecked(par, from, std::max(to, from + 1));
    return std::max(to, checkedTo);
}

void NoteParFindings(TDoc& doc, const TPar& par)
{
    bool extra = false;
    if (!GetMisspellings(par, extra).empty())
        DocSpelling(doc).MisspellingsFound = true;
    if (extra)
        DocSpelling(doc).OtherFindings = true;
}

void Repaint(TDoc& doc)
{
    if (doc.Form)
        doc.Form->Invalidate();
}

// A fingerprint of the paragraph's marks: a slice repaints only when one it checked changed.
uint64_t MarksFingerprint(const TPar& par)
{
    bool extra = false;
    const std::vector<TMisspelling>& marks = GetMisspellings(par, extra);
    uint64_t h = extra ? 0x9E3779B97F4A7C15ull : 1;
    for (const TMisspelling& m : marks)
        h = (h * 1000003u) ^ ((uint64_t(uint32_t(m.Start)) << 32) | uint32_t(m.Length));
    return h ^ marks.size();
}

// Whether a line of the paragraph shows in the window (a paragraph not laid out yet does not show).
bool ParOnScreen(const TDoc& doc, const TPar& par)
{
    if (!doc.Form)
        return false;
    const int32_t top = doc.ScrollPos[1];
    const int32_t bottom = top + doc.Form->ClientHeight();
    for (const TLine* line : par.Lines) {
        if (!line || !line->Box || !line->Box->Page())
            continue;
        const TBox& box = *line->Box;
        const TRect page = GetPageViewRect(doc, box.Page()->PageIndex);
        const int32_t lineTop = page.top
            + PointToPagePixels(box, { box.PixelInset.left, box.PixelInset.top }).y
            + TwipsToPixels(doc, line->Top);
        if (lineTop < bottom && lineTop + LinePixelHeight(*line) > top)
            return true;
    }
    return false;
}

// The check from the document's start.
void StartOver(TDocSpelling& s)
{
    s.MisspellingsFound = s.OtherFindings = false;
    s.State = 5;
    s.BackgroundPar = s.BackgroundOffset = 0;
    s.BackgroundEnd = INT32_MAX;
    s.Rechecking = false;
}

// The walk passes the paragraph again: a check under way goes back to it if it passed it already; a
// finished one keeps its result shown and goes over the edited paragraphs only.
void GoOverParAgain(TDocSpelling& s, int32_t index)
{
    if (index < 0)
        return;
    if (s.State == 5) {
        if (index < s.BackgroundPar) {
            s.BackgroundPar = index;
            s.BackgroundOffset = 0;
        }
        return;
    }
    if (!s.Rechecking) {
        s.Rechecking = true;
        s.BackgroundPar = index;
        s.BackgroundOffset = 0;
        s.BackgroundEnd = index + 1;
        return;
    }
    if (index < s.BackgroundPar) {
        s.BackgroundPar = index;
        s.BackgroundOffset = 0;
    }
    s.BackgroundEnd = std::max(s.BackgroundEnd, index + 1);
}

// The result of a check that has passed every paragraph, from the paragraphs' marks: 4 with a
// misspelling, 3 with words no checker serves, 2 with neither.
uint8_t ResultFromMarks(const TDoc& doc)
{
    bool other = false;
    for (const auto& par : doc.Pars) {
        bool extra = false;
        if (!GetMisspellings(*par, extra).empty())
            return 4;
        other = other || extra;
    }
    return other ? 3 : 2;
}

} // namespace

TDocSpelling& DocSpelling(TDoc& doc)
{
    std::unique_ptr<TDocOwned>& slot = TypingState(doc).Spelling;
    if (!slot)
        slot = std::make_unique<TDocSpelling>();
    return static_cast<TDocSpelling&>(*slot);
}

bool TDocSpellcheck::HasSpellchecker() const
{
    return gActive && !SpellcheckManager().Checkers().empty();
}

void TDocSpellcheck::RestartSpellcheck(TDoc& doc)
{
    TDocSpelling& s = DocSpelling(doc);
    if (s.Suspended || !doc.Form)
        return;
    StartOver(s);
    s.Pending = false;
    EngineService<IDocShell>().RequestUpdateBars();
}

void TDocSpellcheck::SpellcheckParEdited(
    TDoc& doc, int32_t par, int32_t at, int32_t removed, int32_t inserted)
{
    TDocSpelling& s = DocSpelling(doc);
    if (s.Suspended || !doc.Form)
        return;
    // A check not started yet starts with the edit.
    if (s.State == 1) {
        RestartSpellcheck(doc);
        return;
    }
    // The word being typed follows the edit: it grows with a key typed in it or at its end and moves
    // with text put in or taken out before it, so that it stays unchecked until it is complete. An
    // edit across its ends leaves it to the check.
    if (s.Pending && par == s.PendingPar
        && !FollowEdit(s.PendingStart, s.PendingLength, at, removed, inserted))
        s.Pending = false;
    if (par == s.TypedPar) {
        int32_t start = s.TypedStart, length = s.TypedLength;
        if (FollowEdit(start, length, at, removed, inserted)) {
            s.TypedStart = start;
            s.TypedLength = length;
        }
    }
    GoOverParAgain(s, par);
}

void TDocSpellcheck::RestartSpellcheckIfStarted(TDoc& doc)
{
    if (DocSpelling(doc).State != 1)
        RestartSpellcheck(doc);
}

void TDocSpellcheck::SpellcheckPendingWord(TDoc& doc, bool refresh)
{
    TDocSpelling& s = DocSpelling(doc);
    const int32_t par = s.PendingPar;
    const bool checked = s.Pending && par >= 0 && size_t(par) < doc.Pars.size() && !gRunning;
    if (checked) {
        TRunFlag run(doc);
        s.CheckingTypedWord = true;
        CheckParRange(doc, par, s.PendingStart, s.PendingStart + s.PendingLength);
        s.CheckingTypedWord = false;
        s.Pending = false;
        if (refresh)
            Repaint(doc);
    }
    s.Pending = false;
    if (s.Suspended || !doc.Form)
        return;
    // The word's finding counts in the check's result: a check under way finds it in the paragraph's
    // marks at its end; a finished one passes the paragraph again and settles its result anew.
    if (s.State == 1 || !checked)
        RestartSpellcheck(doc);
    else
        GoOverParAgain(s, par);
}

void TDocSpellcheck::CheckDocument(TDoc& doc, int mode, const TTextRange& range)
{
    if (gRunning)
        return;
    if (mode == 0) {
        RunInteractiveSpellcheck(doc);
        return;
    }
    if (mode == 1) {
        SpellcheckBackgroundSlice(doc);
        return;
    }
    if (mode != 2)
        return;
    // Loading the dictionaries takes longer than laying out and painting a page: the first paint of
    // a document just opened leaves its lines unchecked rather than wait for them. The background
    // check, which starts once the window has painted, loads them and repaints the lines whose
    // marks it changes.
    if (doc.Form && DocSpelling(doc).State == 1 && !SpellcheckManager().AnyLexiconsLoaded())
        return;
    TRunFlag run(doc);
    for (int32_t p = range.Start.Par; p <= range.End.Par && p >= 0 && size_t(p) < doc.Pars.size(); ++p) {
        const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t to = p == range.End.Par ? range.End.Offset : doc.Pars[size_t(p)]->CharCount;
        CheckParRange(doc, p, from, std::max(to, from + 1));
    }
}

bool TDocSpellcheck::IsCheckRunning() const
{
    return gRunning;
}

void TDocSpellcheck::SpellStateReset(TPar& par)
{
    // A paragraph before the background position whose findings went stale is checked again.
    TDoc* doc = dynamic_cast<TDoc*>(par.Doc);
    if (!doc || DocSpelling(*doc).State == 1 || DocSpelling(*doc).Suspended)
        return;
    const int32_t index = par.GetIndex();
    if (index < 0)
        return;
    TDocSpelling& s = DocSpelling(*doc);
    if (s.State != 5) {
        // A paragraph already to be passed again after an edit.
        if (s.Rechecking && index >= s.BackgroundPar && index < s.BackgroundEnd)
            return;
        // Anything else starts a finished check over; the paragraphs whose findings still hold are
        // passed quickly.
        StartOver(s);
    } else if (index < s.BackgroundPar) {
        s.BackgroundPar = index;
        s.BackgroundOffset = 0;
    }
}

void MarkWordForSpellcheck(TDoc& doc)
{
    TSpellcheckManager& manager = SpellcheckManager();
    if (!(manager.Options() & scCheckAsYouType))
        return;
    TDocSpelling& s = DocSpelling(doc);
    // The span only: the word is checked once it is complete.
    const TSpellWord w = manager.TypedWordAt(doc, doc.Caret);
    // A delimiter typed after a word ends it: the word is checked now, before its mark is replaced.
    if (s.TypedLength > 0 && (w.Length == 0 || w.Par != s.TypedPar || w.Start != s.TypedStart)) {
        s.Pending = true;
        s.PendingPar = s.TypedPar;
        s.PendingStart = s.TypedStart;
        s.PendingLength = s.TypedLength;
        EngineService<IProofingService>().SpellcheckPendingWord(doc, false);
    }
    s.TypedPar = w.Par;
    s.TypedStart = w.Start;
    s.TypedLength = w.Length;
    s.Pending = w.Length > 0;
    s.PendingPar = w.Par;
    s.PendingStart = w.Start;
    s.PendingLength = w.Length;
    s.PendingTime = int64_t(GetTickMs());
}

void SpellcheckCaretMoved(TDoc& doc)
{
    const TDocSpelling& s = DocSpelling(doc);
    if (!s.Pending)
        return;
    const TTextPos caret = doc.Caret;
    if (HasSelection(doc) || caret.Par != s.PendingPar || caret.Offset < s.PendingStart
        || caret.Offset > s.PendingStart + s.PendingLength)
        EngineService<IProofingService>().SpellcheckPendingWord(doc, true);
}

TSpellingYieldProbe SetSpellingYieldProbe(TSpellingYieldProbe probe)
{
    return std::exchange(gYieldProbe, probe);
}

bool LastSpellingSliceGaveWay()
{
    return gLastSliceGaveWay;
}

bool SpellcheckBackgroundSlice(TDoc& doc, int64_t budgetMs)
{
    TDocSpelling& s = DocSpelling(doc);
    gLastSliceGaveWay = false;
    if (gRunning || s.Suspended)
        return false;
    SpellcheckCaretMoved(doc);
    if (s.Pending && int64_t(GetTickMs()) - s.PendingTime >= kPendingWordDelayMs)
        EngineService<IProofingService>().SpellcheckPendingWord(doc, true);
    if (s.State != 5 && !s.Rechecking)
        return false;
    TRunFlag run(doc);
    // Timed to the microsecond: a millisecond tick would let a slice run almost a millisecond over.
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::milliseconds(budgetMs);
    // The paragraph being checked, read once for all its chunks in this slice (nothing edits it
    // until the slice ends).
    struct THeld {
        explicit THeld(const TPar& par)
            : Scope(par)
            , Text(DocSpellcheckParText(par))
            , Languages(par)
        {
        }
        TSpellContentScope Scope;
        std::u16string Text;
        TParLanguages Languages;
    };
    std::unique_ptr<THeld> held;
    // The paragraph under way, with its marks as the slice found them, and whether a paragraph whose
    // marks changed shows in the window: only then does the slice repaint.
    int32_t markedPar = -1;
    uint64_t marksBefore = 0;
    bool changedOnScreen = false;
    const auto noteMarks = [&] {
        if (markedPar >= 0 && size_t(markedPar) < doc.Pars.size() && !changedOnScreen) {
            const TPar& p = *doc.Pars[size_t(markedPar)];
            if (MarksFingerprint(p) != marksBefore && ParOnScreen(doc, p))
                changedOnScreen = true;
        }
        markedPar = -1;
    };
    const auto least = std::chrono::microseconds(kSliceLeastUs);
    const auto probeEvery = std::chrono::microseconds(kSliceProbeEveryUs);
    auto lastProbe = start;
    // The clocks are read between steps (a chunk of words, or reading a paragraph). The slice's time
    // is the longer of the wall clock's and the processor time the thread has used (which on a
    // virtual machine at times runs ahead of the wall clock). The slice ends while the time left
    // still holds the longest step it has taken, and at least a fifth of the budget, so that a slow
    // step (a run of misspelt words, a long paragraph's text, the processor taken away for a moment:
    // on a loaded virtual machine now and then for 2-4 ms, unseen by the system) does not carry it
    // past its budget. The reserve is at most half the budget, and a paragraph read is followed by a
    // chunk of its words, so every slice gets on.
    using TDuration = std::chrono::steady_clock::duration;
    const TDuration leastReserve = budget / 5, mostReserve = budget / 2;
    const auto cpuStart = ThreadCpuTime();
    auto cpuReadAt = start;
    TDuration cpuUsed {}, used {};
    TDuration longestStep {};
    bool justRead = false;
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now - cpuReadAt >= kCpuReadEvery) {
            cpuUsed = std::chrono::duration_cast<TDuration>(ThreadCpuTime() - cpuStart);
            cpuReadAt = now;
        }
        const TDuration usedNow = std::max({ used, now - start, cpuUsed + (now - cpuReadAt) });
        longestStep = std::max(longestStep, usedNow - used);
        used = usedNow;
        const bool read = std::exchange(justRead, false);
        if (!read && used + std::clamp(longestStep, leastReserve, mostReserve) >= budget)
            break;
        if (!read && gYieldProbe && now - start >= least && now - lastProbe >= probeEvery) {
            lastProbe = now;
            if (gYieldProbe()) {
                gLastSliceGaveWay = true;
                break;
            }
        }
        if (s.BackgroundPar < 0 || size_t(s.BackgroundPar) >= doc.Pars.size()
            || s.BackgroundPar >= s.BackgroundEnd) {
            // The typed word still waits: the state is decided once it has been checked.
            if (s.Pending)
                return false;
            noteMarks();
            // Findings of paragraphs edited after the walk passed them may have gone: the result is
            // read from every paragraph's marks.
            const uint8_t before = s.State;
            s.State = ResultFromMarks(doc);
            s.MisspellingsFound = s.State == 4;
            s.OtherFindings = s.State == 3;
            s.Rechecking = false;
            s.BackgroundEnd = INT32_MAX;
            // Going over edited paragraphs changes what shows only when the result changed.
            if (before == 5 || s.State != before) {
                Repaint(doc);
                EngineService<IDocShell>().RequestUpdateBars();
            } else if (changedOnScreen) {
                Repaint(doc);
            }
            return false;
        }
        TPar& par = *doc.Pars[size_t(s.BackgroundPar)];
        const int32_t length = std::max(par.CharCount, 1);
        {
            TSpellContentScope scope(par);
            if (IsSpellCheckCurrent(par, s.BackgroundOffset, length)) {
                NoteParFindings(doc, par);
                ++s.BackgroundPar;
                s.BackgroundOffset = 0;
                continue;
            }
        }
        if (!held || &held->Scope.Par() != &par) {
            noteMarks();
            markedPar = s.BackgroundPar;
            marksBefore = MarksFingerprint(par);
            held.reset(); // the old paragraph's scope ends before the next one's begins
            held = std::make_unique<THeld>(par);
            // Reading the paragraph is a step of its own: its time counts in the longest step.
            justRead = true;
            continue;
        }
        s.BackgroundOffset = CheckParRange(doc, s.BackgroundPar, s.BackgroundOffset,
            s.BackgroundOffset + kChunkChars, &held->Text, &held->Languages);
        if (s.BackgroundOffset >= par.CharCount) {
            NoteParFindings(doc, par);
            ++s.BackgroundPar;
            s.BackgroundOffset = 0;
        }
    }
    noteMarks();
    if (changedOnScreen)
        Repaint(doc);
    return true;
}

void SpellcheckWholeDocument(TDoc& doc)
{
    TDocSpelling& s = DocSpelling(doc);
    StartOver(s);
    while (SpellcheckBackgroundSlice(doc, 1000)) { }
}

TMisspeltWordAtCaret CheckWordAtPos(TDoc& doc, TTextPos pos)
{
    TMisspeltWordAtCaret out;
    TSpellcheckManager& manager = SpellcheckManager();
    if (pos.Par < 0 || size_t(pos.Par) >= doc.Pars.size())
        return out;
    out.Word = manager.WordAt(doc, pos);
    if (out.Word.Length == 0 || out.Word.Address)
        return out;
    const TPar& par = *doc.Pars[size_t(pos.Par)];
    std::u16string text;
    {
        TParText chars(par);
        text.assign(chars.Data(), size_t(par.CharCount));
    }
    out.Text = WithoutOptionalHyphens(
        std::u16string_view(text).substr(size_t(out.Word.Start), size_t(out.Word.Length)));
    TSpellchecker* checker = manager.FindSpellchecker(out.Word.Language);
    if (!checker) {
        out.NoSpellchecker = out.Word.Language != kLanguageNone;
        return out;
    }
    out.Misspelt = checker->CheckWord(out.Text, false, &out.Suggestions, out.Word.Language) != srCorrect;
    if (out.Misspelt || !(manager.Options() & scDoubledWords))
        return out;
    // A doubled word: the same word just before, separated by spaces only.
    int32_t p = out.Word.Start;
    while (p > 0 && text[size_t(p - 1)] == u' ')
        --p;
    if (p == out.Word.Start || p == 0)
        return out;
    const TSpellWord prev = manager.WordAt(doc, { pos.Par, p - 1, 0, 0 });
    if (prev.Start + prev.Length == p
        && Lower(text.substr(size_t(prev.Start), size_t(prev.Length))) == Lower(out.Text)
        && !std::all_of(out.Text.begin(), out.Text.end(), [](char16_t c) { return u_isdigit(c); })) {
        out.Misspelt = out.Doubled = true;
        out.DoubledStart = prev.Start;
        out.Suggestions.assign(1,
            WithoutOptionalHyphens(
                std::u16string_view(text).substr(size_t(prev.Start), size_t(prev.Length))));
    }
    return out;
}

TMisspeltWordAtCaret& SpellingMenuWord()
{
    static TMisspeltWordAtCaret word;
    return word;
}

void ApplySpellingOptions(uint32_t options)
{
    gActive = true;
    SpellcheckManager().SetOptions(options);
    TSpellingMarkOptions& marks = SpellingMarkOptions();
    marks.Show = (options & scCheckAsYouType) && (options & scUnderline);
}

std::string SpellingMenuName(const TMisspeltWordAtCaret& word)
{
    if (word.Doubled)
        return "DBLDWRD";
    if (word.NoSpellchecker)
        return "NOSPELLCHECKER";
    if (!word.Misspelt)
        return {};
    return word.Suggestions.empty() ? "MSPLTWRD_NOSUGG" : "MSPLTWRD";
}

void ReplaceMisspeltWord(TDoc& doc, const TMisspeltWordAtCaret& word, std::u16string_view replacement)
{
    const int32_t startOffset = word.Doubled ? word.DoubledStart : word.Word.Start;
    TTextPos start { word.Word.Par, startOffset, 0, 0 };
    TTextPos end { word.Word.Par, word.Word.Start + word.Word.Length, 0, 0 };
    SetSelection(doc, start.Par, start.Offset, end.Par, end.Offset, 0);
    TMemory text;
    text.Append(replacement.data(), replacement.size() * sizeof(char16_t));
    ExecuteCommand<dcReplaceRangeWithText>(doc, { .Start = &start, .End = &end, .Text = &text });
}

bool GoToNextMisspelling(TDoc& doc)
{
    SpellcheckWholeDocument(doc);
    const TTextPos caret = doc.Caret;
    const size_t n = doc.Pars.size();
    for (size_t step = 0; step <= n; ++step) {
        const size_t p = (size_t(std::max(caret.Par, 0)) + step) % std::max<size_t>(n, 1);
        bool extra = false;
        for (const TMisspelling& m : GetMisspellings(*doc.Pars[p], extra)) {
            if (step == 0 && m.Start + m.Length <= caret.Offset)
                continue;
            MoveCaret(doc, { int32_t(p), m.Start + m.Length, 0, 0 }, 0);
            return true;
        }
    }
    return false;
}

} // namespace vel
