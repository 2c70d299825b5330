// The Find/Replace window on screen (offscreen): More and Less, the options and what they keep, the
// format boxes, the access keys a user presses, and the session it drives.
#include "ui/find/FindReplaceForm.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/import/ImportTestSupport.h"
#include "services/Engine.h"
#include "support/WaitUntil.h"
#include "ui/commands/CommandUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <gtest/gtest.h>

namespace vel {
namespace {

class FindReplaceFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineSetUp();
        window = std::make_unique<QMainWindow>();
        ui = InstallCommandUi(*window);
        TFindSession& session = FindSession();
        session.Options = 0;
        session.ShowMore = false;
        session.FindFormatChecked = session.ReplaceFormatChecked = false;
        ClearFindFormat(session.FindFormat);
        ClearFindFormat(session.ReplaceFormat);
        form = CreateFindReplaceForm(*window);
        form->ShowPage(1);
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        form.reset();
        window.reset();
        EngineTearDown();
    }
    template <typename T> T* Child(const char* name) { return form->findChild<T*>(name); }
    QGroupBox* Options() { return form->findChild<QGroupBox*>(); }

    std::unique_ptr<QMainWindow> window;
    TCommandUi ui;
    std::unique_ptr<TFindReplaceForm> form;
};

TEST_F(FindReplaceFormTest, LessHidesTheOptionsButKeepsThemAndDropsTheCriteria)
{
    auto* more = Child<QPushButton>("MoreLessBtn");
    ASSERT_TRUE(more);
    EXPECT_FALSE(Options()->isVisible());
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(test::WaitUntil([this] { return Options()->isVisible(); })) << "Alt+O shows the options";
    auto* exact = Options()->findChildren<QCheckBox*>().at(1);
    exact->click();
    EXPECT_TRUE(FindSession().Options & foExactMatch);
    FindSession().ReplaceFormatChecked = true;
    FindSession().ReplaceFormat.Char[csBold] = 1;
    form->ShowSessionState();
    more->click();
    EXPECT_FALSE(Options()->isVisible());
    EXPECT_TRUE(FindSession().Options & foExactMatch);
    EXPECT_FALSE(FindSession().ReplaceFormatChecked);
    EXPECT_TRUE(IsFindFormatEmpty(FindSession().ReplaceFormat));
}

TEST_F(FindReplaceFormTest, WholeWordsGreysOutWithWildcardsAndComesBack)
{
    Child<QPushButton>("MoreLessBtn")->click();
    const auto boxes = Options()->findChildren<QCheckBox*>();
    QCheckBox* whole = boxes.at(0);
    QCheckBox* wild = boxes.at(2);
    whole->click();
    wild->click();
    EXPECT_FALSE(whole->isChecked());
    EXPECT_FALSE(whole->isEnabled());
    wild->click();
    EXPECT_TRUE(whole->isChecked());
    EXPECT_TRUE(whole->isEnabled());
}

TEST_F(FindReplaceFormTest, FormatBoxShowsTheFormatButtonsWhichAccessKeysReach)
{
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(test::WaitUntil([this] { return Options()->isVisible(); })) << "Alt+O shows the options";
    auto* font = Child<QToolButton>("ReplaceFontBtn");
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->isVisible());
    // A check box's access key clicks it after its press animation.
    QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(test::WaitUntil([] { return FindSession().ReplaceFormatChecked; }));
    EXPECT_TRUE(font->isVisible());
    EXPECT_EQ(font->toolTip().toStdString(), "No font format specified to format found text with");
}

// Keys typed in the window itself: Enter finds the next occurrence, the Replace hot key turns to the
// Replace page, Escape closes the window (a search that runs keeps Escape as its stop key, above).
TEST_F(FindReplaceFormTest, EnterFindsTheHotKeysTurnPagesEscapeCloses)
{
    test::TLoaded loaded = test::LoadMemory("{\\rtf1\\ansi two one two one\\par}", 0);
    ASSERT_TRUE(loaded.ok);
    TCommandManager* commands = GetCommandManager();
    ASSERT_TRUE(commands);
    commands->PushTargetDoc(loaded.doc.get());
    form->ShowPage(0);
    QApplication::setActiveWindow(form.get());
    EXPECT_FALSE(form->ReplaceBox()->isVisible());
    QLineEdit* edit = form->FindBox()->lineEdit();
    edit->setText("one");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(HasSelection(*loaded.doc)) << "Enter ran Find Next";
    EXPECT_EQ((*loaded.doc->Selection)[0].Start.Offset, 4);
    EXPECT_EQ(form->FindBox()->count(), 1) << "the history holds the search once";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ((*loaded.doc->Selection)[0].Start.Offset, 12);

    QTest::keyClick(edit, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(form->ReplaceBox()->isVisible()) << "Ctrl+H turns to the Replace page";
    EXPECT_EQ(edit->text().toStdString(), "one");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible()) << "Escape closes the window";
    commands->PopTargetDoc();
}

TEST_F(FindReplaceFormTest, PastedTabsBecomeEscapes)
{
    QLineEdit* edit = form->FindBox()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "a");
    edit->insert("\tb");
    Q_EMIT edit->textEdited(edit->text());
    EXPECT_EQ(edit->text().toStdString(), "a^tb");
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// Escape stops a long search through the program's own key filter, and the key is watched only while
// a search runs, however the search ends.
TEST_F(FindReplaceFormTest, EscapeStopsALongSearchAndIsReleased)
{
    THotKeyManager* hotKeys = GetHotKeyManager();
    ASSERT_TRUE(hotKeys);
    // Runs of "a" that a nested repetition tries at every position: seconds of work.
    std::string rtf = "{\\rtf1\\ansi ";
    for (int p = 0; p < 40; ++p)
        rtf += std::string(200, 'a') + "\\par ";
    test::TLoaded loaded = test::LoadMemory(rtf + "}", 0);
    ASSERT_TRUE(loaded.ok);
    TFindSession& session = FindSession();
    session.FindText = u"(a@)@(a@)@b";
    session.Options = foWildcards;
    QTimer::singleShot(100, form.get(), [this] { QTest::keyClick(form->FindBox(), Qt::Key_Escape); });
    int32_t count = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.FindOrReplaceAll(*loaded.doc, false, false, count));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_FALSE(hotKeys->EscapeRegistered());
    EXPECT_FALSE(form->Searching());

    // A pattern that does not compile never takes the key; a search that ends by itself gives it back.
    session.FindText = u"a[";
    EXPECT_TRUE(session.FindOrReplaceAll(*loaded.doc, false, true, count));
    EXPECT_FALSE(hotKeys->EscapeRegistered());
    session.FindText = u"aaa";
    session.Options = 0;
    EXPECT_TRUE(session.FindOrReplaceAll(*loaded.doc, false, true, count));
    EXPECT_GT(count, 0);
    EXPECT_FALSE(hotKeys->EscapeRegistered());
}

} // namespace
} // namespace vel
