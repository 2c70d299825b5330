/*
 * Corrects text around a position by a numbered set of rules: replacement pairs, capitals, quotes,
 * spacing, ordinals, links, lists, lines and tables. A typed key passes through
 * AutocorrectAfterTyping and a command to AutocorrectTypedChar, which runs the rules once and then
 * the sentence capital on its own; a second command runs one rule at a given place. Both end in
 * RunAutocorrectRules, whose rules share one position and move it when they change the text before
 * it. The paragraph's characters and the report of the last correction are program-wide state.
 * RegisterAutocorrectCommands has to run before either command is used.
 */
#include "editing/autocorrect/AutocorrectEngine.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/lists/AutoList.h"
#include "document/lists/ListMarkers.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/CharClasses.h"
#include "document/model/CharFormat.h"
#include "document/model/ModelFontServices.h"
#include "document/model/Par.h"
#include "document/model/ParAnalysisCount.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/TypingAnimation.h"
#include "document/pictures/ShapeProps.h"
#include "document/tables/DefaultTableFormat.h"
#include "document/text/EditingTextReuse.h"
#include "document/text/TextExtraction.h"
#include "editing/EditState.h"
#include "editing/content/InsertContent.h"
#include "editing/content/ParTextEditStep.h"
#include "editing/content/SmartSpacing.h"
#include "editing/executor/Executor.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/lists/ListCommands.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypeText.h"
#include "editing/undo/KeyUpdateHold.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"
#include "services/languages/LanguageIds.h"
#include "services/links/Links.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

