/*
 * Turns the text of a find or replace pattern into a tree of tokens, or refuses it with a message
 * for the user. CompilePattern resets the root token and context, substitutes a generated pattern
 * when the find text is empty, and hands the rest to TCompiler, which reads the text once from
 * left to right. Counts, "@" and boundary marks change the token added just before them, so the
 * order of reading carries meaning. A replacement is checked against the groups of the find
 * pattern in the context, which therefore has to be compiled first. The functions at the end serve
 * callers that classify codes or escape plain text.
 */
#include "find/SearchPattern.h"

#include "document/model/CharClasses.h"
#include "platform/TextConv.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdio>

namespace vel {

namespace {

// Columns are the letter after "^", whether it may stand in a find pattern, whether it may stand
// in a replacement, and the code it compiles to. Letters are case-sensitive, so "^l" and "^L" are
// different entries. "^x", "^u" and digits are taken by ReadNumber before this table is consulted,
// so an entry for them would have no effect.
constexpr std::array<TSearchEscape, 23> kEscapes = { {
    { u'p', true, true, 2 },
    { u'l', true, true, 7 },
    { u'n', true, true, 6 },
    { u'm', true, true, 8 },
    { u'b', true, false, 3 },
    { u't', true, true, 9 },
    { u'g', true, false, 10 },
    { u'f', true, false, pcFootnoteMark },
    { u'e', true, false, pcEndnoteMark },
    { u'w', true, false, pcWhiteSpace },
    { u's', true, true, 11 },
    { u'~', true, true, 12 },
    { u'-', true, true, 15 },
    { u'+', true, true, 0x2014 },
    { u'=', true, true, 0x2013 },
    { u'^', true, true, u'^' },
    { u'?', true, false, pcAnyChar },
    { u'#', true, false, pcAnyDigit },
    { u'$', true, false, pcAnyLetter },
    { u'U', true, false, pcUpperLetter },
    { u'L', true, false, pcLowerLetter },
    { u'&', false, true, pcFoundText },
    { u'c', false, true, pcClipboard },
} };

// Packs an inclusive range with the last character in the high half and the first in the low half:
// Range(u'a', u'z') is 0x007A0061.
constexpr uint32_t Range(char16_t first, char16_t last)
{
    return (uint32_t(last) << 16) | first;
}

// Used both for "^w" on its own and for "^w" inside a set, so a change here affects both.
constexpr std::array<uint32_t, 10> kWhiteSpace = { Range(0x09, 0x09), Range(0x0B, 0x0B), Range(0x20, 0x20),
    Range(0xA0, 0xA0), Range(0x1680, 0x1680), Range(0x2000, 0x200B), Range(0x202F, 0x202F),
    Range(0x205F, 0x205F), Range(0x3000, 0x3000), Range(0xFEFF, 0xFEFF) };

// Code page of a "^nnn" number written with a leading zero, and of one without it.
constexpr int kAnsiCodePage = 1252;
constexpr int kOemCodePage = 850;

// Numbers below 32 that a pattern may name, and what they stand for.
char16_t SmallNumberCode(uint32_t value, TPatternMode mode)
{
    // The results are the codes the letter escapes use: "^13" gives 2 like "^p", "^11" gives 7
    // like "^l", "^12" gives 8 like "^m", and "^14" gives 6 like "^n". A result of 0 means the
    // number is refused.
    switch (value) {
    case 1:
        return mode == pmFind ? 10 : 0;
    case 2:
        return mode == pmFind ? 16 : 0;
    case 9:
        return 9;
    case 11:
        return 7;
    case 12:
        return 8;
    case 13:
        return 2;
    case 14:
        return 6;
    default:
        return 0;
    }
}

// The text is used as a printf format, so it must be a literal with a single %s and no other
// conversion. A long fragment is cut to fit the buffer.
std::string Quoted(std::u16string_view fragment, const char* text)
{
    const std::string utf8 = Utf16ToUtf8(fragment);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text, utf8.c_str());
    return buffer;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Returns -1 for anything that is not a hexadecimal digit, which is what ends the digit loop in
// ReadNumber.
int HexValue(char16_t c)
{
    if (IsDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A recursive-descent compiler for a single pattern. Each Add or Apply method starts with i_ on
// the character it handles and, when it succeeds, leaves i_ after what it consumed; the loop in
// CompileSequence relies on that to finish. The first failure stops the whole run, and the tokens
// built so far stay in the root, so a root must not be used after false.
class TCompiler {
public:
    TCompiler(std::u16string_view pattern, bool wildcards, TPatternMode mode, TPatternContext& ctx,
        TToken& root, bool typed)
        : p_(pattern)
        , wildcards_(wildcards)
        , mode_(mode)
        , ctx_(ctx)
        , root_(root)
        , typed_(typed)
    {
    }

    bool Run()
    {
        // The finishing step looks at the complete token list, so it runs only after the whole
        // text has compiled.
        if (!CompileSequence(root_, false))
            return false;
        return mode_ == pmFind ? FinishFind() : FinishReplace();
    }

private:
    // An empty text is a valid failure: the pattern is refused without a specific message, so
    // callers have to test the returned bool and not whether Error is empty.
    bool Fail(std::string text = {})
    {
        ctx_.Error = std::move(text);
        return false;
    }
    bool NotAllowed(std::u16string_view fragment) { return Fail(Quoted(fragment, "\"%s\" is not allowed.")); }

    // One character outside the wildcard metacharacters; the code is 0 after a failure.
    bool ReadPatternChar(char16_t& code, bool& exact)
    {
        const char16_t c = p_[i_];
        exact = false;
        if (c != u'^') {
            ++i_;
            const char16_t special = MapSpecialChar(c);
            code = special ? special : c;
            // A control character is accepted only when MapSpecialChar gives it a code; otherwise
            // it fails without a message.
            return special != 0 || c >= 32 ? true : Fail();
        }
        if (i_ + 1 >= p_.size())
            return Fail("\"^\" must be followed by a character to form a valid special character.");
        const size_t start = i_;
        const char16_t letter = p_[i_ + 1];
        i_ += 2;
        if (letter == u'x' || letter == u'u' || IsDigit(letter))
            return ReadNumber(start, letter, code, exact);
        for (const TSearchEscape& e : kEscapes) {
            if (e.Letter != letter)
                continue;
            // A letter known only in the other mode ends the search and gets the same refusal as
            // an unknown letter, for example "^&" in a find pattern.
            if (!(mode_ == pmFind ? e.InFind : e.InReplace))
                break;
            code = e.Code;
            // Code 11, from "^s", is the one escape that stays open to loose comparison.
            // ReadNumber makes the same exception for decimal numbers.
            exact = code != 11;
            // A find pattern that names the optional hyphen has to see it in the text, so skipping
            // is switched off for the whole pattern.
            if (code == 15 && mode_ == pmFind)
                ctx_.SkipOptionalHyphens = false;
            return true;
        }
        return NotAllowed(p_.substr(start, 2));
    }

    // "^xHHHH", "^uDDD" and "^DDD". Digits are read with a bound: a value past 0xFFFF is refused
    // instead of wrapping around.
    bool ReadNumber(size_t start, char16_t letter, char16_t& code, bool& exact)
    {
        uint32_t value = 0;
        bool tooLarge = false;
        if (letter == u'x') {
            // At most four hexadecimal digits are taken, so the value cannot exceed 0xFFFF, and a
            // fifth digit is read as ordinary text. With no digits the value stays 0 and is
            // refused below.
            for (int n = 0; n < 4 && i_ < p_.size() && HexValue(p_[i_]) >= 0; ++n, ++i_)
                value = value * 16 + uint32_t(HexValue(p_[i_]));
        } else {
            if (letter != u'u')
                --i_; // the letter was the first digit
            for (; i_ < p_.size() && IsDigit(p_[i_]); ++i_) {
                // Growth stops once the value has passed 0xFFFF, so it peaks at 655359 and cannot
                // wrap. The remaining digits are still consumed so that the message quotes the
                // whole number.
                if (value <= 0xFFFF)
                    value = value * 10 + uint32_t(p_[i_] - u'0');
                tooLarge = tooLarge || value > 0xFFFF;
            }
        }
        const std::u16string_view written = p_.substr(start, i_ - start);
        if (tooLarge)
            return NotAllowed(written);
        exact = true;
        if (value < 32) {
            // The message shows the short decimal form however the number was written, so "^x0001"
            // in a replacement is reported as "^1".
            if (mode_ == pmReplace && (value == 1 || value == 2))
                return NotAllowed(value == 1 ? u"^1" : u"^2");
            code = SmallNumberCode(value, mode_);
            if (!code)
                return NotAllowed(written);
        } else {
            char16_t ch = char16_t(value);
            // Only decimal numbers up to 255 without a "u" go through a code page. "^0150" has a
            // leading zero and is read in 1252, giving an en dash, while "^150" is read in 850,
            // giving U+00FB. Larger numbers, "^x" and "^u" are taken as UTF-16 values directly.
            if (IsDigit(letter) && value <= 255) {
                const char byte = char(uint8_t(value));
                const int codePage = letter == u'0' ? kAnsiCodePage : kOemCodePage;
                const std::u16string converted = CodePageToUtf16(std::string_view(&byte, 1), codePage);
                if (converted.size() == 1)
                    ch = converted[0];
            }
            const char16_t special = MapSpecialChar(ch);
            code = special ? special : ch;
            if (code == 11 && IsDigit(letter))
                exact = false;
        }
        if (code == 15 && mode_ == pmFind)
            ctx_.SkipOptionalHyphens = false;
        return true;
    }

    // The returned reference stays valid while the sequence grows, because the vector owns
    // pointers and the token itself does not move. AddGroup depends on this while it compiles the
    // group's contents.
    TToken& Add(TToken& seq, uint8_t kind)
    {
        seq.Tokens.push_back(std::make_unique<TToken>());
        TToken& t = *seq.Tokens.back();
        t.Kind = kind;
        return t;
    }

    bool AddChar(TToken& seq)
    {
        char16_t code = 0;
        bool exact = false;
        if (!ReadPatternChar(code, exact))
            return false;
        // "^w" has no single character to compare, so it becomes a greedy, unbounded set. A count
        // written after it replaces these limits, and an "@" makes it lazy.
        if (code == pcWhiteSpace) {
            TToken& t = Add(seq, tkSet);
            t.Ranges.assign(kWhiteSpace.begin(), kWhiteSpace.end());
            t.RangeExact.assign(kWhiteSpace.size(), 1);
            t.MaxCount = kUnbounded;
            t.Greedy = true;
            return true;
        }
        TToken& t = Add(seq, tkChar);
        t.Code = code;
        t.Exact = exact;
        return true;
    }

    // Whether a "|" was placed after the last token of the root.
    bool JustAfterBar(const TToken& seq) const
    {
        // Context marks are stored as token counts of the root, so a mark equal to the current
        // count means nothing has been added since the bar. This keeps "a|@" from repeating the
        // "a" on the other side of the mark.
        const int32_t n = int32_t(seq.Tokens.size());
        return &seq == &root_
            && ((root_.ContextEnd == n) || (root_.ContextEnd == kNoContextMark && root_.ContextStart == n))
            && barSeen_;
    }

    // True when the group can match without consuming text: its tokens are boundaries or have a
    // minimum of 0, as in "(*)". Repeating such a group could go on without advancing, so callers
    // refuse it.
    static bool AllMayBeEmpty(const TToken& group)
    {
        for (const auto& t : group.Tokens)
            if (t->MinCount > 0 && !t->IsBoundary())
                return false;
        return true;
    }

    // A counted group is greedy as soon as it holds something more specific than "?" or "*":
    // "(a?){2,3}" is greedy and "(?){2,3}" is not.
    static bool MakesGroupGreedy(const TToken& group)
    {
        for (const auto& t : group.Tokens)
            if (!t->IsBoundary() && !(t->Kind == tkChar && t->Code == pcAnyChar))
                return true;
        return false;
    }

    bool ApplyAt(TToken& seq)
    {
        if (seq.Tokens.empty() || JustAfterBar(seq))
            return seq.Tokens.empty() ? Fail("\"@\" must be preceded by a character.") : NotAllowed(u"|@");
        TToken& prev = *seq.Tokens.back();
        ++i_;
        // A boundary has no width, so repeating it adds nothing; the "@" is consumed and ignored.
        if (prev.IsBoundary())
            return true;
        if (prev.IsGroup() && AllMayBeEmpty(prev))
            return Fail();
        // Only the upper limit is lifted, and the minimum stays as it was. The repetition is lazy,
        // so it takes the shortest run that lets the rest match.
        prev.MaxCount = kUnbounded;
        prev.Greedy = false;
        if (prev.Kind == tkChar && prev.Code == pcAnyChar && typed_)
            prev.TypedAnyRun = true;
        return true;
    }

    bool SkipBlanks()
    {
        while (i_ < p_.size() && p_[i_] == u' ')
            ++i_;
        return i_ < p_.size();
    }

    // Returns false both for a missing digit and for a number above kMaxTypedCount; the value is
    // written only on success.
    bool ReadCount(int32_t& value)
    {
        if (i_ >= p_.size() || !IsDigit(p_[i_]))
            return false;
        uint32_t v = 0;
        for (; i_ < p_.size() && IsDigit(p_[i_]); ++i_)
            if (v <= uint32_t(kMaxTypedCount))
                v = v * 10 + uint32_t(p_[i_] - u'0');
        if (v > uint32_t(kMaxTypedCount))
            return false;
        value = int32_t(v);
        return true;
    }

    // Handles "{n}", "{n,}" and "{n,m}", where "-", ":" and ";" may replace the comma. "{2,5}"
    // gives a minimum of 2 and a maximum of 5, "{2,}" has no upper limit, and "{,5}" is refused
    // because the first number is required.
    bool ApplyCount(TToken& seq)
    {
        if (seq.Tokens.empty())
            return Fail("\"{\" must be preceded by a character.");
        if (JustAfterBar(seq))
            return NotAllowed(u"|{");
        const size_t open = i_;
        const size_t close = p_.find(u'}', open);
        if (close == std::u16string_view::npos)
            return Fail("Missing closing bracket \"}\".");
        const std::u16string_view text = p_.substr(open, close - open + 1);
        ++i_;
        int32_t n = 0;
        int32_t m = 0;
        SkipBlanks();
        if (!ReadCount(n))
            return NotAllowed(text);
        SkipBlanks();
        bool open_ended = false;
        if (i_ < p_.size() && p_[i_] == u'}') {
            m = n;
        } else {
            const char16_t sep = i_ < p_.size() ? p_[i_] : 0;
            if (sep != u',' && sep != u'-' && sep != u':' && sep != u';')
                return NotAllowed(text);
            ++i_;
            SkipBlanks();
            if (i_ < p_.size() && p_[i_] == u'}') {
                open_ended = true;
            } else {
                if (!ReadCount(m))
                    return NotAllowed(text);
                if (i_ >= p_.size() || p_[i_] != u'}')
                    return Fail("Missing closing bracket \"}\".");
            }
        }
        ++i_; // the "}"
        // A maximum of 0 would make a token that can never match anything, so "{0}" and "{0,0}"
        // are refused, while "{0,}" and "{0,1}" pass.
        if (!open_ended && m == 0)
            return NotAllowed(
                n == 0 && text.find_first_of(u",-:;") != std::u16string_view::npos ? u"{0,0}" : text);
        if (!open_ended && m < n)
            return NotAllowed(text);
        TToken& prev = *seq.Tokens.back();
        // The count is checked for form first and then dropped, so "<{3}" means the same as "<".
        if (prev.IsBoundary()) {
            prev.MinCount = prev.MaxCount = 1;
            return true;
        }
        // A fixed count such as "{3}" always ends, so only variable counts are refused on a group
        // that may be empty.
        const bool repeats = open_ended || m != n;
        if (prev.IsGroup() && repeats && AllMayBeEmpty(prev))
            return Fail();
        prev.MinCount = n;
        prev.MaxCount = open_ended ? kUnbounded : m;
        if (prev.IsGroup())
            prev.Greedy = MakesGroupGreedy(prev);
        else if (prev.Kind == tkChar && prev.Code == pcAnyChar && open_ended && typed_)
            prev.TypedAnyRun = true, prev.Greedy = false;
        else
            prev.Greedy = true;
        return true;
    }

    bool AddWordStart(TToken& seq)
    {
        ++i_;
        TToken* prev = seq.Tokens.empty() ? nullptr : seq.Tokens.back().get();
        if (prev && prev->Kind == tkWordEnd)
            return NotAllowed(u"><");
        // A second "<" turns the word start into a paragraph start. A third "<" adds a word start
        // after it, and a fourth is refused. A bar between two "<" keeps them as separate word
        // starts.
        if (prev && prev->Kind == tkWordStart && !JustAfterBar(seq)) {
            const size_t n = seq.Tokens.size();
            if (n >= 2 && seq.Tokens[n - 2]->Kind == tkParStart)
                return NotAllowed(u"<<<<");
            prev->Kind = tkParStart;
            return true;
        }
        Add(seq, tkWordStart);
        return true;
    }

    bool AddWordEnd(TToken& seq)
    {
        ++i_;
        TToken* prev = seq.Tokens.empty() ? nullptr : seq.Tokens.back().get();
        if (prev && prev->Kind == tkWordEnd)
            return NotAllowed(u">>");
        if (prev && (prev->Kind == tkWordStart || prev->Kind == tkParStart))
            return NotAllowed(u"<>");
        Add(seq, tkWordEnd);
        return true;
    }

    bool AddGroup(TToken& seq, bool nested)
    {
        if (nested)
            return NotAllowed(u"(...(...)...)");
        if (int32_t(root_.Groups.size()) >= kMaxGroups)
            return NotAllowed(u"(");
        ++i_;
        TToken& group = Add(seq, tkSequence);
        if (!CompileSequence(group, true))
            return false;
        // The group is registered only once it is closed, so groups are numbered in the order they
        // appear and "(a\1)" is refused because group 1 does not exist yet. Groups holds plain
        // pointers; the tokens are owned by the root's Tokens.
        root_.Groups.push_back(&group);
        return true;
    }

    bool AddGroupRef(TToken& seq)
    {
        if (i_ + 1 >= p_.size())
            return Fail("\"\\\" must be followed by a character.");
        const char16_t c = p_[i_ + 1];
        i_ += 2;
        // A reference is a single digit, so "\12" is group 1 followed by the character "2".
        if (IsDigit(c)) {
            const int32_t number = c - u'0';
            // A find pattern may refer only to its own earlier groups, and a replacement to those
            // of the find pattern. Without a find pattern in the context, every number in a
            // replacement is refused.
            const TToken* source = mode_ == pmFind ? &root_ : ctx_.FindPattern;
            const int32_t closed = source ? int32_t(source->Groups.size()) : 0;
            if (number == 0 || number > closed)
                return Fail(Quoted(std::u16string(u"\\") + c, "\"%s\" is not a valid group number."));
            TToken& t = Add(seq, tkGroupRef);
            t.GroupIndex = number - 1;
            return true;
        }
        if (c < 32)
            return Fail();
        Add(seq, tkChar).Code = c;
        return true;
    }

    bool AddBar(TToken& seq, bool nested)
    {
        if (nested)
            return NotAllowed(u"(...|...)");
        ++i_;
        // The mark is the index of the next token. In "ab|cd|e" the start mark is 2 and the end
        // mark is 4, so the tokens "c" and "d" lie between them.
        const int32_t n = int32_t(seq.Tokens.size());
        if (root_.ContextStart == kNoContextMark) {
            root_.ContextStart = n;
        } else if (root_.ContextEnd == kNoContextMark) {
            if (n == root_.ContextStart)
                return NotAllowed(u"||");
            root_.ContextEnd = n;
        } else {
            return NotAllowed(u"...|...|...|...");
        }
        barSeen_ = true;
        return true;
    }

    // A set member: its code and whether it was an escape or a class.
    bool ReadSetMember(char16_t& code, bool& exact, bool& special, bool& whiteSpace)
    {
        special = whiteSpace = false;
        // A backslash makes the next character an ordinary member, which is how "]", "-" or "^"
        // gets into a set.
        if (p_[i_] == u'\\') {
            if (i_ + 1 >= p_.size())
                return Fail("\"\\\" must be followed by a character.");
            code = p_[i_ + 1];
            exact = false;
            i_ += 2;
            return code >= 32 ? true : Fail();
        }
        const bool escape = p_[i_] == u'^';
        if (escape && i_ + 1 < p_.size() && p_[i_ + 1] == u'?')
            return NotAllowed(u"[...^?...]");
        if (!ReadPatternChar(code, exact))
            return false;
        whiteSpace = code == pcWhiteSpace;
        // Codes below 32 stand for marks and not letters, so they may be members but cannot be
        // either end of a range.
        special = code < 32;
        return true;
    }

    bool AddSet(TToken& seq)
    {
        ++i_;
        TToken& set = Add(seq, tkSet);
        if (i_ < p_.size() && p_[i_] == u'!') {
            set.Kind = tkNegatedSet;
            ++i_;
        }
        bool first = true;
        while (true) {
            if (i_ >= p_.size())
                return Fail("Missing closing bracket \"]\".");
            const char16_t c = p_[i_];
            if (c == u']') {
                ++i_;
                break;
            }
            // A member cannot start with "-"; this also catches "[^w-z]", since the white space
            // branch goes on without looking for a range.
            if (c == u'-')
                return NotAllowed(first ? u"[-" : u"[...--");
            char16_t low = 0;
            bool exact = false;
            bool special = false;
            bool whiteSpace = false;
            if (!ReadSetMember(low, exact, special, whiteSpace))
                return false;
            first = false;
            if (whiteSpace) {
                for (uint32_t r : kWhiteSpace) {
                    set.Ranges.push_back(r);
                    set.RangeExact.push_back(1);
                }
                continue;
            }
            char16_t high = low;
            if (i_ < p_.size() && p_[i_] == u'-') {
                if (special)
                    return NotAllowed(u"[^...-");
                ++i_;
                if (i_ >= p_.size())
                    return Fail("Missing closing bracket \"]\".");
                if (p_[i_] == u']')
                    return NotAllowed(u"...-]");
                if (p_[i_] == u'-')
                    return NotAllowed(u"[...--");
                bool highExact = false;
                bool highSpecial = false;
                bool highWhite = false;
                if (!ReadSetMember(high, highExact, highSpecial, highWhite))
                    return false;
                if (highSpecial || highWhite || high < low)
                    return NotAllowed(u"[...z-a...");
            }
            // RangeExact runs parallel to Ranges, so each range pushed needs its flag. A single
            // character is stored as a range of one, and a real range takes the exactness of its
            // low end.
            set.Ranges.push_back(Range(low, high));
            set.RangeExact.push_back(exact ? 1 : 0);
            // Latin ligatures sort with the letters of their ranges.
            if (low <= u'a' && high >= u'z') {
                set.Ranges.push_back(Range(0xE6, 0xE6));
                set.Ranges.push_back(Range(0x153, 0x153));
                // "[a-z]" thus ends with three ranges, "[a-m]" with one, and "[A-z]" with five
                // because it covers both alphabets.
                set.RangeExact.insert(set.RangeExact.end(), 2, exact ? 1 : 0);
            }
            if (low <= u'A' && high >= u'Z') {
                set.Ranges.push_back(Range(0xC6, 0xC6));
                set.Ranges.push_back(Range(0x152, 0x152));
                set.RangeExact.insert(set.RangeExact.end(), 2, exact ? 1 : 0);
            }
        }
        if (set.Ranges.empty())
            return NotAllowed(u"[]");
        return true;
    }

    bool CompileWildcard(TToken& seq, bool nested, bool& closed)
    {
        const char16_t c = p_[i_];
        switch (c) {
        case u'?':
        case u'*': {
            ++i_;
            TToken& t = Add(seq, tkChar);
            t.Code = pcAnyChar;
            if (c == u'*') {
                t.MinCount = 0;
                t.MaxCount = kUnbounded;
                t.TypedAnyRun = typed_;
            }
            return true;
        }
        case u'@':
            return ApplyAt(seq);
        case u'{':
            return ApplyCount(seq);
        case u'<':
            return AddWordStart(seq);
        case u'>':
            return AddWordEnd(seq);
        case u'(':
            return AddGroup(seq, nested);
        case u')':
            if (!nested)
                return Fail("Closing bracket \")\" with no opening bracket.");
            ++i_;
            closed = true;
            return true;
        case u']':
        case u'}':
            return Fail(Quoted(std::u16string(1, c), "Closing bracket \"%s\" with no opening bracket."));
        case u'[':
            return AddSet(seq);
        case u'\\':
            return AddGroupRef(seq);
        case u'|':
            return AddBar(seq, nested);
        default:
            return AddChar(seq);
        }
    }

    bool CompileSequence(TToken& seq, bool nested)
    {
        seq.Kind = tkSequence;
        seq.Tokens.clear();
        bool closed = false;
        while (i_ < p_.size() && !closed) {
            bool ok = false;
            // A replacement with wildcards gives a meaning only to the backslash; "*", "(" and the
            // rest are literal there.
            if (wildcards_ && mode_ == pmFind) {
                ok = CompileWildcard(seq, nested, closed);
            } else if (wildcards_ && p_[i_] == u'\\') {
                ok = AddGroupRef(seq);
            } else {
                ok = AddChar(seq);
            }
            if (!ok)
                return false;
        }
        if (nested && !closed)
            return Fail("Missing closing bracket \")\".");
        // A find sequence made only of boundaries, or of nothing, would match without consuming
        // text, so it is refused at the root and in each group. An empty replacement is valid.
        if (mode_ == pmFind && (nested || &seq == &root_)) {
            bool onlyBoundaries = true;
            for (const auto& t : seq.Tokens)
                onlyBoundaries = onlyBoundaries && t->IsBoundary();
            if (onlyBoundaries)
                return Fail();
        }
        return true;
    }

    bool FinishFind()
    {
        // Whole words apply to plain text and to format-only searches. A typed wildcard pattern
        // states its own boundaries with "<" and ">".
        const bool wholeWords = ctx_.WholeWords && (!wildcards_ || ctx_.FormatOnly);
        if (!wholeWords || root_.Tokens.empty())
            return true;
        const TToken& firstToken = *root_.Tokens.front();
        const TToken& lastToken = *root_.Tokens.back();
        const bool atStart
            = ctx_.FormatOnly || (firstToken.Kind == tkChar && IsWordCharCode(firstToken.Code));
        const bool atEnd = ctx_.FormatOnly || (lastToken.Kind == tkChar && IsWordCharCode(lastToken.Code));
        // A boundary is added only beside a word character: "cat" gets both, while "cat." gets
        // only the start. Inserting at the front shifts token indexes, but no context mark can be
        // set here, because plain text does not parse "|" and the generated patterns contain none.
        if (atStart) {
            auto t = std::make_unique<TToken>();
            t->Kind = tkWordStart;
            root_.Tokens.insert(root_.Tokens.begin(), std::move(t));
        }
        if (atEnd)
            Add(root_, tkWordEnd);
        return true;
    }

    bool FinishReplace()
    {
        bool foundText = false;
        int32_t firstRef = 0;
        for (auto& t : root_.Tokens) {
            if (t->Kind == tkChar && t->Code == pcFoundText) {
                t->Kind = tkGroupRef;
                // Index -1 marks the whole found text, as opposed to a numbered group. firstRef
                // below is kept one higher than the index so that 0 can mean no reference.
                t->GroupIndex = -1;
                foundText = true;
            } else if (t->Kind == tkGroupRef && !firstRef) {
                firstRef = t->GroupIndex + 1;
            }
        }
        if (foundText && firstRef)
            return NotAllowed(u"^&...\\n");
        const TToken* find = ctx_.FindPattern;
        if (!find)
            return true;
        for (const auto& t : root_.Tokens) {
            if (t->Kind != tkGroupRef || t->GroupIndex < 0)
                continue;
            // The index is in range because AddGroupRef checked the number against this same
            // pattern.
            const TToken* group = find->Groups[size_t(t->GroupIndex)];
            int32_t index = 0;
            // Groups do not nest, so each one is a direct token of the find root, and its position
            // there can be compared with the context marks. With "(a)|(b)", "\1" is refused
            // because its token lies before the start mark.
            while (index < int32_t(find->Tokens.size()) && find->Tokens[size_t(index)].get() != group)
                ++index;
            const bool beforeStart = find->ContextStart != kNoContextMark && index < find->ContextStart;
            const bool afterEnd = find->ContextEnd != kNoContextMark && index >= find->ContextEnd;
            if (beforeStart || afterEnd)
                return NotAllowed(std::u16string(u"\\") + char16_t(u'0' + t->GroupIndex + 1));
        }
        return true;
    }

    std::u16string_view p_;
    size_t i_ = 0;
    bool wildcards_;
    TPatternMode mode_;
    TPatternContext& ctx_;
    TToken& root_;
    // False for the patterns CompilePattern generates, so that their "?" runs are not marked or
    // made lazy like those a user wrote.
    bool typed_;
    bool barSeen_ = false;
};

} // namespace

void ClearFindFormat(TFindFormat& format)
{
    format = TFindFormat {};
}

bool IsFindFormatEmpty(const TFindFormat& format)
{
    return IsCharFormatEmpty(format.Char) && IsParFormatEmpty(format.Par) && format.Style.empty();
}

// Compares by identity and gives a zero-based number, or -1 when this token is not a group of that
// root.
int32_t TToken::GroupNumber(const TToken& root) const
{
    for (size_t i = 0; i < root.Groups.size(); ++i)
        if (root.Groups[i] == this)
            return int32_t(i);
    return -1;
}

bool CompilePattern(
    TToken& root, std::u16string_view pattern, bool wildcards, TPatternMode mode, TPatternContext& ctx)
{
    root.Kind = tkSequence;
    root.Tokens.clear();
    root.Groups.clear();
    root.ContextStart = root.ContextEnd = kNoContextMark;
    root.UsedByReplacement = false;
    ctx.Error.clear();
    bool typed = true;
    // The compiler keeps only a view of the pattern, so this string must outlive it.
    std::u16string generated;
    // A replacement leaves FormatOnly and SkipOptionalHyphens as the find pattern set them.
    if (mode == pmFind) {
        ctx.FormatOnly = false;
        ctx.SkipOptionalHyphens = true;
        if (pattern.empty()) {
            // With paragraph criteria or a style, the generated pattern takes text up to the next
            // "^p" or "^b" mark and includes the mark if there is one. With character criteria
            // alone, any run of one or more characters will do.
            const bool wholePars = ctx.FindFormat
                && (!IsParFormatEmpty(ctx.FindFormat->Par) || !ctx.FindFormat->Style.empty());
            generated = wholePars ? u"[!^p^b]{0,}[^p^b]{0,1}" : u"?{1,}";
            pattern = generated;
            wildcards = true;
            typed = false;
            ctx.FormatOnly = true;
        }
    }
    TCompiler compiler(pattern, wildcards, mode, ctx, root, typed);
    return compiler.Run();
}

bool IsWordCharCode(char16_t code)
{
    // Class codes count as word characters, so a plain whole-word search for "^#" also gets
    // boundaries. The test relies on pcAnyChar through pcLowerLetter being a contiguous run.
    if (code >= pcAnyChar && code <= pcLowerLetter)
        return true;
    // The lower limit keeps special mark codes out. The test sees one UTF-16 unit, so half of a
    // surrogate pair is not a word character.
    return code > 32 && u_isalnum(UChar32(code));
}

std::span<const TSearchEscape> SearchEscapeTable()
{
    return kEscapes;
}

// The result compiles back to the given text as literals: with wildcards "a*b^" becomes "a\*b^^",
// without them "a*b^^". "!" and "-" need no backslash because they have a meaning only inside a
// set, and "[" is escaped.
std::u16string EscapeForPattern(std::u16string_view text, bool wildcards)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'^')
            out += u"^^";
        else if (wildcards && std::u16string_view(u"()*<>?@[\\]{|}").find(c) != std::u16string_view::npos)
            out += u'\\', out += c;
        else
            out += c;
    }
    return out;
}

} // namespace vel
