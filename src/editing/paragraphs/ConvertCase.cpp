/*
 * Rewrites the letters of chosen text in place, either by case or by what the same keys give on
 * another keyboard layout. Both jobs run through RewriteText, which picks the ranges, has
 * CollectRuns flatten each into one string, converts that string and writes the units back run by
 * run as steps. This rests on one rule: a conversion gives back as many units as it got, so that
 * each unit finds its old place and no offset moves. ConvertCase works on plain strings without a
 * document, and the command worker chooses between the two jobs by the mode.
 */
#include "editing/paragraphs/ConvertCase.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/text/TextExtraction.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/fields/FastReplaceStep.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/language/KeyboardLayouts.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace vel {

namespace {

// Maps one unit to one unit, since the text must keep its length. Surrogate halves come back as
// they are, because half a pair has no case of its own, and so does a unit whose capital lies
// above U+FFFF. The mapping of u_toupper is the simple one, so "ß" stays "ß" and does not become
// "SS".
char16_t Upper(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const UChar32 u = u_toupper(c);
    return u <= 0xFFFF ? char16_t(u) : c;
}

char16_t Lower(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    const UChar32 u = u_tolower(c);
    return u <= 0xFFFF ? char16_t(u) : c;
}

// A unit counts as a small letter when its capital differs from it, so digits, signs, capitals and
// "ß" answer false.
bool IsLowerLetter(char16_t c)
{
    return Upper(c) != c;
}

bool IsStructure(char16_t c)
{
    return c < 32;
}

bool IsAlnum(char16_t c)
{
    return !IsStructure(c) && u_isalnum(c);
}

bool IsApostrophe(char16_t c)
{
    return c == u'\'' || c == u'\u2019';
}

// Word characters: letters and digits, and an apostrophe between two of them ("don't" is one word).
bool IsWordChar(std::u16string_view text, size_t i)
{
    if (IsAlnum(text[i]))
        return true;
    // The bounds are tested before the neighbours are read. In "dogs' tails" a space follows the
    // apostrophe, so it stays outside the word.
    return IsApostrophe(text[i]) && i > 0 && i + 1 < text.size() && IsAlnum(text[i - 1])
        && IsAlnum(text[i + 1]);
}

// [start, end) of the sentences: a sentence ends after ".", "!" or "?" (and closing quotes or
// brackets) followed by a space, or at a paragraph end.
std::vector<std::pair<size_t, size_t>> Sentences(std::u16string_view text)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A unit below 32 closes the sentence and belongs to it; a tab does not close one by
        // itself.
        bool end = IsStructure(c) && c != u'\t';
        if (!end && (c == u'.' || c == u'!' || c == u'?')) {
            // Closing marks are taken into the sentence, and what follows them decides. In "3.5 m"
            // a digit follows, so nothing ends; "(Yes.) no" gives the ranges [0, 6) and [6, 9).
            size_t j = i + 1;
            while (j < text.size()
                && (text[j] == u'"' || text[j] == u')' || text[j] == u'\u201D' || text[j] == u'\''))
                ++j;
            end = j >= text.size() || text[j] == u' ' || IsStructure(text[j]);
            // Leaves i on the last mark taken, so that the range ends at j and the loop goes on
            // behind it.
            if (end)
                i = j - 1;
        }
        if (end) {
            out.emplace_back(start, i + 1);
            start = i + 1;
        }
    }
    // Text without a closing mark still forms a last sentence; empty text gives no sentence.
    if (start < text.size())
        out.emplace_back(start, text.size());
    return out;
}

// Judges the whole sentence first, then each word: a word without small letters keeps its capitals
// only if the sentence has small letters elsewhere. In heading mode "NASA report" becomes "NASA
// Report", but "NASA REPORT" becomes "Nasa Report". The tests read `text` and the results go to
// `out`, which must be as long, so letters already changed do not sway later decisions.
void ConvertSentence(std::u16string_view text, size_t from, size_t to, TCaseMode mode, std::u16string& out)
{
    bool hasLower = false;
    for (size_t i = from; i < to; ++i)
        hasLower = hasLower || IsLowerLetter(text[i]);
    bool capitalised = false;
    size_t i = from;
    while (i < to) {
        if (!IsWordChar(text, i)) {
            ++i;
            continue;
        }
        size_t end = i;
        bool wordHasLower = false;
        for (; end < to && IsWordChar(text, end); ++end)
            wordHasLower = wordHasLower || IsLowerLetter(text[end]);
        for (size_t k = i; k < end; ++k) {
            const bool firstOfWord = k == i;
            if (mode == TCaseMode::Heading) {
                // Acronyms in ordinary text keep their capitals.
                if (!wordHasLower && hasLower)
                    break;
                out[k] = firstOfWord ? Upper(text[k]) : Lower(text[k]);
                continue;
            }
            // The first unit of the first word uses up the capital even if it is a digit, so "3rd"
            // stays "3rd".
            if (!capitalised) {
                out[k] = Upper(text[k]);
                capitalised = true;
            } else if (!(hasLower && (firstOfWord || !wordHasLower))) {
                // In a sentence with small letters, the first unit of a word and words without
                // small letters are left alone. So "hELLO World, NASA" gives "Hello World, NASA",
                // while "HELLO WORLD" gives "Hello world".
                out[k] = Lower(text[k]);
            }
        }
        i = end;
    }
}

