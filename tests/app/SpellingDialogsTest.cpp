// The spelling dialog, the thesaurus, the Spellcheck options page and the word-list editor, each from
// its command or key in the program's main window on a document opened from a file: the dialogs
// show what they should, their buttons act on the document, and Cancel or Close changes nothing.
#include "app/DocWindowFixture.h"
#include "commands/controls/HyperText.h"
#include "editing/undo/UndoStack.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/proofing/ProofingCommandUi.h"
#include "ui/proofing/SpellcheckEditForm.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/proofing/ThesForm.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/StringListForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>

#include <type_traits>

namespace vel {
namespace {

// Works modal dialogs from inside their own event loops. A test first queues handlers with
// WhenShown, then sends the key or command that opens the dialog; that call blocks while a polling
// timer hands the visible dialog to the handlers, and one of them has to close it. Once the call
// returns, the test checks what is left behind: document text, undo state, settings, files on disk
// and the recorded messages. The spellcheck manager is shared by the whole process, so the fixture
// clears it on both sides of a test, and no dictionaries or ignored words pass from one test to
// the next.
class SpellingDialogsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetSpellcheckManager(nullptr);
    }
    void TearDown() override
    {
        // Cleared before the base class takes its window and document down, the reverse of the
        // order in SetUp.
        SetSpellcheckManager(nullptr);
        DocWindowTest::TearDown();
    }

    // Works each modal dialog of type T in turn as it shows, one handler per showing.
    template <typename T> void WhenShown(std::deque<std::function<void(T&)>> handlers)
    {
        // On the heap and without a parent, because it has to go on ticking after this function
        // returns; it deletes itself once the last handler has run.
        auto* timer = new QTimer;
        timer->setInterval(20);
        // Shared ownership keeps the queue alive inside the timer's lambda, which outlives this
        // call.
        auto queue = std::make_shared<std::deque<std::function<void(T&)>>>(std::move(handlers));
        auto last = std::make_shared<QWidget*>(nullptr);
        // One tick runs at most one handler. A dialog that stays open after its handler gets the
        // next one on a later tick, so a queue can also step through the successive findings of a
        // single dialog.
        QObject::connect(timer, &QTimer::timeout, [timer, queue, last] {
            // The cast gives null for a modal widget of another type, so a different dialog on top
            // makes the timer wait instead of using up a handler.
            auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible() || queue->empty())
                return;
            // The spelling dialog is worked once it shows its suggestions, as a user would.
            if constexpr (std::is_same_v<T, TSpellcheckForm>)
                if (form->SuggestionsPending())
                    return;
            // Copied and removed before it is called, so an entry runs once and the check below
            // counts only the handlers still to come.
            auto handler = queue->front();
            queue->pop_front();
            handler(*form);
            if (queue->empty()) {
                timer->stop();
                // Deferred deletion, as the timer is still emitting the signal that runs this
                // lambda.
                timer->deleteLater();
            }
        });
        timer->start();
    }
    void OpenEnglish(const std::string& text)
    {
        // \lang1033 marks the text as US English, which selects the dictionary and thesaurus. The
        // text goes into the RTF unescaped, so a brace or backslash in it would be read as RTF
        // syntax.
        OpenText("Spell.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\lang1033 " + text + "\\par}");
    }
    void Run(int id)
    {
        // Does not return until a modal dialog opened by the command is closed, so WhenShown has
        // to come before Run.
        GetCommandManager()->Execute(id);
        Settle();
    }
};

