/*
 * Evaluates arithmetic written in a document by recursive descent over spans of UTF-16 text, with
 * no token list or tree in between. A span is split at its additive operators, failing those at
 * its multiplicative ones, and otherwise read as a percentage, a bracketed span or a number.
 * Failures travel as a thrown ECalcError until TryEvaluate copies them into the context, which
 * also gathers the currency words and the two-decimals flag that formatting needs later. The
 * Calculate command evaluates all selected pieces with one context before it changes any text, and
 * expression detection simply tries spans around the caret with the same evaluator.
 */
#include "editing/calculator/Calculator.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"
#include "services/texts/UiTexts.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>

namespace vel {

namespace {

constexpr int kErrorBoxText = 1434;
constexpr int kOverflowText = 1435;
constexpr int kExpressionExpectedText = 1437;
constexpr int kDivisionByZeroText = 1438;
constexpr int kClosingBracketText = 1439;
constexpr int kInvalidNumberText = 1440;
constexpr int kDetectQuestionText = 1441;
constexpr int kNothingDetectedText = 1442;
constexpr int kDetectQuestion = 28;
// General option (FlagsDOff bit 4): the Calculate tool replaces the selection with the result.
constexpr int32_t kCalculateReplacesOption = 1 << 4;
constexpr int kCalculateEvent = 2660;

// The index of a word is what Number stores in Currencies and what FormatCalcResult tests, so the
// order is part of the interface. A longer word also has to come before its own prefix: with
// "dollar" ahead of "dollars", the text "5dollars" would leave an "s" behind and fail as a number.
constexpr std::u16string_view kCurrencyWords[10]
    = { u"dollars", u"dollar", u"euros", u"euro", u"usd", u"eur", u"$", u"\u20AC", u"\u00A3", u"\u00A5" };

// Pos and Length are indices into the whole evaluated text, not into the span at hand. A Length of
// 0 marks a place, such as the spot where an operand or a bracket is expected.
struct ECalcError {
    std::string Message;
    size_t Pos;
    size_t Length;
};

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsLetter(char16_t c)
{
    return u_isalpha(c);
}

// The locale's decimal separator and the grouping separator that goes with it.
char DecimalSeparator()
{
    // The separator comes from the C runtime locale in force at the moment of the call. Anything
    // but a leading comma, including a missing record, counts as a point.
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] == ',' ? ',' : '.';
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A grouping separator stands after a digit and before exactly three digits that end the number or
// come before the decimal or another grouping separator.
bool IsGroupSeparatorAt(const std::string& s, size_t i, char decimal, char group)
{
    // The size test keeps the reads up to s[i + 3] in bounds. With a comma for grouping, "1,000"
    // passes at i = 1 because 1 + 4 equals its size; "1,00" is too short, and "1,0000" fails
    // because another digit follows the three.
    if (i == 0 || !IsAsciiDigit(s[i - 1]) || i + 4 > s.size())
        return false;
    if (!IsAsciiDigit(s[i + 1]) || !IsAsciiDigit(s[i + 2]) || !IsAsciiDigit(s[i + 3]))
        return false;
    return i + 4 == s.size() || s[i + 4] == decimal || s[i + 4] == group;
}

// Holds a view of the text, so the caller's string has to outlive it. Every method takes absolute
// indices [from, to) into that one view, which lets an error raised deep in the recursion carry
// its position without translation.
class TEvaluator {
public:
    TEvaluator(std::u16string_view text, TCalcContext& context)
        : text_(text)
        , ctx_(context)
    {
    }

