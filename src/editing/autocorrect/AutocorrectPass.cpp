/*
 * Walks paragraphs stop by stop, runs single AutoCorrect rules there and settles each change
 * before the next rule runs. AutocorrectSelection fixes the paragraph ranges, opens a TPassScope
 * and hands each paragraph to TPass, whose RunRule executes dcAutoCorrectAt. The change is already
 * in the document when the user is asked about it, so accepting leaves it and refusing undoes it.
 * Answers meant for later changes live in AutocorrectRuleState per rule and, for replacements, in
 * PassDecisions per key and language. The prompt and the change being asked about are file-wide
 * state, which lets ShowAutocorrectChange blink the change while Ask is waiting.
 */
#include "editing/autocorrect/AutocorrectPass.h"

#include "document/doc/Doc.h"
#include "document/interfaces/CommandServices.h"
#include "document/interfaces/ProofingServices.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "editing/autocorrect/AutocorrectEngine.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/Executor.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "proofing/autocorrect/LangOptions.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace vel {

namespace {

// Null until SetAutocorrectPrompt installs one, and never deleted here, so the installer keeps
// ownership. The uses below test it for null first.
IAutocorrectPrompt* gPrompt = nullptr;
// The document whose change the prompt asks about, and whether the change is taken back for the
// moment (the prompt's blink).
TDoc* gAskedDoc = nullptr;
bool gChangeHidden = false;

constexpr int32_t kViewSpecialSymbols = 0x40;

// Gives the CharCount characters of the paragraph as a copy, so the text stays readable after a
// rule has changed the paragraph. The copy is out of date from then on, which is why Paragraph
// fetches it again after the rules ran. A paragraph that does not exist gives an empty string.
std::u16string AutocorrectPassParText(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    TParText text(*p);
    return std::u16string(text.Data(), size_t(p->CharCount));
}

// What the pass changes for its duration, put back on every way out.
class TPassScope {
public:
    explicit TPassScope(TDoc& doc)
        : doc_(doc)
    {
        if (gPrompt)
            gPrompt->BeginPass();
        // The changes are easier to judge with spaces and paragraph marks shown.
        symbolsWereHidden_ = !(GetConfigMan().View().flags & kViewSpecialSymbols);
        if (symbolsWereHidden_)
            EngineService<ICommandService>().RunCommand(cmSpecialSymbols);
        // Decisions are per pass: a rule left at 1 or 2 would be settled without asking the user
        // again.
        AutocorrectRuleState().fill(0);
    }
    ~TPassScope()
    {
        // The view flag is tested again because the command toggles: if the symbols were switched
        // off during the pass, running it would turn them back on.
        if (symbolsWereHidden_ && (GetConfigMan().View().flags & kViewSpecialSymbols))
            EngineService<ICommandService>().RunCommand(cmSpecialSymbols);
        AutocorrectManager().ClearPassDecisions();
        AutocorrectRuleState().fill(0);
        if (gPrompt)
            gPrompt->EndPass();
        Deselect(doc_, 0);
    }
    TPassScope(const TPassScope&) = delete;
    TPassScope& operator=(const TPassScope&) = delete;

private:
    TDoc& doc_;
    bool symbolsWereHidden_ = false;
};

// Holds the progress of one pass: the cancel flag, the answer that covers all remaining changes,
// and the counts the result reports. Once cancelled_ is set, the loops here and in
// AutocorrectSelection run out without trying another rule.
class TPass {
public:
    explicit TPass(TDoc& doc)
        : doc_(doc)
    {
    }

    // Whole paragraphs, in the order they are visited.
    std::vector<std::pair<int32_t, int32_t>> Ranges() const
    {
        // Must be worked out before the first rule runs, since settling a change drops the
        // selection and the rules may move the caret. A selected range can run backwards, hence
        // the min and max. Sorted ranges (2,4) and (5,6) merge into (2,6), so no paragraph is
        // visited twice.
        std::vector<std::pair<int32_t, int32_t>> ranges;
        if (HasSelection(doc_)) {
            for (int32_t i = 0; i < doc_.Selection->Count(); ++i) {
                const TTextRange& r = (*doc_.Selection)[i];
                ranges.emplace_back(std::min(r.Start.Par, r.End.Par), std::max(r.Start.Par, r.End.Par));
            }
            std::sort(ranges.begin(), ranges.end());
            // Ranges that touch or overlap are one.
            std::vector<std::pair<int32_t, int32_t>> merged;
            for (const auto& r : ranges)
                if (!merged.empty() && r.first <= merged.back().second + 1)
                    merged.back().second = std::max(merged.back().second, r.second);
                else
                    merged.push_back(r);
            return merged;
        }
        int32_t first = 0, last = 0;
        StoryRangeOf(doc_, doc_.Caret, first, last);
        // Without a selection the pass starts at the caret and wraps round. With the caret in
        // paragraph 5 of a story spanning 2 to 9, the ranges are (5,9) and then (2,4); a caret in
        // the first paragraph gives one range.
        const int32_t caretPar = std::clamp(doc_.Caret.Par, first, last);
        ranges.emplace_back(caretPar, last);
        if (caretPar > first)
            ranges.emplace_back(first, caretPar - 1);
        return ranges;
    }

