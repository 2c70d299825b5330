// Insert > Break > Section Break on files read by the load method, run as the menu runs it, saved as
// RTF and read back.
#include "commands/LoadedDocCommandTest.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// A restart at page 5 and a header: both belong to the start of the text.
constexpr std::string_view kHeaderRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\pgnrestart\\pgnstarts5"
      "{\\header\\pard Head\\par}\\pard First part.\\par Second part.\\par}";

constexpr std::string_view kTableRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before\\par"
                                       "\\trowd\\cellx2000\\intbl a1\\cell\\row"
                                       "\\trowd\\cellx2000\\intbl a2\\cell\\row"
                                       "\\pard After\\par}";

struct TBreakCase {
    int Command;
    uint8_t Kind;
    int32_t Pages; // an odd-page break leaves a blank even page
};

class SectionBreakTest : public LoadedDocCommandTest, public testing::WithParamInterface<TBreakCase> { };

TEST_P(SectionBreakTest, TheTextBeforeTheCaretBecomesASectionThatKeepsHeaderAndNumbering)
{
    LoadRtf(kHeaderRtf);
    CaretAt(1, 6); // "Second| part."
    RunUndoable(GetParam().Command);
    EXPECT_EQ(PageCount(*loaded), GetParam().Pages);

    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    TDoc& doc = *back.doc;
    ASSERT_EQ(doc.Sections.size(), 2u);
    UpdateSectionRanges(doc);
    const TSection& first = *doc.Sections[0];
    const TSection& second = *doc.Sections[1];
    EXPECT_EQ(first.SectionFormat.BreakKind, GetParam().Kind);
    // The break ends "Second" in its paragraph; " part." starts the second section.
    const auto texts = ParTexts(doc);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("First part.", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Second", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2].rfind(" part.", 0), 0u) << texts[2];
    EXPECT_EQ(first.LastPar, 1);
    EXPECT_EQ(second.FirstPar, 2);
    // The header stays with the first pages and the later ones inherit it; numbering restarts once.
    EXPECT_NE(first.Header, nullptr);
    EXPECT_EQ(second.Header, nullptr);
    EXPECT_EQ(first.UsablePageNumberStart(), 5);
    EXPECT_EQ(second.UsablePageNumberStart(), -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectionBreakTest,
    testing::Values(TBreakCase { cmInsertSectionBreakContinuous, 0, 1 },
        TBreakCase { cmInsertSectionBreakNextPage, 1, 2 }, TBreakCase { cmInsertSectionBreakEvenPage, 2, 2 },
        TBreakCase { cmInsertSectionBreakOddPage, 3, 3 }));

TEST_F(LoadedDocCommandTest, ASectionBreakInATableSplitsItAndBothUndoAsOne)
{
    LoadRtf(kTableRtf);
    CaretAt(3, 0); // "a2"
    RunUndoable(cmInsertSectionBreakNextPage);

    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    TDoc& doc = *back.doc;
    ASSERT_EQ(doc.Sections.size(), 2u);
    UpdateSectionRanges(doc);
    // The break stands outside both parts of the table.
    const int32_t breakPar = doc.Sections[0]->LastPar;
    EXPECT_FALSE(doc.IsParInTable(breakPar));
    EXPECT_TRUE(doc.IsParInTable(breakPar - 1));
    EXPECT_TRUE(doc.IsParInTable(breakPar + 1) || doc.IsParInTable(breakPar + 2));
}

TEST_F(LoadedDocCommandTest, ASectionBreakReplacesTheSelection)
{
    LoadRtf(kHeaderRtf);
    SelectRange(*loaded, TTextRange { { 0, 5, 0, 0 }, { 1, 6, 0, 0 } }, 0); // " part.\rSecond"
    RunUndoable(cmInsertSectionBreakContinuous);
    const auto texts = ParTexts(*loaded);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("First", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind(" part.", 0), 0u) << texts[1];
    EXPECT_EQ(loaded->Sections.size(), 2u);
}

// Deleting the section break at the caret merges its two sections: "next into previous" keeps the
// first section's page settings for the merged text, "previous into next" the second's.
constexpr std::string_view kTwoSectionsRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\sectd\\pgwsxn12240\\pghsxn15840 First part.\\par"
      " End of first\\sect\\sectd\\pgwsxn15840\\pghsxn12240 Second part.\\par}";

struct TMergeCase {
    const char* name;
    TCommandId command;
    int32_t pageWidth;
};

class MergeSectionsTest : public LoadedDocCommandTest, public testing::WithParamInterface<TMergeCase> { };

TEST_P(MergeSectionsTest, DeletingTheBreakAtTheCaretLeavesOneSectionWithTheKeptPageSettings)
{
    LoadRtf(kTwoSectionsRtf);
    ASSERT_EQ(loaded->Sections.size(), 2u);
    UpdateSectionRanges(*loaded);
    const int32_t breakPar = loaded->Sections[0]->LastPar;
    CaretAt(breakPar, 3);
    RunUndoable(GetParam().command);

    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.doc->Sections.size(), 1u);
    EXPECT_EQ(back.doc->Sections[0]->PageSetup.PageWidth, GetParam().pageWidth);
    const auto texts = ParTexts(*back.doc);
    std::string all;
    for (const auto& text : texts)
        all += text + "|";
    EXPECT_NE(all.find("End of first"), std::string::npos) << all;
    EXPECT_NE(all.find("Second part."), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Both, MergeSectionsTest,
    testing::Values(TMergeCase { "NextIntoPrevious", cmDeleteSectionBreakMergeNextIntoPrevious, 12240 },
        TMergeCase { "PreviousIntoNext", cmDeleteSectionBreakMergePreviousIntoNext, 15840 }),
    [](const auto& info) { return std::string(info.param.name); });

// Away from a section break, neither command is offered: the caret's paragraph ends no section.
TEST_F(LoadedDocCommandTest, MergingSectionsNeedsTheCaretOnTheBreak)
{
    LoadRtf(kTwoSectionsRtf);
    CaretAt(0, 2);
    for (const TCommandId id :
        { cmDeleteSectionBreakMergeNextIntoPrevious, cmDeleteSectionBreakMergePreviousIntoNext }) {
        EXPECT_FALSE(commands->IsCommandEnabled(id)) << id;
        EXPECT_EQ(commands->LastReason(), 86) << id; // no section break selected
    }
}
} // namespace
} // namespace vel::test