    // Computes one span. `empty` comes back true when the operand held nothing but currency words,
    // and `percent` when it ended in a percent sign. Sums and products use up these flags of their
    // own operands and report both as false.
    double Evaluate(size_t from, size_t to, int depth, bool& empty, bool& percent)
    {
        // Each bracket, percent sign and operator level adds one to the depth, so the limit turns
        // extreme nesting into an ordinary error instead of exhausting the stack.
        if (depth > 200)
            throw ECalcError { UiText(kExpressionExpectedText), from, to - from };
        // After trimming, the first and last characters are significant ones, which Operand relies
        // on when it looks for a bracket or a percent sign there.
        while (from < to && text_[from] == u' ')
            ++from;
        while (to > from && text_[to - 1] == u' ')
            --to;
        empty = false;
        percent = false;
        // This is how a missing operand is noticed: in "2+" the part after the operator is the
        // empty span from 2 to 2, and the error points to its end.
        if (from == to)
            throw ECalcError { UiText(kExpressionExpectedText), to, 0 };
        std::vector<size_t> ops;
        bool leading = false;
        // The loosest operators are split first so that tighter ones end up deeper in the
        // recursion: "2+3*4" is cut at the plus, and "3*4" is evaluated as one term, giving 14.
        FindOperators(from, to, true, ops, leading);
        if (!ops.empty() || leading)
            return Additive(from, to, depth, ops, leading);
        FindOperators(from, to, false, ops, leading);
        if (!ops.empty() || leading)
            return Multiplicative(from, to, depth, ops, leading);
        return Operand(from, to, depth, empty, percent);
    }

private:
    // The top-level operators of one level ("+" and "-", or the multiplicative ones and implicit
    // multiplication, given as the position of the factor it starts); `leading` when the span starts
    // with one (its position is then the first entry).
    void FindOperators(size_t from, size_t to, bool additive, std::vector<size_t>& ops, bool& leading)
    {
        ops.clear();
        leading = false;
        int depth = 0;
        bool seen = false;
        // SIZE_MAX means that no character has been seen yet; the tests below check for it before
        // they read text_[prev].
        size_t prev = SIZE_MAX; // the previous non-space character
        for (size_t i = from; i < to; ++i) {
            const char16_t c = text_[i];
            if (c == u' ')
                continue;
            const bool spaceBetween = prev != SIZE_MAX && prev + 1 < i;
            const char16_t p = prev == SIZE_MAX ? 0 : text_[prev];
            // The depth rises before the tests and falls after them, so both brackets count as
            // inside their pair. That is why the multiplicative branch admits an opening bracket
            // at depth 1: it is the one place where a top-level bracket can start an implicit
            // factor, as in "2(3)".
            if (c == u'(')
                ++depth;
            if (additive) {
                if ((c == u'+' || c == u'-') && depth == 0) {
                    if (!seen) {
                        leading = true;
                        ops.push_back(i);
                    } else if (!IsExponentSign(i, to)) {
                        ops.push_back(i);
                    }
                }
            } else if (depth == 0 || (depth == 1 && c == u'(')) {
                const bool isOp = c == u'*' || c == u'/' || c == u':' || c == u'\u00B7';
                if (isOp && depth == 0) {
                    if (!seen)
                        leading = true;
                    ops.push_back(i);
                } else if (seen && IsImplicit(i, to, c, p, spaceBetween)) {
                    ops.push_back(i);
                }
            }
            if (c == u')')
                --depth;
            seen = true;
            prev = i;
        }
    }

    bool IsExponentSign(size_t i, size_t to) const
    {
        // Keeps "2E-3" in one piece: the sign at index 2 has an E before it, a digit before that
        // and a digit after it. Without this test the text would be split into "2E" minus "3".
        return i >= 2 && (text_[i - 1] == u'E' || text_[i - 1] == u'e') && IsDigit(text_[i - 2]) && i + 1 < to
            && IsDigit(text_[i + 1]);
    }

