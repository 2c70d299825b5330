/*
 * Decides whether a place in the text lacks a space or has too many, and makes the change.
 * ClassifySpacingAt gives the neighbours of an offset a class: 0 for a space, 1 for opening, 2 for
 * closing, 3 or 4 for others. SmartSpaceAt copies the paragraph's text, classifies the place and
 * the ends of the spaces around it, then inserts through InsertPlainText or deletes through
 * DeleteText. The counts it returns let InsertContent correct its caret and selection.
 */
#include "editing/content/SmartSpacing.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "editing/content/InsertContent.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/PostEdit.h"
#include "proofing/autocorrect/LangOptions.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vel {

namespace {

// The spacing sets as a classification reads them: the quote styles 2 and 3 change the roles of some
// quotes, on copies, so the language's record stays as it is for other readers.
struct TSpacingSets {
    std::vector<char16_t> SL;
    std::vector<char16_t> SR;
    const TAutocorrectLangOptions* Options;

    explicit TSpacingSets(const TAutocorrectLangOptions& options)
        : SL(options.SL.Codes().begin(), options.SL.Codes().end())
        , SR(options.SR.Codes().begin(), options.SR.Codes().end())
        , Options(&options)
    {
        for (std::vector<char16_t>* set : { &SL, &SR }) {
            if (options.QuoteStyle == 2) {
                // „…“: the left double quote closes.
                const bool closes = Has(*set, u'\u201D');
                // The left quote is removed first and added back if the set holds the right one.
                // Both then have the same role, and no duplicate is left.
                set->erase(std::remove(set->begin(), set->end(), u'\u201C'), set->end());
                if (closes)
                    set->push_back(u'\u201C');
            } else if (options.QuoteStyle == 3) {
                // Each guillemet takes the other's role: a set that held « now holds ». Both
                // directions are handled in one expression, since two replacements in a row would
                // turn the first result back.
                for (char16_t& c : *set)
                    c = c == u'\u00AB' ? u'\u00BB' : c == u'\u00BB' ? u'\u00AB' : c;
            }
        }
    }
    static bool Has(const std::vector<char16_t>& set, char16_t c)
    {
        return std::find(set.begin(), set.end(), c) != set.end();
    }
    bool InSL(char16_t c) const { return Has(SL, c); }
    bool InSR(char16_t c) const { return Has(SR, c); }
};

bool IsSpace(char16_t c)
{
    return SpaceCharSet().Contains(c);
}

bool IsDigit(char16_t c)
{
    return u_isdigit(c) != 0;
}

bool IsWordOrPunctuation(char16_t c)
{
    // Delimiters found in DelimiterCharSet count like word characters. OtherClass makes this class
    // 4, which can call for a space in SmartSpaceAt, while class 3 does not.
    return IsDelimiterChar(c) == 0 || DelimiterCharSet().Contains(c);
}

// A straight quote is an opening one at the start or after a space or an opening mark that is not
// itself a quote; curly single quotes count as the double ones.
char16_t MapQuote(char16_t c, bool atStart, char16_t before, const TSpacingSets& sets)
{
    if (c == u'"' || c == u'\'') {
        const bool opening = atStart || IsSpace(before)
            || (sets.InSL(before) && before != u'"' && before != u'\'' && before != u'\u2018'
                && !sets.Options->IsOpeningQuote(before));
        return opening ? u'\u201C' : u'\u201D';
    }
    if (c == u'\u2018')
        return u'\u201C';
    if (c == u'\u2019')
        return u'\u201D';
    return c;
}

uint8_t OtherClass(char16_t c)
{
    return IsWordOrPunctuation(c) ? 4 : 3;
}

bool IsSentenceEnd(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

} // namespace

char16_t TimeSeparator()
{
    // Worked out once, at the first call, from ICU's short time pattern for the default locale; a
    // later change of locale goes unnoticed. "h:mm a" gives ':' and "HH.mm" gives '.'. If no
    // suitable character follows an hour letter, ':' is used.
    static const char16_t separator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale::getDefault()));
        auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
        if (!simple || U_FAILURE(status))
            return u':';
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        bool hours = false;
        for (int32_t i = 0; i < pattern.length(); ++i) {
            const char16_t c = pattern.charAt(i);
            if (c == u'H' || c == u'h' || c == u'k' || c == u'K')
                hours = true;
            else if (hours && !u_isalpha(c) && c != u'\'' && !IsSpace(c))
                return c;
        }
        return u':';
    }();
    return separator;
}