TEST_F(SpellingDialogsTest, F7ShowsTheFindingsAndItsButtonsWork)
{
    // Four unknown words but three findings: Change All settles both occurrences of "teh" in the
    // first, which is why three handlers are queued.
    OpenEnglish("teh Zorblax teh Xqzvbnmklw.");
    WhenShown<TSpellcheckForm>({
        [](TSpellcheckForm& form) {
            EXPECT_EQ(form.windowTitle(), "Spellcheck - English (United States)");
            EXPECT_EQ(form.MisspeltWordLbl().text(), "&Missing from the dictionary:");
            EXPECT_EQ(form.MisspeltWordEdt().text(), "teh");
            EXPECT_TRUE(form.MisspeltWordEdt().isReadOnly());
            EXPECT_EQ(form.RplcWithEdt().text(), "the");
            EXPECT_TRUE(form.SuggestLstBx().isEnabled());
            EXPECT_EQ(form.Button(sdbChangeAll).toolTip(),
                "Replace all document occurrences of \"teh\" with \"the\"");
            EXPECT_EQ(form.Button(sdbIgnore).toolTip(), "Ignore current document occurrence of \"teh\"");
            // The replacement is one of the suggestions: nothing new to add.
            EXPECT_FALSE(form.Button(sdbAddReplacement).isEnabled());
            form.RplcWithEdt().setText("thee");
            EXPECT_TRUE(form.Button(sdbAddReplacement).isEnabled());
            // Put back because Change All below uses this field; with "thee" left in it, both
            // occurrences would become "thee".
            form.RplcWithEdt().setText("the");
            // No user dictionary yet.
            EXPECT_FALSE(form.LexCmbBx().isEnabled());
            EXPECT_FALSE(form.Button(sdbEdit).isEnabled());
            form.Button(sdbChangeAll).click();
        },
        [](TSpellcheckForm& form) {
            // The second "teh" is not reported again, so the next finding is the name after the
            // first one.
            EXPECT_EQ(form.MisspeltWordEdt().text(), "Zorblax");
            form.Button(sdbIgnoreAll).click();
        },
        [](TSpellcheckForm& form) {
            EXPECT_EQ(form.MisspeltWordEdt().text(), "Xqzvbnmklw");
            // Nothing to suggest: the grey, disabled "(no suggestions)".
            EXPECT_FALSE(form.SuggestLstBx().isEnabled());
            ASSERT_EQ(form.SuggestLstBx().count(), 1);
            EXPECT_EQ(form.SuggestLstBx().item(0)->text(), "(no suggestions)");
            EXPECT_EQ(form.RplcWithEdt().text(), "");
            // Closing here leaves the last word as it is but keeps the replacements already made.
            form.Button(sdbClose).click();
        },
    });
    Key(Qt::Key_F7);
    Settle();
    EXPECT_EQ(Text(0), "the Zorblax the Xqzvbnmklw.");
    // Closed: no summary.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SpellingDialogsTest, CloseAtOnceChangesNothing)
{
    OpenEnglish("Wrng text.");
    WhenShown<TSpellcheckForm>({ [](TSpellcheckForm& form) { form.Button(sdbClose).click(); } });
    Run(cmSpellcheck);
    EXPECT_EQ(Text(0), "Wrng text.");
    // Placing the dialog above the status bar adds no empty strip to the main window.
    EXPECT_EQ(main->findChild<QStatusBar*>(), nullptr);
    // Not even an empty undo step may be left by opening and closing the dialog.
    EXPECT_FALSE(CanUndo(*doc));
}

TEST_F(SpellingDialogsTest, ShiftF7FollowsSynonymsAndInsertsOneUndoableWord)
{
    OpenEnglish("A happy day.");
    // Offset 4 is the first "p" of "happy", which covers offsets 2 to 6, so the lookup starts from
    // that word without a selection.
    Click(0, 4);
    WhenShown<TThesForm>({ [](TThesForm& form) {
        EXPECT_EQ(form.windowTitle(), "Thesaurus - English (United States)");
        EXPECT_EQ(form.LookupEdt().text(), "happy");
        // Insert is off on opening, while the entry still holds the document's own word; it is
        // expected on further down, once "glad" has been typed.
        EXPECT_FALSE(form.DlgButtons().Button(dbkOK)->isEnabled());
        EXPECT_EQ(form.DlgButtons().Button(dbkOK)->text(), "Insert");
        const std::u16string text = form.DefinitionsText();
        EXPECT_NE(text.find(u"(adj)"), std::u16string::npos);
        // A synonym that is a headword is a link to it.
        const THyperBoxHLink* first = nullptr;
        for (const THyperBoxHLink& link : form.Definitions().Links())
            if (link.id == 0 && !first)
                first = &link;
        ASSERT_NE(first, nullptr);
        // Copied out before the link is followed, since that shows another word's definitions and
        // may replace the list `first` points into.
        const int32_t target = first->param;
        form.FollowLink(0, target);
        EXPECT_NE(form.LookupEdt().text(), "happy");
        EXPECT_EQ(form.History().size(), 1u);
        // Position 0 means the new definitions open with the bold mark directly followed by a link
        // mark.
        EXPECT_EQ(form.DefinitionsText().find(std::u16string(1, hb::kBold) + hb::kLink), 0u);
        // Back, then forward again by the list.
        form.FollowLink(1, 0);
        EXPECT_EQ(form.LookupEdt().text(), "happy");
        EXPECT_TRUE(form.History().empty());
        EXPECT_TRUE(form.LookupBx().isEnabled());
        // Typing starts over.
        form.LookupEdt().setFocus();
        // Key clicks go through the edit's real typing path, which setText does not. They land
        // after the existing text, hence "happyzzzq"; the field is emptied further down so that
        // "glad" stands alone.
        QTest::keyClicks(&form.LookupEdt(), "zzzq");
        EXPECT_EQ(form.LookupWord(), u"happyzzzq");
        EXPECT_EQ(form.DefinitionsText(), u"No definitions for \"happyzzzq\".");
        form.LookupEdt().setText("");
        QTest::keyClicks(&form.LookupEdt(), "glad");
        EXPECT_TRUE(form.DlgButtons().Button(dbkOK)->isEnabled());
        form.DlgButtons().Button(dbkOK)->click();
    } });
    Key(Qt::Key_F7, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Text(0), "A glad day.");
    // A single undo has to bring back the whole word, so the replacement must be recorded as one
    // step.
    Run(cmUndo);
    EXPECT_EQ(Text(0), "A happy day.");

    // The same dialog by command this time, with a word that could be inserted, so that only
    // Cancel keeps it out of the text.
    WhenShown<TThesForm>({ [](TThesForm& form) {
        form.LookupEdt().setText("");
        QTest::keyClicks(&form.LookupEdt(), "glad");
        form.DlgButtons().Button(dbkCancel)->click();
    } });
    Run(cmThesaurus);
    EXPECT_EQ(Text(0), "A happy day.");
}

TEST_F(SpellingDialogsTest, OptionsPageSetsTheSpellingBitsAndCancelKeepsThem)
{
    OpenEnglish("Text.");
    const int32_t before = GetConfigMan().General().scFlags;
    // "More Options..." opens the Options dialog on its Spellcheck page.
    WhenShown<TOptionsForm6>({ [](TOptionsForm6& form) {
        EXPECT_EQ(form.Page(), opSpellcheck);
        TSpellOptionsPage& page = form.SpellPage();
        // Box 7 stands for the scDoubledWords bit, as the mask check at the end of the test shows.
        EXPECT_TRUE(page.Box(7).isChecked());
        page.Box(7).setChecked(false);
        page.Box(0).setChecked(false);
        // Box 1 depends on box 0 and is disabled as soon as that one is cleared.
        EXPECT_FALSE(page.Box(1).isEnabled());
        form.DlgButtons().Button(dbkCancel)->click();
    } });
    Run(cmSpellingMoreOptions);
    EXPECT_EQ(GetConfigMan().General().scFlags, before);
    WhenShown<TOptionsForm6>({ [](TOptionsForm6& form) {
        form.SpellPage().Box(7).setChecked(false);
        form.DlgButtons().Button(dbkOK)->click();
    } });
    Run(cmSpellingMoreOptions);
    // Compared as a whole value, so any other bit changed by OK would fail as well. The manager is
    // checked next because it has to take the new flags at once, not only the stored settings.
    EXPECT_EQ(GetConfigMan().General().scFlags, before & ~int32_t(scDoubledWords));
    EXPECT_EQ(SpellcheckManager().Options() & scDoubledWords, 0u);
}

// Spellcheckers & Dictionaries: a new user dictionary, a refused one from outside the spelling
// folder, a removal; Cancel puts the folder back as it was, OK keeps the changes.
TEST_F(SpellingDialogsTest, DictionariesDialogCancelRestoresTheFolder)
{
    OpenEnglish("Text.");
    const std::filesystem::path folder = SpellcheckManager().SpellingFolder();
    // Maps file name to content, so two snapshots compare equal whatever order the directory is
    // read in, and a changed byte shows as well as a missing file.
    auto snapshot = [&folder] {
        std::map<std::string, std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            std::string bytes;
            ReadFileBytes(e.path(), bytes, ec);
            out[e.path().filename().string()] = bytes;
        }
        return out;
    };
    const auto before = snapshot();
    const std::string outside = (temp / "outside.tlx").string();
    // Shared by both showings, so the Cancel and OK runs make the same edits and differ only in
    // the button that ends them.
    auto work = [&folder, outside](TSpellcheckEditForm& form) {
        EXPECT_EQ(form.windowTitle(), "Spellcheckers & Dictionaries");
        EXPECT_GT(form.SystemLstBx().count(), 0);
        EXPECT_FALSE(form.MainLexLstBx().isEnabled());
        for (int i = 0; i < form.SystemLstBx().count(); ++i)
            if (form.SystemLstBx().item(i)->text() == "English (United States)")
                form.SystemLstBx().setCurrentRow(i);
        EXPECT_TRUE(form.NewUsrLexBtn().isEnabled());
        // One click on New uses both answers: the outside path is refused with a message, the
        // chooser is asked again, and the second path is accepted.
        std::deque<QString> answers { QString::fromStdString(outside),
            QString::fromStdString((folder / "Words.tlx").string()) };
        form.chooseFile = [&answers](bool, const QString&) {
            // An empty name once the answers run out, so a further question does not read the
            // front of an empty deque.
            const QString next = answers.empty() ? QString() : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return next;
        };
        form.NewUsrLexBtn().click();
        EXPECT_EQ(form.UsrLexLstBx().count(), 1);
        // The file is created at once, before OK, which is why Cancel has something to leave
        // behind.
        EXPECT_TRUE(std::filesystem::exists(folder / "Words.tlx"));
        EXPECT_FALSE(std::filesystem::exists(outside));
        EXPECT_TRUE(form.RmvUsrLexBtn().isEnabled());
    };
    WhenShown<TSpellcheckEditForm>({ [&work](TSpellcheckEditForm& form) {
        work(form);
        form.DlgButtons().Button(dbkCancel)->click();
    } });
    messages.script = { { mrOk, false } };
    EXPECT_FALSE(ShowSpellcheckersDialog(main));
    ASSERT_FALSE(messages.shown.empty());
    // rfind from position 0 is a starts-with test; the folder named after this text differs
    // between machines.
    EXPECT_EQ(messages.shown[0].text.rfind("Spellchecker files should be stored under this folder:", 0), 0u);
    auto after = snapshot();
    // A new file stays (nothing names it any more); every file that was there is as it was.
    after.erase("Words.tlx");
    EXPECT_EQ(after, before);

    WhenShown<TSpellcheckEditForm>({ [&work](TSpellcheckEditForm& form) {
        work(form);
        form.DlgButtons().Button(dbkOK)->click();
    } });
    // The cancelled run left this file on disk; it is removed so the second run creates it afresh.
    std::filesystem::remove(folder / "Words.tlx");
    EXPECT_TRUE(ShowSpellcheckersDialog(main));
    ASSERT_NE(SpellcheckManager().FindSpellchecker(1033), nullptr);
    // OK reaches the live manager: English now has the accepted dictionary and not the refused
    // one.
    ASSERT_EQ(SpellcheckManager().FindSpellchecker(1033)->UserLexicons().size(), 1u);
}

