// The status bar's word and character counts in the program's main window (offscreen), worked out by
// the window's idle steps in slices on a document read through the load method: they agree with the
// statistics, follow edits and the selection, never count inside a pause, and mark a writing target
// reached.
#include "BenchDocumentsRtf.h"
#include "app/DocWindowFixture.h"
#include "document/layout/boxes/Box.h"
#include "editing/EditState.h"
#include "editing/selection/Selection.h"
#include "editing/statistics/IdleWordCount.h"
#include "editing/statistics/Statistics.h"
#include "editing/statistics/WritingTarget.h"
#include "platform/Clock.h"
#include "services/settings/ConfigMan.h"
#include "shell/statusbar/StatusCells.h"
#include "support/CorpusCopy.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace vel::test {
namespace {

// Every reading of the clock moves it on, so that a slice sees its time run out.
class TSteppingClock final : public IClock {
public:
    uint64_t TickMs() const override { return now += step; }
    mutable uint64_t now = 1'000'000;
    uint64_t step = 0;
};

class StatusCountsTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetClock(&clock);
        panels = GetConfigMan().View().sBarPanels3;
        GetConfigMan().View().sBarPanels3 |= (1 << scCharsNoSpaces) | (1 << scChars) | (1 << scWords);
    }
    void TearDown() override
    {
        GetConfigMan().View().sBarPanels3 = panels;
        SetClock(nullptr);
        DocWindowTest::TearDown();
    }
    // The idle steps as the loop runs them, a pause apart, until the counts are current.
    int IdleUntilCounted()
    {
        int slices = 0;
        for (int guard = 0; guard < 5000 && WordCountPending(*doc); ++guard) {
            clock.now += kWordCountPauseMs + 1;
            const int32_t before = EditState(*doc).WordCountPosition;
            main->Idle();
            slices += EditState(*doc).WordCountPosition != before ? 1 : 0;
        }
        return slices;
    }
    TStatusState Shown() { return StatusStateOfDoc(*doc, true); }
    // The statistics' own idle count of the document or of the selection.
    TDocStatistics Statistics()
    {
        TDocStatistics stats {};
        GatherStatistics(*doc, stats, TStatsMode::Idle);
        return stats;
    }
    void Type(const char* text) { QTest::keyClicks(&form->View(), text); }

    TSteppingClock clock;
    int32_t panels = 0;
};

TEST_F(StatusCountsTest, CountsComeInSlicesAndFollowEditsAndTheSelection)
{
    Open(PrivateCopy(CorpusDir() / "pandoc/rtf/formatting.rtf"));
    ASSERT_GT(doc->ParCount(), 6);
    const TDocStatistics whole = Statistics();
    ASSERT_GT(whole.Words, 10);

    // Every paragraph costs a reading of the clock: a slice stops once its 10 ms are up, so the
    // document takes several slices, each a pause after the last.
    clock.step = 3;
    EXPECT_GT(IdleUntilCounted(), 1);
    clock.step = 0;
    EXPECT_EQ(Shown().words, whole.Words);
    EXPECT_EQ(Shown().chars, whole.CharsWithSpaces);
    EXPECT_EQ(Shown().charsNoSpaces, whole.CharsNoSpaces);
    EXPECT_EQ(Shown().countSource, 0);

    // Inside the pause after a slice nothing is counted, however often the loop comes by.
    doc->Caret = { 0, 0, 0, 0 };
    Type("Two more ");
    ASSERT_TRUE(WordCountPending(*doc));
    main->Idle();
    const int32_t cursor = EditState(*doc).WordCountPosition;
    main->Idle();
    main->Idle();
    EXPECT_EQ(EditState(*doc).WordCountPosition, cursor);
    IdleUntilCounted();
    EXPECT_EQ(Shown().words, whole.Words + 2);
    EXPECT_EQ(Shown().words, Statistics().Words);

    // A selection: whole paragraphs and the partly selected ends, exactly as the statistics count it.
    std::vector<int32_t> texts;
    for (int32_t p = 0; p + 1 < doc->ParCount(); ++p)
        if (doc->ParAt(p)->CharCount > 4)
            texts.push_back(p);
    ASSERT_GE(texts.size(), 3u);
    const int32_t startPar = texts[0];
    const int32_t endPar = texts[2];
    SetSelection(*doc, startPar, 2, endPar, 3, ssReplace);
    IdleUntilCounted();
    EXPECT_EQ(Shown().countSource, 2);
    const TDocStatistics selected = Statistics();
    EXPECT_EQ(Shown().words, selected.Words);
    EXPECT_EQ(Shown().chars, selected.CharsWithSpaces);
    // A selection that ends where a paragraph starts takes nothing of that paragraph.
    SetSelection(*doc, startPar, 0, endPar, doc->ParAt(endPar)->CharCount, ssReplace);
    const TDocStatistics toTheEnd = Statistics();
    SetSelection(*doc, startPar, 0, endPar + 1, 0, ssReplace);
    IdleUntilCounted();
    EXPECT_EQ(Shown().words, toTheEnd.Words);
    EXPECT_EQ(Shown().chars, toTheEnd.CharsWithSpaces);
}