// A run of plain text units of one paragraph: its first character's offset and the units.
struct TTextRun {
    int32_t Par;
    int32_t Offset;
    std::u16string Units;
};

// The text of a range as runs of plain units; what stands between runs (codes for characters, the
// paragraph ends) appears in `joined` as U+000D so that it ends words and sentences.
void CollectRuns(const TDoc& doc, const TTextRange& range, std::vector<TTextRun>& runs,
    std::u16string& joined, std::vector<std::pair<size_t, size_t>>& places)
{
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p) {
        const TPar& par = *doc.ParAt(p);
        const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t to = p == range.End.Par ? std::min(range.End.Offset, par.CharCount) : par.CharCount;
        int32_t pos = 0;
        bool inRun = false;
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item) && pos < to) {
            // Codes that are not characters take up no offset and do not break a run, so `pos`
            // stays the character offset in the paragraph.
            if (item.IsCode && !IsCharacterCode(item.Entry.Code))
                continue;
            if (pos >= from) {
                if (item.IsCode || IsStructure(item.Unit)) {
                    inRun = false;
                    joined += u'\r';
                } else {
                    if (!inRun)
                        runs.push_back({ p, pos, {} });
                    inRun = true;
                    // Each plain unit gets one place, in the order of `joined`; the U+000D entries
                    // get none, and RewriteText relies on that to line the two up.
                    places.emplace_back(runs.size() - 1, runs.back().Units.size());
                    runs.back().Units += item.Unit;
                    joined += item.Unit;
                }
            }
            ++pos;
        }
        joined += u'\r';
    }
}

// The end of a range pulled back before paragraph end marks, so that it ends inside text.
void PullEndBack(const TDoc& doc, TTextRange& range)
{
    // Each pass moves the end back or stops the loop. If paragraph 5 has 10 characters, an end at
    // (6, 0) becomes (5, 10) and then (5, 9). Empty paragraphs are stepped over, and the end does
    // not go before the paragraph of the start.
    while (ComparePositions(range.Start, range.End) < 0) {
        const int32_t count = doc.ParAt(range.End.Par)->CharCount;
        if (range.End.Offset >= count && count > 0)
            range.End.Offset = count - 1;
        else if (range.End.Offset == 0 && range.End.Par > range.Start.Par)
            range.End = { range.End.Par - 1, std::max(0, doc.ParAt(range.End.Par - 1)->CharCount), 0, 0 };
        else
            break;
    }
}

} // namespace

// Only units are replaced, so the result is as long as the input. A mode without a case of its own
// here, such as KeyboardLayout, gives the text back unchanged.
std::u16string ConvertCase(std::u16string_view text, TCaseMode mode)
{
    std::u16string out(text);
    switch (mode) {
    case TCaseMode::Upper:
        for (char16_t& c : out)
            c = IsStructure(c) ? c : Upper(c);
        break;
    case TCaseMode::Lower:
        for (char16_t& c : out)
            c = IsStructure(c) ? c : Lower(c);
        break;
    case TCaseMode::Invert:
        // A unit with a different small form is a capital and is lowered; the others are raised,
        // which leaves digits and signs as they are.
        for (char16_t& c : out)
            if (!IsStructure(c))
                c = Lower(c) != c ? Lower(c) : Upper(c);
        break;
    case TCaseMode::Sentence:
    case TCaseMode::Heading:
        for (const auto& [from, to] : Sentences(text))
            ConvertSentence(text, from, to, mode, out);
        break;
    default:
        break;
    }
    return out;
}

