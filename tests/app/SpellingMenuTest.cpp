// The spelling menu's filled-in items and the language commands, in the program's main window on a
// document read from a file: a right click on a misspelt word offers its suggestions again under
// "Add to AutoCorrect" (teaching AutoCorrect the pair), the recent languages under "Language" (the
// word takes the one chosen), "More..." for AutoCorrect, a choice of user dictionary when there are
// several, and the question of the word's case before a capitalised word goes into a dictionary.
// Tools > Language gives the selection a language and remembers it first in the chooser.
#include "app/DocWindowFixture.h"
#include "editing/language/LanguageHistory.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "shell/statusbar/StatusCells.h"
#include "ui/editing/language/ChooseLanguageForm.h"
#include "ui/proofing/AutocorrectForms.h"
#include "ui/proofing/WordCaseForm.h"
#include "ui/shell/statusbar/StatusBar.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <functional>

namespace vel::test {
namespace {

// Drives pop-up menus and the dialogs they open, which run event loops of their own, by means of
// timers started before the click or command. RightClickMenu works the menu over a character, and
// OnModal waits for a dialog that a menu item or command brings up, so OnModal has to be called
// first. Values wanted afterwards are copied out inside the callbacks, and the checks follow once
// the loops have ended. The constants are Windows language identifiers, the same numbers RTF uses
// after \lang. The spellcheck manager and the language history are shared between tests, so the
// fixture resets both before and after.
constexpr int32_t kEnglish = 1033;
constexpr int32_t kFrench = 1036;
constexpr int32_t kGerman = 1031;

// Adds menu helpers to the document window fixture. Menu items are found by the command id in
// their data rather than by caption, except where the caption itself is the suggestion being
// chosen.
class SpellingMenuTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetSpellcheckManager(nullptr);
        ResetLanguageHistory();
    }
    void TearDown() override
    {
        SetSpellcheckManager(nullptr);
        ResetLanguageHistory();
        DocWindowTest::TearDown();
    }
    void OpenEnglish(const std::string& text)
    {
        OpenText("Menu.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\lang1033 " + text + "\\par}");
    }
    // Right-clicks the character and works the pop-up that shows; false when none showed.
    bool RightClickMenu(int32_t par, int32_t offset, std::function<void(QMenu&)> act)
    {
        bool shown = false;
        // Started before the click, because the menu's own loop may keep the click from returning
        // until the menu closes.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act, &shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before act runs, since act may trigger an item whose dialog spins another
            // event loop, and the menu is to be worked once.
            timer->stop();
            timer->deleteLater();
            // Set before act: a failed ASSERT inside act leaves only that callback, so the menu
            // still gets closed and still counts as shown.
            shown = true;
            act(*menu);
            // Triggering an action from code does not close its menu. One left open would hold up
            // the loop that is showing it.
            if (menu->isVisible())
                menu->close();
        });
        timer->start();
        QTest::mouseClick(&form->View(), Qt::RightButton, {}, ViewPointOf(par, offset));
        Settle();
        return shown;
    }
    // The submenu of the item with that command id, anywhere in the menu.
    static QMenu* SubmenuOf(QMenu& menu, int id)
    {
        // Depth first, in menu order. An item with the right id but no submenu is passed over and
        // the search goes on; null means none was found.
        for (QAction* action : menu.actions()) {
            if (action->data().toInt() == id && action->menu())
                return action->menu();
            if (action->menu())
                if (QMenu* found = SubmenuOf(*action->menu(), id))
                    return found;
        }
        return nullptr;
    }
    // The submenu that holds the placeholder item `id` (the AutoCorrect and Language submenus).
    static QMenu* MenuHolding(QMenu& menu, int id)
    {
        // Returns the menu the item sits in, not a submenu of the item. An item without data reads
        // as 0, so the id looked for must not be 0.
        for (QAction* action : menu.actions()) {
            if (action->data().toInt() == id)
                return &menu;
            if (action->menu())
                if (QMenu* found = MenuHolding(*action->menu(), id))
                    return found;
        }
        return nullptr;
    }
    static std::vector<QString> Captions(QMenu& menu)
    {
        // Separators are left out, so indexes count real items only; the ampersand of a shortcut
        // stays in the text, as in "&More...".
        std::vector<QString> captions;
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                captions.push_back(action->text());
        return captions;
    }
    // Works the first modal dialog of type TForm that shows (the menus run their own loops first).
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        // Serves one dialog and then deletes itself. While a menu is up, or a dialog of another
        // type is active, the cast gives null and the timer keeps waiting.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            auto* dialog = qobject_cast<TForm*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        });
        timer->start();
    }
};

