// The Language and Default Language dialogs from their commands in the program's main window, on a document
// opened from a file: OK sets the document's default language as one undoable step, Cancel changes nothing,
// and the dialog is worked with the keyboard alone.
#include "app/DocWindowFixture.h"
#include "document/model/Par.h"
#include "editing/language/LanguageHistory.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/WaitUntil.h"
#include "ui/editing/language/ChooseLanguageForm.h"
#include "ui/editing/language/DefaultLanguageForm.h"
#include "ui/services/MessageDlgForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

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
        ASSERT_TRUE(test::WaitUntil([&form] { return form.AssociateBox().hasFocus(); }));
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

// The list heads with the languages chosen last, then names every known language once; OK with a
// language puts it at the front of the recent ones.
TEST_F(SmallDialogsTest, TheLanguageListShowsTheRecentLanguagesThenEachKnownLanguageOnce)
{
    const std::vector<int32_t> ids = KnownLanguageIds();
    EXPECT_GT(ids.size(), 100u);
    EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), kGerman));
    ClearLanguageHistory();
    AddRecentLanguage(1036);
    AddRecentLanguage(1040);
    {
        TDefLangForm form(kGerman);
        ASSERT_EQ(form.Languages().count(), int(ids.size()) + 2);
        std::set<int32_t> head { form.Languages().item(0)->data(Qt::UserRole).toInt(),
            form.Languages().item(1)->data(Qt::UserRole).toInt() };
        EXPECT_EQ(head, (std::set<int32_t> { 1036, 1040 }));
        std::set<int32_t> rest;
        for (int i = 2; i < form.Languages().count(); ++i)
            rest.insert(form.Languages().item(i)->data(Qt::UserRole).toInt());
        EXPECT_EQ(rest.size(), ids.size());
        EXPECT_EQ(form.ChosenLanguage(), kGerman);
        EXPECT_TRUE(form.Languages().currentItem()->text().endsWith(
            QString::fromStdString(GetLanguageName(kGerman))));
    }

    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    WhenDefLangShows([](TDefLangForm& form) {
        form.AssociateBox().setChecked(true);
        Select(form, kGerman);
        form.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(kDefaultLanguage);
    Settle();
    ASSERT_FALSE(RecentLanguages().empty());
    EXPECT_EQ(RecentLanguages().front(), kGerman);
}

// "&Default..." asks, then gives the default template the chosen language, as the template file read
// back shows; the document itself is unchanged. No writes the template not at all.
TEST_F(SmallDialogsTest, TheDefaultButtonGivesTheDefaultTemplateTheLanguage)
{
    ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
    const fs::path normal = TDocDispatcher::GetTemplatesFolder() / "Normal.rtf";
    fs::remove(normal);
    OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
    messages.defaultAnswer = { mrNo, false };
    WhenDefLangShows([](TDefLangForm& form) {
        form.AssociateBox().setChecked(true);
        Select(form, kGerman);
        form.DefaultButton().click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(kDefaultLanguage);
    Settle();
    EXPECT_FALSE(fs::exists(normal));

    messages.defaultAnswer = { mrYes, false };
    WhenDefLangShows([](TDefLangForm& form) {
        form.AssociateBox().setChecked(true);
        Select(form, kGerman);
        form.DefaultButton().click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(kDefaultLanguage);
    Settle();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("default language"), std::string::npos);
    EXPECT_EQ(doc->DefaultLanguage, 0);
    ASSERT_TRUE(fs::exists(normal));
    std::unique_ptr<TDoc> read = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Format = 7;
    opening.FileName = normal;
    ASSERT_TRUE(LoadDocument(*read, opening));
    ASSERT_GT(read->ParCount(), 0);
    EXPECT_EQ(read->ParAt(0)->CharFormatAt(0)[csLanguage], kGerman);
}

// Tools > Language: the chooser starts at the selected word's language; OK gives that word (and
// nothing around it) the chosen language as one "change language" step, which the saved RTF keeps;
// Cancel changes nothing.
TEST_F(SmallDialogsTest, LanguageGivesTheSelectionTheChosenLanguageAsOneStep)
{
    OpenText("Lang.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\lang1033 Some text here\\par}");
    auto languageAt = [this](int32_t offset) {
        TCharFormat format;
        GetCharFormat(*doc, 0, offset + 1, format);
        return format[csLanguage];
    };
    ASSERT_EQ(languageAt(6), 1033);
    DoubleClick(0, 6);
    auto answer = [](bool ok) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, ok] {
            auto* form = qobject_cast<TChooseLangForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            timer->stop();
            timer->deleteLater();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Language"));
            EXPECT_EQ(form->Selected(), 1033);
            QListWidget& list = form->LangLstBx();
            for (int i = 0; i < list.count(); ++i)
                if (list.item(i)->data(Qt::UserRole).toInt() == kGerman)
                    list.setCurrentRow(i);
            form->DlgButtons().Button(ok ? dbkOK : dbkCancel)->click();
        });
        timer->start();
    };
    answer(false);
    GetCommandManager()->Execute(cmLanguage);
    Settle();
    EXPECT_EQ(languageAt(6), 1033);

    answer(true);
    GetCommandManager()->Execute(cmLanguage);
    Settle();
    EXPECT_EQ(languageAt(6), kGerman);
    EXPECT_EQ(languageAt(1), 1033);
    EXPECT_EQ(languageAt(11), 1033);
    ASSERT_NE(OperationAtUndoIndex(*doc), nullptr);
    EXPECT_EQ(OperationKindName(OperationAtUndoIndex(*doc)->Kind), "change language");

    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Output = &out;
    options.Format = 0;
    options.Flags = sfCopy;
    options.Range = MainTextRange(*doc);
    ASSERT_EQ(SaveDocument(*doc, options), srOk);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()).find("\\lang1031"),
        std::string::npos);

    GetCommandManager()->Execute(cmUndo);
    EXPECT_EQ(languageAt(6), 1033);
}

// The first start's greeting, shown by the window once the start is over, takes the keyboard: Escape
// typed where the focus is answers "later", as its second button would, and the hint where to find
// the personalisation follows. A box is answered once the window system has made it the active
// window (showing it and activating it are two steps); one that never gets the keyboard fails.
TEST_F(SmallDialogsTest, EscapeAnswersTheFirstStartGreetingLater)
{
    ASSERT_EQ(GetConfigMan().LoadedRunCount(), 0);
    TQtMessageBoxPresenter presenter;
    MessageBoxes().SetPresenter(&presenter);
    std::vector<QString> texts;
    auto* timer = new QTimer(main);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TMessageDlgForm*>(QApplication::activeModalWidget());
        QWidget* focus = QApplication::focusWidget();
        if (!box || !box->isVisible() || !focus || focus->window() != box)
            return;
        texts.push_back(box->findChild<QLabel*>(QStringLiteral("messageText"))->text());
        QTest::keyClick(focus, texts.size() == 1 ? Qt::Key_Escape : Qt::Key_Return);
    });
    timer->start();
    main->StartUpFinished();
    const bool answered = test::WaitUntil([&] { return texts.size() >= 2; });
    timer->stop();
    MessageBoxes().SetPresenter(&messages);
    ASSERT_TRUE(answered) << "the greeting or the hint after it never had the keyboard";
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Thanks for installing"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("You can always personalize"))) << texts[1].toStdString();
}

} // namespace
} // namespace vel