    // Visits the paragraph twice with separate rule sets, the second sweep seeing the text as the
    // first one left it. Returns false only when the pass was cancelled; a paragraph that does not
    // exist counts as done.
    bool Paragraph(int32_t par)
    {
        for (int sweep = 0; sweep < 2 && !cancelled_; ++sweep) {
            const TPar* p = doc_.ParAt(par);
            if (!p)
                return !cancelled_;
            const TWordSpan first = GetWordAt(doc_, TTextPos { par, 0, 0, 0 });
            // A stop lies just after the character that ends a word, where the caret would be
            // after typing it, and is held to the last character's offset. For "ab cd" plus its
            // closing character (CharCount 6), words of length 2 give the stops 3 and 5.
            int32_t stop = std::min(first.Length + 1, p->CharCount - 1);
            // A change that keeps producing changes cannot hold the pass for ever.
            int32_t steps = 4 * p->CharCount + 16;
            while (!cancelled_ && steps-- > 0) {
                // Fetched again at each stop because the rules run at the previous one may have
                // shortened, lengthened or removed the paragraph.
                const TPar* now = doc_.ParAt(par);
                if (!now)
                    break;
                const int32_t last = now->CharCount - 1;
                if (stop > last)
                    break;
                const std::u16string text = AutocorrectPassParText(doc_, par);
                uint32_t rules = 0;
                // Bits 4 to 7, 11 and 16: quotes, the three space rules, lists and horizontal
                // lines. The first sweep uses none of these, so no rule runs in both sweeps.
                if (sweep == 1)
                    rules = 0x108F0;
                else if (stop < 2)
                    rules = 1;
                else if (!IsDelimiterChar(text[size_t(stop - 2)]))
                    rules = 0xF70F & ~(1u << arTable);
                else {
                    rules = 1;
                    if (stop == last)
                        rules |= 1u << arFractions;
                    TTextSpan link;
                    GetLinkAt(doc_, TTextPos { par, stop - 2, 0, 0 }, link);
                    if (link.Count > 0)
                        rules |= 1u << arWebAddress;
                }
                ++stops_;
                // Rules run in ascending number, and each one starts from the stop the previous
                // one returned, because an accepted change can shift the text.
                for (int rule = 0; rule < kAutocorrectRuleCount && !cancelled_; ++rule)
                    if (rules & (1u << rule))
                        stop = RunRule(par, stop, rule);
                if (cancelled_)
                    break;
                // Advance past the next delimiter or word.
                const std::u16string after = AutocorrectPassParText(doc_, par);
                const int32_t end = int32_t(after.size()) - 1;
                if (stop < end && IsDelimiterChar(after[size_t(stop)])) {
                    ++stop;
                    continue;
                }
                const TWordSpan word = GetWordAt(doc_, TTextPos { par, stop, 0, 0 });
                const int32_t wordEnd
                    = word.Length > 0 && word.Par == par ? word.Start + word.Length : stop + 1;
                if (wordEnd >= end) {
                    // The last word may end at the closing character with no delimiter after it.
                    // One more stop is made there, and the stop != end test keeps that from
                    // repeating.
                    if (wordEnd == end && stop != end) {
                        stop = end;
                        continue;
                    }
                    break;
                }
                stop = wordEnd + 1;
            }
        }
        return !cancelled_;
    }

    // Pending input runs (Escape, the prompt's Cancel): after every paragraph once the prompt has
    // shown, else every tenth of a second.
    void PollCancel()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!asked_ && now - lastPoll_ < std::chrono::milliseconds(100))
            return;
        lastPoll_ = now;
        if (AskAutocorrectChange(u"", u"", 0, true) == aaCancel)
            cancelled_ = true;
    }

    bool cancelled_ = false;
    bool all_ = false;
    int32_t changes_ = 0;
    int64_t stops_ = 0;

