// Word completion in the document window: words typed into a file opened the program's way are
// counted by the spellchecker as you type, the pop-up opens under the caret without taking the
// focus, the arrows move in it and Enter accepts; Tools > Razed Arid edits the list and its options
// (Cancel puts them back), Add to Razed Arid counts the selection.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/WordCompletion.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "ui/proofing/WordCompletionPopup.h"
#include "ui/widgets/StringListForm.h"

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace vel {
namespace {

class WordCompletionRoadTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetSpellcheckManager(nullptr);
        ApplySpellingOptions(0x1F0);
        GetConfigMan().autocorrect.flags &= ~1;
        GetConfigMan().Edit().flags |= kEfRazedAridOn;
    }
    void TearDown() override
    {
        HideRazedAridList();
        SetSpellcheckManager(nullptr);
        DocWindowTest::TearDown();
    }
    TSpellchecker& English()
    {
        TSpellchecker* checker = SpellcheckManager().FindSpellchecker(1033);
        EXPECT_NE(checker, nullptr);
        return *checker;
    }
    // Waits for the window's background check to count the word the caret left.
    bool WaitForCount(std::u16string_view word)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (English().WordUsage().Words.Find(word) >= 0)
                return true;
        }
        return false;
    }
};

TEST_F(WordCompletionRoadTest, PopupProposesWithoutTakingTheFocusAndEnterAccepts)
{
    OpenText("typing.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs24\\b Text\\par}");
    Key(Qt::Key_End);
    Type(" completion complete ");
    ASSERT_TRUE(WaitForCount(u"completion"));
    ASSERT_TRUE(WaitForCount(u"complete"));
    Type("co");
    EXPECT_FALSE(IsRazedAridListShown());
    Type("mpl");
    ASSERT_TRUE(IsRazedAridListShown());
    TRazedAridForm* popup = RazedAridList();
    EXPECT_TRUE(popup->windowFlags() & Qt::Tool);
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(popup->isActiveWindow());
    EXPECT_FALSE(popup->LstBx->hasFocus());
    ASSERT_EQ(popup->LstBx->count(), 2);
    // The list speaks in the document's font at the caret, at the size the zoom shows it.
    EXPECT_EQ(popup->LstBx->font().family().toStdString(), "Arial");
    EXPECT_DOUBLE_EQ(popup->LstBx->font().pointSizeF(), std::max(8.0, 12.0 * doc->AppliedZoom / 100.0));
    EXPECT_TRUE(popup->LstBx->font().bold());
    // Under the caret line, its companion beside it.
    const QRect caret = form->View().CaretRect();
    EXPECT_GE(popup->y(), form->View().mapToGlobal(caret.bottomLeft()).y());
    ASSERT_NE(RazedAridCompanion(), nullptr);
    EXPECT_TRUE(RazedAridCompanion()->isVisible());
    EXPECT_EQ(RazedAridCompanion()->OptionsBtn->toolTip().toStdString(), "Razed Arid options");
    // The arrows move in the list; the document's caret stays.
    const int32_t offset = doc->Caret.Offset;
    const QString first = popup->LstBx->currentItem()->text();
    Key(Qt::Key_Down);
    EXPECT_EQ(popup->LstBx->currentRow(), 1);
    EXPECT_EQ(doc->Caret.Offset, offset);
    const QString chosen = popup->LstBx->currentItem()->text();
    EXPECT_NE(chosen, first);
    // Typing on keeps the chosen proposal highlighted.
    Type("e");
    ASSERT_TRUE(IsRazedAridListShown());
    EXPECT_EQ(popup->LstBx->currentItem()->text(), chosen);
    Key(Qt::Key_Return);
    EXPECT_FALSE(IsRazedAridListShown());
    EXPECT_EQ(Text(0), "Text completion complete " + chosen.toStdString());
    // Escape closes the list and leaves the text.
    Type(" comp");
    ASSERT_TRUE(IsRazedAridListShown());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(IsRazedAridListShown());
    EXPECT_EQ(Text(0), "Text completion complete " + chosen.toStdString() + " comp");
}

// Windows made after the list first showed install their own key filters (the hot keys of another
// main window, a ruler, a floating bar), and the application asks the filter installed last first:
// Enter must still reach the list while it is shown, not become a paragraph break.
TEST_F(WordCompletionRoadTest, EnterAcceptsAlsoAfterLaterWindowsWatchTheKeys)
{
    OpenText("typing.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Text\\par}");
    Key(Qt::Key_End);
    Type(" completion ");
    ASSERT_TRUE(WaitForCount(u"completion"));
    Type("compl");
    ASSERT_TRUE(IsRazedAridListShown());
    Key(Qt::Key_Escape);
    ASSERT_FALSE(IsRazedAridListShown());
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Backspace);
    ASSERT_EQ(Text(0), "Text completion ");

    // Like the hot keys: Enter typed in the document view becomes the view's own command.
    class TLaterWindowKeys final : public QObject {
    public:
        explicit TLaterWindowKeys(QWidget& view)
            : view_(view)
        {
        }
        int taken = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched != &view_ || event->type() != QEvent::KeyPress
                || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
                return false;
            ++taken;
            return true;
        }

    private:
        QWidget& view_;
    } later(form->View());
    qApp->installEventFilter(&later);

    Type("compl");
    ASSERT_TRUE(IsRazedAridListShown());
    Key(Qt::Key_Return);
    qApp->removeEventFilter(&later);
    EXPECT_FALSE(IsRazedAridListShown());
    EXPECT_EQ(later.taken, 0) << "Enter went past the shown list";
    EXPECT_EQ(Text(0), "Text completion completion");
}

TEST_F(WordCompletionRoadTest, OptionsDialogEditsTheListAndCancelRestoresTheSwitches)
{
    OpenText("typing.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Zanzibar Text\\par}");
    // Add to Razed Arid counts the selected word, stored in the dictionary's case.
    SetSelection(*doc, 0, 0, 0, 8, 0);
    RunCommand(cmAddToRazedArid);
    ASSERT_GE(English().WordUsage().Words.Find(u"Zanzibar"), 0);
    const int32_t flags = GetConfigMan().Edit().flags;
    bool sawOptions = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TStrLstEditForm*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        auto* enable = editor->findChild<QCheckBox*>("EnableChkBx");
        auto* exclude = editor->findChild<QCheckBox*>("ExcludeChkBx");
        auto* longer = editor->findChild<QSpinBox*>("LongerEdt");
        ASSERT_TRUE(enable && exclude && longer);
        sawOptions = true;
        EXPECT_TRUE(enable->isChecked());
        EXPECT_TRUE(exclude->isChecked());
        EXPECT_TRUE(editor->windowTitle().startsWith("Razed Arid - English"));
        EXPECT_TRUE(editor->Items().contains("Zanzibar"));
        enable->setChecked(false);
        EXPECT_FALSE(longer->isEnabled());
        EXPECT_FALSE(GetConfigMan().Edit().flags & kEfRazedAridOn);
        static_cast<QDialog*>(editor)->reject();
    });
    RunCommand(cmRazedArid);
    EXPECT_TRUE(sawOptions);
    EXPECT_EQ(GetConfigMan().Edit().flags, flags);
    // OK takes the edited list: deleting every word empties the cache.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TStrLstEditForm*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        messages.defaultAnswer = { mrYes, false };
        editor->DeleteAllButton().click();
        static_cast<QDialog*>(editor)->accept();
    });
    RunCommand(cmRazedArid);
    EXPECT_TRUE(English().WordUsage().Words.Empty());
}

} // namespace
} // namespace vel
