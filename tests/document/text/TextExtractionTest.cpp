#include "document/text/TextExtraction.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/text/EditingTextReuse.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace vel::test {
namespace {

// A document whose first paragraph is written in the document markup (support/DocBuilder.h).
class TextTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithoutForm();
        build.emplace(*doc, TBuildStyle { .start = TBuildStart::Append });
    }
    void SetText(std::u16string_view markup) { build->Replace(0, markup); }
    std::u16string All(uint32_t flags)
    {
        return GetParTextSpan(*doc, { 0, 0, doc->Pars[0]->CharCount }, flags);
    }
    std::unique_ptr<TDoc> doc;
    std::optional<TDocBuilder> build;
};

struct TFlagCase {
    const char* name;
    uint32_t flags;
    std::u16string expected;
};

class FlagCases : public TextTest, public ::testing::WithParamInterface<TFlagCase> { };

// a, tab, no-break space, non-breaking hyphen, optional hyphen, "^", line break, picture, page break,
// paragraph end.
TEST_P(FlagCases, Renders)
{
    SetText(u"a{tab}{nbsp}{nbh}{-}^{br}{object}{page}");
    EXPECT_EQ(All(GetParam().flags), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(GetParTextSpan, FlagCases,
    ::testing::Values(TFlagCase { "None", 0, u"a\t -^\r\n \x0C\r\n" },
        TFlagCase { "Plain", tfPlain, u"a  -^    " },
        TFlagCase { "Pattern", tfSearchPattern, u"a^t\u00A0\u2011^^^l^g^m^p" },
        TFlagCase { "Unicode", tfNoBreakSpaces | tfHyphens, u"a\t\u00A0\u2011\u00AD^\r\n \x0C\r\n" },
        TFlagCase { "OptionalBlank", tfPlain | tfOptionalBlank, u"a  - ^    " },
        TFlagCase { "ObjectStars", tfPlain | tfObjectStars, u"a  -^ *  " },
        TFlagCase { "Descriptive", tfDescriptive,
            u"a<tab character> -^<line break><picture><page break><paragraph end mark>" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, RangesAcrossParagraphs)
{
    SetText(u"first");
    build->Par(u"second");
    const int32_t p2 = doc->LastParOfStory(stMain);
    const TTextRange range { { 0, 2 }, { p2, 3 } };
    EXPECT_EQ(GetRangeTextFull(*doc, range, 0), u"rst\r\nsec");
    EXPECT_EQ(GetRangeTextInPar(*doc, range, 0), u"rst");
}

struct TSpanCase {
    const char* name;
    std::u16string text;
    int32_t at;
    int32_t start, count;
};

class LinkCases : public TextTest, public ::testing::WithParamInterface<TSpanCase> { };

TEST_P(LinkCases, WebAddress)
{
    SetText(GetParam().text);
    TTextSpan span;
    GetLinkAt(*doc, { 0, GetParam().at }, span);
    EXPECT_EQ(span.Count, GetParam().count);
    if (span.Count) {
        EXPECT_EQ(span.Start, GetParam().start);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkCases,
    ::testing::Values(TSpanCase { "Plain", u"see www.example.com now", 6, 4, 15 },
        // The closing parenthesis of "(...)" is trimmed; a leading "+" stays.
        TSpanCase { "InParentheses", u"(www.example.com)", 3, 1, 15 },
        TSpanCase { "LeadingPlus", u"call +mail@example.org", 8, 5, 17 },
        TSpanCase { "VersionNumberIsNoAddress", u"version 1.2 here", 9, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

class PathCases : public TextTest, public ::testing::WithParamInterface<TSpanCase> { };

TEST_P(PathCases, FilePath)
{
    SetText(GetParam().text);
    TTextSpan span;
    GetFilePathAt(*doc, { 0, GetParam().at }, span);
    EXPECT_EQ(span.Count, GetParam().count);
    if (span.Count) {
        EXPECT_EQ(span.Start, GetParam().start);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathCases,
    ::testing::Values(TSpanCase { "KnownExtension", u"read \"report.docx\" today", 8, 6, 11 },
        TSpanCase { "BareWord", u"read report today", 7, 0, 0 },
        // Whole paths are found from any of their characters, with or without an extension.
        TSpanCase { "AbsolutePath", u"open /home/u/report.docx now", 9, 5, 19 },
        TSpanCase { "AbsolutePathWithoutExtension", u"see /srv/data/notes here", 10, 4, 15 },
        TSpanCase { "HomePath", u"see ~/notes here", 5, 4, 7 },
        TSpanCase { "DrivePath", u"at C:\\Users\\x.docx", 6, 3, 15 },
        TSpanCase { "SlashedWordIsNoPath", u"read and/or write", 7, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TSentenceCase {
    const char* name;
    std::u16string text;
    int32_t at;
    bool start;
};

class SentenceStarts : public TextTest, public ::testing::WithParamInterface<TSentenceCase> { };

TEST_P(SentenceStarts, IsSentenceStart)
{
    SetText(GetParam().text);
    EXPECT_EQ(IsSentenceStart(*doc, { 0, GetParam().at }), GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(Sentences, SentenceStarts,
    ::testing::Values(TSentenceCase { "ParagraphStart", u"One. Two.", 0, true },
        TSentenceCase { "AfterFullStop", u"One. Two.", 5, true },
        TSentenceCase { "MidSentence", u"One two.", 4, false },
        TSentenceCase { "AfterAbbreviation", u"Take e.g. apples.", 10, false },
        TSentenceCase { "AfterEllipsis", u"Wait... then.", 8, false },
        TSentenceCase { "AfterQuestion", u"Why? Because.", 5, true },
        TSentenceCase { "AfterListMarker", u"1. First item.", 3, true },
        TSentenceCase { "AfterBullet", u"* Point.", 2, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, SentenceAroundAWord)
{
    SetText(u"One two. Three four five. Six.");
    TTextRange r;
    GetSentenceAt(*doc, { 0, 15 }, r);
    EXPECT_EQ(r.Start.Offset, 9);
    EXPECT_EQ(r.End.Offset, 25);
    // A paragraph that starts with the marker "1." includes it in its first sentence.
    SetText(u"1. First item. Next.");
    GetSentenceAt(*doc, { 0, 4 }, r);
    EXPECT_EQ(r.Start.Offset, 0);
    EXPECT_EQ(r.End.Offset, 14);
}

// Questions asked during a pass over a paragraph (its characters kept once, with their classes)
// answer as fresh ones do, with file-path look-ups (which change what a word character is) between
// them, the first of them reading the paragraph.
TEST_F(TextTest, AnswersDuringAPassAreThoseOfFreshQuestions)
{
    SetText(u"Open /home/u/report.docx now. Then e.g. \"this\" one... Yes?");
    auto ask = [&] {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < doc->Pars[0]->CharCount; ++k) {
            TTextSpan path;
            GetFilePathAt(*doc, { 0, k }, path);
            const TWordSpan word = GetWordAt(*doc, { 0, k });
            TTextRange sentence;
            GetSentenceAt(*doc, { 0, k }, sentence);
            out.insert(out.end(),
                { path.Start, path.Count, word.Start, word.Length, NextWordStart(*doc, 0, k),
                    PrevWordStart(*doc, 0, k), int32_t(IsSentenceStart(*doc, { 0, k })),
                    sentence.Start.Offset, sentence.End.Offset });
        }
        return out;
    };
    const std::vector<int32_t> fresh = ask();
    ASSERT_NE(std::count(fresh.begin(), fresh.end(), 19), 0); // the path's length is among them
    const TParTextReuse pass;
    EXPECT_EQ(ask(), fresh);
}

// In a scope for steps that change paragraphs, a question after a change reads the paragraph again,
// whether it is still waiting to be laid out or was analysed again since.
TEST_F(TextTest, AnswersInAnEditingScopeFollowChanges)
{
    SetText(u"one two");
    TPar& par = *doc->Pars[0];
    par.Analyze();
    const TEditingParTextReuse scope;
    EXPECT_EQ(All(0), u"one two\r\n");
    EXPECT_EQ(GetWordAt(*doc, { 0, 5, 0, 0 }).Length, 3);
    const auto change = [&](std::u16string_view text) {
        par.Content.Clear();
        par.CharCount = 0;
        par.AppendText(text);
        par.AppendCode(pcSpecialChar, scParEnd);
        par.ContentChanged();
    };
    change(u"one three");
    EXPECT_EQ(All(0), u"one three\r\n");
    EXPECT_EQ(GetWordAt(*doc, { 0, 5, 0, 0 }).Length, 5);
    change(u"one four!");
    par.Analyze();
    EXPECT_EQ(All(0), u"one four!\r\n");
    EXPECT_EQ(GetWordAt(*doc, { 0, 5, 0, 0 }).Length, 4);
}

TEST(FilePathText, Recognises)
{
    EXPECT_TRUE(IsFilePathText(u"C:\\x"));
    EXPECT_TRUE(IsFilePathText(u"\\\\server\\share"));
    EXPECT_TRUE(IsFilePathText(u"notes.TXT"));
    EXPECT_FALSE(IsFilePathText(u"notes.q"));
    EXPECT_FALSE(IsFilePathText(u"notes"));
    EXPECT_TRUE(IsFilePathText(u"/etc/hosts"));
    EXPECT_TRUE(IsFilePathText(u"~/x"));
    EXPECT_FALSE(IsFilePathText(u"/"));
    EXPECT_FALSE(IsFilePathText(u"//x"));
}

} // namespace
} // namespace vel::test