private:
    // Runs one rule at the stop and settles the change it made; answers where the pass goes on.
    int32_t RunRule(int32_t par, int32_t stop, int rule)
    {
        TTextPos pos { par, stop, 0, 0 };
        ExecuteCommand<dcAutoCorrectAt>(doc_, { .Pos = &pos, .Rule = rule });
        // The rule found nothing to correct, so there is no operation to ask about or undo. Going
        // on would ask about an older report and undo an earlier change.
        if (!CommandMadeOperation(doc_))
            return stop;
        const TAutocorrectReport report = LastAutocorrect();
        const int32_t language = GetCharAttrAt(doc_, doc_.Caret, csLanguage);
        TAutocorrectLangOptions& options = AutocorrectLangOptions(language);
        auto& state = AutocorrectRuleState();
        int answer = 0;
        if (rule == arReplaceText) {
            const auto d = options.PassDecisions.find(report.Key);
            if (d != options.PassDecisions.end())
                answer = d->second == 1 ? aaAccept : aaReject;
            else if (all_)
                answer = aaAccept;
        } else if (state[size_t(rule)] == 1) {
            answer = aaAccept;
        } else if (all_) {
            // Answering aaAutocorrectAll turns each undecided rule to 1, so a rule that is not 1
            // here was refused earlier with aaRejectAll, and that refusal still holds.
            answer = aaReject;
        }
        if (answer == 0) {
            gAskedDoc = &doc_;
            gChangeHidden = false;
            answer = AskAutocorrectChange(
                AutocorrectChangeMessage(rule, language), report.LastWord, language, false);
            // A prompt answered while the change blinked out puts the change back first.
            ShowAutocorrectChange(true);
            gAskedDoc = nullptr;
            asked_ = true;
        }
        // Read after the change has been put back in, and before Deselect, so that it is the caret
        // the correction left.
        const TTextPos caret = doc_.Caret;
        switch (answer) {
        case aaAcceptAll:
            // For replacements "all" means this key in this language; for other rules it means the
            // whole rule.
            if (rule == arReplaceText)
                options.PassDecisions[report.Key] = 1;
            else
                state[size_t(rule)] = 1;
            break;
        case aaAutocorrectAll:
            for (uint8_t& s : state)
                if (s == 0)
                    s = 1;
            all_ = true;
            break;
        case aaRejectAll:
            if (rule == arReplaceText)
                options.PassDecisions[report.Key] = 2;
            else
                state[size_t(rule)] = 2;
            break;
        default:
            break;
        }
        if (answer == aaReject || answer == aaRejectAll || answer == aaCancel || answer <= 0
            || answer > aaCancel) {
            // The change is already in the document, so refusing means undoing it. Clearing the
            // redo history then keeps a later Redo from bringing the refused change back. Zero,
            // negative and unknown answers are treated like Cancel.
            Undo(doc_);
            ClearRedoHistory(doc_);
            if (answer == aaCancel || answer <= 0 || answer > aaCancel)
                cancelled_ = true;
            Deselect(doc_, 0);
            if (rule == 5)
                return report.RemovedEnd;
            return stop;
        }
        // Accepted: from the second change on, one Undo takes it back with the ones before.
        if (++changes_ > 1)
            if (TOperation* op = NewestOperation(doc_))
                op->Flags |= ofChained;
        Deselect(doc_, 0);
        return caret.Par == par ? caret.Offset + (rule == arInsertSpaces && report.SpaceBefore ? 1 : 0)
                                : stop;
    }

    TDoc& doc_;
    bool asked_ = false;
    std::chrono::steady_clock::time_point lastPoll_ {};
};

} // namespace

void ShowAutocorrectChange(bool shown)
{
    // Acts only when the state really changes, so repeated calls with the same value cannot undo
    // or redo a second operation.
    if (!gAskedDoc || shown != gChangeHidden)
        return;
    if (shown)
        Redo(*gAskedDoc);
    else
        Undo(*gAskedDoc);
    gChangeHidden = !shown;
}

void SetAutocorrectPrompt(IAutocorrectPrompt* prompt)
{
    gPrompt = prompt;
}

