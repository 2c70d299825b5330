/*
 * Checks the field instruction functions in both directions: text into arguments and option
 * values, and option values back into text. The splitter's cases at the top set the quoting rules
 * that the parsers' cases further down show again: a quoted argument is one unit, and a switch may
 * own the argument behind it. Several tests parse into variables that already hold other values,
 * so a parse has to reset what its instruction leaves out. Built text is compared character for
 * character, and some of it is parsed again to show that quotes and backslashes survive.
 */
#include "document/fields/FieldInstructions.h"
#include "document/model/CharFormat.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using Args = std::vector<std::u16string>;

struct SplitCase {
    const char* name;
    const char16_t* instruction;
    // Expected arguments without the leading keyword, which the splitter drops; a bare keyword and
    // an empty instruction both give an empty list.
    Args args;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitTest, SplitsIntoArguments)
{
    EXPECT_EQ(SplitFieldInstruction(GetParam().instruction), GetParam().args);
}

// A backslash escapes just a quote or another backslash, so a\zb keeps its backslash and \h stays
// recognisable as a switch. An empty quoted argument is dropped in the middle but kept at the end,
// where it can be the value of the last switch, as in INDEX \e "". A missing closing quote lets
// the argument run to the end of the text. The first member names the test, so it has to be unique
// in the table and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, SplitTest,
    ::testing::Values(SplitCase { "QuotedLocationWithBlank", uR"(HYPERLINK "http://x.org/a" \l "my place")",
                          { u"http://x.org/a", u"\\l", u"my place" } },
        SplitCase { "EscapedQuote", uR"(XE "say \"hi\" now")", { u"say \"hi\" now" } },
        SplitCase { "EscapedBackslash", uR"(X a\\b)", { u"a\\b" } },
        SplitCase { "OtherBackslashKept", uR"(X a\zb \h)", { u"a\\zb", u"\\h" } },
        SplitCase { "CurlyQuotes", u"X \u201Cone two\u201D", { u"one two" } },
        SplitCase { "QuoteAfterTextStartsNextArgument", uR"(X abc"d e")", { u"abc", u"d e" } },
        SplitCase { "EmptyQuotedInTheMiddleDropped", uR"(X "" \h)", { u"\\h" } },
        SplitCase { "EmptyQuotedAtTheEndKept", uR"(INDEX \e "")", { u"\\e", u"" } },
        SplitCase { "ExtraBlanks", uR"(   TOC    \o   "1-3"   )", { u"\\o", u"1-3" } },
        SplitCase { "Unterminated", uR"(X "abc d)", { u"abc d" } }, SplitCase { "KeywordOnly", u"PAGE", {} },
        SplitCase { "Empty", u"", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// The samples are the ones that break naive quoting. A lone backslash, left as it is, would escape
// the closing quote; a backslash directly before a quote needs both characters escaped; and curly
// quotes delimit arguments themselves when they stand bare, yet have to come back here as text.
TEST(FieldArguments, EscapedTextSurvivesQuotingAndSplitting)
{
    for (const std::u16string text : { u"a\"b\\c", u"\\", u"x \\\" y", u"plain", u"\u201Ccurly\u201D" }) {
        const std::u16string instruction = u"XE \"" + EscapeFieldArgument(text) + u"\"";
        EXPECT_EQ(SplitFieldInstruction(instruction), Args { text });
    }
    // Pins the escaped form itself, which the round trip alone would not: the five characters
    // a"b\c become seven, with one backslash added before the quote and one before the backslash.
    EXPECT_EQ(EscapeFieldArgument(u"a\"b\\c"), u"a\\\"b\\\\c");
}

struct HyperlinkCase {
    const char* name;
    const char16_t* instruction;
    const char16_t* address;
    const char16_t* location;
    const char16_t* tip;
};

class ParseHyperlinkTest : public ::testing::TestWithParam<HyperlinkCase> { };

TEST_P(ParseHyperlinkTest, FindsAddressLocationAndTip)
{
    // The old values must be overwritten even when the instruction lacks that part, since the
    // table expects empty strings there.
    std::u16string address = u"old", location = u"old", tip = u"old";
    ParseHyperlinkInstruction(GetParam().instruction, address, location, &tip);
    EXPECT_EQ(address, GetParam().address);
    EXPECT_EQ(location, GetParam().location);
    EXPECT_EQ(tip, GetParam().tip);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseHyperlinkTest,
    ::testing::Values(HyperlinkCase { "All", uR"(HYPERLINK "http://a.b/c" \l "sec 1" \o "A tip")",
                          u"http://a.b/c", u"sec 1", u"A tip" },
        HyperlinkCase { "HashAddressBecomesLocation", uR"(HYPERLINK "#chapter2")", u"", u"chapter2", u"" },
        HyperlinkCase { "HashKeptWhenLocationGiven", uR"(HYPERLINK "#a" \l "b")", u"#a", u"b", u"" },
        HyperlinkCase { "LocationOnly", uR"(HYPERLINK \l "x")", u"", u"x", u"" },
        HyperlinkCase { "FirstAddressWins", uR"(HYPERLINK "a" "b")", u"a", u"", u"" },
        HyperlinkCase {
            "OtherSwitchesAreNoAddress", uR"(HYPERLINK \t "_blank" \m "http://x")", u"http://x", u"", u"" }),
    [](const auto& info) { return std::string(info.param.name); });

// The tip pointer may be null. The \o switch and its argument are then passed over, and the \l
// behind them is still read.
TEST(Hyperlink, ScreenTipIsSkippedWhenNotAskedFor)
{
    std::u16string address, location;
    ParseHyperlinkInstruction(uR"(HYPERLINK "a" \o "tip" \l "loc")", address, location, nullptr);
    EXPECT_EQ(address, u"a");
    EXPECT_EQ(location, u"loc");
}

struct BuildLinkCase {
    const char* name;
    const char16_t *address, *location, *tip, *text;
};

class BuildHyperlinkTest : public ::testing::TestWithParam<BuildLinkCase> { };

TEST_P(BuildHyperlinkTest, BuildsAndParsesBack)
{
    const auto& c = GetParam();
    const std::u16string text = BuildHyperlinkInstruction(c.address, c.location, c.tip);
    EXPECT_EQ(text, c.text);
    std::u16string address, location, tip;
    ParseHyperlinkInstruction(text, address, location, &tip);
    // The address is not compared with the input because building may add mailto: to it, as in the
    // MailGetsScheme case.
    EXPECT_EQ(location, c.location);
    EXPECT_EQ(tip, c.tip);
}

INSTANTIATE_TEST_SUITE_P(Table, BuildHyperlinkTest,
    ::testing::Values(BuildLinkCase { "Plain", u"http://x", u"", u"", uR"(HYPERLINK "http://x")" },
        BuildLinkCase { "MailGetsScheme", u"me@x.org", u"", u"", uR"(HYPERLINK "mailto:me@x.org")" },
        BuildLinkCase { "MailSchemeKept", u"mailto:me@x.org", u"", u"", uR"(HYPERLINK "mailto:me@x.org")" },
        BuildLinkCase { "AtInWebAddress", u"http://u@host/", u"", u"", uR"(HYPERLINK "http://u@host/")" },
        BuildLinkCase { "LocationAndTip", u"http://x", u"part 2", u"Say \"hi\"",
            uR"(HYPERLINK "http://x" \l "part 2" \o "Say \"hi\"")" },
        BuildLinkCase { "LocationOnly", u"", u"bm", u"", uR"(HYPERLINK \l "bm")" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hyperlink, AppendLinkLocationOnlyWithALocation)
{
    std::u16string a = u"file.htm";
    AppendLinkLocation(a, u"");
    EXPECT_EQ(a, u"file.htm");
    // The hash is added together with the location; the empty location above must not leave a bare
    // hash behind.
    AppendLinkLocation(a, u"top");
    EXPECT_EQ(a, u"file.htm#top");
}

struct TocCase {
    const char* name;
    const char16_t* instruction;
    // rightGiven tells a missing \r from one whose kind is 0, as both leave rightKind at 0.
    int levels, useOutline, pageNumbers, rightGiven, rightKind, showTitle;
    const char16_t *styles, *bookmark, *title;
};

class ParseTocTest : public ::testing::TestWithParam<TocCase> { };

TEST_P(ParseTocTest, ReadsTheSwitches)
{
    const auto& c = GetParam();
    TTOC_Options o;
    // Values no case expects, so a parser that kept old options would fail: without a usable \o
    // range Levels must return to 3, and without \b the bookmark must be empty.
    o.Levels = 7;
    o.Bookmark = u"stale";
    ParseTocInstruction(c.instruction, o);
    EXPECT_EQ(o.Levels, c.levels);
    EXPECT_EQ(o.UseOutline, c.useOutline);
    EXPECT_EQ(o.PageNumbers, c.pageNumbers);
    EXPECT_EQ(o.RightAlignGiven, c.rightGiven);
    EXPECT_EQ(o.RightAlignKind, c.rightKind);
    EXPECT_EQ(o.ShowTitle, c.showTitle);
    EXPECT_EQ(o.Styles, c.styles);
    EXPECT_EQ(o.Bookmark, c.bookmark);
    EXPECT_EQ(o.Title, c.title);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseTocTest,
    ::testing::Values(TocCase { "Defaults", u"TOC \\h", 3, 1, 1, 0, 0, 0, u"", u"", u"" },
        TocCase { "Range", uR"(TOC \o "1-5" \h)", 5, 1, 1, 0, 0, 0, u"", u"", u"" },
        TocCase { "OnlyTheLastDigitCounts", uR"(TOC \o "1-12")", 2, 1, 1, 0, 0, 0, u"", u"", u"" },
        TocCase { "RangeNotFromOneIgnored", uR"(TOC \o "2-5")", 3, 1, 1, 0, 0, 0, u"", u"", u"" },
        TocCase { "NoPageNumbers", uR"(TOC \n \o "1-1")", 1, 1, 0, 0, 0, 0, u"", u"", u"" },
        TocCase { "RightAlign", uR"(TOC \r3)", 3, 1, 1, 1, 2, 0, u"", u"", u"" },
        TocCase { "RightAlignClampedHigh", uR"(TOC \r9)", 3, 1, 1, 1, 3, 0, u"", u"", u"" },
        TocCase { "RightAlignClampedLow", uR"(TOC \r0)", 3, 1, 1, 1, 0, 0, u"", u"", u"" },
        TocCase { "StylesBookmarkTitle", uR"(TOC \t "Heading 1,1,Mine,2" \b "part" \e ":" \p " ")", 3, 1, 1,
            0, 0, 1, u"Heading 1,1,Mine,2", u"part", u":" }),
    [](const auto& info) { return std::string(info.param.name); });

// The \p separator appears when page numbers are on and no right alignment is given; \n or \r
// takes its place. Kind 1 is written as \r2, the reverse of the parser's subtraction.
TEST(Toc, BuildsTheInstructionAndReadsItBack)
{
    TTOC_Options o;
    EXPECT_EQ(BuildTocInstruction(o), uR"(TOC \h \o "1-3" \u \p " ")");
    o.UseOutline = 0;
    o.Levels = 4;
    o.PageNumbers = 0;
    EXPECT_EQ(BuildTocInstruction(o), uR"(TOC \h \o "1-4" \n)");
    o.PageNumbers = 1;
    o.RightAlignGiven = 1;
    o.RightAlignKind = 1;
    o.Bookmark = u"part";
    o.ShowTitle = 1;
    o.Title = u"x\"y";
    EXPECT_EQ(BuildTocInstruction(o), uR"(TOC \h \o "1-4" \r2 \b "part" \e "x\"y")");
    TTOC_Options back;
    ParseTocInstruction(BuildTocInstruction(o), back);
    EXPECT_EQ(back.Levels, 4);
    EXPECT_EQ(back.RightAlignKind, 1);
    EXPECT_EQ(back.Bookmark, u"part");
    EXPECT_EQ(back.Title, u"x\"y");

    TTOC_Options styles;
    styles.Styles = u"Heading 1,1";
    styles.ShowTitle = 1; // no separator: nothing written
    EXPECT_EQ(BuildTocInstruction(styles), uR"(TOC \h \t "Heading 1,1" \p " ")");
}

TEST(IndexEntry, ReadsEntryAndSwitches)
{
    TXEOptions o;
    // Blanks around the entry and the bookmark are trimmed. The \y switch owns "yomi", which must
    // not replace the entry.
    ParseXEInstruction(uR"(XE " Apple " \b \f "k" \r " bm " \t "See fruit" \y "yomi" \i)", o);
    EXPECT_EQ(o.Entry, u"Apple");
    EXPECT_EQ(o.Bold, 1);
    EXPECT_EQ(o.Italic, 1);
    EXPECT_EQ(o.EntryType, u"k");
    EXPECT_EQ(o.Bookmark, u"bm");
    EXPECT_EQ(o.SeeText, u"See fruit");

    // Reuses the filled options to show that Bold and SeeText are reset. Among several plain
    // arguments the last one is the entry, unlike the hyperlink address, where the first wins.
    ParseXEInstruction(uR"(XE \y "reading" "first" "second")", o);
    EXPECT_EQ(o.Entry, u"second");
    EXPECT_EQ(o.Bold, 0);
    EXPECT_TRUE(o.SeeText.empty());
}

TEST(Index, ReadsColumnsSeparatorLeaderAndLanguage)
{
    TIndexOptions o;
    // Here \r stands alone and sets RunIn, whereas in an XE instruction it takes a bookmark name.
    // \y3 is stored as leader 2, one less than written.
    ParseIndexInstruction(
        u"INDEX \\c \"2\" \\e \"\t\" \\h \"A\" \\r \\b \"bm\" \\f \"t\" \\y3 \\z \"1036\"", o);
    EXPECT_EQ(o.Columns, 2);
    EXPECT_EQ(o.TabSeparator, 1);
    EXPECT_EQ(o.Headings, 1);
    EXPECT_EQ(o.RunIn, 1);
    EXPECT_EQ(o.Bookmark, u"bm");
    EXPECT_EQ(o.EntryType, u"t");
    EXPECT_EQ(o.TabLeader, 2);
    EXPECT_EQ(o.Language, 1036);

    // Nine columns are cut to four. Leader and language are missing from this text, so they fall
    // back to 1 and the default language instead of keeping 2 and 1036.
    ParseIndexInstruction(uR"(INDEX \c "9" \e ", ")", o);
    EXPECT_EQ(o.Columns, 4);
    EXPECT_EQ(o.TabSeparator, 0);
    EXPECT_EQ(o.TabLeader, 1);
    EXPECT_EQ(o.Language, DefaultLanguageId());
    // An empty separator counts as a tab. This depends on the splitter keeping an empty quoted
    // argument at the end of the instruction.
    ParseIndexInstruction(uR"(INDEX \e "")", o);
    EXPECT_EQ(o.TabSeparator, 1);
}

// Indented, right-aligned numbers with a dotted leader, two columns, letter headings and US English;
// a bookmark name with a blank and a quote comes back whole.
TEST(Index, WritesTheOptionsAndReadsThemBack)
{
    TIndexOptions o;
    o.Columns = 2;
    o.Headings = 1;
    o.TabSeparator = 1;
    o.TabLeader = 1;
    o.Language = 1033;
    // Leader 1 is written as \y2, matching the shift by one in the parser.
    EXPECT_EQ(BuildIndexInstruction(o), u"INDEX \\c \"2\" \\h \"A\" \\e \"\t\" \\y2 \\z \"1033\"");
    o.Bookmark = u"my \"part\"";
    const std::u16string text = BuildIndexInstruction(o);
    EXPECT_NE(text.find(u"\\b \"my \\\"part\\\"\""), std::u16string::npos);
    TIndexOptions back;
    ParseIndexInstruction(text, back);
    EXPECT_EQ(back.Bookmark, o.Bookmark);
    EXPECT_EQ(back.Columns, 2);
    EXPECT_EQ(back.TabLeader, 1);
    EXPECT_EQ(back.Headings, 1);
}

// The second argument is the style returned when no switch word matches; 255 stands for unset and
// gives 0. With default 4, Arabic before roman still gives 0, so the first word beats both the
// default and the later word.
TEST(NumberSwitch, FirstSwitchWordInOrderWins)
{
    EXPECT_EQ(GetNumberSwitch(u"PAGE \\* roman", 0), 3);
    EXPECT_EQ(GetNumberSwitch(u"PAGE \\* ROMAN", 0), 4);
    EXPECT_EQ(GetNumberSwitch(u"PAGE \\* alphabetic", 0), 1);
    EXPECT_EQ(GetNumberSwitch(u"PAGE \\* ALPHABETIC", 0), 2);
    EXPECT_EQ(GetNumberSwitch(u"PAGE \\* Arabic \\* roman", 4), 0);
    EXPECT_EQ(GetNumberSwitch(u"PAGE \\* Roman", 3), 3); // case-sensitive: not a switch word
    EXPECT_EQ(GetNumberSwitch(u"PAGE", 255), 0);
}

// The last picture counts here, the opposite of the number switch; without one the result is
// empty.
TEST(DateSwitch, LastFormatWins)
{
    EXPECT_EQ(GetDateFormatSwitch(uR"(DATE \@ "d MMM" \@ "yyyy")"), u"yyyy");
    EXPECT_EQ(GetDateFormatSwitch(u"DATE"), u"");
}

TEST(Symbol, ParsesCodeAndFont)
{
    // Declared before the scope that refers to it, so it is destroyed after that scope.
    test::TFakeFormatServices services;
    test::TFormatServicesScope scope(services);
    std::u16string font;
    EXPECT_EQ(ParseSymbolInstruction(uR"(SYMBOL 183 \f "Symbol" \s 10)", font), 183);
    EXPECT_EQ(font, u"Symbol");
    // 61623 is 0xF0B7; taking off 0xF000 leaves 0xB7, which is 183. With Arial below, the code
    // stays as it is.
    EXPECT_EQ(
        ParseSymbolInstruction(uR"(SYMBOL 61623 \f " Wingdings ")", font), 183); // private-use area lowered
    EXPECT_EQ(font, u"Wingdings");
    EXPECT_EQ(ParseSymbolInstruction(uR"(SYMBOL 61623 \f "Arial")", font), 61623);
    // Without a code the result is 63, the question mark, and the font left from the previous call
    // is cleared.
    EXPECT_EQ(ParseSymbolInstruction(u"SYMBOL", font), 63);
    EXPECT_EQ(font, u"");
    EXPECT_EQ(ParseSymbolInstruction(u"SYMBOL 65", font), 65);
    EXPECT_EQ(font, u"");

    EXPECT_EQ(BuildSymbolInstruction(65, u"Arial"), uR"(SYMBOL 65 \f "Arial")");
    EXPECT_EQ(BuildSymbolInstruction(8364, u"Arial"), uR"(SYMBOL 8364 \f "Arial" \u)");
    EXPECT_EQ(ParseSymbolInstruction(BuildSymbolInstruction(8364, u"Arial"), font), 8364);
}

TEST(References, FirstPlainArgumentIsTheName)
{
    bool h = false, p = false;
    std::u16string name;
    ParsePageRefInstruction(uR"(PAGEREF _Toc123 \h \p)", h, p, name);
    EXPECT_TRUE(h);
    EXPECT_TRUE(p);
    EXPECT_EQ(name, u"_Toc123");
    // \* owns MERGEFORMAT, so the name is the argument behind it. Both flags must drop back to
    // false.
    ParsePageRefInstruction(uR"(PAGEREF \* MERGEFORMAT "bm")", h, p, name);
    EXPECT_FALSE(h);
    EXPECT_FALSE(p);
    EXPECT_EQ(name, u"bm");

    bool f = false;
    // \f takes no argument here, so _Ref2 is the name and not the value of the switch.
    ParseNoteRefInstruction(uR"(NOTEREF \f _Ref2 \h)", h, f, name);
    EXPECT_TRUE(h);
    EXPECT_TRUE(f);
    EXPECT_EQ(name, u"_Ref2");
}

} // namespace
} // namespace vel
