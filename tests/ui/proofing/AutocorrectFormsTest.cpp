// The AutoCorrect windows in the program's main window: the options dialog from its command
// (every flag bound, pairs edited, Cancel putting lists and flags back), the smart space rules
// dialog, and the prompt that the AutoCorrect command asks through, answered with its buttons.
#include "ui/proofing/AutocorrectForms.h"
#include "app/DocWindowFixture.h"
#include "document/text/TextExtraction.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageIds.h"
#include "services/settings/ConfigMan.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace vel {
namespace {

class AutocorrectFormsTest : public test::DocWindowTest {
protected:
    // Works the first window of the type that becomes visible.
    template <class TForm> static void WhenShown(std::function<void(TForm&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm*>(w);
                if (!form || !form->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                work(*form);
                return;
            }
        });
        timer->start();
    }
    std::string Text(int32_t par)
    {
        const TPar* p = doc->ParAt(par);
        return Utf16ToUtf8(GetRangeTextInPar(*doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0));
    }
};

// Cancel after adding, deleting and restoring pairs and switching flags leaves everything as it was.
TEST_F(AutocorrectFormsTest, OptionsCancelRestoresListsAndFlags)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi\\deflang1033 Some text\\par}");
    TAutocorrectLangOptions& english = AutocorrectLangOptions(kLanguageEnglishUs);
    const std::vector<std::u16string> pairs = english.RplcTxt;
    const uint32_t flags = AutocorrectFlags();
    WhenShown<TAutocorrectOptionsForm>([](TAutocorrectOptionsForm& form) {
        EXPECT_TRUE(form.asYouType->isChecked());
        EXPECT_TRUE(form.replaceQuotes->isChecked());
        EXPECT_TRUE(form.quoteStyles[0]->isChecked());
        EXPECT_FALSE(form.moreOptions->isVisible());
        form.replaceEdit->setText(QStringLiteral("zzq"));
        form.withEdit->setText(QStringLiteral("sleep"));
        form.RefreshControls();
        ASSERT_TRUE(form.addButton->isEnabled());
        form.addButton->click();
        EXPECT_GE(form.options.FindPairExact(u"zzq"), 0);
        // A key holding a control character cannot be added.
        form.replaceEdit->setText(QStringLiteral("a\tb"));
        form.RefreshControls();
        EXPECT_FALSE(form.addButton->isEnabled());
        form.SelectPair(form.options.FindPairExact(u"teh"));
        form.deleteButton->click();
        EXPECT_EQ(form.options.FindPairExact(u"teh"), -1);
        form.fractions->setChecked(false);
        EXPECT_FALSE(AutocorrectFlags() & afFractions);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(cmAutoCorrectOptions);
    Settle();
    EXPECT_EQ(english.RplcTxt, pairs);
    EXPECT_EQ(AutocorrectFlags(), flags);
}

// OK keeps the edits; with user-added pairs shown first they are saved to a file first.
TEST_F(AutocorrectFormsTest, OptionsOkKeepsPairsAndSavesUserPairsFirst)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi\\deflang1033 Some text\\par}");
    const QString file = QString::fromStdString((temp / "pairs.txt").string());
    WhenShown<TAutocorrectOptionsForm>([file](TAutocorrectOptionsForm& form) {
        form.StartWithKey(u"zzq");
        EXPECT_TRUE(form.withEdit->hasFocus() || !form.isActiveWindow());
        form.withEdit->setText(QStringLiteral("sleep"));
        form.RefreshControls();
        form.Add();
        AutocorrectDisplay().UserFirst = true;
        form.model->Rebuild();
        EXPECT_TRUE(form.SaveToFile(file));
        form.ordinals->setChecked(false);
        form.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmAutoCorrectOptions);
    Settle();
    AutocorrectDisplay() = {};
    EXPECT_GE(AutocorrectLangOptions(kLanguageEnglishUs).FindPairExact(u"zzq"), 0);
    EXPECT_FALSE(AutocorrectFlags() & afOrdinals);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readLine().trimmed(), QByteArray("zzq\tsleep"));
}

