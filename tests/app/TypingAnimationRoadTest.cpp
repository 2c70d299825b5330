// The typing animation the user's way: a document opened from a file in the program's window, the
// option switched on, characters typed as key events into the view, the main window's timer driving
// the steps under the test's clock. The text is whole and in order (also for keys typed while a
// character was being animated), the window shows the large character while it runs, and at the end
// the line looks exactly as the same text typed with the option off.
#include "app/DocWindowFixture.h"
#include "document/paint/view/TypingAnimation.h"
#include "services/settings/OptionBits.h"
#include "services/startup/ProcessEnvironment.h"
#include "support/FakeClock.h"

#include <QImage>
#include <utility>

namespace vel {
namespace {

class TypingAnimationRoadTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // The main window's timers run once the program has started.
        startingUp = std::exchange(ProcessState().startingUp, false);
    }
    void TearDown() override
    {
        ProcessState().startingUp = startingUp;
        GetConfigMan().General().flagsDOff &= ~kDOffTypingAnimation;
        DocWindowTest::TearDown();
    }
    // Moves the clock on by a step's time and waits until the main window's timer took the step.
    bool NextStep()
    {
        const uint8_t before = TypingAnimation(*doc).Step;
        clock.Advance(kTypingAnimationStepMs);
        return QTest::qWaitFor([&] { return TypingAnimation(*doc).Step != before; }, 5000);
    }
    // The view as the user sees it, without the caret (whose blinking is not the subject).
    QImage Shown()
    {
        form->View().SetCaretVisible(false);
        return form->View().grab().toImage();
    }
    // The band of the view from the top of the document area down to the first line's bottom.
    QRect LineBand()
    {
        TLine& line = *doc->ParAt(0)->Lines[0];
        const int32_t top = LineBoxOrigin(*doc, line).y + TwipsToPixels(*doc, line.Top) - doc->ScrollPos[1];
        return QRect(0, 0, form->View().width(), top + LinePixelHeight(line));
    }

    test::TFakeClock clock;
    bool startingUp = false;
};

TEST_F(TypingAnimationRoadTest, TypedCharactersShrinkToTheLineTheOptionOffWouldShow)
{
    OpenText("animated.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\f0\\fs24 Typed here: \\par"
        "\\pard\\f0\\fs24 Second paragraph.\\par}");
    Key(Qt::Key_End);
    Settle();
    const QImage before = Shown();
    GetConfigMan().General().flagsDOff |= kDOffTypingAnimation;

    Type("Wa");
    ASSERT_TRUE(QTest::qWaitFor([&] { return TypingAnimation(*doc).Step > kTypingAnimationFirstDraw; }, 5000))
        << "the first picture is drawn at once";
    ASSERT_TRUE(NextStep());
    ASSERT_TRUE(NextStep());
    EXPECT_TRUE(form->View().ShowsTypingPicture());
    EXPECT_EQ(TypingAnimation(*doc).Char, u'a');
    // The large character shows above the line, where the document has nothing.
    const QImage running = Shown();
    const QRect above(
        0, 0, form->View().width(), LineBand().bottom() - 2 * LinePixelHeight(*doc->ParAt(0)->Lines[0]));
    EXPECT_NE(running.copy(above), before.copy(above));

    // Keys typed while a character is animated are all typed, in order; the last one animates.
    Type("vy");
    EXPECT_EQ(Text(0), "Typed here: Wavy");
    for (int guard = 0; guard < 40 && TypingAnimation(*doc).Step != 0; ++guard)
        ASSERT_TRUE(NextStep()) << "step " << int(TypingAnimation(*doc).Step);
    EXPECT_EQ(TypingAnimation(*doc).Step, 0);
    EXPECT_FALSE(form->View().ShowsTypingPicture());
    EXPECT_EQ(Text(0), "Typed here: Wavy");
    Settle();
    const QImage animated = Shown();

    // The same text typed again with the option off.
    GetConfigMan().General().flagsDOff &= ~kDOffTypingAnimation;
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(0), "Typed here: ");
    Type("Wavy");
    Settle();
    EXPECT_EQ(TypingAnimation(*doc).Step, 0);
    const QImage plain = Shown();
    EXPECT_EQ(Text(0), "Typed here: Wavy");
    EXPECT_EQ(animated.copy(LineBand()), plain.copy(LineBand()));
    EXPECT_NE(plain.copy(LineBand()), before.copy(LineBand())) << "the typed text shows";
}

} // namespace
} // namespace vel
