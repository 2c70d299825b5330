// The pattern compiler: what each faulty pattern reports (or that it fails without a text), and the
// token trees that matter to the matcher (counts, laziness, context marks, whole-word boundaries).
#include "find/SearchPattern.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

// Checks the pattern compiler without any document. The table of cases feeds one parameterised
// test, which compiles a pattern and compares the result and the error text left in the context;
// the tests after it compile patterns expected to succeed and read the token tree and the
// context's output fields. A context carries input as well as output: options, the find pattern
// and the format go in before the call, while the error, flags and context marks come out of it.
// Several tests compile repeatedly into the same root and context, so they also rely on each
// compilation replacing the tokens of the one before.
struct TCompileCase {
    const char* name;
    std::u16string pattern;
    // Decides whether characters such as "(", "*" and "\" are operators or plain text, so the same
    // pattern can be faulty with true and valid with false.
    bool wildcards;
    TPatternMode mode;
    bool ok;
    std::string error; // when !ok; empty: fails without a text
};

// Needs no loaded document, hence the plain parameterised base instead of the document fixture the
// matcher tests use.
class PatternErrors : public ::testing::TestWithParam<TCompileCase> { };

TEST_P(PatternErrors, ReportsTheFaultByItsText)
{
    const TCompileCase& c = GetParam();
    // Declared before the checked context because that context keeps a pointer to it; it has to
    // stay alive until the second compilation is over.
    TToken find;
    TPatternContext findCtx;
    // Replacement cases are checked against a find pattern with two groups, the second after "|".
    ASSERT_TRUE(CompilePattern(find, u"(a)|(b)", true, pmFind, findCtx));
    // A separate root and context keep the result of the helper compilation out of the values
    // being checked.
    TToken root;
    TPatternContext ctx;
    // Set for find cases too, where it must not matter: "(a)\2" is expected to fail although this
    // pattern has two groups, so a find pattern may refer only to groups of its own.
    ctx.FindPattern = &find;
    EXPECT_EQ(CompilePattern(root, c.pattern, c.wildcards, c.mode, ctx), c.ok) << ctx.Error;
    // The text is compared in full, so an empty expected text also proves that no message was left
    // behind. For accepted patterns the error is not looked at.
    if (!c.ok) {
        EXPECT_EQ(ctx.Error, c.error);
    }
}

const std::string kCaret = "\"^\" must be followed by a character to form a valid special character.";
// Shared by a backslash at the end of the pattern and one at the end of an open set: "[a\" reports
// this text and not the missing "]", so this fault takes precedence.
const std::string kBackslash = "\"\\\" must be followed by a character.";

