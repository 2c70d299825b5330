// The background spell check in the program's main window on a long document read from a file: a
// slice that marks words on paragraphs outside the window does not repaint the window, and the
// window's timer checks the document by itself. (Slices giving way to a key typed on a real display:
// X11InputProbeTest.)
#include "app/DocWindowFixture.h"
#include "document/text/SpellState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "services/startup/ProcessEnvironment.h"
#include "support/WaitUntil.h"

#include <QPaintEvent>
#include <algorithm>
#include <vector>

namespace vel::test {
namespace {

using TMarks = std::vector<std::vector<std::pair<int32_t, int32_t>>>;

class SpellingSliceTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetSpellcheckManager(nullptr);
        ApplySpellingOptions(0x1F0);
    }
    void TearDown() override
    {
        SetSpellcheckManager(nullptr);
        DocWindowTest::TearDown();
    }
    // Many paragraphs of English prose with a misspelt word in each.
    void OpenLongDocument(int paragraphs, bool startCheck = true)
    {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\lang1033 ";
        const char* typos[] = { "recieve", "teh", "wierd", "seperate", "occured" };
        for (int p = 0; p < paragraphs; ++p) {
            rtf += "The quick brown fox jumps over the lazy dog while the children play in the garden "
                   "and their parents ";
            rtf += typos[p % 5];
            rtf += " letters from friends who live far away in another country.\\par ";
        }
        rtf += "}";
        OpenText("Long.rtf", rtf);
        // The check starts as at the window's first quiet moment.
        if (startCheck && DocSpelling(*doc).State == 1)
            EngineService<IProofingService>().RestartSpellcheck(*doc);
        // Its first slice loads the dictionaries, which gives way to nothing; the slices these tests
        // watch come after it.
        SpellcheckBackgroundSlice(*doc);
    }
    TMarks Marks() const
    {
        TMarks marks;
        for (const auto& par : doc->Pars) {
            bool extra = false;
            std::vector<std::pair<int32_t, int32_t>> row;
            for (const TMisspelling& m : GetMisspellings(*par, extra))
                row.emplace_back(m.Start, m.Length);
            marks.push_back(std::move(row));
        }
        return marks;
    }
    // Counts the paint events the document view receives beyond the caret's own (it blinks).
    struct TPaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                const QRect r = static_cast<QPaintEvent*>(e)->rect();
                if (r.width() > 8 && r.height() > 8 && r.width() * r.height() > 400)
                    ++paints;
            }
            (void)o;
            return false;
        }
    };
};

TEST_F(SpellingSliceTest, ASliceMarkingWordsOutsideTheWindowRepaintsNothing)
{
    OpenLongDocument(2000);
    TDocSpelling& s = DocSpelling(*doc);
    ASSERT_EQ(s.State, 5);
    // The check is past the paragraphs the window shows.
    const int32_t farPar = 1200;
    for (int i = 0; i < 100000 && s.State == 5 && s.BackgroundPar < farPar; ++i)
        SpellcheckBackgroundSlice(*doc, 2);
    ASSERT_EQ(s.State, 5);
    Settle();

    TPaintCounter counter;
    form->View().installEventFilter(&counter);
    const auto markCount = [this] {
        size_t n = 0;
        for (const auto& row : Marks())
            n += row.size();
        return n;
    };
    // Slices run until one has marked words: a slice is bound to get on by a chunk of words, not to
    // reach a misspelt one before its time is up (on a busy machine it may lose that time unseen).
    const size_t before = markCount();
    for (int i = 0; i < 1000 && s.State == 5 && markCount() == before; ++i)
        SpellcheckBackgroundSlice(*doc);
    ASSERT_GT(markCount(), before) << "the slices marked words";
    ASSERT_LT(s.BackgroundPar, int32_t(doc->Pars.size())) << "still far outside the window";
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    // A slice that marks a word on the first paragraph repaints the window.
    ResetSpellState(*doc->Pars[0]);
    s.BackgroundPar = s.BackgroundOffset = 0;
    SpellcheckBackgroundSlice(*doc, 1000);
    Settle();
    EXPECT_GT(counter.paints, 0);
    form->View().removeEventFilter(&counter);
}

// Runs the window's slices until the check is done with what it has to go over; the lowest
// paragraph it stood at on the way.
int32_t RunSlicesToTheEnd(TDoc& doc)
{
    TDocSpelling& s = DocSpelling(doc);
    int32_t lowest = s.BackgroundPar;
    for (int i = 0; i < 100000 && (s.State == 5 || s.Rechecking); ++i) {
        SpellcheckBackgroundSlice(doc);
        lowest = std::min(lowest, s.BackgroundPar);
    }
    return lowest;
}