TEST_F(SpellingMenuTest, AddToAutoCorrectTeachesThePairAndReplacesTheWord)
{
    OpenEnglish("An exampel here.");
    // The pairs belong to the language, not to the document, so one already known is removed
    // first; otherwise finding it later would prove nothing. The index is negative when there is
    // none, and 0 is a valid pair.
    if (const int32_t known = AutocorrectLangOptions(kEnglish).FindPairExact(u"exampel"); known >= 0)
        AutocorrectLangOptions(kEnglish).DeletePair(known);
    std::vector<QString> offered;
    // Offset 5 is the "a" of "exampel", which covers offsets 3 to 9.
    ASSERT_TRUE(RightClickMenu(0, 5, [&](QMenu& menu) {
        QMenu* autocorrect = MenuHolding(menu, cmMisspeltMore);
        ASSERT_NE(autocorrect, nullptr);
        // Read while the menu is up, as its actions are not to be used after RightClickMenu
        // returns.
        offered = Captions(*autocorrect);
        for (QAction* action : autocorrect->actions())
            if (action->text() == "example")
                action->trigger();
    }));
    // Guards front() and back() below, which are undefined on an empty vector.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "example");
    EXPECT_EQ(offered.back(), "&More...");
    EXPECT_EQ(Text(0), "An example here.");
    const int32_t pair = AutocorrectLangOptions(kEnglish).FindPairExact(u"exampel");
    ASSERT_GE(pair, 0);
    EXPECT_EQ(AutocorrectLangOptions(kEnglish).GetPair(pair).Value, u"example");
    // One step back.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Text(0), "An exampel here.");
}

TEST_F(SpellingMenuTest, MoreOpensAutoCorrectOnTheWord)
{
    OpenEnglish("An exampel here.");
    QString key;
    // Registered before the right click: triggering "More..." opens this dialog from within the
    // menu callback.
    OnModal<TAutocorrectOptionsForm>([&](TAutocorrectOptionsForm& options) {
        key = options.replaceEdit->text();
        // Called through QDialog, where reject is public whatever access the form gives its
        // override.
        static_cast<QDialog&>(options).reject();
    });
    ASSERT_TRUE(RightClickMenu(0, 5, [&](QMenu& menu) {
        QMenu* autocorrect = MenuHolding(menu, cmMisspeltMore);
        ASSERT_NE(autocorrect, nullptr);
        for (QAction* action : autocorrect->actions())
            if (action->data().toInt() == cmMisspeltMore)
                action->trigger();
    }));
    EXPECT_EQ(key, "exampel");
    EXPECT_EQ(Text(0), "An exampel here.");
}

TEST_F(SpellingMenuTest, TheLanguageSubmenuGivesTheWordAnotherLanguage)
{
    OpenEnglish("Le mot bonjour est exampel.");
    // German first, then French, so newest first puts French on top of the submenu.
    AddRecentLanguage(kGerman);
    AddRecentLanguage(kFrench);
    std::vector<QString> languages;
    std::vector<bool> checked;
    // Offset 20 lies in "exampel", which starts at 19; offset 3, checked later, lies in "mot" and
    // has to stay English.
    ASSERT_TRUE(RightClickMenu(0, 20, [&](QMenu& menu) {
        QMenu* language = MenuHolding(menu, cmLanguage);
        ASSERT_NE(language, nullptr);
        // The item carrying cmLanguage is the one that leads to the full chooser, not a language,
        // so it is left out of both lists.
        for (QAction* action : language->actions())
            if (!action->isSeparator() && action->data().toInt() != cmLanguage) {
                languages.push_back(action->text());
                checked.push_back(action->isChecked());
            }
        // Language items carry the negated identifier, here -1036, which keeps them apart from the
        // positive command ids in the same menu.
        for (QAction* action : language->actions())
            if (action->data().toInt() == -kFrench)
                action->trigger();
    }));
    // The recent languages newest first; the word's own is among them and checked.
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(languages[0], "French (France)");
    EXPECT_EQ(languages[1], "German (Germany)");
    const auto english = std::find(languages.begin(), languages.end(), "English (United States)");
    ASSERT_NE(english, languages.end());
    // The two vectors were filled together, so a caption's position also finds its check mark.
    EXPECT_TRUE(checked[size_t(english - languages.begin())]);
    EXPECT_FALSE(checked[0]);
    // The word alone is French now, as one "change language" step.
    EXPECT_EQ(GetCharAttr(*doc, 0, 20, csLanguage), kFrench);
    EXPECT_EQ(GetCharAttr(*doc, 0, 3, csLanguage), kEnglish);
    ASSERT_NE(OperationAtUndoIndex(*doc), nullptr);
    // The kind of the newest undo step shows that the change was recorded as a language change;
    // the single undo below takes it back.
    EXPECT_EQ(OperationAtUndoIndex(*doc)->Kind, okChangeLanguage);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(GetCharAttr(*doc, 0, 20, csLanguage), kEnglish);
}