    // Says whether a new factor starts at i although no operator is written. `p` is the previous
    // character that is not a space. Two digits with a space between them are no product, so "1
    // 000" stays one operand.
    bool IsImplicit(size_t i, size_t to, char16_t c, char16_t p, bool spaceBetween) const
    {
        const size_t left = to - i;
        if (c == u'(' && (p == u')' || IsDigit(p)))
            return true;
        if ((IsDigit(c) || IsLetter(c)) && p == u')')
            return true;
        if (IsLetter(c) && IsDigit(p) && !spaceBetween) {
            // A lone letter at the end of the span stays with its number, which Number then
            // rejects. The test also guards the read of text_[i + 1] below.
            if (left < 2)
                return false;
            // An E followed by a sign or a digit belongs to an exponent, as in "5E3". In "5euros"
            // a "u" follows, so the word becomes a factor of its own.
            if ((c == u'E' || c == u'e')
                && (text_[i + 1] == u'+' || text_[i + 1] == u'-' || IsDigit(text_[i + 1])))
                return false;
            return true;
        }
        if (spaceBetween && (c == u'(' || IsLetter(c)) && IsDigit(p))
            return true;
        if (spaceBetween && (IsDigit(c) || IsLetter(c)) && IsLetter(p))
            return true;
        return false;
    }

    // Adds the terms from left to right. When the span starts with a sign, ops[0] is that sign and
    // the first term begins after it, so k starts at the second entry.
    double Additive(size_t from, size_t to, int depth, const std::vector<size_t>& ops, bool leading)
    {
        size_t k = 0;
        bool negate = false;
        size_t start = from;
        if (leading) {
            negate = text_[ops[0]] == u'-';
            start = ops[0] + 1;
            k = 1;
        }
        bool empty = false, percent = false;
        double value = Evaluate(start, k < ops.size() ? ops[k] : to, depth + 1, empty, percent);
        if (negate)
            value = -value;
        for (; k < ops.size(); ++k) {
            const size_t end = k + 1 < ops.size() ? ops[k + 1] : to;
            double term = Evaluate(ops[k] + 1, end, depth + 1, empty, percent);
            // A percentage refers to the total so far: "200+10%" adds 200 * 10 / 100 = 20 and
            // gives 220, and in "100+50+10%" the last term is 15.
            if (percent)
                term = value * term / 100;
            value = text_[ops[k]] == u'+' ? value + term : value - term;
        }
        return value;
    }

    double Multiplicative(size_t from, size_t to, int depth, const std::vector<size_t>& ops, bool leading)
    {
        // An implicit multiplication's entry is where its factor starts; an operator's factor starts
        // after it.
        auto isOperator = [&](size_t at) {
            const char16_t c = text_[at];
            return c == u'*' || c == u'/' || c == u':' || c == u'\u00B7';
        };
        size_t k = 0;
        size_t start = from;
        char16_t leadingOp = 0;
        if (leading) {
            leadingOp = text_[ops[0]];
            start = ops[0] + 1;
            k = 1;
        }
        bool empty = false, percent = false;
        size_t end = k < ops.size() ? ops[k] : to;
        double value = Evaluate(start, end, depth + 1, empty, percent);
        // A factor made only of currency words counts as one, so "5 euros", read as 5 times
        // "euros", stays 5.
        if (empty)
            value = 1;
        else if (percent)
            value /= 100;
        // A span may begin with a division sign, which gives the reciprocal: "/4" is 0.25. A
        // leading multiplication sign changes nothing.
        if (leadingOp == u'/' || leadingOp == u':') {
            if (value == 0)
                throw ECalcError { UiText(kDivisionByZeroText), end, 0 };
            value = 1 / value;
        }
        for (; k < ops.size(); ++k) {
            const bool op = isOperator(ops[k]);
            end = k + 1 < ops.size() ? ops[k + 1] : to;
            double factor = Evaluate(op ? ops[k] + 1 : ops[k], end, depth + 1, empty, percent);
            if (empty)
                factor = 1;
            // A percentage is a fraction of one: 200*10% is 20 and 200/10% is 2000.
            else if (percent)
                factor /= 100;
            const char16_t c = op ? text_[ops[k]] : u'*';
            if (c == u'/' || c == u':') {
                if (factor == 0)
                    throw ECalcError { UiText(kDivisionByZeroText), end, 0 };
                value /= factor;
            } else {
                value *= factor;
            }
        }
        return value;
    }