TEST_F(SpellingSliceTest, TypingAfterTheCheckPositionLeavesTheCheckWhereItStands)
{
    OpenLongDocument(400);
    TDocSpelling& s = DocSpelling(*doc);
    for (int i = 0; i < 100000 && s.State == 5 && s.BackgroundPar < 100; ++i)
        SpellcheckBackgroundSlice(*doc, 1);
    ASSERT_EQ(s.State, 5);
    const int32_t standsAt = s.BackgroundPar;

    // Words typed at the end of the document, far after the check.
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" and qzorblex more");
    EXPECT_EQ(s.State, 5);
    EXPECT_EQ(s.BackgroundPar, standsAt) << "the check went back for text after it";
    EXPECT_GE(RunSlicesToTheEnd(*doc), standsAt);
    Key(Qt::Key_Home);
    RunSlicesToTheEnd(*doc);
    ASSERT_EQ(s.State, 4);

    // Its marks are those of a check over the document as it now is, the typed word's among them.
    const TMarks resumed = Marks();
    EXPECT_TRUE(std::any_of(resumed.back().begin(), resumed.back().end(), [&](const auto& m) {
        return Text(int32_t(resumed.size()) - 1).substr(size_t(m.first), size_t(m.second)) == "qzorblex";
    }));
    for (auto& par : doc->Pars)
        ResetSpellState(*par);
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(Marks(), resumed);
}

// A finished check and an edit of one paragraph near the end of a long document: the result stays
// shown while the check goes over that paragraph only, then settles from every paragraph's marks.
struct TFinishedEditCase {
    const char* name;
    const char* lastPar; // the last paragraph's text; every other paragraph is spelt right
    int backspaces; // keys at the end of the document: this many Backspaces, then the text
    const char* typed;
    int before;
    int after;
};

class SpellingFinishedEditTest : public SpellingSliceTest,
                                 public ::testing::WithParamInterface<TFinishedEditCase> { };

TEST_P(SpellingFinishedEditTest, TheResultSettlesFromTheEditedParagraph)
{
    const TFinishedEditCase& c = GetParam();
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\lang1033 ";
    for (int p = 0; p < 300; ++p)
        rtf += "The quick brown fox jumps over the lazy dog while the children play.\\par ";
    rtf += std::string(c.lastPar) + "\\par}";
    OpenText("Finished.rtf", rtf);
    EngineService<IProofingService>().RestartSpellcheck(*doc);
    TDocSpelling& s = DocSpelling(*doc);
    RunSlicesToTheEnd(*doc);
    ASSERT_EQ(s.State, c.before);

    Key(Qt::Key_End, Qt::ControlModifier);
    const int32_t last = doc->Caret.Par;
    for (int i = 0; i < c.backspaces; ++i)
        Key(Qt::Key_Backspace);
    Type(c.typed);
    // The caret leaves the typed word.
    Key(Qt::Key_Home);
    Settle();
    EXPECT_EQ(s.State, c.before) << "the finished result stays shown while the edit is gone over";
    EXPECT_GE(RunSlicesToTheEnd(*doc), last) << "the check started over";
    EXPECT_EQ(s.State, c.after) << Text(last);
}

INSTANTIATE_TEST_SUITE_P(Edits, SpellingFinishedEditTest,
    ::testing::Values(TFinishedEditCase { "FixingTheOnlyTypo", "Their garden teh", 3, "the", 4, 2 },
        TFinishedEditCase { "TypingATypo", "Their garden", 0, " qzorblex ", 2, 4 },
        TFinishedEditCase { "TypingCorrectWords", "Their garden", 0, " and their house ", 2, 2 },
        TFinishedEditCase { "TypingNextToATypo", "Their teh garden", 0, " and house ", 4, 4 }),
    [](const ::testing::TestParamInfo<TFinishedEditCase>& info) { return std::string(info.param.name); });

TEST_F(SpellingSliceTest, TheWindowsTimerChecksAnOpenedDocumentByItself)
{
    // The program's start ends its start-up phase once its documents are open; from then on the
    // window's timers run.
    ProcessState().startingUp = false;
    OpenLongDocument(300, false);
    TDocSpelling& s = DocSpelling(*doc);
    ASSERT_TRUE(test::WaitUntil([&s] { return s.State == 4; }))
        << "the check ran to its end from the window's timer alone";
    size_t marked = 0;
    for (const auto& row : Marks())
        marked += row.size();
    EXPECT_EQ(marked, 300u);

    // A word typed at the end is marked once the caret leaves it, again by the timer alone.
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" and qzorblex ");
    const int32_t last = doc->Caret.Par;
    const auto typedMarked = [&] {
        bool extra = false;
        for (const TMisspelling& m : GetMisspellings(*doc->Pars[size_t(last)], extra))
            if (Text(last).substr(size_t(m.Start), size_t(m.Length)) == "qzorblex")
                return true;
        return false;
    };
    EXPECT_TRUE(test::WaitUntil(typedMarked)) << Text(last);
}

} // namespace
} // namespace vel::test