TEST_F(SpellingMenuTest, ToolsLanguageSetsTheSelectionAndRemembersTheChoice)
{
    OpenEnglish("Guten Tag und hallo.");
    // Offsets 0 to 9 cover "Guten Tag" with the end excluded. The checks below read offset 2
    // inside it and offset 12 in "und" outside it.
    SetSelection(*doc, 0, 0, 0, 9, 0);
    OnModal<TChooseLangForm>([&](TChooseLangForm& chooser) {
        // The chooser opens on the language the selection already has.
        EXPECT_EQ(chooser.Selected(), kEnglish);
        for (int i = 0; i < chooser.LangLstBx().count(); ++i)
            if (chooser.LangLstBx().item(i)->data(Qt::UserRole).toInt() == kGerman) {
                chooser.LangLstBx().setCurrentRow(i);
                break;
            }
        // 1 is QDialog::Accepted, so this closes the chooser as OK would.
        static_cast<QDialog&>(chooser).done(1);
    });
    GetCommandManager()->Execute(cmLanguage);
    Settle();
    EXPECT_EQ(GetCharAttr(*doc, 0, 2, csLanguage), kGerman);
    EXPECT_EQ(GetCharAttr(*doc, 0, 12, csLanguage), kEnglish);
    EXPECT_EQ(RecentLanguages().front(), kGerman);

    // Next time German is among the recent languages above the line, and Cancel changes nothing.
    SetSelection(*doc, 0, 10, 0, 13, 0);
    bool germanAboveTheLine = false;
    OnModal<TChooseLangForm>([&](TChooseLangForm& chooser) {
        // The first RecentCount() rows are the recent languages; the search stops there because
        // German could also appear in the full list below.
        for (int i = 0; i < chooser.RecentCount(); ++i)
            germanAboveTheLine
                = germanAboveTheLine || chooser.LangLstBx().item(i)->data(Qt::UserRole).toInt() == kGerman;
        static_cast<QDialog&>(chooser).reject();
    });
    GetCommandManager()->Execute(cmLanguage);
    Settle();
    EXPECT_TRUE(germanAboveTheLine);
    EXPECT_EQ(GetCharAttr(*doc, 0, 11, csLanguage), kEnglish);
}