bool IsMarkCodeAt(const TDoc& doc, int32_t par, int32_t offset)
{
    const TPar* p = doc.ParAt(par);
    if (!p || offset < 0 || offset > p->CharCount)
        return false;
    const TMemory& content = p->Content;
    // Starts where the preceding character ends, so that codes standing between the two positions
    // are seen. Format codes are then stepped over until a marker, a character code or plain text
    // decides.
    size_t at = offset == 0 ? 0 : p->CharEndByteOffset(offset - 1);
    while (IsCodeEntryAt(content.Data(), content.Size(), at)) {
        const uint8_t code = content.Data()[at + 2];
        if (IsMarkerCode(code))
            return true;
        if (IsCharacterCode(code))
            return false;
        at += kCodeEntrySize;
    }
    return false;
}

// The offset must lie between 0 and count, as the text is read on both sides of it. The start
// counts as an opening neighbour (Left 1) and the end as a closing one (Right 2), so neither calls
// for a space.
TSpacingClass ClassifySpacingAt(TDoc& doc, int32_t par, int32_t offset, const char16_t* text, int32_t count,
    const TAutocorrectLangOptions* options)
{
    if (!options)
        options = &AutocorrectLangOptions(GetCharAttr(doc, par, offset, csLanguage));
    const TSpacingSets sets(*options);
    const char16_t separator = TimeSeparator();
    TSpacingClass result;
    const int32_t n = offset;
    if (n <= 0) {
        result.Left = 1;
    } else {
        const char16_t c = text[n - 1];
        // A time separator between digits keeps them together. With ':' as separator, "10:30"
        // gives Left 1 at offset 3 and, further down, Right 2 at offset 2, so no space is called
        // for on either side of the colon.
        if (IsSpace(c))
            result.Left = 0;
        else if (n > 1 && n < count - 1 && IsDigit(text[n - 2]) && c == separator && IsDigit(text[n]))
            result.Left = 1;
        else {
            const char16_t mapped = MapQuote(c, n < 2, n >= 2 ? text[n - 2] : 0, sets);
            result.Left = sets.InSL(mapped) ? 1 : sets.InSR(mapped) ? 2 : OtherClass(mapped);
        }
    }
    char16_t right = 0;
    if (n >= count) {
        result.Right = 2;
    } else {
        const char16_t d = text[n];
        if (n > 0 && n < count - 2 && IsDigit(text[n - 1]) && d == separator && IsDigit(text[n + 1])) {
            result.Right = 2;
            right = d;
        } else {
            right = MapQuote(d, n < 1, n >= 1 ? text[n - 1] : 0, sets);
            result.Right = IsSpace(right) ? 0
                : sets.InSR(right)        ? 2
                : sets.InSL(right)        ? 1
                                          : OtherClass(right);
        }
    }
    // At the end of the text `right` is still 0: RightInSL is then 0, RightInSROrEnd is 1 and
    // RightInNeither is 0.
    result.RightInSL = right != 0 && sets.InSL(right) ? 1 : 0;
    result.RightInSROrEnd = n >= count || sets.InSR(right) ? 1 : 0;
    result.RightInNeither = !result.RightInSL && !result.RightInSROrEnd ? 1 : 0;
    return result;
}