int AskAutocorrectChange(
    const std::u16string& message, const std::u16string& word, int32_t language, bool modeless)
{
    // A modeless poll must not cancel the pass just because no prompt is installed, so it gets 0.
    // A real question gets aaCancel, which makes RunRule undo the change and stop.
    if (!gPrompt)
        return modeless ? 0 : aaCancel;
    return gPrompt->Ask(message, word, language, modeless);
}

// Takes its details from LastAutocorrect, so it has to be called before another rule runs and
// overwrites the report.
std::u16string AutocorrectChangeMessage(int rule, int32_t language)
{
    const TAutocorrectReport& report = LastAutocorrect();
    const TAutocorrectLangOptions& options = AutocorrectLangOptions(language);
    switch (rule) {
    case arReplaceText: {
        std::u16string value = report.RawValue;
        // No-break spaces show as the formatting mark for them.
        std::replace(value.begin(), value.end(), u'\u00A0', u'\u00B0');
        return u"Replace\r\"" + report.Key + u"\" with\r\"" + value + u"\"";
    }
    case arTwoInitialCaps:
        return u"Correct two initial capitals";
    case arCapsLock:
        return u"Correct accidental use of Caps Lock key";
    case arCapSentence:
        return u"Capitalize first letter of sentence";
    case arQuotes: {
        if (report.TypedQuote == u'\'')
            return u"Replace straight '\rwith curly " + std::u16string(1, report.ReplacingQuote);
        static const char16_t* const kStyles[] = { u"\u201Ccurly\u201D", u"\u00ABFrench\u00BB",
            u"\u201EGerman\u201C", u"\u00BBGerman guillemets\u00AB" };
        // The mask keeps the index within the four styles.
        return u"Replace \"straight\" quote\rwith " + std::u16string(kStyles[options.QuoteStyle & 3])
            + u" quote";
    }
    case arRemoveSpaces:
        return u"Remove spare spaces or tabs";
    case arInsertSpaces:
        return u"Add missing spaces";
    case arNoBreakSpaces:
        return u"Replace ordinary space\rwith nonbreaking space";
    case arOrdinals:
        return u"Format ordinals with superscript";
    case arFractions:
        return u"Format fraction with super/subscript (\u00BD)";
    case arWebAddress:
        return u"Format hyperlink";
    case arLists:
        return u"Replace manual bulleting or numbering with automatic";
    case arLanguageRule1:
    case arLanguageRule2:
    case arLanguageRule3: {
        const std::vector<std::string> texts = options.LanguageRuleTexts();
        const size_t i = size_t(rule - arLanguageRule1);
        // Language rules are numbered from arLanguageRule1; a language with fewer texts than that
        // gives an empty message.
        return i < texts.size() ? Utf8ToUtf16(texts[i]) : std::u16string();
    }
    case arHorizontalLine:
        return u"Replace hyphens with horizontal line";
    default:
        return {};
    }
}

TAutocorrectPassResult AutocorrectSelection(TDoc& doc)
{
    TAutocorrectPassResult result;
    if (doc.CheckReadOnly())
        return result;
    TPass pass(doc);
    const std::vector<std::pair<int32_t, int32_t>> ranges = pass.Ranges();
    {
        // The inner block ends the scope before the message box appears, so EndPass has run and
        // the symbols view is restored by then.
        TPassScope scope(doc);
        int64_t total = 0;
        for (const auto& [first, last] : ranges)
            total += last - first + 1;
        // The status bar shows how far the pass has come.
        TProgressPhase progress("Performing AutoCorrect ...", total);
        int64_t visited = 0;
        for (const auto& [first, last] : ranges) {
            for (int32_t par = first; par <= last && !pass.cancelled_; ++par) {
                progress.Step(visited++);
                if (!pass.Paragraph(par))
                    break;
                pass.PollCancel();
            }
            if (pass.cancelled_)
                break;
        }
        // The loop reports the count before each paragraph and so reaches at most total - 1; this
        // step fills the bar.
        if (!pass.cancelled_)
            progress.Step(total);
    }
    result.Cancelled = pass.cancelled_;
    result.Changes = pass.changes_;
    result.Stops = pass.stops_;
    if (!result.Cancelled)
        ShowInfoBoxFmtInt("AutoCorrect complete.\r%d change(s) made.", result.Changes);
    // Also runs after a cancel, because changes accepted before it stay in the document.
    if (result.Changes > 0)
        EngineService<IProofingService>().RestartSpellcheckIfStarted(doc);
    return result;
}

} // namespace vel