TEST_F(SpellingMenuTest, AddToDictionaryAsksTheCaseAndOffersEachDictionary)
{
    OpenEnglish("Zorblax met Quibbleton.");
    // The first word added makes "My Dictionary 1.tlx" (Yes to the offer); lower case was chosen.
    messages.defaultAnswer = { mrYes, false };
    OnModal<TAdjustWordCaseForm>([](TAdjustWordCaseForm& ask) {
        EXPECT_EQ(ask.windowTitle(), "Add Word To Dictionary");
        // The capitalised form, as the word stands in the text, is preselected. Choosing button 0
        // further down takes the lower-case form instead.
        EXPECT_TRUE(ask.RadBtn(1).isChecked());
        // What the lower-case entry would accept: the word in lower case, capitalised and in
        // capitals.
        EXPECT_EQ(ask.Pattern(0).text(), "zorblax\nZorblax\nZORBLAX");
        // The wrapped explanation and the patterns show whole, inside the dialog.
        for (const QLabel* label : ask.findChildren<QLabel*>()) {
            // A wrapped label's needed height depends on its width, so sizeHint is used only for
            // labels on one line.
            const int needed
                = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << label->text().toStdString();
            EXPECT_LE(label->geometry().bottom(), ask.height() - ask.DlgButtons().ReservedHeight())
                << label->text().toStdString();
        }
        ask.RadBtn(0).setChecked(true);
        static_cast<QDialog&>(ask).done(1);
    });
    // With no dictionary yet the command is a plain item that can be triggered directly; once
    // there are two it becomes a submenu, and SubmenuOf is needed below.
    ASSERT_TRUE(RightClickMenu(0, 2, [](QMenu& menu) {
        for (QAction* action : menu.actions())
            if (action->data().toInt() == cmAddToSpellcheckDictionary)
                action->trigger();
    }));
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(kEnglish);
    ASSERT_NE(checker, nullptr);
    ASSERT_EQ(checker->UserLexicons().size(), 1u);
    // Only the chosen form is stored, not the capitalised one that was clicked.
    EXPECT_EQ(checker->UserLexicons()[0]->Words(), std::vector<std::u16string> { u"zorblax" });

    // A second dictionary: Add now asks which, by name; Cancel in the case question adds nothing.
    std::string error;
    // The result is an index, so 0 and up means success; on failure the reason is printed from
    // `error`.
    ASSERT_GE(checker->AddLexiconFile(checker->NewUserLexiconName(), 2, error), 0) << error;
    std::vector<QString> names;
    OnModal<TAdjustWordCaseForm>([](TAdjustWordCaseForm& ask) { static_cast<QDialog&>(ask).reject(); });
    // Offset 15 lies in "Quibbleton", which starts at 12 and is still unknown to the dictionary.
    ASSERT_TRUE(RightClickMenu(0, 15, [&](QMenu& menu) {
        QMenu* add = SubmenuOf(menu, cmAddToSpellcheckDictionary);
        ASSERT_NE(add, nullptr);
        names = Captions(*add);
        // The last item is the second dictionary, the one found empty below because the case
        // question was cancelled.
        add->actions().back()->trigger();
    }));
    EXPECT_EQ(names, (std::vector<QString> { "My Dictionary 1", "My Dictionary 2" }));
    EXPECT_TRUE(checker->UserLexicons()[1]->Words().empty());
    EXPECT_TRUE(messages.shown.empty() || messages.shown.size() == 1) << "only the offer of a dictionary";
}

TEST_F(SpellingMenuTest, TheStatusBarsLanguageCellOffersTheRecentLanguages)
{
    OpenEnglish("Guten Tag und hallo.");
    AddRecentLanguage(kFrench);
    AddRecentLanguage(kGerman);
    SetSelection(*doc, 0, 0, 0, 9, 0);
    // Brings the bar up to date with the new selection before the cell's rectangle is read.
    main->UpdateBarsNow();
    TStatusBar& bar = main->StatusBar();
    const QRect cell = bar.CellRect(scLanguage);
    ASSERT_FALSE(cell.isEmpty());
    std::vector<QString> captions;
    // A timer of its own, as RightClickMenu aims at a character in the document view and this menu
    // belongs to the status bar.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &captions] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                captions.push_back(action->text());
        for (QAction* action : menu->actions())
            if (action->data().toInt() == -kGerman)
                action->trigger();
        // Closed by hand, since triggering the item leaves the menu open and its loop running.
        menu->close();
    });
    timer->start();
    // Takes the position twice, in the bar's coordinates and in screen coordinates; the cell must
    // not be empty, or its centre would point at nothing useful.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), bar.mapToGlobal(cell.center()));
    QApplication::sendEvent(&bar, &event);
    Settle();
    ASSERT_GE(captions.size(), 3u);
    // German was added last and so comes first. Only the end is compared, as these captions may
    // have something in front of the language name.
    EXPECT_TRUE(captions[0].endsWith("German (Germany)")) << captions[0].toStdString();
    EXPECT_TRUE(captions[1].endsWith("French (France)")) << captions[1].toStdString();
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Clear Language History"), captions.end());
    EXPECT_EQ(GetCharAttr(*doc, 0, 2, csLanguage), kGerman);
    EXPECT_EQ(GetCharAttr(*doc, 0, 12, csLanguage), kEnglish);
}

TEST_F(SpellingMenuTest, ThesaurusOfALanguageWithoutDataOffersItsDownloadOnce)
{
    // \lang1043 marks the text as Dutch, and the click at offset 2 falls inside "fiets".
    OpenText("Dutch.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\lang1043 fiets huis\\par}");
    Click(0, 2);
    messages.defaultAnswer = { mrNo, false };
    GetCommandManager()->Execute(cmThesaurus);
    Settle();
    // Declined: no thesaurus, no further message, the text as it was.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Dutch"), std::string::npos) << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("download"), std::string::npos) << messages.shown[0].text;
    EXPECT_EQ(Text(0), "fiets huis");
}

} // namespace
} // namespace vel::test