TEST_F(StatusCountsTest, TheIdleCountMarksAWritingTargetReached)
{
    Open(PrivateCopy(CorpusDir() / "pandoc/rtf/heading.rtf"));
    IdleUntilCounted();
    SetWritingTarget(*doc, 2, wtWords);
    doc->Caret = { 0, 0, 0, 0 };
    Type("One ");
    IdleUntilCounted();
    EXPECT_FALSE(EditState(*doc).WritingTarget.Reached);
    EXPECT_EQ(StatusCellText(scWritingTarget, Shown()), "Target: 1/2 words (50%)");
    Type("two ");
    IdleUntilCounted();
    EXPECT_TRUE(EditState(*doc).WritingTarget.Reached);
    EXPECT_EQ(StatusCellText(scWritingTarget, Shown()), "Target: 2/2 words (100%)");
}

// Figures for a long document (run with --gtest_also_run_disabled_tests): what one bars update cost
// when it counted the whole text, against the longest slice of the idle count and the passes.
TEST_F(StatusCountsTest, DISABLED_ThousandPagesAreCountedInShortSlices)
{
    const fs::path file = temp / "long.rtf";
    std::ofstream(file, std::ios::binary) << bench::MakeLongRtf(1000);
    Open(file);
    SetClock(nullptr);
    using Wall = std::chrono::steady_clock;
    const auto ms = [](Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    auto start = Wall::now();
    const TDocStatistics whole = Statistics();
    const double fullCount = ms(Wall::now() - start);

    const auto pass = [&](double& longest) {
        int slices = 0;
        longest = 0;
        while (WordCountPending(*doc)) {
            const auto t = Wall::now();
            WordCountSlice(*doc, kWordCountSliceMs);
            longest = std::max(longest, ms(Wall::now() - t));
            ++slices;
        }
        return slices;
    };
    double longest = 0;
    start = Wall::now();
    const int first = pass(longest);
    const double firstMs = ms(Wall::now() - start);
    EXPECT_EQ(WordCountTotals(*doc).Whole.Words, whole.Words);
    std::printf(
        "pages %d, words %d: whole count %.1f ms; first pass %d slices, %.1f ms, longest slice %.1f ms\n",
        PageCount(*doc), whole.Words, fullCount, first, firstMs, longest);

    doc->Caret = { doc->ParCount() / 2, 0, 0, 0 };
    Type("x ");
    start = Wall::now();
    const auto statusStart = Wall::now();
    main->UpdateStatusCells();
    const double statusMs = ms(Wall::now() - statusStart);
    const int again = pass(longest);
    std::printf("after a keystroke: status cells %.2f ms; pass %d slices, %.1f ms, longest slice %.1f ms\n",
        statusMs, again, ms(Wall::now() - start), longest);
    EXPECT_EQ(WordCountTotals(*doc).Whole.Words, Statistics().Words);
}

} // namespace
} // namespace vel::test
