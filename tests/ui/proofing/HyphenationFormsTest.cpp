// The hyphenation windows in the program's main window: the options dialog from the Hyphenation
// command (options applied, "No limit", Cancel undoing exception edits, Manual... asking to switch
// automatic hyphenation off), the exceptions editor, and manual hyphenation from the command to
// the optional hyphen in the document.
#include "ui/proofing/HyphenationForms.h"

#include "app/DocWindowFixture.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/ParContent.h"
#include "proofing/hyphenation/HyphManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace vel {
namespace {

// The text area is only 4240 twips wide (12240 less two margins of 4000), so these long justified
// words give the line ends something to hyphenate. Language 1033 is the one whose exceptions the
// tests edit and clear.
const char* kRtf = R"({\rtf1\ansi\deff0\deflang1033{\fonttbl{\f0\froman Liberation Serif;}}
\paperw12240\margl4000\margr4000
\pard\plain\qj\f0\fs24\lang1033 Internationalization responsibilities notwithstanding, extraordinary
characterization of communication infrastructure demonstrates considerable administrative
accountability throughout representative organizations everywhere.\par
})";

// A dialog opened by a command holds up the test until it is closed, so each test hands its dialog
// steps to WhenShown first, then executes the command, and checks the document once Execute has
// returned.
class HyphenationFormsTest : public test::DocWindowTest {
protected:
    // Works the first window of the type that becomes visible.
    template <class TForm> static void WhenShown(std::function<void(TForm&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        // The lambda holds its own copy of work, because WhenShown returns long before the timer
        // first fires.
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm*>(w);
                if (!form || !form->isVisible())
                    continue;
                // The timer must stop before work runs: work may open another dialog with its own
                // event loop, where a live timer would find the same form still visible and start
                // the steps again.
                timer->stop();
                // A plain delete would destroy the timer, and with it the running lambda, inside
                // its own signal. The deferred delete waits until control is back in the event
                // loop that delivered this timeout, even if work runs nested loops.
                timer->deleteLater();
                work(*form);
                // The search ends here because work may have closed or destroyed windows that the
                // copied widget list still points to.
                return;
            }
        });
        timer->start();
    }
    void TearDown() override
    {
        // The exceptions live in the language data reached through HyphManager(), not in the
        // document, so they would otherwise carry over into the next test.
        HyphManager().GetLangData(1033).SetExceptionForms({});
        test::DocWindowTest::TearDown();
    }
};