    // Expects a trimmed span that is not empty and has no top-level operator left. A percentage is
    // returned unscaled, 10 for "10%", because a sum and a product scale it differently.
    double Operand(size_t from, size_t to, int depth, bool& empty, bool& percent)
    {
        if (text_[to - 1] == u'%') {
            bool inner = false, innerPercent = false;
            const double value = Evaluate(from, to - 1, depth + 1, inner, innerPercent);
            percent = true;
            empty = inner;
            return value;
        }
        if (text_[from] == u'(') {
            if (text_[to - 1] != u')')
                throw ECalcError { UiText(kClosingBracketText), to, 0 };
            bool innerPercent = false;
            return Evaluate(from + 1, to - 1, depth + 1, empty, innerPercent);
        }
        return Number(from, to, empty);
    }

    // Strips currency words and spaces, turns the rest into plain digits with a point, and parses
    // that. Each currency word removed is recorded in the shared context, also when the text later
    // proves invalid.
    double Number(size_t from, size_t to, bool& empty)
    {
        std::u16string s(text_.substr(from, to - from));
        for (int w = 0; w < 10; ++w) {
            // The search starts again from the front after each removal, so every occurrence is
            // taken out and recorded.
            for (;;) {
                const auto it
                    = std::search(s.begin(), s.end(), kCurrencyWords[w].begin(), kCurrencyWords[w].end(),
                        [](char16_t a, char16_t b) { return u_tolower(a) == u_tolower(b); });
                if (it == s.end())
                    break;
                s.erase(it, it + std::ptrdiff_t(kCurrencyWords[w].size()));
                ctx_.Currencies.push_back(w);
            }
        }
        s.erase(std::remove(s.begin(), s.end(), u' '), s.end());
        if (s.empty()) {
            empty = true;
            return 0;
        }
        const std::string shown = Utf16ToUtf8(text_.substr(from, to - from));
        // Prepared once because two places below throw it. The message quotes the text as typed,
        // currency included, cut to 64 bytes.
        const ECalcError invalid { FormatText(UiText(kInvalidNumberText),
                                       shown.size() > 64 ? shown.substr(0, 64) + "..." : shown),
            from, to - from };
        std::string ascii;
        for (char16_t c : s) {
            // The check comes before the narrowing to char, which would otherwise turn other
            // characters into unrelated ASCII ones.
            if (c > 127)
                throw invalid;
            ascii += char(c);
        }
        // Digit grouping of the locale reads as one number ("1,000.50" in English); otherwise either
        // separator is the decimal one ("1,5" and "1.5" are one and a half).
        const char decimal = DecimalSeparator();
        const char group = decimal == '.' ? ',' : '.';
        std::string plain;
        for (size_t i = 0; i < ascii.size(); ++i) {
            const char c = ascii[i];
            // With a decimal comma, "1.234,5" loses the point at index 1, since three digits and
            // then the decimal separator follow, and its comma becomes a point: "1234.5".
            if (c == group && IsGroupSeparatorAt(ascii, i, decimal, group))
                continue;
            plain += c == ',' ? '.' : c;
        }
        // Looks for a point three places from the end, as in "12.50". Once set, the flag holds for
        // everything evaluated with this context.
        if (plain.size() >= 3 && plain[plain.size() - 3] == '.')
            ctx_.TwoDecimals = true;
        double value = 0;
        const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
        if (result.ec == std::errc::result_out_of_range)
            throw ECalcError { UiText(kOverflowText), from, to - from };
        // Parsing has to reach the end of the text, or "12abc" would pass as 12. Reading plain[0]
        // is in bounds: the text was not empty, and a grouping separator is dropped only after a
        // digit, which stays.
        if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || plain[0] == '+'
            || plain[0] == '-')
            throw invalid;
        return value;
    }