// Taking "(" out of the characters that get a space before them puts it into SR; "!" (already
// there for English) is not listed.
TEST_F(AutocorrectFormsTest, RulesDialogWritesTheSpacingSets)
{
    TAutocorrectLangOptions& english = AutocorrectLangOptions(kLanguageEnglishUs);
    ASSERT_FALSE(english.SR.Contains(u'('));
    TAutocorrectRulesForm form(english, nullptr);
    EXPECT_TRUE(form.before->text().contains(QLatin1Char('(')));
    EXPECT_FALSE(form.before->text().contains(QLatin1Char('!')));
    EXPECT_FALSE(form.thin1->isVisible());
    form.before->setText(form.before->text().remove(QLatin1Char('(')));
    form.twoSpaces->setChecked(false);
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_TRUE(english.SR.Contains(u'('));
    EXPECT_TRUE(english.SR.Contains(u'!'));
    EXPECT_FALSE(english.Flags2 & acDoubleSpaceAfterSentence);
    EXPECT_TRUE(english.Flags2 & acReplaceQuotes);
}

TEST_F(AutocorrectFormsTest, LanguageFlagsDialogSetsTheBits)
{
    TLangSpecificFlagsForm form(QStringLiteral("AutoCorrect - Additional Options"),
        AutocorrectLangOptions(MakeLanguageId(plFrench, 1)).LanguageRuleTexts(), 0x7FFFFFFD, nullptr);
    ASSERT_EQ(form.list->count(), 3);
    EXPECT_EQ(form.list->item(1)->checkState(), Qt::Unchecked);
    form.list->item(1)->setCheckState(Qt::Checked);
    form.list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.Flags(), 0x7FFFFFFEu);
}

// The AutoCorrect command asks in its prompt; AutoCorrect All takes every change without asking
// again, and one Undo takes the pass back.
TEST_F(AutocorrectFormsTest, CommandAsksInThePrompt)
{
    OpenText("Text.rtf", "{\\rtf1\\ansi\\deflang1033 teh cat sat on teh mat\\par}");
    int asked = 0;
    WhenShown<TAutocorrectForm>([&asked](TAutocorrectForm& prompt) {
        ++asked;
        EXPECT_EQ(prompt.message->text(), QStringLiteral("Replace \"teh\" with \"the\""));
        EXPECT_TRUE(prompt.addException->isVisible());
        prompt.buttons[aaAutocorrectAll - 1]->click();
    });
    GetCommandManager()->Execute(cmAutoCorrect);
    Settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Text(0), "The cat sat on the mat");
    EXPECT_TRUE(main->isEnabled()) << "the main window takes input again";
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "AutoCorrect complete.\r3 change(s) made.");
    GetCommandManager()->Execute(cmUndo);
    EXPECT_EQ(Text(0), "teh cat sat on teh mat");
}

// While the prompt waits, the change blinks on the program's clock: at the seventh tick of 200 ms the
// text shows as it was, at the eighth the change again, and so on; an answer given while the change
// is out keeps the change, and one Undo still takes the pass back.
TEST_F(AutocorrectFormsTest, ThePromptBlinksTheChangeAndAnAnswerWhileItIsOutKeepsIt)
{
    test::TFakeClock clock;
    OpenText("Blink.rtf", "{\\rtf1\\ansi\\deflang1033 teh cat\\par}");
    std::vector<std::string> seen;
    WhenShown<TAutocorrectForm>([&](TAutocorrectForm& prompt) {
        auto after = [&](uint64_t ms, const char* expected) {
            clock.Advance(ms);
            EXPECT_TRUE(test::WaitUntil([&] { return Text(0) == expected; })) << Text(0) << " at " << ms;
            seen.push_back(Text(0));
        };
        seen.push_back(Text(0));
        after(1399, "the cat"); // tick 6
        after(1, "teh cat"); // tick 7
        after(200, "the cat"); // tick 8
        after(1200, "teh cat"); // tick 14
        prompt.buttons[aaAutocorrectAll - 1]->click();
    });
    GetCommandManager()->Execute(cmAutoCorrect);
    Settle();
    EXPECT_EQ(seen, (std::vector<std::string> { "the cat", "the cat", "teh cat", "the cat", "teh cat" }));
    EXPECT_EQ(Text(0), "The cat");
    GetCommandManager()->Execute(cmUndo);
    EXPECT_EQ(Text(0), "teh cat");
}

