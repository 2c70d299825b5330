// The Find/Replace panel's decisions without its window: the documents of each scope, the text a
// typed tab searches for, the result links, the caption and the buttons (on documents read through
// the load method and searched slice by slice as the panel searches them), when results are rebuilt
// while the user types, and the options of the panel's own searches.
#include "find/QuickFindPanel.h"

#include "find/FindTestSupport.h"
#include "find/QuickFind.h"
#include "find/SearchPattern.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(QuickFindPanelModelTest, ScopesCoverTheirDocuments)
{
    // Stand-ins for open documents: the scope only orders and picks them.
    TDoc* a = reinterpret_cast<TDoc*>(0x10);
    TDoc* b = reinterpret_cast<TDoc*>(0x20);
    TDoc* c = reinterpret_cast<TDoc*>(0x30);
    const std::vector<TDoc*> open { a, b, c };
    struct TCase {
        int Scope;
        bool ProjectOffered;
        TDoc* Active;
        std::vector<TDoc*> Docs;
    };
    const TCase cases[] = {
        { qfsCurrent, true, b, { b } },
        { qfsCurrent, false, nullptr, {} },
        { qfsAll, false, b, { a, b, c } },
        { qfsProject, true, b, { a, b, c } },
        // A project that no longer has two documents searches the current one.
        { qfsProject, false, c, { c } },
    };
    for (const TCase& t : cases) {
        TQuickFindPanelModel model;
        model.Scope = t.Scope;
        EXPECT_EQ(model.ScopeDocs(open, t.Active, t.ProjectOffered), t.Docs) << t.Scope << t.ProjectOffered;
    }
    EXPECT_TRUE(TQuickFindPanelModel::ProjectScopeOffered(true, 2));
    EXPECT_FALSE(TQuickFindPanelModel::ProjectScopeOffered(true, 1));
    EXPECT_FALSE(TQuickFindPanelModel::ProjectScopeOffered(false, 5));

    TQuickFindPanelModel model;
    model.Scope = qfsProject;
    EXPECT_FALSE(model.SyncScope(true));
    EXPECT_EQ(model.Scope, qfsProject);
    EXPECT_TRUE(model.SyncScope(false));
    EXPECT_EQ(model.Scope, qfsCurrent);
    model.Scope = qfsAll;
    EXPECT_FALSE(model.SyncScope(false));
    EXPECT_EQ(model.Scope, qfsAll);
}

TEST(QuickFindPanelModelTest, LinksReadBackAsTheyWereWritten)
{
    for (const TQuickFindLink& link :
        { TQuickFindLink { TQuickFindLink::Fold, 3 }, TQuickFindLink { TQuickFindLink::Select, 0, 41 },
            TQuickFindLink { TQuickFindLink::Replace, 2, 0 } })
        EXPECT_EQ(ParseQuickFindLink(QuickFindLinkAddress(link)), link) << QuickFindLinkAddress(link);
    EXPECT_EQ(QuickFindLinkAddress({ TQuickFindLink::Select, 1, 7 }), "hit:1:7");
    for (const char* other : { "", "hit", "hit:1", "hit:1:", "hit:-1:2", "hit:1:2:3", "rep:a:1",
             "fold:", "fold:1:2", "http://x", "hit: 1:2", "hit:99999999999:1" })
        EXPECT_EQ(ParseQuickFindLink(other).What, TQuickFindLink::None) << other;
}

TEST(QuickFindPanelModelTest, TypedTextAndCaption)
{
    EXPECT_EQ(TQuickFindPanelModel::SearchText(u"a\tb\t"), u"a^tb^t");
    EXPECT_EQ(TQuickFindPanelModel::SearchText(u"plain"), u"plain");

    struct TCase {
        bool Searching;
        int64_t Hits;
        bool Complete;
        uint64_t Now;
        const char* Caption;
    };
    const TCase cases[] = {
        { false, 5, true, 0, "Results:" },
        { true, 0, true, 0, "Results:" },
        { true, 7, true, 0, "Results (7):" },
        { true, 1234567, true, 0, "Results (1 234 567):" },
        { true, 1000, true, 0, "Results (1 000):" },
        { true, 999, true, 0, "Results (999):" },
        // While the search runs, the count so far and the moving dots.
        { true, 0, false, 0, "Results (...  ):" },
        { true, 12, false, 300, "Results (12 ... ):" },
        { true, 12, false, 600, "Results (12  ...):" },
        { true, 12, false, 900 + 299, "Results (12 ... ):" },
        { true, 12, false, 1200, "Results (12...  ):" },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TQuickFindPanelModel::Caption(c.Searching, c.Hits, c.Complete, c.Now), c.Caption)
            << c.Caption;
}

