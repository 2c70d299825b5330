// The Find/Replace panel's decisions without its window: the documents of each scope, the text a
// typed tab searches for, the result links, the caption and the buttons, the lines of the results list
// (on documents read through the load method and searched slice by slice as the panel searches
// them), when results are rebuilt while the user types, and the options of the panel's own searches.
#include "find/QuickFindPanel.h"

#include "document/paint/view/CollapsedHeadings.h"
#include "find/FindTestSupport.h"
#include "find/QuickFind.h"
#include "find/SearchPattern.h"
#include "platform/TextConv.h"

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
    // The results list, a line per row: "3. before[found]after -> hit:0:2 | rep:0:2" for a hit
    // (a leading "~" on shaded ones), "(-) name (2) -> fold:1" for a group, "*Note:* text" for a note.
    static std::vector<std::string> Lines(const std::vector<TQuickFindResultRow>& rows)
    {
        std::vector<std::string> lines;
        for (const TQuickFindResultRow& row : rows) {
            std::string line;
            switch (row.What) {
            case TQuickFindResultRow::Message:
                line = Utf16ToUtf8(row.Text);
                break;
            case TQuickFindResultRow::Group:
                line = Utf16ToUtf8(row.Text) + " " + Utf16ToUtf8(row.Title) + " ("
                    + std::to_string(row.Number) + ") -> " + QuickFindLinkAddress(row.Link);
                break;
            case TQuickFindResultRow::Note:
                line = "*" + Utf16ToUtf8(row.Title) + "*" + Utf16ToUtf8(row.Text);
                break;
            case TQuickFindResultRow::Hit:
                line = (row.Shaded ? "~" : "") + std::to_string(row.Number) + ". " + Utf16ToUtf8(row.Before)
                    + "[" + Utf16ToUtf8(row.Found) + "]" + Utf16ToUtf8(row.After) + " -> "
                    + QuickFindLinkAddress(row.Link);
                if (row.ReplaceLink.What != TQuickFindLink::None)
                    line += " | " + QuickFindLinkAddress(row.ReplaceLink);
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Name(TDoc& doc) { return doc.GetFileName().filename().string(); }
};

// One document's hits as the list shows them: the context before and after each hit cut at word
// boundaries to about 32 characters, a hit at a paragraph's start or end taking the neighbouring
// paragraph of its own story as context (never the main text's for a note, nor a note's for the main
// text), every other line shaded, and the links of each hit.
TEST_F(QuickFindPanelFileTest, ResultLinesShowEachHitInItsContext)
{
    auto doc = LoadRtfBody(
        "\\pard Needle at the start of the text\\par"
        "\\pard In the middle a needle sits\\par"
        "\\pard Ends with a needle\\par"
        "\\pard Words before it go on and on for quite a long while until the needle "
        "turns up and the words after it go on for a good while too\\par"
        "\\pard Its note{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} A needle of the note\\par}"
        " and the last needle\\par");
    session.FindText = u"needle";
    Search(*doc);
    ASSERT_TRUE(QuickFindComplete(*doc));
    TQuickFindPanelModel model;
    const std::vector<std::string> expected {
        // The first paragraph of the text: nothing before it.
        "~1. [Needle] at the start of the text -> hit:0:0",
        "2. In the middle a [needle] sits -> hit:0:1",
        // At the end of its paragraph: the next paragraph follows, cut after its sixth word.
        "~3. Ends with a [needle]Words before it go on and on for ...  -> hit:0:2",
        // 62 characters before: "for" crosses the 32nd from the end and goes with its blank; 60
        // after: the 32nd character ends "it", which stays.
        "4.  ... quite a long while until the [needle] turns up and the words after it ...  -> hit:0:3",
        // The last paragraph of the main text (its note's reference mark reads as a blank): the
        // note's text does not follow it.
        "~5. Its note  and the last [needle] -> hit:0:4",
        // In the note, behind its reference mark: the main text does not come before it.
        "6.   A [needle] of the note -> hit:0:5",
    };
    EXPECT_EQ(Lines(model.ResultRows({ doc.get() }, { doc.get() }, true)), expected);
    // With the replacement box shown, each hit has its Replace link too; a document the panel does
    // not know as open is named as the first.
    model.More = true;
    const std::vector<std::string> more = Lines(model.ResultRows({ doc.get() }, {}, true));
    ASSERT_EQ(more.size(), expected.size());
    EXPECT_EQ(more[1], "2. In the middle a [needle] sits -> hit:0:1 | rep:0:1");
}

// Several documents in scope: a group per document with its name and hit count (a folded group shows
// only that), links naming each document by its place among the open ones and leading to it and its
// hit; one document in scope has no group; nothing found anywhere, or nothing to search for, says so.
TEST_F(QuickFindPanelFileTest, ResultLinesGroupSeveralDocuments)
{
    auto cats = LoadRtfBody("\\pard cat and cat\\par");
    auto dogs = LoadRtfBody("\\pard no such animal\\par");
    auto more = LoadRtfBody("\\pard one more cat\\par");
    session.FindText = u"cat";
    for (TDoc* doc : { cats.get(), dogs.get(), more.get() })
        Search(*doc);
    const std::vector<TDoc*> open { dogs.get(), cats.get(), more.get() };
    TQuickFindPanelModel model;
    model.Scope = qfsAll;
    QuickFindState(*more).Folded = true;
    EXPECT_EQ(Lines(model.ResultRows(open, open, true)),
        (std::vector<std::string> {
            "[-] " + Name(*dogs) + " (0) -> fold:0",
            "[-] " + Name(*cats) + " (2) -> fold:1",
            "~1. [cat] and cat -> hit:1:0",
            "2. cat and [cat] -> hit:1:1",
            "[+] " + Name(*more) + " (1) -> fold:2",
        }));
    // Every link leads to its document, a hit's link to that hit.
    for (const TQuickFindResultRow& row : model.ResultRows(open, open, true)) {
        const TQuickFindLinkTarget target = QuickFindLinkTarget(row.Link, open);
        ASSERT_EQ(target.Doc, open[size_t(row.Link.Doc)]) << QuickFindLinkAddress(row.Link);
        if (row.What == TQuickFindResultRow::Hit)
            EXPECT_EQ(RangeText(*target.Doc, target.Hit.value()), "cat") << QuickFindLinkAddress(row.Link);
        else
            EXPECT_FALSE(target.Hit.has_value());
    }
    EXPECT_EQ(QuickFindLinkTarget({ TQuickFindLink::Select, 3, 0 }, open).Doc, nullptr)
        << "no fourth document";
    model.Scope = qfsCurrent;
    EXPECT_EQ(Lines(model.ResultRows({ more.get() }, open, true)),
        (std::vector<std::string> { "~1. one more [cat] -> hit:2:0" }))
        << "a folded group unfolds with the scope of one document";
    // Once a document's search starts again, the links to its old hits lead nowhere.
    ClearQuickFind(*cats);
    EXPECT_EQ(QuickFindLinkTarget({ TQuickFindLink::Select, 1, 1 }, open).Doc, nullptr);
    EXPECT_EQ(QuickFindLinkTarget({ TQuickFindLink::Fold, 1 }, open).Doc, cats.get());
    model.Scope = qfsAll;
    EXPECT_EQ(
        Lines(model.ResultRows({ dogs.get() }, open, true)), (std::vector<std::string> { "No matches." }));
    EXPECT_EQ(Lines(model.ResultRows(open, open, false)),
        (std::vector<std::string> { "Please specify text to find." }));
}

// Paragraphs hidden under a collapsed heading are passed over, and the list says how many.
TEST_F(QuickFindPanelFileTest, ResultLinesNoteTheCollapsedPartsPassedOver)
{
    auto doc = LoadRtfBody("\\pard\\outlinelevel0 Heading\\par"
                           "\\pard hidden cat\\par\\pard another hidden cat\\par"
                           "\\pard\\outlinelevel0 Open heading with a cat\\par");
    SetHeadingCollapsed(*doc, 0, true);
    session.FindText = u"cat";
    Search(*doc);
    TQuickFindPanelModel model;
    EXPECT_EQ(Lines(model.ResultRows({ doc.get() }, { doc.get() }, true)),
        (std::vector<std::string> {
            "*Note:* The search has omitted the collapsed document parts (2).",
            "~1. Open heading with a [cat] -> hit:0:0",
        }));
}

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