// Escape pressed in the document window stops the pass, whether the prompt is up or the pass is
// still going through a long text with nothing to ask about: nothing more is changed or asked, no
// summary is shown, and the window, its view and its Escape key are as before.
TEST_F(AutocorrectFormsTest, EscapeInTheDocumentWindowStopsThePass)
{
    // The view's flag for spaces and paragraph marks, which the pass shows while it runs.
    constexpr int32_t kSymbolsShown = 0x40;
    std::string longText = "{\\rtf1\\ansi\\deflang1033 ";
    for (int i = 0; i < 2000; ++i)
        longText += "The cat sat on the mat.\\par ";
    longText += "}";
    const struct {
        const char* what;
        std::string rtf;
        bool whileAsked;
    } cases[] = {
        { "while the prompt asks", "{\\rtf1\\ansi\\deflang1033 teh cat sat on teh mat\\par}", true },
        { "before anything is asked", longText, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenText(std::string(c.whileAsked ? "Asked" : "Long") + ".rtf", c.rtf);
        const int32_t last = doc->ParCount() - 1;
        const std::string before = Text(last);
        const bool symbolsShown = GetConfigMan().View().flags & kSymbolsShown;
        const size_t shown = messages.shown.size();
        QWidget* typing = &form->View();
        int asked = 0;
        auto pressEscape = [typing] { QTest::keyClick(typing, Qt::Key_Escape); };
        if (c.whileAsked)
            WhenShown<TAutocorrectForm>([&asked, pressEscape](TAutocorrectForm&) {
                ++asked;
                pressEscape();
            });
        else
            QTimer::singleShot(0, main, pressEscape);
        GetCommandManager()->Execute(cmAutoCorrect);
        Settle();
        EXPECT_EQ(asked, c.whileAsked ? 1 : 0);
        EXPECT_EQ(Text(last), before);
        EXPECT_EQ(messages.shown.size(), shown) << messages.shown.back().text;
        EXPECT_TRUE(main->isEnabled());
        EXPECT_EQ(bool(GetConfigMan().View().flags & kSymbolsShown), symbolsShown);
        const THotKeyFilter* filter = main->findChild<THotKeyFilter*>();
        ASSERT_TRUE(filter);
        EXPECT_FALSE(filter->onEscapeHotKey) << "Escape is no longer watched after the pass";
    }
}

// The prompt's message reads as a sentence: a short one on one line, a long one wrapped at a width
// of its own with several words to a line, the prompt no wider than a screen.
TEST_F(AutocorrectFormsTest, ThePromptsMessageRunsOnAsASentence)
{
    const std::u16string longValue = u"the quick brown fox jumps over the lazy dog while the cat sleeps "
                                     u"soundly on the warm mat beside the open kitchen door";
    AutocorrectLangOptions(kLanguageEnglishUs).SetPair(u"qbf", longValue);
    OpenText("Message.rtf", "{\\rtf1\\ansi\\deflang1033 teh cat and qbf\\par}");
    struct TShown {
        QString text;
        int lines = 0;
        int width = 0;
        int widest = 0; // of the message's words
        int promptWidth = 0;
    };
    std::vector<TShown> shown;
    auto look = [&shown](TAutocorrectForm& prompt) {
        QLabel& label = *prompt.message;
        const QFontMetrics metrics(label.font());
        // The lines the label breaks its text into at the width it was given.
        const QRect wrapped = metrics.boundingRect(
            QRect(0, 0, label.contentsRect().width(), 100000), Qt::TextWordWrap, label.text());
        TShown s { label.text(), wrapped.height() / metrics.lineSpacing(), label.width(), 0, prompt.width() };
        for (const QString& word : label.text().split(QLatin1Char(' ')))
            s.widest = std::max(s.widest, metrics.horizontalAdvance(word));
        shown.push_back(s);
        prompt.buttons[aaAccept - 1]->click();
    };
    auto* timer = new QTimer(main);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&look] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* prompt = qobject_cast<TAutocorrectForm*>(w);
                prompt && prompt->isVisible() && prompt->buttons[0]->isEnabled())
                look(*prompt);
    });
    timer->start();
    GetCommandManager()->Execute(cmAutoCorrect);
    timer->stop();
    Settle();
    TAutocorrectLangOptions& english = AutocorrectLangOptions(kLanguageEnglishUs);
    english.DeletePair(english.FindPairExact(u"qbf"));
    ASSERT_GE(shown.size(), 2u);
    const TShown& short_ = shown[0];
    EXPECT_EQ(short_.text, QStringLiteral("Replace \"teh\" with \"the\""));
    EXPECT_EQ(short_.lines, 1) << "a short message on one line";
    const TShown* long_ = nullptr;
    for (const TShown& s : shown)
        if (s.text.contains(QStringLiteral("kitchen")))
            long_ = &s;
    ASSERT_NE(long_, nullptr);
    const int words = int(long_->text.split(QLatin1Char(' ')).size());
    EXPECT_GT(long_->lines, 1) << "a long message wraps";
    EXPECT_LT(long_->lines * 4, words) << "several words to a line, not one";
    EXPECT_GT(long_->width, 8 * long_->widest) << "a sentence's width";
    EXPECT_LE(long_->promptWidth, 900);
}

} // namespace
} // namespace vel
