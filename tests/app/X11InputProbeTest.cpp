// The main window's question whether the user's input waits, on a real X display (run under
// xvfb-run, label gui): work the program queued for itself never counts, a key typed on the display
// does while it still waits in the queue, and a background spelling slice gives way to such a key,
// after which the check finds exactly the words an uninterrupted check finds.
#include "app/DocWindowFixture.h"
#include "document/text/SpellState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "support/WaitUntil.h"
#include "ui/shell/mainwin/UserInputProbe.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <vector>

namespace vel::test {
namespace {

using TMarks = std::vector<std::vector<std::pair<int32_t, int32_t>>>;

bool Xdo(const QStringList& arguments)
{
    QProcess xdo;
    xdo.start("xdotool", arguments);
    return xdo.waitForFinished(kHangLimitMs) && xdo.exitStatus() == QProcess::NormalExit
        && xdo.exitCode() == 0;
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
        ASSERT_TRUE(WaitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
        Settle();
        UserInputWaiting();
    }
    // Input made on the display, one event at a time (a key's press, then its release), each once
    // the probe has seen the one before: the program's loop does not run meanwhile, so the input
    // stays queued for it, and no report of it is left over for a later question.
    static bool InputOnDisplay(const std::vector<QStringList>& steps)
    {
        for (const QStringList& step : steps)
            if (!Xdo(step) || !ProbeSeesInput())
                return false;
        return true;
    }
    static bool TypeOnDisplay(const char* key)
    {
        return InputOnDisplay({ { "keydown", key }, { "keyup", key } });
    }
    // The probe answers yes once the server's report has come (on another connection than the one
    // the input goes to, so a moment after it).
    static bool ProbeSeesInput()
    {
        return WaitUntil([] { return UserInputWaiting(); }, kHangLimit, TWhileWaiting::HoldEvents);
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
    EXPECT_FALSE(UserInputWaiting()) << "queued work taken for the user's input";
    Settle();
    EXPECT_TRUE(timerRan);

    // A key typed on the display: it waits until the loop runs, and the probe sees it.
    EXPECT_TRUE(TypeOnDisplay("x"));
    EXPECT_EQ(Text(0), textBefore) << "the key was handled before the loop ran";
    EXPECT_TRUE(WaitUntil([&] { return Text(0) != textBefore; })) << "the key typed into the document";
    // Once read and its result painted, the same key is not reported again.
    form->View().repaint();
    EXPECT_FALSE(UserInputWaiting());

    // The pointer moving and the wheel turning count too.
    EXPECT_TRUE(InputOnDisplay({ { "mousemove_relative", "--", "7", "5" } })) << "the pointer moved";
    EXPECT_TRUE(InputOnDisplay({ { "mousedown", "5" }, { "mouseup", "5" } })) << "the wheel turned";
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

    // Ctrl+End arrives while the check runs: the first slice after the server has reported it gives
    // way (stops short of its budget, as it tells).
    ASSERT_TRUE(Xdo({ "key", "ctrl+End" }));
    const int32_t parBefore = s.BackgroundPar;
    ASSERT_TRUE(WaitUntil(
        [&] {
            SpellcheckBackgroundSlice(*doc);
            return LastSpellingSliceGaveWay() || s.State != 5;
        },
        kHangLimit, TWhileWaiting::HoldEvents));
    EXPECT_TRUE(LastSpellingSliceGaveWay()) << "the check ran to its end without giving way";
    EXPECT_GE(s.BackgroundPar, parBefore) << "the slice still did its least work";
    EXPECT_EQ(doc->Caret.Par, caretBefore.Par) << "the key waits in the queue";

    // The key is handled next, before the check is done.
    EXPECT_TRUE(WaitUntil([&] { return doc->Caret.Par != caretBefore.Par; }));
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
