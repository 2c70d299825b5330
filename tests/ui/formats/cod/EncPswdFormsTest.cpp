// The two "Specify Password" dialogs as the user meets them: typing into the edits, the eye button,
// and OK refused until the entries pass, with the refusal shown and the dialog still open.
#include "ui/formats/cod/EncPswdForms.h"

#include "document/interfaces/UiPresenters.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vel {
namespace {

class EncPswdFormsTest : public test::EngineTest {
protected:
    // Sends one key event per character, so the edit's own input handling runs as it would for a
    // user. Clearing first makes a second call replace the entry, not extend it.
    void TypeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void ClickOk(TStdDlgForm& form) { form.DlgButtons().Button(dbkOK)->click(); }
};

// The form is opened with show(), which does not block, so the test goes on after each OK and
// reads from isVisible() whether the entries passed. The messages pile up over the whole test, so
// each refusal is looked up at the next index.
TEST_F(EncPswdFormsTest, SavingRefusesShortAndDifferentEntriesAndClosesOnAGoodOne)
{
    TSavePasswordModel model;
    TEncPswdForSavingForm form(model);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Specify Password");
    EXPECT_EQ(form.Edt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edt->maxLength(), 64);
    EXPECT_EQ(form.Edt2->maxLength(), 64);

    // Seven characters, one below the minimum, and the same in both edits, so that length alone
    // can be the reason for the refusal.
    TypeInto(form.Edt, "1234567");
    TypeInto(form.Edt2, "1234567");
    ClickOk(form);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The password cannot be shorter than 8 characters.");
    EXPECT_TRUE(form.Edt->text().isEmpty());
    EXPECT_TRUE(form.Edt2->text().isEmpty());

    // Eight characters pass the length check; the entries differ only in the case of one letter,
    // which must count as a mismatch.
    TypeInto(form.Edt, "Password");
    TypeInto(form.Edt2, "password");
    ClickOk(form);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Both password entries must match.");
    EXPECT_EQ(messages.shown[1].kind, TMessageKind::Warning);

    // Only the first edit is filled. Had the second kept "password", the mismatch message would
    // come again, so the request to reenter also shows that the refusal emptied it.
    TypeInto(form.Edt, "Password");
    ClickOk(form);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].text, "Please reenter password.");
    EXPECT_EQ(form.focusWidget(), form.Edt2);

    TypeInto(form.Edt2, "Password");
    ClickOk(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(model.Password, u"Password");
    // Still three messages: the accepted entry added none.
    EXPECT_EQ(messages.shown.size(), 3u);
}

TEST_F(EncPswdFormsTest, TheEyeButtonShowsBothEntriesAndHidesThemAgain)
{
    TSavePasswordModel model;
    TEncPswdForSavingForm form(model);
    form.show();
    ASSERT_NE(form.EyeBtn, nullptr);
    EXPECT_EQ(form.EyeBtn->toolTip(), "Show password");
    // The button draws its own eye: no icon theme, no picture font (whose missing glyph is a box).
    EXPECT_FALSE(form.EyeBtn->icon().isNull());
    EXPECT_TRUE(form.EyeBtn->text().isEmpty());
    // An icon can be non-null and still paint nothing, so the button is grabbed with and without
    // it and the two pictures must differ. The icon is put back before the clicks.
    const QImage withEye = form.EyeBtn->grab().toImage();
    const QIcon eye = form.EyeBtn->icon();
    form.EyeBtn->setIcon(QIcon());
    EXPECT_NE(form.EyeBtn->grab().toImage(), withEye) << "the eye draws nothing";
    form.EyeBtn->setIcon(eye);
    QTest::mouseClick(form.EyeBtn, Qt::LeftButton);
    EXPECT_TRUE(form.EyeBtn->isChecked());
    EXPECT_EQ(form.Edt->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.Edt2->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(form.EyeBtn, Qt::LeftButton);
    EXPECT_FALSE(form.EyeBtn->isChecked());
    EXPECT_EQ(form.Edt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Edt2->echoMode(), QLineEdit::Password);
}

TEST_F(EncPswdFormsTest, OpeningTakesAnyPasswordButABlankOneAndCancelLeavesNothing)
{
    {
        // The inner block destroys the first dialog and its model, so the cancelled dialog below
        // starts with a model of its own.
        TOpenPasswordModel model;
        TEncPswdForOpeningForm form(model);
        form.show();
        ClickOk(form);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "This value cannot be blank.");
        // One character is enough here: the minimum of eight holds for saving only.
        TypeInto(form.Edt, "x");
        form.MemChkBx->setChecked(true);
        ClickOk(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(model.Password, u"x");
        EXPECT_TRUE(model.TryForAll);
    }
    TOpenPasswordModel model;
    TEncPswdForOpeningForm form(model);
    form.show();
    TypeInto(form.Edt, "typed");
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // Cancelling gives the form's own code 2, not QDialog::Rejected, which is 0.
    EXPECT_EQ(form.result(), 2);
    EXPECT_TRUE(model.Password.empty());
}

// The program's own road: the prompt the save asks through is the installed dialog, which the user
// answers by typing and pressing Enter.
TEST_F(EncPswdFormsTest, TheInstalledDialogAnswersTheSavingPrompt)
{
    InstallPasswordPrompts();
    // Has to be queued before AskSavePassword, which returns only once the dialog is answered; the
    // zero timer fires in the dialog's event loop, when it is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = dynamic_cast<TEncPswdForSavingForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->Edt->setText("correct horse");
        form->Edt2->setText("correct horse");
        form->MemChkBx->setChecked(true);
        QTest::keyClick(form->Edt2, Qt::Key_Return);
    });
    TSecret password;
    ASSERT_TRUE(AskSavePassword(password));
    EXPECT_EQ(password.View(), "correct horse");
    // Masked, so other bits set in the option do not matter.
    EXPECT_EQ(GetConfigMan().LoadSave().reuseEncPass & rpSuggestSavePassword, rpSuggestSavePassword);
    EXPECT_FALSE(EncryptionManager().SavingPassword.Empty());
    // Takes the installed prompt out of the shared presenters, so that a later test in this
    // process does not meet a real dialog.
    UiPresenters().Passwords = nullptr;
}

} // namespace
} // namespace vel