namespace vel {

namespace {

// Set by SetCapsLockKey and not owned here. While it is null the Caps Lock rule does nothing for
// typed text.
ICapsLockKey* gCapsLock = nullptr;

bool IsAlnum(char16_t c)
{
    return u_isalnum(c) != 0;
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsUpper(char16_t c)
{
    return u_isUUppercase(c) != 0;
}
bool IsLower(char16_t c)
{
    return u_isULowercase(c) != 0;
}
// The tab is not among these characters, so callers that also want to stop at a tab test for it
// themselves. The zero-width space U+200B is the upper end of the range and counts as a blank.
bool IsBlank(char16_t c)
{
    return c == scNoBreakSpace || c == u' ' || c == u'\u00A0' || c == u'\u1680'
        || (c >= 0x2000 && c <= 0x200B) || c == u'\u202F' || c == u'\u205F' || c == u'\u3000'
        || c == u'\uFEFF';
}
// Besides the visible dashes this takes the document's own codes for the no-break and the optional
// hyphen, which stand in the text as special characters.
bool IsHyphenOrDash(char16_t c)
{
    return c == u'-' || c == u'\u2010' || c == u'\u2011' || c == u'\u2013' || c == u'\u2014' || c == u'\u2015'
        || c == scNoBreakHyphen || c == scOptionalHyphen;
}

// CharCount includes the paragraph's end mark, so the copy ends with it; the rules that want the
// bare text take one character less. A paragraph that does not exist gives an empty string.
std::u16string ParText(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    TParText text(*p);
    return std::u16string(text.Data(), size_t(p->CharCount));
}

// One run of the rules.
struct TRun {
    TDoc& Doc;
    // A reference to the caller's position: a rule that lengthens or shortens the text before it
    // adjusts it, and the next rule starts from the adjusted place.
    TTextPos& Pos;
    TAutocorrectLangOptions& Options;
    // True for a key just typed. False for a rule run by command, where ShowChange selects the
    // result and the state of the Caps Lock key does not matter.
    bool Typing;
    // The language after RunAutocorrectRules has replaced unusable ones, so it matches Options;
    // the spelling checks use it.
    int32_t Language;

    // The characters of the position's paragraph (see TKeptText).
    const std::u16string& Text();
};

// The characters of the paragraph the rules read last, kept while it stays as it was: a change
// leaves a paragraph unanalysed until it is laid out again, and any analysis moves the count. The
// rules of one key, and of the runs after it, read the paragraph once while it is unchanged.
struct TKeptText {
    std::u16string Text;
    // Compared by address and not read through. Null means that the characters must be read again
    // at the next request.
    const TPar* Par = nullptr;
    // The value of ParAnalysisCount when the characters were read. The count covers analyses of
    // other paragraphs too, so a difference may cause a needless reading but not a stale text.
    uint64_t Analyses = 0;
};
TKeptText gKeptText;
// How many TKeptTextScope objects are alive; the kept characters are dropped when it leaves and
// when it returns to 0.
int gKeptTextDepth = 0;

// The kept characters serve only inside the outermost of these scopes (one key, or one run).
class TKeptTextScope {
public:
    // AutocorrectTypedChar opens a scope around its two runs and RunAutocorrectRules opens one
    // inside it. Clearing at depth 0 alone lets the characters pass from the first run to the
    // second.
    TKeptTextScope()
    {
        if (gKeptTextDepth++ == 0)
            gKeptText = TKeptText {};
    }
    ~TKeptTextScope()
    {
        if (--gKeptTextDepth == 0)
            gKeptText = TKeptText {};
    }
    // A copy would lower the depth a second time when destroyed, so copying is ruled out.
    TKeptTextScope(const TKeptTextScope&) = delete;
    TKeptTextScope& operator=(const TKeptTextScope&) = delete;
};

// Returns the shared kept string and not a copy. The next call after an edit overwrites it, so
// rules that go on using the old characters after changing the document copy them first.
const std::u16string& TRun::Text()
{
    const TPar* p = Doc.ParAt(Pos.Par);
    if (!p) {
        gKeptText = TKeptText {};
        return gKeptText.Text;
    }
    // The kept text serves if it belongs to this paragraph, the paragraph is analysed and no
    // analysis has happened since. An edit clears the analysed flag, and the layout that sets it
    // again moves the count, so a change shows in one or the other.
    if (p != gKeptText.Par || !(p->Flags & pfAnalyzed) || gKeptText.Analyses != ParAnalysisCount()) {
        gKeptText.Text = ParText(Doc, Pos.Par);
        // An unanalysed paragraph could change again without a visible sign, so its text is handed
        // out but not remembered.
        gKeptText.Par = (p->Flags & pfAnalyzed) ? p : nullptr;
        gKeptText.Analyses = ParAnalysisCount();
    }
    return gKeptText.Text;
}

// The word before the position in its paragraph; Length 0 when there is none. The same walk as
// PrevWordStart and GetWordAt, over the run's characters.
TWordSpan WordBefore(TRun& run)
{
    const TTextPos& pos = run.Pos;
    const std::u16string& text = run.Text();
    const int32_t size = int32_t(text.size());
    // Control codes below 32 end a word, with the exception of 15, which counts as part of it.
    const auto inWord = [&](int32_t k) {
        if (k < 0 || k >= size)
            return false;
        const char16_t c = text[size_t(k)];
        return c == 15 || (c >= 32 && !IsDelimiterChar(c));
    };
    // Steps left over delimiters first and then over the word. In "teh " with the position at 4,
    // start goes from 4 to 3 over the blank and then to 0, and the end found below is 3.
    int32_t start = std::min(pos.Offset, size);
    while (start > 0 && !inWord(start - 1))
        --start;
    while (start > 0 && inWord(start - 1))
        --start;
    // Nothing but delimiters before the position brings start to 0 on a character that is no word
    // character; this is the case with Length 0.
    if (start >= pos.Offset || !inWord(start))
        return { pos.Par, pos.Offset, 0 };
    // The end is searched from the word's start and not from the position, so a position inside a
    // word yields the whole word, including the part after it.
    int32_t end = start;
    while (end < size && inWord(end))
        ++end;
    return { pos.Par, start, end - start };
}

// The format slot of the character at an offset (the format queries read the character before a
// place).
int32_t CharAttr(const TDoc& doc, int32_t par, int32_t offset, int slot)
{
    return GetCharAttr(doc, par, offset + 1, slot);
}

// Letters in a symbol font show as pictures, so the rules ask this before they change case, quotes
// or formats by the character's code.
bool InSymbolFont(const TDoc& doc, int32_t par, int32_t offset)
{
    return ModelFontServices().IsSymbolFont(TFontHandle(CharAttr(doc, par, offset, csFont)));
}

// Used by the capital rules to leave words inside a field alone.
bool InAnyField(TDoc& doc, int32_t par, int32_t offset)
{
    return FindMarkAt(doc, TTextPos { par, offset, 0, 0 }, nullptr, nullptr, kAnyFieldCode, mkField)
        != nullptr;
}

// The word is spelled correctly by the language's checker (the ignore options left out).
bool IsSpelledCorrectly(std::u16string_view word, int32_t language)
{
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(language);
    // Without a checker for the language no word counts as correct, so the rules that spare
    // correctly spelled words go ahead with their change.
    if (!checker)
        return false;
    const uint32_t options = checker->Options();
    // The low four option bits are cleared for this one check. They have to be put back right
    // after it, because the checker is the one that the spelling manager hands out and keeps these
    // options between calls.
    checker->SetOptions(options & ~uint32_t(0xF));
    const bool ok = checker->CheckWord(word, false, nullptr, language) == srCorrect;
    checker->SetOptions(options);
    return ok;
}

// Sets one character-format slot on a range of the paragraph unless every character has it.
bool FormatSlot(TDoc& doc, int32_t par, int32_t start, int32_t length, int slot, int32_t value)
{
    if (length <= 0)
        return false;
    // Reading before writing avoids an empty formatting step, and the false result tells the
    // caller that there is nothing to show.
    bool all = true;
    for (int32_t i = start; i < start + length && all; ++i)
        all = CharAttr(doc, par, i, slot) == value;
    if (all)
        return false;
    // The other slots stay unset, so the formatting touches the one slot and leaves the rest of
    // the characters' look as it is.
    TCharFormat format = UnsetCharFormat();
    format[slot] = value;
    const TTextRange range { { par, start, 0, 0 }, { par, start + length, 0, 0 } };
    FormatCharacters(doc, nullptr, &range, format);
    return true;
}

void ConvertRange(TDoc& doc, int32_t par, int32_t start, int32_t length, TCaseMode mode)
{
    const TTextRange range { { par, start, 0, 0 }, { par, start + length, 0, 0 } };
    ConvertText(doc, nullptr, &range, mode, 0);
}

// For a typed key the caret is placed at the end of AutocorrectTypedChar, so a selection here
// would only disturb the typing. Otherwise the range from start to end, in the run's paragraph as
// it is after the change, becomes the selection.
void ShowChange(TRun& run, int32_t start, int32_t end)
{
    if (run.Typing)
        return;
    // The document pass shows the changed text selected.
    SetSelection(run.Doc, run.Pos.Par, start, run.Pos.Par, end, ssReplace | ssNoBarRefresh);
    // Copies the new selection into the post-edit actions, without which the post-edit update
    // would not know of it.
    KeepSelectionAfterEdit(run.Doc);
}

// ---- rule 0 ----

void ReplaceText(TRun& run)
{
    TAutocorrectReport& report = LastAutocorrect();
    // Marks the report as holding no pair until one is found; its other fields keep their old
    // values if the rule leaves early.
    report.PairIndex = -1;
    TAutocorrectLangOptions& o = run.Options;
    const int32_t p = run.Pos.Offset;
    // The window looks back as far as the longest key plus two characters. It starts at 0 near the
    // paragraph's start, and spanStart turns places in the window back into paragraph offsets.
    const int32_t spanStart = std::max(0, p - (o.LongestKey + 2));
    // The span as the document has it, and as the keys are compared.
    const std::u16string span = run.Text().substr(size_t(spanStart), size_t(p - spanStart));
    // Grave and curly apostrophes become plain ones for the comparison, one character for one, so
    // an index means the same place in text and in span.
    std::u16string text = span;
    for (char16_t& c : text)
        if (c == u'\u0060' || c == u'\u2018' || c == u'\u2019')
            c = u'\'';
    if (text.empty())
        return;
    // When the last character is a delimiter, the candidates are tried with it and then without
    // it: "teh " as it stands and then "teh".
    const bool endsInDelimiter = !IsAlnum(text.back());
    int32_t hit = -1;
    int32_t hitStart = 0, hitLength = 0;
    size_t i = text.size();
    // Goes on to the start of the window even after a hit, and a later hit overwrites an earlier
    // one, so the longest matching key wins. For "teh " the first candidate is the blank alone and
    // the second, from 0, matches "teh" on its second attempt, with a length of 3.
    while (i > 0) {
        // Extend the candidate to the left by one non-alphanumeric character or one run of
        // alphanumeric ones (a run stops where a digit is followed by a non-digit: "1st").
        if (!IsAlnum(text[i - 1])) {
            --i;
        } else {
            size_t j = i;
            // The test j < i keeps the first step from looking at text[i], which lies to the right
            // of the run being collected.
            while (j > 0 && IsAlnum(text[j - 1]) && !(j < i && IsDigit(text[j - 1]) && !IsDigit(text[j])))
                --j;
            i = j;
        }
        const std::u16string candidate = text.substr(i);
        for (int t = 0; t < (endsInDelimiter ? 2 : 1); ++t) {
            const std::u16string attempt = t == 0 ? candidate : candidate.substr(0, candidate.size() - 1);
            if (attempt.empty())
                continue;
            // An exception ends the whole rule, even if a shorter candidate has already matched.
            if (o.IsOtherException(attempt))
                return;
            int32_t found = -1;
            // Walks the neighbouring pairs whose keys differ in case alone, which relies on such
            // keys standing side by side. A key equal to the letter wins; failing that, the first
            // one whose case EntryMatchesCase accepts is taken.
            for (int32_t k = o.FindPair(attempt); k >= 0 && size_t(k) < o.RplcTxt.size(); ++k) {
                const TReplaceText_Pair pair = o.GetPair(k);
                if (CompareTextNoCase(pair.Key, attempt) != 0)
                    break;
                if (pair.Key == attempt) {
                    found = k;
                    break;
                }
                if (found < 0 && EntryMatchesCase(pair.Key, attempt))
                    found = k;
            }
            if (found < 0)
                continue;
            // A key that ends in punctuation must end right at the position: "(c)" matches when
            // the bracket is the last character, but not once a blank has followed it.
            if (t == 1 && !IsAlnum(attempt.back()))
                break;
            hit = found;
            hitStart = spanStart + int32_t(i);
            hitLength = int32_t(attempt.size());
            // Leaves the two attempts and not the search, which goes on with a longer candidate.
            break;
        }
    }
    if (hit < 0)
        return;
    const TReplaceText_Pair pair = o.GetPair(hit);
    // Taken from span and not from text, so the report shows the apostrophes as the document has
    // them.
    const std::u16string matched = span.substr(size_t(hitStart - spanStart), size_t(hitLength));
    std::vector<TReplacementFormatRun> runs;
    std::u16string replacement = ProcessReplacementTags(pair.Value, runs);
    // The replacement follows the case of what was typed: for a pair "teh" and "the", "TEH" gives
    // "THE" and "Teh" gives "The". Asking for at least one capital keeps a match of signs or
    // digits from turning the replacement into capitals.
    if (IsAllUpper(matched) && !IsAllUpper(pair.Key) && std::any_of(matched.begin(), matched.end(), IsUpper))
        replacement = ToUpperText(replacement);
    else if (!matched.empty() && IsUpper(matched[0]) && !replacement.empty())
        replacement = ToUpperText(replacement.substr(0, 1)) + replacement.substr(1);
    // Pair values may hold plain apostrophes; with quote replacement on, they enter the document
    // curly like typed ones.
    if (o.Flags2 & acReplaceQuotes)
        std::replace(replacement.begin(), replacement.end(), u'\'', u'\u2019');
    // The report is filled before the tests below, so it names the pair even when they decide to
    // leave the text alone.
    report.PairIndex = hit;
    report.Key = pair.Key;
    report.RawValue = pair.Value;
    report.Replacement = replacement;
    report.MatchedText = matched;
    report.MatchStart = hitStart;
    report.MatchEnd = hitStart + hitLength;
    report.Runs = runs;
    report.LastWord = matched;
    // Equal text is still worth going on for when the value carries formatting, because the format
    // runs are applied to it further down.
    if (runs.empty() && (replacement == matched || pair.Key == pair.Value))
        return;
    // A decision of 2 recorded for this key leaves the matched text as it is.
    if (const auto d = o.PassDecisions.find(pair.Key); d != o.PassDecisions.end() && d->second == 2)
        return;
    if (InSymbolFont(run.Doc, run.Pos.Par, hitStart))
        return;
    // A no-break space in the value is exchanged for the one the options want beside its
    // punctuation: after an opening guillemet that mark decides, otherwise the character that
    // follows. At the end of the replacement a blank is passed instead.
    if (o.Language == plFrench && (o.Flags2 & acNoBreakSpaces))
        for (size_t k = 0; k < replacement.size(); ++k)
            if (replacement[k] == u'\u00A0') {
                const char16_t near = k > 0 && replacement[k - 1] == u'\u00AB' ? u'\u00AB'
                    : k + 1 < replacement.size()                               ? replacement[k + 1]
                                                                               : u' ';
                replacement[k] = SmartSpaceFor(o, near);
            }
    const int32_t par = run.Pos.Par;
    // A word corrected inside its run of format is exchanged in place: one step, and the paragraph
    // laid out once for the key and the correction.
    if (replacement != matched
        && !ExchangeTextInPar(run.Doc, par, hitStart, hitStart + hitLength, replacement)) {
        // The exchange in place was refused, so the layout held back since the key is caught up
        // before the range is replaced in the general way.
        FlushHeldLayout(run.Doc);
        ReplaceRangeWithText(
            run.Doc, { par, hitStart, 0, 0 }, { par, hitStart + hitLength, 0, 0 }, replacement, 0);
    }
    // Formatting also needs the paragraph laid out, and after a successful exchange in place its
    // layout may still be held.
    if (!runs.empty())
        FlushHeldLayout(run.Doc);
    // The runs count from the start of the replacement, so hitStart is added. This has to come
    // after the text is in place.
    for (const TReplacementFormatRun& r : runs)
        if (r.Length > 0)
            FormatSlot(run.Doc, par, hitStart + r.Start, r.Length, r.Slot, r.Value);
    // A position at or behind the match moves with the text: "alot" replaced by "a lot" gives 5 -
    // 4 = 1, so 5 becomes 6.
    const int32_t diff = int32_t(replacement.size()) - hitLength;
    if (run.Pos.Offset >= hitStart + hitLength)
        run.Pos.Offset += diff;
    ShowChange(run, hitStart, hitStart + int32_t(replacement.size()));
}

// ---- rules 1, 2, 3 ----

std::u16string SpellingForm(std::u16string word)
{
    // Gives a form for looking a word up, not for the document: apostrophes and no-break hyphens
    // become plain, and a possessive ending goes, so "Ann’s" is looked up as "Ann". The result can
    // be shorter than the word, so callers take offsets from the word span.
    for (char16_t& c : word) {
        if (c == scNoBreakHyphen)
            c = u'-';
        else if (c == u'\u2019' || c == u'\u2018' || c == u'\u0060' || c == u'\u00B4')
            c = u'\'';
    }
    if (word.size() > 2 && (word.ends_with(u"'s") || word.ends_with(u"'S")))
        word.resize(word.size() - 2);
    else if (word.size() > 1 && word.back() == u'\'')
        word.pop_back();
    return word;
}

// Turns "THe" into "The". It needs two capitals followed by at least one character, all of them
// lower case, so an acronym in capitals is left alone.
void TwoInitialCaps(TRun& run)
{
    const TWordSpan w = WordBefore(run);
    if (w.Length <= 0)
        return;
    const std::u16string word = SpellingForm(run.Text().substr(size_t(w.Start), size_t(w.Length)));
    LastAutocorrect().LastWord = word;
    if (word.size() <= 2 || !IsUpper(word[0]) || !IsUpper(word[1]))
        return;
    if (!std::all_of(word.begin() + 2, word.end(), [](char16_t c) { return IsLower(c); }))
        return;
    // Number words with an ordinal suffix and the user's exceptions keep their capitals.
    if (IsOrdinalWord(run.Options, word).second > 0 || run.Options.IsOtherException(word))
        return;
    if (InSymbolFont(run.Doc, w.Par, w.Start) || InAnyField(run.Doc, w.Par, w.Start))
        return;
    // A word that the checker accepts as written stays, which protects forms such as "TVs" where
    // its dictionary has them.
    if (IsSpelledCorrectly(word, run.Language))
        return;
    // Just the second letter is lowered; the first capital may well be meant.
    ConvertRange(run.Doc, w.Par, w.Start + 1, 1, TCaseMode::Lower);
    ShowChange(run, w.Start, w.Start + w.Length);
}

// Turns "hELLO" into "Hello", the mark of a word typed with Shift while Caps Lock is on. For typed
// text the key must really be on; in a run by command the shape of the word has to be enough.
void CapsLock(TRun& run)
{
    if (run.Typing && !(gCapsLock && gCapsLock->IsOn()))
        return;
    const TWordSpan w = WordBefore(run);
    if (w.Length <= 0)
        return;
    std::u16string word = run.Text().substr(size_t(w.Start), size_t(w.Length));
    // Apostrophes are dropped for the tests alone, so "dON'T" is judged as "dONT". The conversion
    // below works on the word's full span.
    std::erase_if(word, [](char16_t c) { return c == u'\'' || c == u'\u2019' || c == u'\u2018'; });
    LastAutocorrect().LastWord = word;
    if (word.size() <= 1 || !IsLower(word[0]))
        return;
    // Asks for no lower-case letter after the first and not for capitals, so digits and hyphens
    // inside the word do not stop the rule.
    if (!std::all_of(word.begin() + 1, word.end(), [](char16_t c) { return !IsLower(c); }))
        return;
    if (run.Options.IsOtherException(word) || InSymbolFont(run.Doc, w.Par, w.Start)
        || InAnyField(run.Doc, w.Par, w.Start))
        return;
    if (IsSpelledCorrectly(word, run.Language))
        return;
    ConvertRange(run.Doc, w.Par, w.Start, w.Length, TCaseMode::Invert);
    // The key goes off after the word is inverted; left on, it would spoil the next word in the
    // same way.
    if (run.Typing && gCapsLock)
        gCapsLock->SwitchOff();
    ShowChange(run, w.Start, w.Start + w.Length);
}

// Raises the first letter of an all lower-case word at a sentence start. A word with a capital
// further in is left alone, since its case looks deliberate.
void CapSentence(TRun& run)
{
    const TWordSpan w = WordBefore(run);
    if (w.Length <= 0)
        return;
    const std::u16string word = run.Text().substr(size_t(w.Start), size_t(w.Length));
    LastAutocorrect().LastWord = word;
    if (!IsAllLower(word) || !u_isalpha(word[0]) || !IsLower(word[0]))
        return;
    if (InAnyField(run.Doc, w.Par, w.Start) || InSymbolFont(run.Doc, w.Par, w.Start))
        return;
    // The letter of a typed list marker such as "a" keeps its case, as do the exceptions.
    if (IsListMarkerWord(run.Doc, { w.Par, w.Start, w.Length }) || run.Options.IsOtherException(word))
        return;
    // A word that belongs to a web or mail address is left alone, because the capital would alter
    // the address.
    TTextSpan link;
    GetLinkAt(run.Doc, TTextPos { w.Par, w.Start, 0, 0 }, link);
    if (link.Count > 0)
        return;
    if (!IsSentenceStart(run.Doc, TTextPos { w.Par, w.Start, 0, 0 }))
        return;
    ConvertRange(run.Doc, w.Par, w.Start, 1, TCaseMode::Upper);
    ShowChange(run, w.Start, w.Start + 1);
}

// ---- rule 4 ----

bool QuoteCloses(TRun& run, const std::u16string& text, int32_t i, char16_t quote)
{
    // French elision puts an apostrophe directly before a quotation, as in l'"ami", so a quote
    // after an apostrophe opens there although a character precedes it.
    const TAutocorrectLangOptions& o = run.Options;
    if (o.Language == plFrench && i > 0
        && (text[size_t(i - 1)] == u'\'' || text[size_t(i - 1)] == u'\u2018'
            || text[size_t(i - 1)] == u'\u2019'))
        return false;
    const TSpacingClass cls
        = ClassifySpacingAt(run.Doc, run.Pos.Par, i, text.data(), int32_t(text.size()), &run.Options);
    // The class of what stands on the left decides most cases. The same straight quote directly
    // before also makes this one a closing quote.
    if (cls.Left == 2 || cls.Left == 3 || cls.Left == 4 || (i > 0 && text[size_t(i - 1)] == quote))
        return true;
    // A single quote closes if a ‘ lies further back with no ’ after it. Reaching a ’ first means
    // that the earlier one is already closed.
    if (quote == u'\'') {
        for (int32_t k = i - 1; k >= 0; --k) {
            if (text[size_t(k)] == u'\u2018')
                return true;
            if (text[size_t(k)] == u'\u2019')
                break;
        }
    }
    // Directly after text, the nearest quotation mark to the left decides: an opening one is now
    // closed, a closing one means that a new quotation opens. The mark ‘ does not count as an
    // opening one here, since the single quotes were dealt with above.
    if (i > 0) {
        const char16_t before = text[size_t(i - 1)];
        if (!IsBlank(before) && before != u'(' && before != u'[' && before != u'{')
            for (int32_t k = i - 1; k >= 0; --k) {
                const char16_t c = text[size_t(k)];
                if (c != u'\u2018' && o.IsOpeningQuote(c))
                    return true;
                if (o.IsClosingQuote(c))
                    return false;
            }
    }
    // With no sign of an open quotation the quote opens.
    return false;
}

bool IsOpeningChar(const TAutocorrectLangOptions& o, char16_t c)
{
    return o.IsOpeningQuote(c) || c == u'(' || c == u'[' || c == u'{';
}
bool IsClosingChar(const TAutocorrectLangOptions& o, char16_t c)
{
    return o.IsClosingQuote(c) || c == u')' || c == u']' || c == u'}';
}

void Quotes(TRun& run)
{
    TAutocorrectLangOptions& o = run.Options;
    if (!(o.Flags2 & acReplaceQuotes))
        return;
    const int32_t par = run.Pos.Par;
    // A copy, because the replacements below change the paragraph and the kept characters with it.
    const std::u16string text = run.Text();
    const int32_t p = std::min<int32_t>(run.Pos.Offset, int32_t(text.size()));
    // An apostrophe before a number or "em" ('99, 'em) is a closing one.
    TWordSpan w = WordBefore(run);
    // With no word before the position, the word at the position is tried, as when the apostrophe
    // was typed in front of an existing number.
    if (w.Length <= 0)
        w = GetWordAt(run.Doc, run.Pos);
    // The word needs a character before it and must reach the position or end one character short
    // of it. In "'99 " with p = 4 the word runs from 1 to 3, and 3 >= 4 - 1 holds.
    if (w.Length > 0 && w.Par == par && w.Start > 0 && w.Start + w.Length >= p - 1) {
        const char16_t before = text[size_t(w.Start - 1)];
        const size_t after = size_t(w.Start + w.Length);
        const bool apostropheAfter
            = after < text.size() && (text[after] == u'\'' || text[after] == u'\u2019');
        // An apostrophe on the far side too means a quotation such as '99', which is left to the
        // general case below.
        if ((before == u'\'' || before == u'\u2018') && !apostropheAfter) {
            const std::u16string word = text.substr(size_t(w.Start), size_t(w.Length));
            const bool number = std::all_of(word.begin(), word.end(), IsDigit);
            const bool em = o.Language == plEnglish && CompareTextNoCase(word, u"em") == 0;
            if (number || em) {
                if (before != u'\u2019')
                    ReplaceRangeWithText(
                        run.Doc, { par, w.Start - 1, 0, 0 }, { par, w.Start, 0, 0 }, u"\u2019", 0);
                ShowChange(run, w.Start - 1, w.Start);
                return;
            }
        }
    }
    if (p <= 0)
        return;
    // From here on the rule acts on a straight quote directly before the position and on nothing
    // else.
    const char16_t typed = text[size_t(p - 1)];
    if (typed != u'"' && typed != u'\'')
        return;
    const bool closes = QuoteCloses(run, text, p - 1, typed);
    // One row for each quote style, in the order opening double, closing double, opening single,
    // closing single. A closing double quote in style 0 is read at [0][0 + 1], which is U+201D;
    // the mask keeps the row within the four.
    static const char16_t kQuotes[4][4] = { { u'\u201C', u'\u201D', u'\u2018', u'\u2019' },
        { u'\u00AB', u'\u00BB', u'\u2018', u'\u2019' }, { u'\u201E', u'\u201C', u'\u2018', u'\u2019' },
        { u'\u00BB', u'\u00AB', u'\u2018', u'\u2019' } };
    const char16_t q = kQuotes[o.QuoteStyle & 3][(typed == u'\'' ? 2 : 0) + (closes ? 1 : 0)];
    TAutocorrectReport& report = LastAutocorrect();
    report.TypedQuote = typed;
    report.ReplacingQuote = q;
    std::u16string replacement(1, q);
    bool spaceAdded = false;
    if (AutocorrectFlags() & afSmartSpaces) {
        // Style 3 opens with » and closes with «, so the two are exchanged before the spacing sets
        // are asked about them.
        auto swapped = [&](char16_t c) {
            if (o.QuoteStyle == 3)
                return c == u'\u00AB' ? u'\u00BB' : c == u'\u00BB' ? u'\u00AB' : c;
            return c;
        };
        // An opening mark that is not in the SL set takes a space after it, inside the quotation,
        // as French guillemets do.
        if (!closes && IsOpeningChar(o, q) && !o.SL.Contains(swapped(q))) {
            replacement += SmartSpaceFor(o, q);
            spaceAdded = true;
        } else if (closes && IsClosingChar(o, q)) {
            // Style 2 closes with “, the mark that opens in style 0, so the SR set is asked about
            // ” instead.
            const char16_t asRight = o.QuoteStyle == 2 && q == u'\u201C' ? u'\u201D' : swapped(q);
            if (!o.SR.Contains(asRight)) {
                replacement = std::u16string(1, SmartSpaceFor(o, q)) + q;
                spaceAdded = true;
            }
        }
    }
    ReplaceRangeWithText(run.Doc, { par, p - 1, 0, 0 }, { par, p, 0, 0 }, replacement, 0);
    // The quote itself is exchanged one for one; the added space alone moves the position.
    if (spaceAdded)
        ++run.Pos.Offset;
    ShowChange(run, p - 1, p - 1 + int32_t(replacement.size()));
}

// ---- rules 5, 6, 7: smart spacing ----

bool IsBreakChar(char16_t c)
{
    // Relies on the codes from the paragraph end to the page break being a closed range of end
    // marks and breaks.
    return c >= scParEnd && c <= scPageBreak;
}

// InsertSpaces passes over these characters, since an apostrophe inside a word takes no blank.
bool IsApostropheForm(char16_t c)
{
    return c == u'\'' || c == u'`' || c == u'\u00B4' || c == u'\u2018' || c == u'\u2019';
}

TSpacingClass SpacingAt(TRun& run, const std::u16string& text, int32_t offset)
{
    return ClassifySpacingAt(run.Doc, run.Pos.Par, offset, text.data(), int32_t(text.size()), &run.Options);
}

// Tells whether two neighbours need a blank between them. Class 3 on either side does not ask for
// one here, although RemoveSpaces lets one stay beside it.
bool NeedsSeparator(uint8_t left, uint8_t right)
{
    return (left == 2 || left == 4) && (right == 1 || right == 4);
}

// Blanks that do not belong: before a paragraph end or a break, doubled between words, after an
// opening mark or before a closing one.
void RemoveSpaces(TRun& run)
{
    const int32_t par = run.Pos.Par;
    const std::u16string text = run.Text();
    const int32_t count = int32_t(text.size());
    const int32_t p = std::clamp(run.Pos.Offset, 0, count);
    int32_t start = p;
    int32_t end = p;
    // Directly before an end mark or break the whole run of blanks goes, and tabs and optional
    // hyphens with it, because nothing follows on the line that they could separate.
    if (p < count && IsBreakChar(text[size_t(p)])) {
        while (start > 0
            && (IsBlank(text[size_t(start - 1)]) || text[size_t(start - 1)] == u'\t'
                || text[size_t(start - 1)] == scOptionalHyphen))
            --start;
    } else {
        // Elsewhere the run of blanks is collected on both sides of the position, so it does not
        // matter where in the run the position stands.
        while (start > 0 && IsBlank(text[size_t(start - 1)]))
            --start;
        while (end < count && IsBlank(text[size_t(end)]))
            ++end;
        if (start == end)
            return;
        // A run that reaches up to a break is removed whole; the tests inside apply to blanks
        // between two pieces of text.
        if (end >= count || !IsBreakChar(text[size_t(end)])) {
            const char16_t before = start > 0 ? text[size_t(start - 1)] : 0;
            // With this option exactly two blanks after a sentence end are wanted; three or more
            // are still reduced.
            if ((run.Options.Flags2 & acDoubleSpaceAfterSentence) && end - start == 2
                && (before == u'.' || before == u'!' || before == u'?'))
                return;
            // The classes are taken at the outer edges of the run. In "a  b" start is 1 and end is
            // 3; both letters allow a blank, so start becomes 2 and one blank is removed.
            const uint8_t left = SpacingAt(run, text, start).Left;
            const uint8_t right = SpacingAt(run, text, end).Right;
            if ((left == 2 || left == 3 || left == 4) && (right == 1 || right == 3 || right == 4))
                ++start; // one blank stays between the two
        }
    }
    if (start >= end)
        return;
    TAutocorrectReport& report = LastAutocorrect();
    // The range is in offsets of the text before the removal.
    report.RemovedStart = start;
    report.RemovedEnd = end;
    report.LastWord = text.substr(size_t(start), size_t(end - start));
    ReplaceRangeWithText(run.Doc, { par, start, 0, 0 }, { par, end, 0, 0 }, u"", 0);
    run.Pos.Offset = start;
    ShowChange(run, start, start);
}

// The blank-delimited token around a punctuation character is a known word or an exception ("e.g.",
// "i.e.", "www.example.com"), which keeps its punctuation as it is.
bool InKnownToken(TRun& run, const std::u16string& text, int32_t at)
{
    // The token reaches from blank to blank, so it includes the punctuation at its edges, unlike
    // the span of WordBefore.
    int32_t start = at;
    int32_t end = at + 1;
    const int32_t count = int32_t(text.size());
    auto blank = [&](int32_t i) {
        const char16_t c = text[size_t(i)];
        return IsBlank(c) || c == u'\t' || IsBreakChar(c);
    };
    while (start > 0 && !blank(start - 1))
        --start;
    while (end < count && !blank(end))
        ++end;
    const std::u16string token = text.substr(size_t(start), size_t(end - start));
    if (token.empty())
        return false;
    // A lone punctuation mark is not put to the checker, which might accept it and so switch the
    // spacing off for it.
    if (token.size() > 1 && IsSpelledCorrectly(token, run.Language))
        return true;
    if (run.Options.IsOtherException(token))
        return true;
    // Takes delimiters off the end one at a time, so "e.g.," is also looked up as "e.g.". The loop
    // below does the same at the front, for "(e.g."; the two ends are not shortened together.
    for (size_t cut = 1; cut < token.size() && IsDelimiterChar(token[token.size() - cut]); ++cut)
        if (run.Options.IsOtherException(std::u16string_view(token).substr(0, token.size() - cut)))
            return true;
    for (size_t cut = 1; cut < token.size() && IsDelimiterChar(token[cut - 1]); ++cut)
        if (run.Options.IsOtherException(std::u16string_view(token).substr(cut)))
            return true;
    return false;
}

// "word(s)" and French "ami(e)s": a plural or feminine ending in brackets takes no blank before.
bool IsBracketedEnding(TRun& run, const std::u16string& text, int32_t open)
{
    // The first closing bracket after the opening one bounds the ending. Without one the answer is
    // no, so a bracket that is still open is treated like other punctuation.
    const size_t close = text.find(u')', size_t(open + 1));
    if (close == std::u16string::npos)
        return false;
    const std::u16string inner = text.substr(size_t(open + 1), close - size_t(open + 1));
    if (run.Options.Language == plEnglish)
        return CompareTextNoCase(inner, u"s") == 0 || CompareTextNoCase(inner, u"es") == 0;
    if (run.Options.Language == plFrench)
        return CompareTextNoCase(inner, u"e") == 0 || CompareTextNoCase(inner, u"s") == 0;
    return false;
}

// Blanks that are missing around the punctuation before the position ("a,b" → "a, b").
void InsertSpaces(TRun& run)
{
    TAutocorrectLangOptions& o = run.Options;
    const int32_t par = run.Pos.Par;
    const std::u16string text = run.Text();
    const int32_t count = int32_t(text.size());
    const int32_t p = std::min(run.Pos.Offset, count);
    if (p <= 0)
        return;
    // The character before the position is the one judged: own describes the place before it and
    // next the place after it.
    const int32_t i = p - 1;
    const char16_t c = text[size_t(i)];
    // Blanks, breaks and apostrophes are delimiters too, but putting a blank beside them would be
    // wrong.
    if (!IsDelimiterChar(c) || IsBlank(c) || c == u'\t' || IsBreakChar(c) || IsApostropheForm(c))
        return;
    // A separator that is not a single byte cannot become one character this way, so the full stop
    // is used instead.
    const std::string& separator = DecimalSeparator();
    const char16_t decimal = separator.size() == 1 ? char16_t(separator[0]) : u'.';
    // Between two digits these signs belong to a number, a date or a fraction: "3,14" and "1/2"
    // stay together.
    if (i > 0 && p < count && IsDigit(text[size_t(i - 1)]) && IsDigit(text[size_t(p)])
        && (c == u',' || c == u'.' || c == u'/' || c == decimal))
        return;
    if (InKnownToken(run, text, i))
        return;
    const TSpacingClass own = SpacingAt(run, text, i);
    const TSpacingClass next = SpacingAt(run, text, p);
    bool before = NeedsSeparator(own.Left, own.Right);
    if (before && c == u'(' && IsBracketedEnding(run, text, i))
        before = false;
    // A blank goes in after the mark only before ordinary text. A further delimiter or a break
    // gets none, so "..." and a mark at the line's end stay as they are.
    const bool after = p < count && !IsDelimiterChar(text[size_t(p)]) && !IsBreakChar(text[size_t(p)])
        && NeedsSeparator(next.Left, next.Right);
    if (!before && !after)
        return;
    TAutocorrectReport& report = LastAutocorrect();
    report.SpaceBefore = before;
    report.SpaceAfter = after;
    report.LastWord.assign(1, c);
    const bool opening = IsOpeningChar(o, c);
    // The blank behind the mark goes in first, because the one in front would shift the offset p.
    // In "a,b" with p = 2 it is typed at 2, and i stays 1.
    if (after) {
        // TypeText writes at the caret, so the caret is moved there first, without being displayed
        // on the way.
        MoveCaret(run.Doc, TTextPos { par, p, 0, 0 }, mcDropSelection | mcNoDisplay);
        TypeText(run.Doc, std::u16string(1, opening ? SmartSpaceFor(o, c) : u' '), 0);
    }
    if (before) {
        // An opening mark or one listed in either spacing set gets an ordinary blank before it;
        // other marks get the space that the language wants.
        const bool inSets = o.SL.Contains(c) || o.SR.Contains(c);
        MoveCaret(run.Doc, TTextPos { par, i, 0, 0 }, mcDropSelection | mcNoDisplay);
        TypeText(run.Doc, std::u16string(1, !inSets && !opening ? SmartSpaceFor(o, c) : u' '), 0);
    }
    // The shown range starts at the old place of the mark and grows by one for each blank typed.
    ShowChange(run, i, p + (before ? 1 : 0) + (after ? 1 : 0));
}

// The blank before the position becomes a no-break space where punctuation must not be parted from
// its word (French "mot !", "« mot »").
void NoBreakSpaces(TRun& run)
{
    TAutocorrectLangOptions& o = run.Options;
    if (!(o.Flags2 & acNoBreakSpaces))
        return;
    const int32_t par = run.Pos.Par;
    const std::u16string text = run.Text();
    const int32_t count = int32_t(text.size());
    // The blank judged is the one directly before the position, and the characters on both sides
    // of it decide. At the ends of the paragraph a neighbour is 0, which matches none of the cases
    // below.
    const int32_t b = std::min(run.Pos.Offset, count) - 1;
    if (b < 0 || (text[size_t(b)] != u' ' && text[size_t(b)] != scNoBreakSpace))
        return;
    const char16_t prev = b > 0 ? text[size_t(b - 1)] : 0;
    const char16_t next = b + 1 < count ? text[size_t(b + 1)] : 0;
    char16_t space = 0;
    // The order matters: a blank after an opening mark belongs to that mark, even if a closing
    // mark follows. The last case takes other punctuation that stands in neither set and has text
    // before the blank.
    if (prev && IsOpeningChar(o, prev)) {
        space = SmartSpaceFor(o, prev);
    } else if (next && IsClosingChar(o, next)) {
        space = SmartSpaceFor(o, next);
    } else if (next && !IsBreakChar(next) && IsDelimiterChar(next) && !o.SL.Contains(next)
        && !o.SR.Contains(next) && prev && !IsBlank(prev) && !IsOpeningChar(o, next)) {
        // A straight quote can open or close; a blank before an opening one is an ordinary word
        // space and stays.
        if ((next == u'"' || next == u'\'') && !QuoteCloses(run, text, b + 1, next))
            return;
        space = SmartSpaceFor(o, next);
    }
    const char16_t current = text[size_t(b)];
    // Two characters serve as a no-break space, the document's own code and U+00A0. Treating them
    // as equal avoids a change that would not be seen and would only add an undo step.
    if (!space || space == current || (space == u'\u00A0' && current == scNoBreakSpace))
        return;
    LastAutocorrect().LastWord.assign(1, space);
    ReplaceRangeWithText(run.Doc, { par, b, 0, 0 }, { par, b + 1, 0, 0 }, std::u16string(1, space), 0);
    ShowChange(run, b, b + 1);
}

// ---- rules 8, 9, 10 ----

void Ordinals(TRun& run)
{
    const TWordSpan w = WordBefore(run);
    if (w.Length <= 0 || InSymbolFont(run.Doc, w.Par, w.Start))
        return;
    const std::u16string word = run.Text().substr(size_t(w.Start), size_t(w.Length));
    LastAutocorrect().LastWord = word;
    // The pair gives the suffix's place inside the word: for "1st" a start of 1 and a length of 2,
    // so the digits keep their position.
    const auto [start, length] = IsOrdinalWord(run.Options, word);
    if (length <= 0)
        return;
    // When the suffix already has the format nothing is shown, so running the rule again leaves
    // the selection alone.
    if (FormatSlot(run.Doc, w.Par, w.Start + start, length, csVertPos, 1))
        ShowChange(run, w.Start, w.Start + w.Length);
}

void Fractions(TRun& run)
{
    const int32_t par = run.Pos.Par;
    const std::u16string text = run.Text();
    // "/" counts as a word character here: the fraction is the three characters before the delimiter.
    int32_t end = std::min<int32_t>(run.Pos.Offset, int32_t(text.size()));
    while (end > 0 && IsDelimiterChar(text[size_t(end - 1)]) && text[size_t(end - 1)] != u'/')
        --end;
    // At most one delimiter may stand between the fraction and the position. In "1/2 " with the
    // position at 4, end is 3 and passes; after a second delimiter it no longer does.
    if (end < 3 || end < run.Pos.Offset - 1)
        return;
    int32_t start = end;
    while (start > 0 && (!IsDelimiterChar(text[size_t(start - 1)]) || text[size_t(start - 1)] == u'/'))
        --start;
    // Exactly three characters, so "11/2" and "1/2/3" are left as they are.
    if (end - start != 3)
        return;
    const std::u16string word = text.substr(size_t(start), 3);
    LastAutocorrect().LastWord = word;
    // Zero is left out on both sides of the slash.
    auto digit19 = [](char16_t c) { return c >= u'1' && c <= u'9'; };
    if (!digit19(word[0]) || word[1] != u'/' || !digit19(word[2]) || run.Options.IsOtherException(word))
        return;
    if (InSymbolFont(run.Doc, par, start))
        return;
    // The first digit gets vertical position 1, the last one 2, and the slash is italic at
    // position 0. The results are joined with |= so that the four calls run whatever the earlier
    // ones return.
    bool changed = FormatSlot(run.Doc, par, start, 1, csVertPos, 1);
    changed |= FormatSlot(run.Doc, par, start + 1, 1, csItalic, 1);
    changed |= FormatSlot(run.Doc, par, start + 1, 1, csVertPos, 0);
    changed |= FormatSlot(run.Doc, par, start + 2, 1, csVertPos, 2);
    if (changed)
        ShowChange(run, start, start + 3);
}

// Addresses that begin with a scheme name and a dot, such as "ftp.", get no prefix from
// WebAddress. The length is compared first, because a shorter address cannot match.
bool StartsWithSchemeDot(std::u16string_view address)
{
    for (const char16_t* scheme : { u"ftp.", u"http.", u"https.", u"mailto.", u"file." })
        if (address.size() >= std::u16string_view(scheme).size()
            && CompareTextNoCase(address.substr(0, std::u16string_view(scheme).size()), scheme) == 0)
            return true;
    return false;
}

void WebAddress(TRun& run)
{
    const TWordSpan w = WordBefore(run);
    if (w.Length <= 0)
        return;
    TTextSpan link;
    // GetLinkAt decides whether the word is part of an address and gives the full span, which can
    // reach beyond the word; the rest of the rule works with that span.
    GetLinkAt(run.Doc, TTextPos { w.Par, w.Start, 0, 0 }, link);
    if (link.Count <= 0)
        return;
    const std::u16string address = ParText(run.Doc, link.Par).substr(size_t(link.Start), size_t(link.Count));
    LastAutocorrect().LastWord = address;
    if (run.Options.IsOtherException(address) || InSymbolFont(run.Doc, link.Par, link.Start))
        return;
    // An address already inside a hyperlink is not wrapped again, and entries of a table of
    // contents are left alone.
    const TTextPos at { link.Par, link.Start, 0, 0 };
    if (FindFieldAt(run.Doc, at, ftToc) || FindFieldAt(run.Doc, at, ftHyperlink))
        return;
    std::u16string target = address;
    const std::string utf8 = Utf16ToUtf8(address);
    const bool www = address.size() >= 4 && CompareTextNoCase(address.substr(0, 4), u"www.") == 0;
    if (www
        || (!HasUrlScheme(utf8) && address.find(u'@') == std::u16string::npos
            && !StartsWithSchemeDot(address)))
        target = u"http://" + address;
    else if (!HasUrlScheme(utf8) && address.find(u'@') != std::u16string::npos)
        target = u"mailto:" + address;
    // The address is selected for InsertHyperlink and deselected after it. In a run by command
    // ShowChange then selects it again.
    SetSelection(
        run.Doc, link.Par, link.Start, link.Par, link.Start + link.Count, ssReplace | ssNoBarRefresh);
    InsertHyperlink(run.Doc, BuildHyperlinkInstruction(target, u"", u""), nullptr);
    Deselect(run.Doc, ssNoBarRefresh);
    ShowChange(run, link.Start, link.Start + link.Count);
}

// ---- rules 11 and 16 ----

// The list of another paragraph that a typed number continues, when its numbering reaches this one.
TAutoList* ListToContinue(TDoc& doc, int32_t par, const std::u16string& levelText,
    const std::vector<int>& formats, const std::vector<int32_t>& starts)
{
    std::vector<TListHandle> seen;
    // Goes backwards, so the nearest list that fits is found first. The lists already looked at
    // are remembered, because the paragraphs of one list share a handle.
    for (int32_t q = par - 1; q >= 0; --q) {
        const TPar* p = doc.ParAt(q);
        if (!p)
            break;
        const TListHandle handle = p->Format.List();
        if (handle == 0 || std::find(seen.begin(), seen.end(), handle) != seen.end())
            continue;
        seen.push_back(handle);
        TAutoList* list = ListOfHandle(handle);
        // The text around the number has to be the same, and a list with several levels is not
        // continued.
        if (!list || !list->IsSingleLevel() || list->Levels[0].NumberText != levelText)
            continue;
        // The number that the list would show here is its start plus the number of its paragraphs
        // before this one. A list starting at 1 with two paragraphs above expects 3, so a typed
        // "3." continues it and a typed "5." does not.
        int32_t before = 0;
        for (int32_t k = 0; k < par; ++k)
            if (const TPar* kp = doc.ParAt(k); kp && kp->Format.List() == handle)
                ++before;
        // formats and starts are parallel: entry c of both is one possible reading of the typed
        // marker.
        for (size_t c = 0; c < formats.size(); ++c)
            if (formats[c] == list->Levels[0].NumberFormat && starts[c] == list->Levels[0].StartAt + before)
                return list;
    }
    return nullptr;
}

void ApplyListHere(TRun& run, TAutoList& list, int32_t markerLength)
{
    const int32_t par = run.Pos.Par;
    // The typed marker goes before the list is applied, since the list draws its own; both would
    // show otherwise.
    ReplaceRangeWithText(run.Doc, { par, 0, 0, 0 }, { par, markerLength, 0, 0 }, u"", 0);
    MoveCaret(run.Doc, TTextPos { par, 0, 0, 0 }, mcDropSelection | mcNoDisplay);
    ApplyList(run.Doc, list);
    // Enter has already made the following paragraph, so it joins the list as its next item.
    if (run.Typing && run.Doc.ParAt(par + 1)) {
        MoveCaret(run.Doc, TTextPos { par + 1, 0, 0, 0 }, mcDropSelection | mcNoDisplay);
        ApplyList(run.Doc, list);
    }
    // The marker stood at the paragraph's start, so the position moves back by its length, but not
    // below 0.
    run.Pos.Offset = std::max(0, run.Pos.Offset - markerLength);
    LastAutocorrect().ReformatFromParStart = true;
}

void Lists(TRun& run)
{
    const int32_t par = run.Pos.Par;
    const TPar* p = run.Doc.ParAt(par);
    // Works at the end of a paragraph that is not yet in a list, so a marker is not converted
    // while the text after it is being edited.
    if (!p || run.Pos.Offset < p->CharCount - 1 || p->Format.List() != 0)
        return;
    const std::u16string text = run.Text();
    // Four characters are the least that make an item: a marker, a blank, one character of text
    // and the end mark.
    if (text.size() < 4 || FindFieldAt(run.Doc, TTextPos { par, 0, 0, 0 }, ftToc))
        return;
    const char16_t first = text[0];
    const uint32_t bullets = AutoBulletFlags();
    const bool symbol = InSymbolFont(run.Doc, par, 0);
    // Each kind of bullet has its own bit in the automatic bullet flags. The round bullet U+2022
    // has none and counts whenever it is not in a symbol font.
    const bool bullet = (first == u'*' && (bullets & 1)) || (first == u'>' && (bullets & 2))
        || (IsHyphenOrDash(first) && (bullets & 4)) || (symbol && (bullets & 0x10))
        || (first == u'\u2022' && !symbol);
    if (bullet && (text[1] == u'\t' || text[1] == u' ') && text[2] > u' ') {
        // No end mark or break inside followed by the same start (a pasted block of such lines).
        for (size_t k = 2; k + 2 < text.size(); ++k)
            if ((text[k] == 3 || text[k] == 6 || text[k] == 7 || text[k] == 8) && text[k + 1] == text[0]
                && text[k + 2] == text[1])
                return;
        std::unique_ptr<TAutoList> definition = DefaultListDefinition(0);
        TListLevel& level = definition->Levels[0];
        // A bullet typed in a symbol font keeps that font in the list level, or its code would
        // show as an ordinary letter. The other character formats are left unset.
        if (symbol) {
            TCharFormat format;
            GetCharFormat(run.Doc, par, 0, format);
            level.CharFormat = UnsetCharFormat();
            level.CharFormat[csFont] = format[csFont];
            level.NumberText.assign(1, first);
        } else if (IsHyphenOrDash(first)) {
            // The document's special hyphen codes are replaced by a plain hyphen; other dashes
            // stay the typed ones.
            level.NumberText.assign(1, first == scNoBreakHyphen || first == scOptionalHyphen ? u'-' : first);
            level.CharFormat[csFont] = kUnset32;
        } else if (first == u'>') {
            // The arrow comes from a symbol font, which is looked up or added first because the
            // level stores the font's handle.
            level.NumberText = u"\u00D8";
            level.CharFormat[csFont]
                = int32_t(FontManager()->FindOrAddFont(u"Wingdings", kSymbolCharSet).Handle);
        }
        level.Follow = 0;
        TAutoList* list = AddListInStep(run.Doc, std::move(definition));
        // Two characters go: the bullet and the blank or tab after it.
        ApplyListHere(run, *list, 2);
        return;
    }
    // Numbers: the marker before the first tab or space.
    size_t end = 0;
    while (end < text.size() && text[end] != u'\t' && text[end] != u' ' && text[end] != scParEnd)
        ++end;
    // A marker has 1 to 12 characters and is followed by a tab or space that is not the end of the
    // text, so a lone number in a paragraph does not become a list.
    if (end == 0 || end > 12 || end + 1 >= text.size() || (text[end] != u'\t' && text[end] != u' '))
        return;
    std::u16string levelText;
    std::vector<int> formats;
    std::vector<int32_t> starts;
    if (!ParseListNumberMarker(std::u16string_view(text).substr(0, end), levelText, formats, starts))
        return;
    // Continuing a list comes first; a new one is made when no earlier list expects this number.
    TAutoList* list = ListToContinue(run.Doc, par, levelText, formats, starts);
    if (!list) {
        // The size of formats means that nothing is chosen yet. A reading that starts at 1 is
        // preferred, then one that starts at 0; with neither the text stays, so a single "5." does
        // not open a list.
        size_t chosen = formats.size();
        for (size_t c = 0; c < formats.size() && chosen == formats.size(); ++c)
            if (starts[c] == 1)
                chosen = c;
        for (size_t c = 0; c < formats.size() && chosen == formats.size(); ++c)
            if (starts[c] == 0)
                chosen = c;
        if (chosen == formats.size())
            return;
        std::unique_ptr<TAutoList> definition = DefaultListDefinition(1);
        definition->Levels[0].SetStartAt(starts[chosen]);
        definition->Levels[0].NumberFormat = formats[chosen];
        definition->Levels[0].NumberText = levelText;
        list = AddListInStep(run.Doc, std::move(definition));
    }
    // The added 1 is the tab or space behind the marker.
    ApplyListHere(run, *list, int32_t(end) + 1);
}

void HorizontalLine(TRun& run)
{
    const int32_t par = run.Pos.Par;
    const TPar* p = run.Doc.ParAt(par);
    if (!p)
        return;
    const std::u16string text = run.Text();
    // Without the end mark. The test for at least two characters has to come before text[0] and
    // text[1] are judged.
    const int32_t length = p->CharCount - 1;
    if (length < 2 || !IsHyphenOrDash(text[0]) || !IsHyphenOrDash(text[1]))
        return;
    // Three or more dashes make a line, and so do two if the first is not a plain hyphen. Two
    // plain hyphens are left alone.
    if (!(length >= 3 && IsHyphenOrDash(text[2])) && !(length == 2 && text[0] != u'-'))
        return;
    if (length >= 3 && IsHyphenOrDash(text[2])) {
        // Only hyphens or dashes: a line of them.
        for (int32_t k = 0; k < length; ++k)
            if (!IsHyphenOrDash(text[size_t(k)]))
                return;
    }
    // The paragraph goes, and the line comes in as a paragraph of its own at the same place (the
    // paste brings its own paragraph end).
    const bool last = !run.Doc.ParAt(par + 1) || run.Doc.IsParInTable(par);
    // With no paragraph after this one, or inside a table, the end mark has to stay, so the
    // characters alone are removed. Elsewhere the deletion runs to the start of the next paragraph
    // and takes the end mark along.
    if (last)
        ReplaceRangeWithText(run.Doc, { par, 0, 0, 0 }, { par, length, 0, 0 }, u"", 0);
    else
        DeleteText(run.Doc, nullptr, { par, 0, 0, 0 }, { par + 1, 0, 0, 0 }, 0);
    MoveCaret(run.Doc, TTextPos { par, 0, 0, 0 }, mcDropSelection | mcNoDisplay);
    TShapeProps props;
    props.AssignFromRtf("{\\sp{\\sn fHorizRule}{\\sv 1}}", "");
    SetHorizontalLineProps(props);
    // The line is a picture that carries just properties. It goes in as RTF through the paste
    // code, followed by the paragraph end mentioned above.
    const std::string rtf = "{\\rtf1\\ansi{\\pict{\\*\\picprop" + props.SaveToRtfText() + "}}\\par}";
    TMemory data;
    data.Append(rtf.data(), rtf.size());
    TPasteData paste;
    paste.Source = psRtf;
    paste.Flags = pfAtCaret | pfNoSmartSpacing;
    paste.Data = &data;
    Paste(run.Doc, paste);
    // The old offset belonged to the dashes that are gone, so the position returns to the
    // paragraph's start for the rules that follow.
    run.Pos = TTextPos { par, 0, 0, 0 };
    LastAutocorrect().ReformatFromParStart = true;
}

// ---- rule 15 ----

// A row typed as an outline, "+" or "|" then cells of tabs each closed by "+" or "|", becomes a table
// of one row whose cells end at the tab stops the tabs reached.
void TypedTable(TRun& run)
{
    // The command for a single rule refuses this one too, since the outline is converted at the
    // moment Enter is typed.
    if (!run.Typing)
        return;
    const int32_t par = run.Pos.Par;
    const TPar* p = run.Doc.ParAt(par);
    if (!p || run.Doc.IsParInTable(par) || p->CharCount <= 3)
        return;
    const std::u16string text = run.Text();
    const int32_t length = p->CharCount - 1;
    if (text[0] != u'+' && text[0] != u'|')
        return;
    // Holds the number of tabs in each cell: "+", two tabs, "+", one tab, "+" gives 2 and 1, that
    // is two cells. A cell without a tab, or with another character in it, ends the rule before
    // anything is changed.
    std::vector<int32_t> tabs;
    for (int32_t k = 1; k < length && int32_t(tabs.size()) < kMaxCellsPerRow;) {
        int32_t n = 0;
        while (k < length && text[size_t(k)] == u'\t') {
            ++n;
            ++k;
        }
        if (n == 0 || k >= length || (text[size_t(k)] != u'+' && text[size_t(k)] != u'|'))
            return;
        ++k;
        tabs.push_back(n);
    }
    if (tabs.empty())
        return;
    const int32_t cells = int32_t(tabs.size());
    const TParFormat& format = p->Format;
    // An indent that is not set counts as 0, so that the sums below do not take in the marker for
    // unset values.
    auto attr = [&](int prop) {
        const int32_t v = GetParAttr(format, prop);
        return v == kUnset32 ? 0 : v;
    };
    TabManager().BuildParTabs(format, run.Doc.UsableDefaultTabWidth());
    const TTabTable stops = TabManager().WorkTable();
    TRowFormat row;
    InitNewRowFormat(row, cells);
    row.WidthPct = 0;
    // The row starts where the paragraph's first line started, so the table's left edge lies under
    // the typed outline.
    row.Left = attr(ppLeftIndent) + attr(ppFirstIndent);
    int32_t edge = row.Left;
    // A cell with n tabs ends at the n-th stop beyond its left edge. With stops at 720, 1440 and
    // 2160 and tab counts 2 and 1, the first cell ends at 1440 and the second at 2160. If the
    // stops run out, the cell is 180 wide.
    for (int32_t c = 0; c < cells; ++c) {
        int32_t left = tabs[size_t(c)];
        int32_t right = edge + 180;
        for (const uint32_t stop : stops.Stops) {
            // Bar tabs draw a line and hold no text, so a typed tab did not stop at them.
            if (TabStopAlignment(stop) == taBar || TabStopPosition(stop) <= edge)
                continue;
            if (--left == 0) {
                right = TabStopPosition(stop);
                break;
            }
        }
        row.Cells[c].Right = right;
        edge = right;
    }
    // The look of the user's default table: its row values and, per cell, the first, last or a
    // middle default cell.
    if (const std::vector<TRowFormat> model = LoadDefaultTableFormat(nullptr); !model.empty()) {
        const TRowFormat& d = model.front();
        std::copy(std::begin(d.Margins), std::end(d.Margins), row.Margins);
        row.Height = d.Height;
        row.CantSplit = d.CantSplit;
        const int32_t modelCells = UsableCellCount(d);
        for (int32_t c = 0; c < cells && modelCells > 0; ++c) {
            // Inner cells take the matching default cell but not its last one, which may have an
            // outer border. Five cells over a model of three use 0, 1, 1, 1 and 2; the clamp
            // covers a model of a single cell.
            const int32_t from = c == 0 ? 0
                : c == cells - 1        ? modelCells - 1
                                        : std::clamp(std::min(c, modelCells - 2), 0, modelCells - 1);
            const TCellFormat& e = d.Cells[from];
            TCellFormat& cell = row.Cells[c];
            std::copy(std::begin(e.Padding), std::end(e.Padding), cell.Padding);
            cell.VAlign = e.VAlign;
            cell.BackColor = e.BackColor;
            cell.PatternColor = e.PatternColor;
            cell.ShadingPct = e.ShadingPct;
            CopyCellBorders(e, cell);
        }
    }
    // The outline goes; the table takes its place before the paragraph Enter made.
    const int32_t story = run.Doc.StoryOfPar(par);
    // The last paragraph of a story has no following one to join, so it is emptied and kept.
    // Otherwise the paragraph goes with its end mark.
    if (par < run.Doc.LastParOfStory(story))
        DeleteText(run.Doc, nullptr, { par, 0, 0, 0 }, { par + 1, 0, 0, 0 }, 0);
    else
        ReplaceRangeWithText(run.Doc, { par, 0, 0, 0 }, { par, length, 0, 0 }, u"", 0);
    MoveCaret(run.Doc, TTextPos { par, 0, 0, 0 }, mcDropSelection | mcNoDisplay);
    const std::vector<TRowFormat> rows { row };
    const int32_t before = run.Doc.ParCount();
    InsertTable(run.Doc, 1, cells, &rows, false);
    // The count of paragraphs shows whether a table was really inserted; if not, the position and
    // the report are left alone.
    const int32_t added = run.Doc.ParCount() - before;
    if (added <= 0)
        return;
    // Looks for the table from the old paragraph onwards, then extends over the neighbouring table
    // paragraphs, and so finds the range to format without assuming how many paragraphs a row has.
    int32_t first = par;
    while (first < run.Doc.ParCount() && !run.Doc.IsParInTable(first))
        ++first;
    int32_t last = first;
    while (last + 1 < run.Doc.ParCount() && run.Doc.IsParInTable(last + 1))
        ++last;
    // The row's left edge already contains the indents of the typed paragraph. Kept in the cells
    // as well, they would push the text in a second time.
    TParFormat flat = UnsetParFormat();
    for (const int prop : { int(ppFirstIndent), int(ppLeftIndent), int(ppRightIndent), int(ppAlignment) })
        flat.Set(prop, 0);
    const TTextRange range { { first, 0, 0, 0 },
        { last, std::max(run.Doc.ParAt(last)->CharCount - 1, 0), 0, 0 } };
    FormatParagraphs(run.Doc, nullptr, &range, flat);
    run.Pos = TTextPos { first, 0, 0, 0 };
    LastAutocorrect().ReformatFromParStart = true;
}

// ---- language rules ----

void LanguageRule(TRun& run, int index)
{
    // LangRuleIndex selects the language's set of rules and index the rule within it. A pair with
    // no branch below does nothing.
    TAutocorrectLangOptions& o = run.Options;
    const int32_t par = run.Pos.Par;
    const TWordSpan w = WordBefore(run);
    // Copied, because the branches compare and rebuild the word while they replace it in the
    // document.
    const std::u16string text = run.Text();
    const std::u16string word
        = w.Length > 0 ? text.substr(size_t(w.Start), size_t(w.Length)) : std::u16string();
    if (!word.empty())
        LastAutocorrect().LastWord = word;
    if (o.LangRuleIndex == 0 && index == 0) {
        if (word.empty() || o.IsOtherException(word))
            return;
        // Ligatures are not put into web or mail addresses, which would no longer lead to the same
        // place.
        TTextSpan link;
        GetLinkAt(run.Doc, TTextPos { w.Par, w.Start, 0, 0 }, link);
        if (link.Count > 0)
            return;
        const std::u16string converted = ConvertFrenchLigatures(o, word);
        if (converted != word) {
            ReplaceRangeWithText(
                run.Doc, { par, w.Start, 0, 0 }, { par, w.Start + w.Length, 0, 0 }, converted, 0);
            // The conversion can change the word's length, so the position is moved by the
            // difference.
            run.Pos.Offset += int32_t(converted.size()) - w.Length;
            ShowChange(run, w.Start, w.Start + int32_t(converted.size()));
        }
    } else if (o.LangRuleIndex == 0 && index == 1) {
        // Groups numbers of five digits or more, so a year such as 1984 stays in one piece.
        if (word.size() <= 4 || !std::all_of(word.begin(), word.end(), IsDigit) || o.IsOtherException(word))
            return;
        std::u16string grouped;
        for (size_t k = 0; k < word.size(); ++k) {
            // Counts from the right: in "12345" the remaining length is 3 at k = 2, so the space
            // goes in there and the result is "12 345".
            if (k > 0 && (word.size() - k) % 3 == 0)
                grouped += u'\u00A0';
            grouped += word[k];
        }
        ReplaceRangeWithText(run.Doc, { par, w.Start, 0, 0 }, { par, w.Start + w.Length, 0, 0 }, grouped, 0);
        // The position grows by one for each separator put in.
        run.Pos.Offset += int32_t(grouped.size()) - w.Length;
        ShowChange(run, w.Start, w.Start + int32_t(grouped.size()));
    } else if (o.LangRuleIndex == 1 && index == 0) {
        std::u16string number, suffix;
        if (word.empty() || o.IsOtherException(word) || !SplitNumberSuffix(word, false, number, suffix)
            || (suffix != u"a" && suffix != u"o"))
            return;
        // The suffix is a single letter directly behind the number; it is exchanged for the
        // ordinal sign, so "1a" becomes "1ª" and the length stays the same.
        const int32_t at = w.Start + int32_t(number.size());
        ReplaceRangeWithText(
            run.Doc, { par, at, 0, 0 }, { par, at + 1, 0, 0 }, suffix == u"a" ? u"\u00AA" : u"\u00BA", 0);
        ShowChange(run, w.Start, w.Start + w.Length);
    } else if (o.LangRuleIndex == 1 && index == 1) {
        const int32_t p = run.Pos.Offset;
        if (p <= 0 || p > int32_t(text.size()))
            return;
        const char16_t c = text[size_t(p - 1)];
        if (c != u'!' && c != u'?')
            return;
        // Directly after text the mark ends a sentence and stays. At the paragraph's start, or
        // after a blank or control code, it opens one and is turned into the inverted form.
        if (p >= 2 && !IsBlank(text[size_t(p - 2)]) && text[size_t(p - 2)] >= 32)
            return;
        ReplaceRangeWithText(
            run.Doc, { par, p - 1, 0, 0 }, { par, p, 0, 0 }, c == u'!' ? u"\u00A1" : u"\u00BF", 0);
        ShowChange(run, p - 1, p);
    }
}

bool AbbreviationTest(std::u16string_view word, int32_t language)
{
    return AutocorrectLangOptions(language).IsCapSentException(word);
}

// The table is indexed by rule number, so its order has to follow the rule constants. An entry of
// 0 means that no general option governs the rule: quotes check the language's own flags, and the
// language rules are checked in RunAutocorrectRules.
bool RuleOptionOn(int rule)
{
    static const uint32_t kOption[kAutocorrectRuleCount] = { afReplaceText, afTwoInitialCaps, afCapsLock,
        afCapSentences, 0, afSmartSpaces, afSmartSpaces, afSmartSpaces, afOrdinals, afFractions,
        afWebAddresses, afLists, 0, 0, 0, afTables, afHorizontalLine };
    return kOption[rule] == 0 || (AutocorrectFlags() & kOption[rule]) != 0;
}

int32_t TypingLanguage(TDoc& doc)
{
    return EditState(doc).TypingFormat[csLanguage];
}

// Runs inside the command for a typed key: narrows the rule set to what the key can complete, runs
// it, then tries the sentence capital on the word again, and last restores the typing format and
// places the caret. It returns true even if no rule changed the text; AutocorrectAfterTyping finds
// that out from the recorded operation.
bool AutocorrectTypedChar(TDoc& doc, char16_t ch, TTextPos pos)
{
    // Taken before the rules run, since they move the caret. After Enter it stands in another
    // paragraph than pos.
    const TTextPos caret = doc.Caret;
    uint32_t rules = kTypingRuleSet;
    // These keys can end an address. Other punctuation may still be part of one, so the link rule
    // waits.
    const bool urlEnding = ch == 9 || ch == scNoBreakSpace || ch == scNoBreakHyphen || ch == 13
        || ch == scOptionalHyphen || ch == u' ' || IsHyphenOrDash(ch);
    if (!urlEnding)
        rules &= ~(1u << arWebAddress);
    // The position's paragraph as it is before the rules.
    const std::u16string textAtPos = ParText(doc, pos.Par);
    // Whether the text typed since the last blank starts like a web address.
    bool urlLike = false;
    {
        // Looks at the characters between the last blank or tab and the caret. The answer is
        // needed before the rules run, because the link rule may alter the text.
        const std::u16string text = caret.Par == pos.Par ? textAtPos : ParText(doc, caret.Par);
        int32_t s = std::min<int32_t>(caret.Offset, int32_t(text.size()));
        const int32_t e = s;
        while (s > 0 && !IsBlank(text[size_t(s - 1)]) && text[size_t(s - 1)] != u'\t')
            --s;
        urlLike = HasUrlScheme(Utf16ToUtf8(std::u16string_view(text).substr(size_t(s), size_t(e - s))));
    }
    // Lists, tables and lines are made from a finished paragraph, so they wait for Enter.
    if (ch != 13)
        rules &= ~((1u << arLists) | (1u << arTable) | (1u << arHorizontalLine));
    // Edits by the rules move the caret through text of other formats and so change the typing
    // format; this copy brings it back.
    const TCharFormat typingFormat = EditState(doc).TypingFormat;
    const TPar* par = doc.ParAt(pos.Par);
    const int32_t lengthBefore = par ? par->CharCount : 0;
    const int32_t parsBefore = doc.ParCount();
    // Both runs of the rules below ask about the same paragraph: its characters are read once, and
    // again only after a rule changed it.
    const TEditingParTextReuse reuse;
    const TKeptTextScope kept;
    // The word before the position, found by stepping back over delimiters, and where it starts: a
    // replacement of several words ("alot" by "a lot") is capitalised from its first word.
    TTextPos wordPos = pos;
    int32_t wordStart = -1;
    {
        const std::u16string& text = textAtPos;
        while (wordPos.Offset > 0 && wordPos.Offset <= int32_t(text.size())
            && IsDelimiterChar(text[size_t(wordPos.Offset - 1)]))
            --wordPos.Offset;
        // A word character as the word walks take it (GetWordAt), read from the copy at hand.
        const auto inWord = [&](int32_t k) {
            const char16_t c = text[size_t(k)];
            return c == 15 || (c >= 32 && !IsDelimiterChar(c));
        };
        // wordStart stays -1 when there is no word before the position.
        if (wordPos.Offset > 0 && wordPos.Offset <= int32_t(text.size()) && inWord(wordPos.Offset - 1)) {
            wordStart = wordPos.Offset - 1;
            while (wordStart > 0 && inWord(wordStart - 1))
                --wordStart;
        }
    }
    RunAutocorrectRules(doc, pos, rules, TypingLanguage(doc), true);
    if (const TPar* now = doc.ParAt(pos.Par); now && now->CharCount != lengthBefore) {
        CurrentPostActions(doc).RepaintRange = {};
        // The typed character's place moved: it is not animated.
        CancelTypingAnimation(doc);
    }
    // Capital at a sentence start: the word at the word position again.
    {
        TWordSpan word { pos.Par, 0, 0 };
        // If the word's old start still lies before the position, the word there is taken, which
        // after a replacement is its first word. Otherwise the search steps back over delimiters
        // from the smaller of the old and new places.
        if (wordStart >= 0 && wordStart < pos.Offset) {
            word = GetWordAt(doc, TTextPos { pos.Par, wordStart, 0, 0 });
        } else {
            const std::u16string text = ParText(doc, pos.Par);
            int32_t o = std::min<int32_t>(wordPos.Offset, pos.Offset);
            while (o > 0 && o <= int32_t(text.size()) && IsDelimiterChar(text[size_t(o - 1)]))
                --o;
            if (o > 0)
                word = GetWordAt(doc, TTextPos { pos.Par, o - 1, 0, 0 });
        }
        // No capital for the start of an address: neither after text that begins with a scheme nor
        // when @ was just typed.
        if (word.Length > 0 && word.Par == pos.Par && !urlLike && ch != u'@') {
            // One place past the word's end, from where WordBefore steps back to the same word.
            // For "a lot" the word "a" has start 0 and length 1, so the run starts at 2 and raises
            // the "a". The local copy keeps pos out of this run.
            TTextPos after { pos.Par, word.Start + word.Length + 1, 0, 0 };
            RunAutocorrectRules(doc, after, 1u << arCapSentence, typingFormat[csLanguage], true);
        }
    }
    // With an empty operation no rule touched the text, and the typing format needs no restoring.
    if (const TOperation* op = CurrentOperation(doc); op && !op->IsEmpty()) {
        EditState(doc).TypingFormat = typingFormat;
        CaretFormatsChanged(doc);
    }
    TPostActions& post = CurrentPostActions(doc);
    // After Enter the caret's paragraph shifts by the net number of paragraphs the rules added:
    // from 5 to 7 for two more. In the same paragraph the caret goes to the adjusted position, one
    // further for the no-break space and the two special hyphens.
    if (LastAutocorrect().ReformatFromParStart && ch == 13)
        // Enter's new paragraph, wherever the paragraphs a rule made or removed moved it.
        post.NewCaret = TTextPos { caret.Par + doc.ParCount() - parsBefore, caret.Offset, 0, 0 };
    else if (LastAutocorrect().ReformatFromParStart)
        post.NewCaret = TTextPos { pos.Par, 0, 0, 0 };
    else if (pos.Par == caret.Par)
        post.NewCaret = TTextPos { pos.Par,
            pos.Offset + (ch == scNoBreakSpace || ch == scNoBreakHyphen || ch == scOptionalHyphen ? 1 : 0), 0,
            0 };
    else
        post.NewCaret = caret;
    post.NewCaret.Line = 0;
    return true;
}

} // namespace

// One report for the whole program. A run resets just the last word and the reformat mark, so
// other fields can still describe an earlier correction.
TAutocorrectReport& LastAutocorrect()
{
    static TAutocorrectReport report;
    return report;
}

// One entry for each rule number, zero at first. RunAutocorrectRules skips a rule whose entry is
// 2.
std::array<uint8_t, kAutocorrectRuleCount>& AutocorrectRuleState()
{
    static std::array<uint8_t, kAutocorrectRuleCount> state {};
    return state;
}

// The pointer is kept and not owned, so the object must live until another one or null is set.
void SetCapsLockKey(ICapsLockKey* key)
{
    gCapsLock = key;
}

// Runs the chosen rules in the order of their numbers, bit n of rules standing for rule n. Later
// rules see the text and the position as the earlier ones left them, so changing the order changes
// results: a word is replaced before its capitals are judged.
void RunAutocorrectRules(TDoc& doc, TTextPos& pos, uint32_t rules, int32_t language, bool typing)
{
    int32_t lang = language;
    const int32_t primary = PrimaryLanguage(language);
    // Languages without usable options are treated as US English. The same value goes into the
    // run, so the options and the spelling checks agree.
    if (language == 0 || primary == 118 || primary > 146)
        lang = kLanguageEnglishUs;
    TAutocorrectLangOptions& options = AutocorrectLangOptions(lang);
    TAutocorrectReport& report = LastAutocorrect();
    report.LastWord.clear();
    report.ReformatFromParStart = false;
    TRun run { doc, pos, options, typing, lang };
    // The rules ask about the same paragraph again and again: its characters are read once, and again
    // only after a rule changed it.
    const TEditingParTextReuse reuse;
    const TKeptTextScope kept;
    const auto& state = AutocorrectRuleState();
    const int32_t languageRules = int32_t(options.LanguageRuleTexts().size());
    for (int rule = 0; rule < kAutocorrectRuleCount; ++rule) {
        // Three conditions have to hold: the caller asked for the rule, its state is not 2 and its
        // option is on.
        if (!(rules & (1u << rule)) || state[size_t(rule)] == 2 || !RuleOptionOn(rule))
            continue;
        if (rule >= arLanguageRule1 && rule <= arLanguageRule3) {
            const int index = rule - arLanguageRule1;
            // A language may have fewer than three rules of its own, and each has its own bit in
            // the language's flags.
            if (index >= languageRules || !(options.Flags & (1u << index)))
                continue;
        }
        // An earlier rule may have removed the paragraph, and the rest would have nothing to work
        // on.
        if (!doc.ParAt(pos.Par))
            break;
        // The typed key's paragraph waits for its layout only while the word is replaced; the other
        // rules find it laid out.
        if (rule != arReplaceText)
            FlushHeldLayout(doc);
        switch (rule) {
        case arReplaceText:
            ReplaceText(run);
            break;
        case arTwoInitialCaps:
            TwoInitialCaps(run);
            break;
        case arCapsLock:
            CapsLock(run);
            break;
        case arCapSentence:
            CapSentence(run);
            break;
        case arQuotes:
            Quotes(run);
            break;
        case arOrdinals:
            Ordinals(run);
            break;
        case arFractions:
            Fractions(run);
            break;
        case arWebAddress:
            WebAddress(run);
            break;
        case arLists:
            Lists(run);
            break;
        case arLanguageRule1:
        case arLanguageRule2:
        case arLanguageRule3:
            LanguageRule(run, rule - arLanguageRule1);
            break;
        case arRemoveSpaces:
            RemoveSpaces(run);
            break;
        case arInsertSpaces:
            InsertSpaces(run);
            break;
        case arNoBreakSpaces:
            NoBreakSpaces(run);
            break;
        case arTable:
            TypedTable(run);
            break;
        case arHorizontalLine:
            HorizontalLine(run);
            break;
        default:
            break;
        }
    }
    // If no rule after the word replacement ran, the layout may still be held; the caller gets the
    // document laid out.
    FlushHeldLayout(doc);
}

// Enter and the delimiters end a word; the apostrophe is named separately so that the quote rule
// sees it.
bool AutocorrectFollows(char16_t typed)
{
    return (AutocorrectFlags() & afAsYouType) && (typed == 13 || typed == u'\'' || IsDelimiterChar(typed));
}

bool AutocorrectAfterTyping(TDoc& doc, char16_t typed, const TTextPos& after)
{
    if (!AutocorrectFollows(typed) || doc.CheckReadOnly())
        return false;
    // A copy, since the rules move the position and the caller's is const.
    TTextPos pos = after;
    ExecuteCommand<dcAutoCorrectTyped>(doc, { .Typed = typed, .Pos = &pos });
    // The worker returns true in either case, so the recorded operation is what tells whether
    // something was corrected.
    return CommandMadeOperation(doc);
}

void RegisterAutocorrectCommands()
{
    // Lets the sentence-start test ask the language's options which words end in a dot without
    // ending a sentence.
    SetAbbreviationTest(AbbreviationTest);
    RegisterCommandWorker<dcAutoCorrectTyped>([](TDoc& doc, const TAutoCorrectTypedArgs& args) {
        if (!args.Pos)
            return false;
        return AutocorrectTypedChar(doc, args.Typed, *args.Pos);
    });
    RegisterCommandWorker<dcAutoCorrectAt>([](TDoc& doc, const TAutoCorrectAtArgs& args) {
        const TTextPos* given = args.Pos;
        const int rule = args.Rule;
        // The rule number becomes a shift count below, so it is checked against the range first.
        if (!given || rule < 0 || rule >= kAutocorrectRuleCount || rule == arTable)
            return false;
        TTextPos pos = *given;
        // The language comes from the text at the place and not from the typing format, because
        // nothing is being typed.
        RunAutocorrectRules(doc, pos, 1u << rule, GetCharAttrAt(doc, pos, csLanguage), false);
        TPostActions& post = CurrentPostActions(doc);
        // A rule that changed something has usually left its range selected. With an empty
        // selection the caret goes to the position as the rule adjusted it.
        if (ComparePositions(post.NewSelection.Start, post.NewSelection.End) == 0) {
            post.NewCaret = pos;
            post.NewCaret.Line = 0;
        }
        return true;
    });
}

} // namespace vel