// While the user types, results are rebuilt at most once a second; a finished search shows at once,
// and its showing ends the pending change that keeps the links from reacting.
TEST(QuickFindPanelModelTest, ResultsRebuildWhenDue)
{
    TQuickFindPanelModel model;
    EXPECT_TRUE(model.RebuildDue(5000, true));
    model.Edited(5000);
    model.Restarted();
    EXPECT_FALSE(model.LinksReact(true));
    EXPECT_FALSE(model.RebuildDue(5100, false)) << "typing";
    EXPECT_TRUE(model.RebuildDue(5100, true)) << "finished: shown at once";
    model.Built(5100, true, true);
    EXPECT_TRUE(model.LinksReact(true));
    EXPECT_FALSE(model.LinksReact(false));

    model.Edited(6000);
    model.Restarted();
    EXPECT_FALSE(model.RebuildDue(6500, false));
    EXPECT_TRUE(model.RebuildDue(7000, false)) << "a second after the change";
    model.Built(7000, false, true);
    EXPECT_FALSE(model.LinksReact(true)) << "only a complete search ends the change";
    EXPECT_FALSE(model.RebuildDue(7500, false)) << "once a second while the search runs";
    EXPECT_TRUE(model.RebuildDue(8000, false));

    // The window's notice stands in place of results.
    model.Notice = true;
    EXPECT_FALSE(model.RebuildDue(20000, true));
    EXPECT_EQ(TQuickFindPanelModel::SearchOptions(foBackward | foWholeWords | foExactMatch),
        foWholeWords | foExactMatch);
}

class QuickFindPanelFileTest : public test::FindFileTest {
protected:
    void Search(TDoc& doc)
    {
        for (int i = 0; i < 100000 && !CollectPanelHits(doc, session, 200); ++i) { }
    }
};

// Two documents read through the load method and searched as the panel searches: the caption and
// buttons follow the hits of the documents in scope.
TEST_F(QuickFindPanelFileTest, CaptionAndButtonsFollowTheHitsOfTheScope)
{
    auto cats = LoadRtfBody("\\pard cat and cat\\par\\pard another cat\\par");
    auto dogs = LoadRtfBody("\\pard no such animal\\par");
    session.FindText = TQuickFindPanelModel::SearchText(u"cat");
    Search(*cats);
    Search(*dogs);
    const std::vector<TDoc*> open { cats.get(), dogs.get() };
    TQuickFindPanelModel model;
    auto hitsOf = [&](const std::vector<TDoc*>& docs) {
        std::vector<int64_t> hits;
        for (TDoc* doc : docs)
            hits.push_back(int64_t(QuickFindState(*doc).Hits.size()));
        return hits;
    };
    struct TCase {
        int Scope;
        TDoc* Active;
        const char* Caption;
        bool Select, Replace;
    };
    const TCase cases[] = {
        { qfsCurrent, cats.get(), "Results (3):", true, true },
        { qfsCurrent, dogs.get(), "Results:", false, false },
        { qfsAll, dogs.get(), "Results (3):", true, true },
    };
    for (const TCase& c : cases) {
        model.Scope = c.Scope;
        const std::vector<TDoc*> docs = model.ScopeDocs(open, c.Active, false);
        const std::vector<int64_t> hits = hitsOf(docs);
        int64_t total = 0;
        bool complete = true;
        for (size_t i = 0; i < docs.size(); ++i) {
            total += hits[i];
            complete = complete && QuickFindComplete(*docs[i]);
        }
        ASSERT_TRUE(complete);
        EXPECT_EQ(TQuickFindPanelModel::Caption(true, total, complete, 0), c.Caption);
        EXPECT_EQ(model.SelectAllEnabled(hits), c.Select) << c.Caption;
        EXPECT_EQ(model.ReplaceAllEnabled(complete, total), c.Replace) << c.Caption;
        model.Notice = true;
        EXPECT_FALSE(model.SelectAllEnabled(hits));
        EXPECT_FALSE(model.ReplaceAllEnabled(complete, total));
        model.Notice = false;
    }
    // More hits than can be selected together leave Select All closed.
    EXPECT_FALSE(model.SelectAllEnabled({ int64_t(kQuickFindSelectCap) + 1 }));
    EXPECT_TRUE(model.SelectAllEnabled({ 0, int64_t(kQuickFindSelectCap) }));
    // A tab typed into the box finds the tab of the text.
    auto tabbed = LoadRtfBody("\\pard a\\tab b\\par");
    session.FindText = TQuickFindPanelModel::SearchText(u"a\tb");
    Search(*tabbed);
    EXPECT_EQ(QuickFindState(*tabbed).Hits.size(), 1u);
}

} // namespace
} // namespace vel
