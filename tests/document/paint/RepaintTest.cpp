/*
 * Checks when a document really paints, with no real window or real time. The fixture installs a
 * clock that stands still until a test moves it, and counts paints by the ruler refreshes of the
 * headless window. Tests request a repaint, move the clock and call the idle step,
 * ServeRepaintRequest, whose result tells whether a paint was due.
 */
#include "document/doc/Doc.h"
#include "document/paint/view/PaintState.h"
#include "platform/Clock.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class FakeClock final : public IClock {
public:
    uint64_t TickMs() const override { return now; }
    uint64_t now = 1000;
};

class RepaintScheduling : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetClock(&clock);
        doc = std::make_unique<TDoc>(true);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture, so it is uninstalled before the fixture goes, and
        // the document is destroyed while it still ticks.
        doc.reset();
        SetClock(nullptr);
        EngineTest::TearDown();
    }
    FakeClock clock;
    std::unique_ptr<TDoc> doc;
    // Every paint of a document with a window repaints its rulers after (unless the test stops that).
    int Paints() const { return dynamic_cast<THeadlessDocWindow&>(*doc->Form).rulerRepaints; }
};

TEST_F(RepaintScheduling, DelayZeroPaintsAtTheNextIdlePassNotAtOnce)
{
    RepaintLater(*doc, 0);
    EXPECT_EQ(Paints(), 0);
    EXPECT_TRUE(ServeRepaintRequest(*doc));
    EXPECT_EQ(Paints(), 1);
    EXPECT_FALSE(ServeRepaintRequest(*doc));
    EXPECT_EQ(Paints(), 1);
}

TEST_F(RepaintScheduling, RequestsOfOneCommandCollapseIntoOnePaintAtTheLaterDeadline)
{
    doc->PushFlagSet(TModeFlag::RepaintsDeferred);
    RepaintLater(*doc, 50);
    Repaint(*doc); // deferred while the command runs
    RepaintLater(*doc, 200);
    EXPECT_EQ(Paints(), 0);
    doc->PopFlag();
    clock.now += 100;
    // The later deadline is 1000 + 200 = 1200. At 1100 the 50 ms request alone would be due, yet
    // nothing is painted.
    EXPECT_FALSE(ServeRepaintRequest(*doc));
    clock.now += 100;
    EXPECT_TRUE(ServeRepaintRequest(*doc));
    EXPECT_EQ(Paints(), 1);
    EXPECT_FALSE(ServeRepaintRequest(*doc));
}

TEST_F(RepaintScheduling, LockedPaintingPaintsNothingAndRulersFollowAPaint)
{
    auto* window = dynamic_cast<THeadlessDocWindow*>(doc->Form.get());
    ASSERT_NE(window, nullptr);
    DocPaintState(*doc).PaintingLocked = true;
    Repaint(*doc);
    EXPECT_EQ(Paints(), 0);
    DocPaintState(*doc).PaintingLocked = false;
    Repaint(*doc);
    EXPECT_EQ(Paints(), 1);
    EXPECT_EQ(window->rulerRepaints, 1);
    // With this flag set Paints() stands still, so it can't be used to count paints from here on.
    DocPaintState(*doc).NoRulerRefresh = true;
    Repaint(*doc);
    EXPECT_EQ(window->rulerRepaints, 1);
}

TEST_F(RepaintScheduling, HighlightRectsGrowUnderFramedStylesAndAreClipped)
{
    const TRect clip { 0, 0, 100, 100 };
    AddHighlightRect(*doc, { 10, 10, 20, 20 }, clip);
    AddHighlightRect(*doc, { 90, 90, 120, 120 }, clip);
    AddHighlightRect(*doc, { 200, 200, 220, 220 }, clip);
    TDocPaintState& s = DocPaintState(*doc);
    // The second rectangle is cut from 120 to 100; the third lies outside the clip and adds
    // nothing.
    EXPECT_EQ(s.Highlights[0].Bounds(), (TRect { 10, 10, 100, 100 }));
    s.HighlightStyle = 3;
    s.ActiveLayer = 2;
    AddHighlightRect(*doc, { 10, 10, 20, 20 }, clip);
    // Grown by 2 pixels on each side: 10 - 2 = 8, 20 + 2 = 22.
    EXPECT_EQ(s.Highlights[2].Bounds(), (TRect { 8, 8, 22, 22 }));
}

} // namespace
} // namespace vel
