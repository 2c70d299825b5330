// The Default Language dialog from its command in the program's main window, on a document opened
// from a file: OK sets the document's default language as one undoable step, Cancel changes
// nothing, and the dialog is worked with the keyboard alone.
#include "app/DocWindowFixture.h"
#include "editing/language/ui/DefaultLanguageForm.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageNames.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTimer>
#include <functional>

namespace vel {
namespace {

constexpr int kDefaultLanguage = cmDefaultLanguage;
constexpr int32_t kGerman = 1031;

class SmallDialogsTest : public test::DocWindowTest {
protected:
    // Works the Default Language dialog once it shows.
    static void WhenDefLangShows(std::function<void(TDefLangForm&)> answer)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* form = qobject_cast<TDefLangForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            timer->stop();
            timer->deleteLater();
            answer(*form);
        });
        timer->start();
    }
    static void Select(TDefLangForm& form, int32_t language)
    {
        QListWidget& list = form.Languages();
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->data(Qt::UserRole).toInt() == language)
                list.setCurrentRow(i);
    }
};

TEST_F(SmallDialogsTest, DefaultLanguageOkSetsItUndoablyAndCancelChangesNothing)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    ASSERT_EQ(doc->DefaultLanguage, 0);

    // With the keyboard: Space ticks the box, Tab goes to the list, the list is chosen from, Enter
    // confirms.
    WhenDefLangShows([](TDefLangForm& form) {
        EXPECT_FALSE(form.AssociateBox().isChecked());
        EXPECT_FALSE(form.Languages().isEnabled());
        // The dialog opens with the focus on its first control once the window system has shown it.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return form.AssociateBox().hasFocus(); }, 2000));
        QTest::keyClick(&form.AssociateBox(), Qt::Key_Space);
        EXPECT_TRUE(form.Languages().isEnabled());
        QTest::keyClick(&form.AssociateBox(), Qt::Key_Tab);
        EXPECT_TRUE(form.Languages().hasFocus());
        Select(form, kGerman);
        QTest::keyClick(&form.Languages(), Qt::Key_Return);
    });
    GetCommandManager()->Execute(kDefaultLanguage);
    Settle();
    EXPECT_EQ(doc->DefaultLanguage, kGerman);

    // Cancel after changing everything keeps German.
    WhenDefLangShows([](TDefLangForm& form) {
        EXPECT_TRUE(form.AssociateBox().isChecked());
        ASSERT_NE(form.Languages().currentItem(), nullptr);
        EXPECT_EQ(form.Languages().currentItem()->data(Qt::UserRole).toInt(), kGerman);
        form.AssociateBox().setChecked(false);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(kDefaultLanguage);
    Settle();
    EXPECT_EQ(doc->DefaultLanguage, kGerman);

    GetCommandManager()->Execute(cmUndo);
    EXPECT_EQ(doc->DefaultLanguage, 0);
}

TEST_F(SmallDialogsTest, TheLanguageListNamesEachKnownLanguageOnce)
{
    const std::vector<int32_t> ids = KnownLanguageIds();
    EXPECT_GT(ids.size(), 100u);
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), kGerman));
    TDefLangForm form(kGerman);
    EXPECT_EQ(form.Languages().count(), int(ids.size()));
    EXPECT_EQ(form.ChosenLanguage(), kGerman);
    EXPECT_EQ(form.Languages().currentItem()->text().toStdString(), GetLanguageName(kGerman));
}

} // namespace
} // namespace vel