    std::u16string_view text_;
    TCalcContext& ctx_;
};

// The text of a range within one paragraph, its end pulled back before the paragraph's end mark.
std::u16string PieceText(const TDoc& doc, int32_t par, int32_t from, int32_t to)
{
    TTextSpan span;
    span.Par = par;
    span.Start = from;
    span.Count = std::max(0, to - from);
    return GetParTextSpan(doc, span, tfPlain);
}

// Error positions are relative to the evaluated piece, so the piece's offset in the paragraph is
// added: an error at 3 with length 2 in a piece starting at 10 selects 13 to 15.
void ReportError(TDoc& doc, int32_t par, int32_t offset, const TCalcContext& context)
{
    const int32_t start = offset + int32_t(context.ErrorPos);
    SetSelection(doc, par, start, par, start + int32_t(context.ErrorLength), ssReplace);
    doc.Caret = { par, start, 0, kNoLinePreference };
    ShowInfoBox(FormatText(UiText(kErrorBoxText), context.Error));
}

} // namespace

bool TryEvaluate(std::u16string_view text, double& value, TCalcContext& context)
{
    // The whole text is the default error span. It stays in place when the final result is not
    // finite, since no single operand is to blame then.
    context.ErrorPos = 0;
    context.ErrorLength = text.size();
    try {
        TEvaluator evaluator(text, context);
        bool empty = false, percent = false;
        value = evaluator.Evaluate(0, text.size(), 0, empty, percent);
        if (!std::isfinite(value)) {
            context.Error = UiText(kOverflowText);
            return false;
        }
        return true;
    } catch (const ECalcError& e) {
        context.Error = e.Message;
        context.ErrorPos = e.Pos;
        context.ErrorLength = e.Length;
        return false;
    }
}

