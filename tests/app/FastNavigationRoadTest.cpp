// Fast navigation in the document window: three quick taps of Ctrl alone open the Fast Navigation
// window, a digit marks the caret's place in that slot and closes it, Ctrl and the digit later bring
// the caret back there; the same digit in the window again frees the slot and leaves it open.
#include "app/DocWindowFixture.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace vel {
namespace {

class FastNavigationRoadTest : public test::DocWindowTest {
protected:
    // One tap of Ctrl (with the other modifiers given) on the document window, a little later than
    // the last; `inWindow` runs on the modal window the tap opened, and on null when it opened none.
    void TapCtrl(const std::function<void(QDialog*)>& inWindow, Qt::KeyboardModifiers others = {})
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            inWindow(qobject_cast<QDialog*>(QApplication::activeModalWidget()));
        });
        clock.Advance(60);
        QTest::keyPress(&form->View(), Qt::Key_Control, Qt::ControlModifier | others);
        QTest::keyRelease(&form->View(), Qt::Key_Control, others);
        Settle();
        if (!ran)
            inWindow(nullptr);
    }
    // Three quick taps after a pause: the first two must open nothing.
    void ThreeTaps(const std::function<void(QDialog*)>& inWindow)
    {
        clock.Advance(uint64_t(QApplication::doubleClickInterval()) + 1);
        for (int i = 0; i < 2; ++i)
            TapCtrl([](QDialog* window) {
                EXPECT_EQ(window, nullptr) << "two taps do not open the window";
                if (window)
                    window->reject();
            });
        TapCtrl(inWindow);
    }
    test::TFakeClock clock;
};

TEST_F(FastNavigationRoadTest, ADigitMarksThePlaceAndCtrlWithTheDigitComesBack)
{
    Open(test::CorpusDir() / "pandoc" / "rtf" / "formatting.rtf");
    Click(2, 2);
    const TTextPos marked = doc->Caret;
    ASSERT_EQ(marked.Par, 2);

    ThreeTaps([&](QDialog* window) {
        ASSERT_NE(window, nullptr) << "the third quick tap opens the window";
        EXPECT_EQ(window->windowTitle().toStdString(), "Fast Navigation");
        QTest::keyClick(window, Qt::Key_3);
        EXPECT_FALSE(window->isVisible()) << "marking a free slot closes the window";
        if (window->isVisible())
            window->reject();
    });

    ASSERT_EQ(dispatcher->SlotDoc(3), doc);
    Key(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(doc->Caret.Par, 0);
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(doc->Caret.Par, marked.Par);
    EXPECT_EQ(doc->Caret.Offset, marked.Offset);

    // The digit of a used slot frees it and the window stays for another choice.
    ThreeTaps([&](QDialog* window) {
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key_3);
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        if (window->isVisible())
            window->reject();
    });
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(doc->Caret.Par, 0) << "a freed slot leads nowhere";

    // Taps with Shift held never open it.
    for (int i = 0; i < 3; ++i)
        TapCtrl(
            [](QDialog* window) {
                EXPECT_EQ(window, nullptr) << "Shift was held";
                if (window)
                    window->reject();
            },
            Qt::ShiftModifier);
}

} // namespace
} // namespace vel
