// The PDF options dialog shows its model: PDF/A disables encryption, the encryption box enables the
// password edits, OK is refused with the model's message for a short password and accepted for a
// good one, and the show-password button reveals both edits.
#include "ui/formats/export/pdf/PdfForm.h"

#include "support/EngineFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace vel {
namespace {

// One application for the program, never destroyed: tearing it down among the other statics at exit
// would outlive the fonts and platform objects it refers to.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = { name, nullptr };
    // The suite's environment may have made it already.
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
        ? qobject_cast<QApplication*>(QCoreApplication::instance())
        : new QApplication(argc, argv);
    return *app;
}

class PdfFormTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        App();
    }
};

TEST_F(PdfFormTest, PdfADisablesEncryptionAndEncryptionEnablesThePasswords)
{
    TPdfOptionsModel model(nullptr, pdfoDialogBits);
    TPDFForm form(model);
    EXPECT_FALSE(form.PropGrpBx->isEnabled()); // no document: batch conversion
    EXPECT_FALSE(form.OpenChkBx->isEnabled());
    EXPECT_FALSE(form.PassEdt->isEnabled());
    form.EncChkBx->click();
    EXPECT_TRUE(form.PassEdt->isEnabled());
    EXPECT_TRUE(form.Pass2Edt->isEnabled());
    EXPECT_TRUE(form.RetypeLbl->isEnabled());
    form.PDFAChkBx->click();
    EXPECT_FALSE(form.EncChkBx->isEnabled());
    EXPECT_FALSE(form.EncChkBx->isChecked());
    EXPECT_FALSE(form.PassEdt->isEnabled());
    form.PDFAChkBx->click();
    EXPECT_TRUE(form.EncChkBx->isEnabled());
    EXPECT_FALSE(form.EncChkBx->isChecked());
}

TEST_F(PdfFormTest, OkIsRefusedForAShortPasswordAndTakenForAGoodOne)
{
    TPdfOptionsModel model(nullptr, pdfoDialogBits);
    TPDFForm form(model);
    form.EncChkBx->click();
    EXPECT_EQ(form.PassEdt->maxLength(), kMaxPdfPasswordLength);
    EXPECT_EQ(form.PassEdt->echoMode(), QLineEdit::Password);
    form.PassEdt->setText("abcde");
    form.Pass2Edt->setText("abcde");
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.result(), 0); // still open
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The password cannot be shorter than 6 characters.");
    EXPECT_TRUE(form.PassEdt->text().isEmpty());
    EXPECT_TRUE(form.Pass2Edt->text().isEmpty());

    form.ShowPassword->trigger();
    EXPECT_EQ(form.PassEdt->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.Pass2Edt->echoMode(), QLineEdit::Normal);

    form.PassEdt->setText("abcdef");
    form.Pass2Edt->setText("abcdef");
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(model.Accepted().Password, "abcdef");
}

} // namespace
} // namespace vel