std::u16string FormatCalcResult(double value, const TCalcContext& context)
{
    char buffer[64];
    std::string number;
    // Below this limit the fixed form has at most ten digits before the decimals, so it fits the
    // buffer easily.
    if (std::fabs(value) < 1e10) {
        std::snprintf(buffer, sizeof buffer, "%.*f", 6, value);
        number = buffer;
        const size_t point = number.find('.');
        // Trailing zeros go, but not those before `keep`: "2.500000" becomes "2.5", or "2.50" when
        // two decimals were seen. A bare separator left at the end is removed next.
        const size_t keep = point + 1 + (context.TwoDecimals ? 2 : 0);
        while (number.size() > keep && number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
        if (DecimalSeparator() == ',')
            std::replace(number.begin(), number.end(), '.', ',');
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*e", 6, value);
        number = buffer;
    }
    std::u16string text = Utf8ToUtf16(number);
    // The order of the tests below decides which currency wins in a mixed sum: any dollar word
    // comes before the others, so 5 euros plus 3 dollars is written as "$8".
    auto found = [&](std::initializer_list<int> words) {
        return std::any_of(context.Currencies.begin(), context.Currencies.end(),
            [&](int w) { return std::find(words.begin(), words.end(), w) != words.end(); });
    };
    if (found({ 0, 1, 6 }))
        return u"$" + text;
    if (found({ 4 }))
        return u"USD" + text;
    if (found({ 5 }))
        return text + u" EUR";
    if (found({ 2, 3, 7 }))
        return text + u" \u20AC";
    if (found({ 8 }))
        return u"\u00A3" + text;
    if (found({ 9 }))
        return text + u"\u00A5";
    return text;
}

bool DetectExpression(TDoc& doc)
{
    const TTextPos caret = doc.Caret;
    if (caret.Par < 0 || caret.Par >= doc.ParCount())
        return false;
    const int32_t length = std::max(0, doc.ParAt(caret.Par)->CharCount - 1);
    // Takes up to 64 characters, first 32 on each side, then gives one side what the other cannot
    // use. With the caret at offset 5 of a 200-character paragraph, `before` is 5 and `after`
    // grows to 59.
    int32_t before = std::min(caret.Offset, 32);
    int32_t after = std::min(length - caret.Offset, 32);
    before = std::min(caret.Offset, 64 - after);
    after = std::min(length - caret.Offset, 64 - before);
    const int32_t first = caret.Offset - before;
    const std::u16string window = PieceText(doc, caret.Par, first, caret.Offset + after);
    int32_t bestStart = 0, bestEnd = 0;
    for (int32_t s = 0; s <= before; ++s) {
        // Each span tried contains or touches the caret, and s + 1 keeps it from being empty. With
        // 64 characters at most, that makes about a thousand evaluations.
        for (int32_t e = std::max(before, s + 1); e <= before + after; ++e) {
            TCalcContext context;
            double value = 0;
            if (!TryEvaluate(std::u16string_view(window).substr(size_t(s), size_t(e - s)), value, context))
                continue;
            // A leading division sign is valid to the evaluator but is usually punctuation here:
            // in "Total: 5" the span ": 5" evaluates, and only "5" should be selected.
            int32_t from = s, to = e;
            while (from < to
                && (window[size_t(from)] == u' ' || window[size_t(from)] == u'/'
                    || window[size_t(from)] == u':'))
                ++from;
            while (to > from && window[size_t(to - 1)] == u' ')
                --to;
            // The comparison is strict, so of equally long candidates the one found first, with
            // the earliest start, is kept.
            if (to - from > bestEnd - bestStart) {
                bestStart = from;
                bestEnd = to;
            }
        }
    }
    if (bestEnd <= bestStart)
        return false;
    SetSelection(doc, caret.Par, first + bestStart, caret.Par, first + bestEnd, ssReplace);
    return true;
}

void CalculateExpression(TDoc& doc, const std::function<bool(const std::u16string&)>& copyResult)
{
    if (!HasSelection(doc)) {
        if (ShowOptionalMessageBox(UiText(kDetectQuestionText), TMessageKind::Confirm, kDetectQuestion)
            != mrYes)
            return;
        if (!DetectExpression(doc)) {
            ShowInfoBox(UiText(kNothingDetectedText));
            return;
        }
    }
    // One context serves all pieces, so a currency word or a two-decimal number in any paragraph
    // shapes how the total is written.
    TCalcContext context;
    double sum = 0;
    // The loop runs on a copy because ReportError replaces the document's selection.
    const TFragmentPtr ranges = CloneFragment(*doc.Selection);
    for (int32_t i = 0; i < ranges->Count(); ++i) {
        const TTextRange& r = (*ranges)[i];
        for (int32_t p = r.Start.Par; p <= r.End.Par && p < doc.ParCount(); ++p) {
            const int32_t length = std::max(0, doc.ParAt(p)->CharCount - 1);
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            // The end is held before the paragraph mark. Pieces without characters are skipped,
            // while a paragraph of mere spaces is still evaluated and reported as an error.
            const int32_t to = std::min(p == r.End.Par ? r.End.Offset : length, length);
            if (to <= from)
                continue;
            double value = 0;
            if (!TryEvaluate(PieceText(doc, p, from, to), value, context)) {
                ReportError(doc, p, from, context);
                return;
            }
            sum += value;
        }
    }
    const std::u16string result = FormatCalcResult(sum, context);
    // The Calculate tool's option: replace the selection with the result, or copy it.
    if ((GetConfigMan().General().flagsDOff & kCalculateReplacesOption) != 0 || !copyResult) {
        // Without a `copyResult` callback the result is typed whatever the option says. The block
        // holds the bare UTF-16 units, so its size is counted in bytes and has no terminator.
        TMemory block;
        block.Append(result.data(), result.size() * sizeof(char16_t));
        ExecuteCommand<dcTypeText>(doc, { .Text = &block });
    } else {
        copyResult(result);
    }
    PlayEventSound(kCalculateEvent);
    RequestBarRefresh();
}

} // namespace vel