namespace {

constexpr int kTwoLayoutsText = 627;
// The operation's name, "convert between keyboard layouts".
constexpr int kLayoutConversionNameText = 1048;

// Rewrites the ranges by a conversion of their text; answers the ranges converted.
std::vector<TTextRange> RewriteText(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range,
    TCaseMode mode, const std::function<std::u16string(std::u16string_view)>& convert)
{
    std::vector<TTextRange> done;
    TFragmentPtr targets;
    // A single range wins over a list, and a list over the selection. The fragments are cloned, so
    // the caller's list and the selection are not touched here.
    if (range)
        targets = FragmentFromRange(*range);
    else if (ranges)
        targets = CloneFragment(*ranges);
    else if (doc.Selection)
        targets = CloneFragment(*doc.Selection);
    // Targets that are given but empty land here too, so an empty range falls back to the caret.
    if (!targets || IsFragmentEmpty(targets.get())) {
        // Only a caret: the word at it, or in sentence case its sentence.
        TTextRange around {};
        if (mode == TCaseMode::Sentence) {
            GetSentenceAt(doc, doc.Caret, around);
        } else {
            const TWordSpan word = GetWordAt(doc, doc.Caret);
            around.Start.Par = around.End.Par = word.Par;
            around.Start.Offset = word.Start;
            around.End.Offset = word.Start + word.Length;
        }
        // With no word or sentence at the caret no step is made, and the empty answer tells the
        // caller that nothing was converted.
        if (IsRangeEmpty(around))
            return done;
        targets = FragmentFromRange(around);
    }
    for (int32_t i = 0; i < targets->Count(); ++i) {
        TTextRange r = (*targets)[i];
        PullEndBack(doc, r);
        if (IsRangeEmpty(r))
            continue;
        std::vector<TTextRun> runs;
        std::u16string joined;
        std::vector<std::pair<size_t, size_t>> places;
        CollectRuns(doc, r, runs, joined, places);
        const std::u16string converted = convert(joined);
        // The range is reported even if its text comes out the same, so ConvertLayout also sets
        // the language on text that did not change.
        done.push_back(r);
        // The converted units go back to their runs; each run that changed is one step.
        std::vector<TTextRun> changed = runs;
        // Here k counts plain units and j all units. For "ab", a character code and "c", `joined`
        // is "ab\rc\r" and the places are (0, 0), (0, 1) and (1, 0), so converted[3] goes to the
        // first unit of the second run.
        size_t k = 0;
        for (size_t j = 0; j < converted.size() && k < places.size(); ++j) {
            if (joined[j] == u'\r')
                continue;
            changed[places[k].first].Units[places[k].second] = converted[j];
            ++k;
        }
        // The runs keep their length, so a step does not shift the offsets of the runs after it.
        // Runs that did not change add nothing to the undo stack.
        for (size_t n = 0; n < runs.size(); ++n)
            if (changed[n].Units != runs[n].Units)
                ExecuteStep(std::make_unique<TFastReplaceOperation>(
                    doc, changed[n].Par, changed[n].Offset, std::move(changed[n].Units)));
    }
    return done;
}

} // namespace

void ConvertText(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, TCaseMode mode, uint32_t flags)
{
    (void)flags;
    RewriteText(
        doc, ranges, range, mode, [mode](std::u16string_view text) { return ConvertCase(text, mode); });
    KeepSelectionAfterEdit(doc);
}

bool ConvertLayout(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range,
    const TLayoutRequest& request, uint32_t flags)
{
    (void)flags;
    TLayoutManager& layouts = LayoutManager();
    // The list is refreshed before it is counted, because the indexes below are checked against
    // that count.
    layouts.Refresh();
    const int32_t count = int32_t(layouts.Layouts().size());
    if (count < 2) {
        ShowInfoBoxFmt(UiText(kTwoLayoutsText), UiText(kLayoutConversionNameText));
        return false;
    }
    int32_t from = request.From;
    int32_t to = request.To;
    if (request.Kind != 2) {
        // From the active layout (or the last one of the typing language) to the one before it.
        const int32_t typing = EditState(doc).TypingFormat[csLanguage];
        from = typing > 0 && typing != kUnset32 ? layouts.IndexOfLanguage(typing) : layouts.ActiveIndex();
        // The first layout wraps round to the last: with three layouts, 0 goes to 2 and 2 goes to
        // 1.
        to = from > 0 ? from - 1 : count - 1;
    }
    // Catches indexes out of range, whether requested or looked up, and a conversion of a layout
    // to itself. It stands before the first change, so a refusal leaves the text alone.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    const TKeyboardLayout source = layouts.Layouts()[size_t(from)];
    const TKeyboardLayout target = layouts.Layouts()[size_t(to)];
    const std::vector<TTextRange> done
        = RewriteText(doc, ranges, range, TCaseMode::KeyboardLayout, [&](std::u16string_view text) {
              std::u16string out(text);
              for (char16_t& c : out)
                  if (c >= 32)
                      c = TypeCharOnLayout(c, source, target);
              return out;
          });
    // The text is now in the target layout's language.
    if (target.Language > 0) {
        TCharFormat language;
        ClearCharFormat(language);
        language[csLanguage] = target.Language;
        // The ranges still fit after the rewriting, because it kept each length. Only the language
        // is filled in after the clearing.
        for (const TTextRange& r : done)
            FormatCharacters(doc, nullptr, &r, language);
    }
    KeepSelectionAfterEdit(doc);
    return true;
}

void RegisterConvertCommands()
{
    RegisterCommandWorker<dcConvertText>([](TDoc& doc, const TConvertTextArgs& args) {
        // Without a layout record the default one is used, whose kind 0 takes the active or typing
        // layout as the source.
        if (args.Mode == TCaseMode::KeyboardLayout)
            return ConvertLayout(
                doc, args.Ranges, args.Range, args.Layout ? *args.Layout : TLayoutRequest {}, args.Flags);
        // The mode is a byte and can hold values beyond the listed ones; these are refused before
        // the document is touched.
        if (args.Mode > TCaseMode::Heading)
            throw ECommandUnavailable(dcConvertText);
        ConvertText(doc, args.Ranges, args.Range, args.Mode, args.Flags);
        return true;
    });
}

} // namespace vel