TEST_F(SpellingDialogsTest, WordListEditorAddsDeletesAndAsksAboutAnUnaddedText)
{
    // Handed over out of order so that the sorting on opening can be seen.
    QStringList list { "beta", "Alpha" };
    TStringListEditorOptions options;
    options.title = "Words";
    options.label = "&Word:";
    // Applies to typed entries, where it keeps Add disabled, and to loaded lines, where it drops
    // "a c".
    options.addCheck = [](const QString& s) { return !s.contains(' '); };
    WhenShown<TStrLstEditForm>({ [](TStrLstEditForm& form) {
        EXPECT_EQ(form.Items(), (QStringList { "Alpha", "beta" }));
        // An entry already in the list can be deleted but not added a second time.
        form.Entry()->setText("beta");
        EXPECT_FALSE(form.AddButton().isEnabled());
        EXPECT_TRUE(form.DeleteButton().isEnabled());
        form.DeleteButton().click();
        form.Entry()->setText("two words");
        EXPECT_FALSE(form.AddButton().isEnabled());
        form.Entry()->setText("gamma");
        form.AddButton().click();
        EXPECT_EQ(form.Items(), (QStringList { "Alpha", "gamma" }));
        // Loading replaces the list: of five lines the second "b", the empty one and the refused
        // "a c" go, and the rest is sorted to "a", "b".
        form.LoadLines({ "b", "b", "", "a c", "a" });
        EXPECT_EQ(form.Items(), (QStringList { "a", "b" }));
        form.Entry()->setText("delta");
        // OK with "delta" typed but not added asks first (message 35); No keeps the editor open.
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        form.DlgButtons().Button(dbkOK)->click();
    } });
    // Answers are used in order: No for the first OK, which keeps the form open, then Yes for the
    // second, which closes it and drops "delta".
    messages.script = { { mrNo, false }, { mrYes, false } };
    EXPECT_TRUE(EditStringList(list, options, main));
    EXPECT_EQ(list, (QStringList { "a", "b" }));
    ASSERT_GE(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "Are you sure that you want close this dialog without adding \"delta\" to the list?");

    WhenShown<TStrLstEditForm>({ [](TStrLstEditForm& form) {
        form.DeleteAllButton().click();
        form.DlgButtons().Button(dbkCancel)->click();
    } });
    messages.script = { { mrYes, false } };
    // The caller's list changes only on OK, so emptying it in the form and cancelling leaves "a"
    // and "b".
    EXPECT_FALSE(EditStringList(list, options, main));
    EXPECT_EQ(list, (QStringList { "a", "b" }));
}

} // namespace
} // namespace vel
