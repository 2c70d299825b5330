// The main window's question whether the user's input waits, on a real X display (run under
// xvfb-run, label gui): work the program queued for itself never counts, a key typed on the display
// does while it still waits in the queue, and a background spelling slice gives way to such a key,
// after which the check finds exactly the words an uninterrupted check finds.
#include "app/DocWindowFixture.h"
#include "document/text/SpellState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "ui/shell/mainwin/UserInputProbe.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <vector>

namespace vel::test {
namespace {

using TMarks = std::vector<std::vector<std::pair<int32_t, int32_t>>>;

bool Xdo(const QStringList& arguments)
{
    QProcess xdo;
    xdo.start("xdotool", arguments);
    return xdo.waitForFinished(10000) && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

class X11InputProbeTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test needs an X display (xvfb-run)";
        DocWindowTest::SetUp();
        ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        SetSpellcheckManager(nullptr);
        ApplySpellingOptions(0x1F0);
    }
    void TearDown() override
    {
        SetSpellcheckManager(nullptr);
        DocWindowTest::TearDown();
    }
    // The main window has the keyboard, as when the user types into it; input seen so far is read.
    void Activate()
    {
        ASSERT_TRUE(Xdo({ "windowfocus", "--sync", QString::number(main->winId()) }));
        QElapsedTimer waited;
        waited.start();
        while (QGuiApplication::applicationState() != Qt::ApplicationActive && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        Settle();
        UserInputWaiting();
    }
    // A key pressed on the display; the program's loop does not run meanwhile, so it stays queued.
    static void PressKeyOnDisplay(const char* key) { ASSERT_TRUE(Xdo({ "key", key })); }
    // Asks the probe until it answers yes or a second has passed (the server's report travels on
    // another connection than the one the key goes to, and may come a moment later). The report of
    // the key's release, which may come a moment after that of its press, is read with it.
    static bool ProbeSeesInput()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1000) {
            if (UserInputWaiting()) {
                QThread::msleep(50);
                UserInputWaiting();
                return true;
            }
            QThread::msleep(5);
        }
        return false;
    }
    void OpenLongDocument(int paragraphs)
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
        if (DocSpelling(*doc).State == 1)
            EngineService<IProofingService>().RestartSpellcheck(*doc);
        // The first slice loads the dictionaries; the slices the tests watch come after it.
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
};

TEST_F(X11InputProbeTest, QueuedWorkIsNoInputAndAKeyOnTheDisplayIsUntilHandled)
{
    OpenText("Short.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\lang1033 Some words\\par}");
    ASSERT_TRUE(UserInputProbeAvailable()) << "the display has no input extension";
    Activate();
    const std::string textBefore = Text(0);

    // Work the program queues for itself: a repaint, an object deleted later, a due timer, a
    // posted call, a wakeup of the loop.
    form->View().update();
    (new QObject)->deleteLater();
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    QMetaObject::invokeMethod(
        main, [] {}, Qt::QueuedConnection);
    QAbstractEventDispatcher::instance()->wakeUp();
    QThread::msleep(50);
    EXPECT_FALSE(UserInputWaiting()) << "queued work taken for the user's input";
    Settle();
    EXPECT_TRUE(timerRan);

    // A key typed on the display: it waits until the loop runs, and the probe sees it.
    PressKeyOnDisplay("x");
    EXPECT_TRUE(ProbeSeesInput());
    EXPECT_EQ(Text(0), textBefore) << "the key was handled before the loop ran";
    QElapsedTimer waited;
    waited.start();
    while (Text(0) == textBefore && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(Text(0), textBefore) << "the key typed into the document";
    // Once read and its result painted, the same key is not reported again.
    form->View().repaint();
    EXPECT_FALSE(UserInputWaiting());

    // The pointer moving and the wheel turning count too.
    ASSERT_TRUE(Xdo({ "mousemove_relative", "--", "7", "5" }));
    EXPECT_TRUE(ProbeSeesInput()) << "the pointer moved";
    ASSERT_TRUE(Xdo({ "click", "5" }));
    EXPECT_TRUE(ProbeSeesInput()) << "the wheel turned";
    Settle();
}

TEST_F(X11InputProbeTest, ASliceGivesWayToAKeyTypedOnTheDisplayAndTheCheckFindsTheSameWords)
{
    OpenLongDocument(3000);
    Activate();
    TDocSpelling& s = DocSpelling(*doc);
    ASSERT_EQ(s.State, 5) << "the check runs once the document shows";
    ASSERT_LT(size_t(s.BackgroundPar), doc->Pars.size() / 2);
    const TTextPos caretBefore = doc->Caret;

    // With nothing typed, queued work alone leaves the slice its whole budget.
    form->View().update();
    (new QObject)->deleteLater();
    SpellcheckBackgroundSlice(*doc);
    EXPECT_FALSE(LastSpellingSliceGaveWay());

    // Ctrl+End arrives while the check runs: the slice stops well before its budget.
    ASSERT_TRUE(Xdo({ "key", "ctrl+End" }));
    QThread::msleep(20);
    const int32_t parBefore = s.BackgroundPar;
    const auto start = std::chrono::steady_clock::now();
    SpellcheckBackgroundSlice(*doc);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(LastSpellingSliceGaveWay());
    EXPECT_LT(took, std::chrono::milliseconds(kBackgroundSliceMs));
    EXPECT_GE(s.BackgroundPar, parBefore) << "the slice still did its least work";
    EXPECT_EQ(doc->Caret.Par, caretBefore.Par) << "the key waits in the queue";

    // The key is handled next, before the check is done.
    QElapsedTimer waited;
    waited.start();
    while (doc->Caret.Par == caretBefore.Par && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(doc->Caret.Par, int32_t(doc->Pars.size()) - 2) << "Ctrl+End took the caret to the end";
    EXPECT_EQ(s.State, 5) << "the check goes on after the key";

    // Finished with the window's slices ...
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

} // namespace
} // namespace vel::test