// The case name becomes part of the test name, so it must be unique and free of blanks and
// punctuation. 4294967328 is 2^32 + 32 and would turn into a blank if it wrapped at 32 bits. For
// replacements, "\1" lies before the "|" of the find pattern and is refused, "\2" lies after it
// and is accepted, and "\3" does not exist. A group that can match empty text may not repeat
// without an upper limit: "(*){2,}" fails, "(*){3}" passes, and so does "(a*)@", whose group takes
// at least the "a".
INSTANTIATE_TEST_SUITE_P(Compiler, PatternErrors,
    ::testing::Values(TCompileCase { "CaretLast", u"abc^", false, pmFind, false, kCaret },
        TCompileCase { "UnknownEscape", u"^z", false, pmFind, false, "\"^z\" is not allowed." },
        TCompileCase { "ReplaceOnlyEscapeInFind", u"^&", false, pmFind, false, "\"^&\" is not allowed." },
        TCompileCase { "FindOnlyEscapeInReplace", u"^?", false, pmReplace, false, "\"^?\" is not allowed." },
        TCompileCase { "LettersAreCaseSensitive", u"^u", false, pmFind, false, "\"^u\" is not allowed." },
        TCompileCase { "SmallNumberKeepsItsForm", u"^u5", false, pmFind, false, "\"^u5\" is not allowed." },
        TCompileCase { "PictureNumberInReplace", u"^1", false, pmReplace, false, "\"^1\" is not allowed." },
        TCompileCase { "NoteNumberInReplace", u"^u2", false, pmReplace, false, "\"^2\" is not allowed." },
        // Numbers are read with a bound instead of wrapping around into some character.
        TCompileCase {
            "HugeNumber", u"^u99999999999", false, pmFind, false, "\"^u99999999999\" is not allowed." },
        TCompileCase {
            "HugeDecimal", u"^4294967328", false, pmFind, false, "\"^4294967328\" is not allowed." },
        TCompileCase { "LargestCode", u"^u65535", false, pmFind, true, "" },
        TCompileCase { "MissingParen", u"(ab", true, pmFind, false, "Missing closing bracket \")\"." },
        TCompileCase { "MissingBracket", u"[ab", true, pmFind, false, "Missing closing bracket \"]\"." },
        TCompileCase { "BracketEndsPattern", u"a[", true, pmFind, false, "Missing closing bracket \"]\"." },
        TCompileCase { "MissingBrace", u"a{2", true, pmFind, false, "Missing closing bracket \"}\"." },
        TCompileCase {
            "BlankBeforeBrace", u"a{2,3 }", true, pmFind, false, "Missing closing bracket \"}\"." },
        TCompileCase { "BlanksAllowed", u"a{ 2 , 3}", true, pmFind, true, "" },
        TCompileCase {
            "StrayParen", u"ab)", true, pmFind, false, "Closing bracket \")\" with no opening bracket." },
        TCompileCase {
            "StrayBrace", u"ab}", true, pmFind, false, "Closing bracket \"}\" with no opening bracket." },
        TCompileCase { "AtFirst", u"@a", true, pmFind, false, "\"@\" must be preceded by a character." },
        TCompileCase { "BraceFirst", u"{2}", true, pmFind, false, "\"{\" must be preceded by a character." },
        TCompileCase { "BackslashLast", u"a\\", true, pmFind, false, kBackslash },
        TCompileCase { "BackslashLastInSet", u"[a\\", true, pmFind, false, kBackslash },
        TCompileCase { "GroupZero", u"(a)\\0", true, pmFind, false, "\"\\0\" is not a valid group number." },
        TCompileCase {
            "GroupNotClosedYet", u"(a)\\2", true, pmFind, false, "\"\\2\" is not a valid group number." },
        TCompileCase { "NestedGroup", u"(a(b))", true, pmFind, false, "\"(...(...)...)\" is not allowed." },
        TCompileCase { "BarInGroup", u"(a|b)", true, pmFind, false, "\"(...|...)\" is not allowed." },
        TCompileCase { "ThirdBar", u"a|b|c|d", true, pmFind, false, "\"...|...|...|...\" is not allowed." },
        TCompileCase { "EmptyBetweenBars", u"x||y", true, pmFind, false, "\"||\" is not allowed." },
        TCompileCase { "AtAfterBar", u"x|@", true, pmFind, false, "\"|@\" is not allowed." },
        TCompileCase { "BraceAfterBar", u"x|{2}", true, pmFind, false, "\"|{\" is not allowed." },
        TCompileCase { "CountWithoutNumber", u"a{x}", true, pmFind, false, "\"{x}\" is not allowed." },
        TCompileCase { "CountZero", u"a{0}", true, pmFind, false, "\"{0}\" is not allowed." },
        TCompileCase { "CountZeroZero", u"a{0,0}", true, pmFind, false, "\"{0,0}\" is not allowed." },
        TCompileCase { "CountBadSeparator", u"a{1/2}", true, pmFind, false, "\"{1/2}\" is not allowed." },
        TCompileCase { "CountDescending", u"a{3,2}", true, pmFind, false, "\"{3,2}\" is not allowed." },
        TCompileCase {
            "CountTooLarge", u"a{99999999999}", true, pmFind, false, "\"{99999999999}\" is not allowed." },
        TCompileCase { "StartAfterEnd", u"a><b", true, pmFind, false, "\"><\" is not allowed." },
        TCompileCase { "EndAfterEnd", u"a>>", true, pmFind, false, "\">>\" is not allowed." },
        TCompileCase { "EndAfterStart", u"<>a", true, pmFind, false, "\"<>\" is not allowed." },
        TCompileCase { "FourStarts", u"<<<<a", true, pmFind, false, "\"<<<<\" is not allowed." },
        TCompileCase { "DashFirstInSet", u"[-a]", true, pmFind, false, "\"[-\" is not allowed." },
        TCompileCase { "TwoDashes", u"[a--z]", true, pmFind, false, "\"[...--\" is not allowed." },
        TCompileCase { "DashAfterSpecial", u"[^p-z]", true, pmFind, false, "\"[^...-\" is not allowed." },
        TCompileCase { "AnyCharInSet", u"[a^?]", true, pmFind, false, "\"[...^?...]\" is not allowed." },
        TCompileCase { "DescendingRange", u"[z-a]", true, pmFind, false, "\"[...z-a...\" is not allowed." },
        TCompileCase { "DashBeforeClose", u"[a-]", true, pmFind, false, "\"...-]\" is not allowed." },
        TCompileCase { "EmptySet", u"a[]", true, pmFind, false, "\"[]\" is not allowed." },
        TCompileCase {
            "FoundTextAndGroup", u"^&\\1", true, pmReplace, false, "\"^&...\\n\" is not allowed." },
        TCompileCase { "GroupInContext", u"\\1", true, pmReplace, false, "\"\\1\" is not allowed." },
        TCompileCase { "GroupAfterContext", u"\\2", true, pmReplace, true, "" },
        TCompileCase {
            "MissingGroupInReplace", u"\\3", true, pmReplace, false, "\"\\3\" is not a valid group number." },
        TCompileCase { "DoubleFoundText", u"^&^&", false, pmReplace, true, "" },
        TCompileCase { "EmptyReplacement", u"", false, pmReplace, true, "" },
        // Faults without a text: the window shows its general message alone.
        TCompileCase { "OnlyBoundaries", u"<>", true, pmFind, false, "\"<>\" is not allowed." },
        TCompileCase { "WordStartOnly", u"<", true, pmFind, false, "" },
        TCompileCase { "EmptyGroup", u"()", true, pmFind, false, "" },
        TCompileCase { "EmptyGroupRepeated", u"(*)@", true, pmFind, false, "" },
        TCompileCase { "EmptyGroupOpenCount", u"(*){2,}", true, pmFind, false, "" },
        TCompileCase { "EmptyGroupFixedCount", u"(*){3}", true, pmFind, true, "" },
        TCompileCase { "GroupThatMatchesText", u"(a*)@", true, pmFind, true, "" },
        TCompileCase { "ControlCharacter", std::u16string(u"a\x01"), false, pmFind, false, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// Joins the codes of all tokens into one string, which works because each plain character or
// escape here yields one token. The same dash is written in decimal and in hexadecimal: 8212 is
// 0x2014.
TEST(PatternTree, PlainTextKeepsMetacharactersAndEscapesBecomeCodes)
{
    TToken root;
    TPatternContext ctx;
    ASSERT_TRUE(CompilePattern(root, u"a*b\\1^?^u8212^x2014^+^s^u160", false, pmFind, ctx));
    std::u16string codes;
    for (const auto& t : root.Tokens)
        codes += t->Code;
    // Both no-break spaces become the document's own no-break space; "^s" compares loosely, "^u160" exactly.
    EXPECT_EQ(codes,
        std::u16string(u"a*b\\1") + char16_t(pcAnyChar) + u"\u2014\u2014\u2014" + char16_t(11)
            + char16_t(11));
    // The five plain characters take indexes 0 to 4, "^?" takes 5 and the three dashes 6 to 8,
    // which leaves 9 for "^s" and 10 for "^u160". Their codes are equal, so only this flag tells
    // them apart.
    EXPECT_FALSE(root.Tokens[9]->Exact);
    EXPECT_TRUE(root.Tokens[10]->Exact);
}

// The leading zero selects the code page: "^0150" is read as ANSI and "^150" as OEM, though the
// number is the same.
TEST(PatternTree, AnsiAndOemNumbersDiffer)
{
    TToken ansi, oem;
    TPatternContext ctx;
    ASSERT_TRUE(CompilePattern(ansi, u"^0150", false, pmFind, ctx));
    ASSERT_TRUE(CompilePattern(oem, u"^150", false, pmFind, ctx));
    EXPECT_EQ(ansi.Tokens[0]->Code, 0x2013); // en dash in the Western ANSI code page
    // Only the difference is checked, so the test does not depend on which character the OEM code
    // page holds at 150.
    EXPECT_NE(oem.Tokens[0]->Code, ansi.Tokens[0]->Code);
}

// The flag belongs to the whole pattern and not to a token: a single "^-" anywhere turns skipping
// off. Compiling "ab" first shows the flag being on, so the second result is a real change.
TEST(PatternTree, NamingTheOptionalHyphenStopsSkippingIt)
{
    TToken root;
    TPatternContext ctx;
    ASSERT_TRUE(CompilePattern(root, u"ab", false, pmFind, ctx));
    EXPECT_TRUE(ctx.SkipOptionalHyphens);
    ASSERT_TRUE(CompilePattern(root, u"a^-b", false, pmFind, ctx));
    EXPECT_FALSE(ctx.SkipOptionalHyphens);
}

TEST(PatternTree, ContextMarksAndCounts)
{
    TToken root;
    TPatternContext ctx;
    ASSERT_TRUE(CompilePattern(root, u"x|y|z", true, pmFind, ctx));
    // The bars leave no tokens of their own. The marks are token indexes, with the end exclusive:
    // 1 and 2 enclose just "y", while "x" and "z" are context.
    EXPECT_EQ(root.Tokens.size(), 3u);
    EXPECT_EQ(root.ContextStart, 1);
    EXPECT_EQ(root.ContextEnd, 2);

    // Gives four tokens, as each count is folded into the token before it: "a" is 0, "b" is 1, "?"
    // is 2 and "*" is 3. A count with nothing after the comma has no upper limit.
    ASSERT_TRUE(CompilePattern(root, u"a{2,}b@?{1,}*", true, pmFind, ctx));
    EXPECT_EQ(root.Tokens[0]->MinCount, 2);
    EXPECT_EQ(root.Tokens[0]->MaxCount, kUnbounded);
    EXPECT_TRUE(root.Tokens[0]->Greedy);
    EXPECT_FALSE(root.Tokens[1]->Greedy); // "@" is lazy
    EXPECT_FALSE(root.Tokens[2]->Greedy); // a typed run of any character stays lazy
    EXPECT_EQ(root.Tokens[3]->MinCount, 0);
    EXPECT_FALSE(root.Tokens[3]->Greedy);
}

TEST(PatternTree, WholeWordsAddBoundariesOnlyAtWordCharactersAndWithoutWildcards)
{
    TToken root;
    TPatternContext ctx;
    // An input that stays set for all the compilations below, so the differences between them come
    // from the patterns, the wildcard switch and the format.
    ctx.WholeWords = true;
    // Captures the root by reference and so describes the latest compilation. Everything that is
    // not a word boundary is shown as "c".
    const auto kinds = [&] {
        std::string out;
        for (const auto& t : root.Tokens)
            out += t->Kind == tkWordStart ? '<' : t->Kind == tkWordEnd ? '>' : 'c';
        return out;
    };
    ASSERT_TRUE(CompilePattern(root, u"abc", false, pmFind, ctx));
    EXPECT_EQ(kinds(), "<ccc>");
    // The hyphen is not a word character, so no boundary is added in front of it; the "c" at the
    // end still gets one.
    ASSERT_TRUE(CompilePattern(root, u"-abc", false, pmFind, ctx));
    EXPECT_EQ(kinds(), "cccc>");
    ASSERT_TRUE(CompilePattern(root, u"abc", true, pmFind, ctx));
    EXPECT_EQ(kinds(), "ccc");
    // A search for formatting alone takes whole words too.
    TFindFormat bold;
    bold.Char[csBold] = 1;
    // The context keeps a pointer, so the format has to outlive the compilation.
    ctx.FindFormat = &bold;
    ASSERT_TRUE(CompilePattern(root, u"", false, pmFind, ctx));
    EXPECT_TRUE(ctx.FormatOnly);
    // A character format alone gives one token between the boundaries, unlike the paragraph style
    // in the next test, which gives two.
    EXPECT_EQ(kinds(), "<c>");
}

TEST(PatternTree, EmptyFindPatternBecomesAFormatSearch)
{
    TToken root;
    TPatternContext ctx;
    TFindFormat style;
    style.Style = u"Heading 1";
    ctx.FindFormat = &style;
    ASSERT_TRUE(CompilePattern(root, u"", false, pmFind, ctx));
    EXPECT_TRUE(ctx.FormatOnly);
    ASSERT_EQ(root.Tokens.size(), 2u); // a paragraph's text, then its end mark if any
    EXPECT_EQ(root.Tokens[0]->Kind, tkNegatedSet);
    // The end mark is taken at most once, which keeps one hit from running through several
    // paragraph ends.
    EXPECT_EQ(root.Tokens[1]->MaxCount, 1);
}

TEST(PatternTree, SetsAdmitLigaturesAndWhiteSpace)
{
    TToken root;
    TPatternContext ctx;
    ASSERT_TRUE(CompilePattern(root, u"[a-z^w]", true, pmFind, ctx));
    const TToken& set = *root.Tokens[0];
    // A range packs its first character into the low 16 bits and its last into the high 16 bits,
    // both inclusive: "a-z" is 0x007A0061, so "b" (0x62) lies inside.
    const auto has = [&](char16_t c) {
        for (uint32_t r : set.Ranges)
            if (c >= (r & 0xFFFF) && c <= (r >> 16))
                return true;
        return false;
    };
    // This ligature and the next lie outside "a" to "z" (0x61 to 0x7A), so they are found only if
    // the compiler adds them to the letter range; 0x3000, the ideographic space, comes from "^w".
    EXPECT_TRUE(has(0xE6));
    EXPECT_TRUE(has(0x153));
    EXPECT_TRUE(has(0x3000));
    // The ranges hold no upper-case counterparts. Loose matching still finds "A" with "[a-z]", so
    // case is dropped when matching and not when the set is built.
    EXPECT_FALSE(has(u'A'));
}

} // namespace
} // namespace vel