TSmartSpaceResult SmartSpaceAt(TDoc& doc, const TTextPos& at)
{
    TSmartSpaceResult result;
    CurrentPostActions(doc).NewCaret = at;
    CurrentPostActions(doc).NewCaret.Line = 0;
    const TPar* par = doc.ParAt(at.Par);
    if (!par)
        return result;
    // Stays pushed during the edit below, so a return after this point has to pop it.
    doc.PushFlagSet(TModeFlag::NotInteractive);
    std::u16string text;
    {
        TParText buffer(*par);
        text.assign(buffer.Data(), size_t(par->CharCount));
    }
    const int32_t count = int32_t(text.size());
    const int32_t q = std::clamp(at.Offset, 0, count);
    const TAutocorrectLangOptions& options = AutocorrectLangOptions(GetCharAttr(doc, at.Par, q, csLanguage));
    const TSpacingClass here = ClassifySpacingAt(doc, at.Par, q, text.data(), count, &options);
    // A word or closing item on the left (4, 2) and a word or opening item on the right (4, 1)
    // need a space between them. Where a mark's code stands none is added; the rest of the method
    // then finds no spaces to remove and returns zero counts.
    if ((here.Left == 2 || here.Left == 4) && (here.Right == 1 || here.Right == 4)
        && !IsMarkCodeAt(doc, at.Par, q)) {
        // Two items that need a separator touch.
        UpdateTypingFormat(doc, TTextPos { at.Par, q, 0, 0 }, tfAtPosition);
        // InsertPlainText writes in the typing format, so that had to be set for this place first.
        // Flags of 0 leave out ifSmartSpace, without which the new space would start smart spacing
        // again.
        InsertPlainText(doc, u" ", TTextPos { at.Par, q, 0, 0 }, 0);
        result.Inserted = 1;
        doc.PopFlag();
        return result;
    }
    // Both counts run outward from the place; what stands beyond the spaces then decides whether
    // one of them is needed.
    int32_t before = 0;
    while (
        q - before > 0 && ClassifySpacingAt(doc, at.Par, q - before, text.data(), count, &options).Left == 0)
        ++before;
    int32_t after = 0;
    while (q + after < count
        && ClassifySpacingAt(doc, at.Par, q + after, text.data(), count, &options).Right == 0)
        ++after;
    const uint8_t outerLeft = ClassifySpacingAt(doc, at.Par, q - before, text.data(), count, &options).Left;
    const uint8_t outerRight = ClassifySpacingAt(doc, at.Par, q + after, text.data(), count, &options).Right;
    if ((outerLeft == 2 || outerLeft == 4) && (outerRight == 1 || outerRight == 4)) {
        // One separator stays; two after a sentence end stay when the language keeps them.
        const bool keepDouble = (options.Flags2 & acDoubleSpaceAfterSentence) != 0;
        // "end  next" with q = 5 has before = 2, which drops to 1: [4, 5) is deleted and one space
        // stays. If text[q - 3] ends a sentence and the language keeps doubles, before becomes 0
        // and both stay. With spaces on both sides, the kept ones are on the left and those on the
        // right go.
        if (before > 0) {
            if (before == 2 && q >= 3 && IsSentenceEnd(text[size_t(q - 3)]) && keepDouble)
                before = 0;
            else
                --before;
        } else if (after > 0) {
            if (after == 2 && q >= 1 && IsSentenceEnd(text[size_t(q - 1)]) && keepDouble)
                after = 0;
            else
                --after;
        }
    }
    // Where no separator is needed, the counts are still whole and the entire run goes: two spaces
    // at the start of a paragraph with q = 2 are both removed. A mark code at either edge prevents
    // the deletion, and the counts in the result stay zero so that InsertContent does not shift
    // its caret.
    if (before + after >= 1 && !IsMarkCodeAt(doc, at.Par, q - before)
        && !IsMarkCodeAt(doc, at.Par, q + after)) {
        const TTextPos start { at.Par, q - before, 0, 0 };
        const TTextPos end { at.Par, q + after, 0, 0 };
        DeleteText(doc, nullptr, start, end, 0);
        result.RemovedBefore = before;
        result.RemovedAfter = after;
    }
    doc.PopFlag();
    return result;
}

} // namespace vel