TEST_F(HyphenationFormsTest, OptionsFromTheCommandReachTheDocument)
{
    OpenText("Hyph.rtf", kRtf);
    ASSERT_EQ(doc->AutoHyphenation, 0);
    WhenShown<THyphOptForm>([](THyphOptForm& form) {
        EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Hyphenation: English")));
        EXPECT_EQ(form.HyphLimitEdt->text(), QStringLiteral("No limit"));
        form.AutoBx->setChecked(true);
        form.CapsBx->setChecked(false);
        // Typing "0" reads as "No limit"; a number stays.
        form.HyphLimitEdt->clear();
        // Key clicks go through the field's handling of typed input, which a plain setText need
        // not trigger.
        QTest::keyClicks(form.HyphLimitEdt, "3");
        EXPECT_EQ(form.HyphLimitEdt->text(), QStringLiteral("3"));
        form.HyphLimitEdt->clear();
        QTest::keyClicks(form.HyphLimitEdt, "0");
        EXPECT_EQ(form.HyphLimitEdt->text(), QStringLiteral("No limit"));
        // The words are accepted in any mix of case: the limit read from them is 0, checked after
        // the command.
        form.HyphLimitEdt->setText(QStringLiteral("no LIMIT"));
        form.HyphZoneEdt->SetValue(TwipsToUnits(720));
        form.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmHyphenation);
    EXPECT_EQ(doc->AutoHyphenation, 1);
    EXPECT_EQ(doc->HyphenateCapitals, 0);
    EXPECT_EQ(doc->ConsecutiveHyphenLimit, 0);
    // The zone went through the user's unit and back, so a rounding difference of up to 2 twips is
    // accepted.
    EXPECT_NEAR(doc->HyphenationZone, 720, 2);
    // Toggle Automatic Hyphenation turns it back off.
    GetCommandManager()->Execute(cmToggleAutomaticHyphenation);
    EXPECT_EQ(doc->AutoHyphenation, 0);
}

TEST_F(HyphenationFormsTest, OkAloneKeepsTheZoneToTheTwip)
{
    // 360 twips show as a rounded length in the user's unit; reading that back must not move them.
    OpenText("Hyph.rtf", kRtf);
    // The unit is a program-wide setting, so it is saved here and put back before the result is
    // checked.
    const TMeasureUnit unit = CurrentMeasureUnit();
    SetCurrentMeasureUnit(TMeasureUnit::Centimeter); // 0.64 cm would read back as 363 twips
    WhenShown<THyphOptForm>([](THyphOptForm& form) { form.DlgButtons().Button(dbkOK)->click(); });
    GetCommandManager()->Execute(cmHyphenation);
    SetCurrentMeasureUnit(unit);
    // 360 twips are 0.635 cm, shown as 0.64, which is 362.8 twips. Exact equality therefore shows
    // that an unedited field leaves the stored value alone.
    EXPECT_EQ(doc->HyphenationZone, 360);
}

TEST_F(HyphenationFormsTest, InvalidZoneKeepsTheDialogOpen)
{
    OpenText("Hyph.rtf", kRtf);
    WhenShown<THyphOptForm>([](THyphOptForm& form) {
        // 99 inches are 142560 twips, far more than the page width of 12240.
        form.HyphZoneEdt->setText(QStringLiteral("99 in"));
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        // The refused OK left the dialog running, so Cancel has to end it or Execute would not
        // return.
        form.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(cmHyphenation);
    EXPECT_FALSE(messages.shown.empty());
    EXPECT_EQ(doc->AutoHyphenation, 0);
}

TEST_F(HyphenationFormsTest, CancelUndoesExceptionEdits)
{
    OpenText("Hyph.rtf", kRtf);
    WhenShown<THyphOptForm>([](THyphOptForm& options) {
        WhenShown<TCustomizeHyphForm>([](TCustomizeHyphForm& form) {
            // One input covers four clean-ups: outer spaces are trimmed, the soft hyphen becomes a
            // plain one, the double hyphen shrinks to one, and the trailing hyphen is dropped.
            form.PatternEdt->setText(QStringLiteral(" com\u00ADbi--na-tion- "));
            EXPECT_EQ(form.AddBtn->text(), QStringLiteral("&Add"));
            form.AddBtn->click();
            ASSERT_EQ(form.PatternLstBx->count(), 1);
            EXPECT_EQ(form.PatternLstBx->item(0)->text(), QStringLiteral("com-bi-na-tion"));
            // Another form of the same word replaces the row.
            form.PatternEdt->setText(QStringLiteral("combi-nation"));
            // Patterns count as the same word when they match without their hyphens: both forms
            // here read "combination".
            EXPECT_EQ(form.AddBtn->text(), QStringLiteral("&Replace"));
            form.AddBtn->click();
            ASSERT_EQ(form.PatternLstBx->count(), 1);
            EXPECT_EQ(form.PatternLstBx->item(0)->text(), QStringLiteral("combi-nation"));
            form.PatternEdt->setText(QStringLiteral("ta-ble"));
            form.AddBtn->click();
            EXPECT_FALSE(form.AddBtn->isEnabled());
            form.DlgButtons().Button(dbkOK)->click();
        });
        options.CustomizeBtn->click();
        // The editor's OK has already changed the shared data while the options dialog is still
        // open, which is why Cancel there has something to undo. Point 2 is the break after "ta",
        // and the lookup ignores case.
        EXPECT_EQ(
            HyphManager().GetLangData(1033).GetHyphenationPoints(u"TABLE"), (std::vector<int32_t> { 2 }));
        options.DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(cmHyphenation);
    EXPECT_TRUE(HyphManager().GetLangData(1033).ExceptionWords.empty());
}

TEST_F(HyphenationFormsTest, ClosingTheEditorWithAPatternNotAddedAsks)
{
    // A local data object keeps this test away from the shared exceptions.
    TLangHyphData data(1033);
    TCustomizeHyphForm form(data, u"draught", nullptr);
    EXPECT_TRUE(form.AddBtn->isEnabled());
    // The scripted No answers the question about the pending pattern, so the editor stays open and
    // its modal result remains 0.
    messages.script.push_back({ mrNo, false });
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.ModalResult(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("\"draught\""), std::string::npos);
    // Delete selects the row now at its place.
    form.AddBtn->click();
    form.PatternEdt->setText(QStringLiteral("ab-le"));
    form.AddBtn->click();
    // Row 0 is "ab-le" although it was added last, since the list is kept in order; deleting it
    // leaves "draught", which moves into row 0 and into the edit field.
    form.PatternLstBx->setCurrentRow(0);
    form.DelBtn->click();
    ASSERT_EQ(form.PatternLstBx->count(), 1);
    EXPECT_EQ(form.PatternEdt->text(), QStringLiteral("draught"));
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(data.ExceptionForms, (std::vector<std::u16string> { u"draught" }));
}

TEST_F(HyphenationFormsTest, ManualBoxClampsClicksIntoTheAllowedRange)
{
    TManualHyphQuestion q;
    q.Word = u"communication";
    q.Language = 1033;
    // Each point counts the letters before a break: com-mu-ni-ca-tion gives 3, 5, 7 and 9 of 13
    // letters.
    q.Points = { 3, 5, 7, 9 };
    q.LeftZone = 1;
    q.RightZone = 5; // points up to 8 fit
    TManualHyphForm form(q, nullptr);
    form.show();
    // The right zone allows gaps up to 13 - 5 = 8, so the box starts at 7, the last point that
    // fits, and not at 9.
    EXPECT_EQ(form.Box->Chosen(), 7);
    EXPECT_TRUE(form.HyphenateBtn->isEnabled());
    EXPECT_TRUE(form.HintLbl->isVisible());
    // A click in the grey zone at the start picks the nearest allowed gap.
    QTest::mouseClick(form.Box, Qt::LeftButton, {}, QPoint(2, form.Box->height() / 2));
    // Gap 2 is no hyphenation point: a click may choose any gap from LeftZone + 1 to 8.
    EXPECT_EQ(form.Box->Chosen(), 2);
    QTest::mouseClick(form.Box, Qt::LeftButton, {}, QPoint(form.Box->width() - 2, form.Box->height() / 2));
    EXPECT_EQ(form.Box->Chosen(), 8);
    QTest::mouseClick(form.Box, Qt::LeftButton, {}, QPoint(form.Box->GapX(5) + 1, form.Box->height() / 2));
    EXPECT_EQ(form.Box->Chosen(), 5);
    const QImage image = form.Box->grab().toImage();
    // The grey zone on the right, the white middle.
    EXPECT_EQ(image.pixelColor(form.Box->width() - 4, 4), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(form.Box->GapX(4) + 2, 4), QColor(Qt::white));
}

TEST_F(HyphenationFormsTest, ManualFromTheCommandTypesTheOptionalHyphen)
{
    OpenText("Hyph.rtf", kRtf);
    doc->AutoHyphenation = 1;
    messages.script.push_back({ mrYes, false }); // switch automatic hyphenation off
    int32_t chosen = -1;
    WhenShown<THyphOptForm>([&](THyphOptForm& form) {
        EXPECT_TRUE(form.AutoBx->isChecked());
        WhenShown<TManualHyphForm>([&](TManualHyphForm& manual) {
            chosen = manual.Box->Chosen();
            EXPECT_TRUE(manual.windowTitle().startsWith(QStringLiteral("Manual Hyphenation: ")));
            ASSERT_GE(chosen, 0);
            // This is set up before the click below, which moves on to the next word's window;
            // cancelling there ends the run after one hyphen.
            WhenShown<TManualHyphForm>([](TManualHyphForm& next) { next.CancelBtn->click(); });
            manual.HyphenateBtn->click();
        });
        form.ManualBtn->click();
    });
    GetCommandManager()->Execute(cmHyphenation);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].optionalMessage, 22);
    EXPECT_EQ(doc->AutoHyphenation, 0);
    ASSERT_GE(chosen, 0);
    // Cancelled: no closing message after the question.
    EXPECT_EQ(messages.shown.size(), 1u);
    // The hyphen typed for the first word must survive the later Cancel, so the paragraph's
    // characters are searched for it.
    TParText chars(*doc->Pars[0]);
    EXPECT_NE(
        std::u16string_view(chars.Data(), size_t(doc->Pars[0]->CharCount)).find(char16_t(scOptionalHyphen)),
        std::u16string_view::npos);
}

} // namespace
} // namespace vel
