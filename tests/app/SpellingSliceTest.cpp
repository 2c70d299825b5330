// The background spell check in the program's main window on a long document read from a file: a
// slice gives way to a key waiting in the queue (the key is handled before the check ends, and the
// check then finds exactly the words an uninterrupted check finds), and a slice that marks words
// on paragraphs outside the window does not repaint the window.
#include "app/DocWindowFixture.h"
#include "document/text/SpellState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "services/startup/ProcessEnvironment.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <chrono>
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

TEST_F(SpellingSliceTest, ASliceGivesWayToAWaitingKeyAndTheCheckFindsTheSameWords)
{
    OpenLongDocument(3000);
    TDocSpelling& s = DocSpelling(*doc);
    ASSERT_EQ(s.State, 5) << "the check runs once the document shows";
    ASSERT_LT(size_t(s.BackgroundPar), doc->Pars.size() / 2);
    const TTextPos caretBefore = doc->Caret;

    // A key arrives while the check runs: the slice stops well before its budget.
    QCoreApplication::postEvent(
        &form->View(), new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier));
    const int32_t parBefore = s.BackgroundPar;
    const auto start = std::chrono::steady_clock::now();
    SpellcheckBackgroundSlice(*doc);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(LastSpellingSliceGaveWay());
    EXPECT_LT(took, std::chrono::milliseconds(kBackgroundSliceMs));
    EXPECT_GE(s.BackgroundPar, parBefore) << "the slice still did its least work";
    EXPECT_EQ(doc->Caret.Par, caretBefore.Par) << "the key waits in the queue";

    // The key is handled next, before the check is done.
    QApplication::processEvents();
    EXPECT_GE(doc->Caret.Par, int32_t(doc->Pars.size()) - 2) << "Ctrl+End took the caret to the end";
    EXPECT_EQ(s.State, 5) << "the check goes on after the key";

    // Finished with the window's slices (which keep giving way to whatever waits) ...
    for (int i = 0; i < 100000 && s.State == 5; ++i) {
        SpellcheckBackgroundSlice(*doc);
        QApplication::processEvents();
    }
    ASSERT_EQ(s.State, 4);
    const TMarks interrupted = Marks();
    size_t marked = 0;
    for (const auto& row : interrupted)
        marked += row.size();
    EXPECT_EQ(marked, 3000u);

    // ... the marks equal those of a check that never gave way.
    const TSpellingYieldProbe probe = SetSpellingYieldProbe(nullptr);
    for (auto& par : doc->Pars)
        ResetSpellState(*par);
    SpellcheckWholeDocument(*doc);
    SetSpellingYieldProbe(probe);
    EXPECT_EQ(Marks(), interrupted);
}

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
    const size_t before = markCount();
    SpellcheckBackgroundSlice(*doc);
    ASSERT_GT(markCount(), before) << "the slice marked words";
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

TEST_F(SpellingSliceTest, TheWindowsTimerChecksAnOpenedDocumentByItself)
{
    // The program's start ends its start-up phase once its documents are open; from then on the
    // window's timers run.
    ProcessState().startingUp = false;
    OpenLongDocument(300, false);
    TDocSpelling& s = DocSpelling(*doc);
    for (int i = 0; i < 400 && s.State != 4; ++i)
        QTest::qWait(25);
    ASSERT_EQ(s.State, 4) << "the check ran to its end from the window's timer alone";
    size_t marked = 0;
    for (const auto& row : Marks())
        marked += row.size();
    EXPECT_EQ(marked, 300u);

    // A word typed at the end is marked once the caret leaves it, again by the timer alone.
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" and qzorblex ");
    const int32_t last = doc->Caret.Par;
    for (int i = 0; i < 400 && s.State != 4; ++i)
        QTest::qWait(25);
    bool extra = false;
    bool typedMarked = false;
    for (const TMisspelling& m : GetMisspellings(*doc->Pars[size_t(last)], extra))
        typedMarked = typedMarked || Text(last).substr(size_t(m.Start), size_t(m.Length)) == "qzorblex";
    EXPECT_TRUE(typedMarked) << Text(last);
}

} // namespace
} // namespace vel::test
