/*
 * Checks the button row and the closing rules of TStdDlgForm on shown dialogs. A click on a row
 * button goes through DlgButtonClick(), and the close box and Escape reach the same handling as a
 * Cancel click. The counting subclass steps in after the base handler, so a test can see Cancel
 * being handled and take its result back. Results are 1 for OK, 2 for Cancel and 0 while the
 * dialog stays open.
 */
#include "ui/widgets/StdDlgForm.h"

#include "services/units/ScreenUnits.h"
#include "shell/PendingManagers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vel {
namespace {

// A dialog that counts its Cancel handling and can refuse to close on Cancel.
class TCountingDialog final : public TStdDlgForm {
public:
    TCountingDialog()
    {
        resize(400, 300);
        // Qt holds back the resize event of a widget that is not shown yet, so the row is placed
        // by hand; tests read its geometry before show().
        DlgButtons().PlaceButtons();
    }
    void DlgButtonClick(QObject* sender) override
    {
        // The base handler goes first so that the result it leaves for Cancel can be put back to 0
        // below; in the other order it could overwrite the refusal.
        TStdDlgForm::DlgButtonClick(sender);
        if (DlgButtons().LastClicked() == dbkCancel) {
            ++cancelHandled;
            if (refuseCancel)
                SetModalResult(0);
        }
    }
    int cancelHandled = 0;
    bool refuseCancel = false;
};

// A field that refuses values above 100 and lets a blank pass.
class TRangeEdit final : public QLineEdit, public IValidatedInput {
public:
    explicit TRangeEdit(QWidget* parent)
        : QLineEdit(parent)
    {
    }
    // toInt() gives 0 for text that is not a number, so such text passes like a small value; only
    // a number above 100 is refused and takes the focus.
    bool ValidateOrBlank() override
    {
        if (text().isEmpty() || text().toInt() <= 100)
            return true;
        setFocus();
        return false;
    }
};

class StdDlgFormTest : public ::testing::Test {
protected:
    // The measures are exact at the 13-pixel interface font.
    void SetUp() override { SetUiFontHeight(kDefaultUiFontHeight); }
    // The help manager sits in a shell-wide holder and would otherwise outlast the test that
    // installed it.
    void TearDown() override { ShellManagers().help.reset(); }
};

TEST_F(StdDlgFormTest, OkAndCancelSitAtTheBottomRight)
{
    TCountingDialog dialog;
    TDlgButton* ok = dialog.DlgButtons().Button(dbkOK);
    TDlgButton* cancel = dialog.DlgButtons().Button(dbkCancel);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(dialog.DlgButtons().Button(dbkApply), nullptr);
    // 162 is the right margin of 8, two buttons of 74 and the gap of 6 between them: OK starts at
    // 238 and Cancel at 318, both at y 270.
    EXPECT_EQ(ok->geometry(), QRect(400 - 162, 300 - 8 - 22, 74, 22));
    EXPECT_EQ(cancel->geometry(), QRect(400 - 82, 300 - 8 - 22, 74, 22));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");

    // The row follows the dialog's size.
    dialog.show();
    // A visible widget gets its resize event within the call, so the row has already moved when
    // the next line reads it, with Cancel at (418, 290).
    dialog.resize(500, 320);
    EXPECT_EQ(cancel->geometry().topLeft(), QPoint(500 - 82, 320 - 30));
}

TEST_F(StdDlgFormTest, RecreatingTheRowLeavesOneSetOfButtons)
{
    TCountingDialog dialog;
    dialog.DlgButtons().buttonSet = (1u << dbkOK) | (1u << dbkApply) | (1u << dbkCancel);
    dialog.DlgButtons().CreateButtons();
    // The replaced buttons must be gone at once: findChildren() would still count buttons waiting
    // for deleteLater(), as no event loop runs in between.
    dialog.DlgButtons().CreateButtons();
    EXPECT_EQ(dialog.findChildren<TDlgButton*>().size(), 3);
    // One place in the row is 80 wide, a button and its gap, so Apply stands at 238, directly left
    // of Cancel.
    EXPECT_EQ(dialog.DlgButtons().Button(dbkApply)->geometry().left(), 400 - 82 - 80);
}

TEST_F(StdDlgFormTest, CloseBoxRunsTheCancelHandlingOnce)
{
    TCountingDialog dialog;
    dialog.show();
    // The close event leads to the Cancel handling, which itself ends the dialog; a count of 2
    // would mean that the two had set each other off.
    dialog.close();
    EXPECT_EQ(dialog.cancelHandled, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 2);
}

TEST_F(StdDlgFormTest, CancelHandlingCanKeepTheDialogOpen)
{
    TCountingDialog dialog;
    dialog.refuseCancel = true;
    dialog.show();
    dialog.close();
    EXPECT_EQ(dialog.cancelHandled, 1);
    EXPECT_TRUE(dialog.isVisible()) << "the handling set the result back to none";

    // Cancel was the last button clicked: closing now does not click it again.
    dialog.refuseCancel = false;
    dialog.close();
    EXPECT_EQ(dialog.cancelHandled, 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(StdDlgFormTest, EscapePressesCancelAndOkCloses)
{
    TCountingDialog escaped;
    escaped.show();
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_EQ(escaped.cancelHandled, 1);
    EXPECT_EQ(escaped.result(), 2);

    TCountingDialog accepted;
    accepted.show();
    accepted.DlgButtons().Button(dbkOK)->click();
    EXPECT_FALSE(accepted.isVisible());
    EXPECT_EQ(accepted.result(), 1);
    EXPECT_EQ(accepted.DlgButtons().LastClicked(), dbkOK);
}

TEST_F(StdDlgFormTest, ARefusedFieldKeepsTheDialogOpenAndABlankOneDoesNot)
{
    TCountingDialog dialog;
    // Being a child of the dialog is all that ties the field to the OK check, and it also makes
    // the dialog its owner.
    auto* edit = new TRangeEdit(&dialog);
    dialog.show();
    edit->setText("250");
    dialog.DlgButtons().Button(dbkOK)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ModalResult(), 0);
    edit->clear();
    dialog.DlgButtons().Button(dbkOK)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
}

class TRecordingHelp final : public IHelpManager {
public:
    std::string_view ClassName() const override { return "TRecordingHelp"; }
    void ShowTopic(uint32_t topic) override { topics.push_back(topic); }
    // Contents calls are recorded as topic 0, so a dialog without a topic that opened the contents
    // instead would fail the check for an empty list.
    void ShowContents() override { topics.push_back(0); }
    std::vector<uint32_t> topics;
};

TEST_F(StdDlgFormTest, F1OpensTheHelpTopicOnlyWhenThereIsOne)
{
    auto help = std::make_unique<TRecordingHelp>();
    // The plain pointer is taken before the move and stays valid until TearDown() clears the
    // holder that now owns the object.
    TRecordingHelp* topics = help.get();
    ShellManagers().help = std::move(help);
    TCountingDialog dialog;
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_TRUE(topics->topics.empty());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    dialog.SetHelpTopic(5);
    // Qt hides a window when its flags change, so the dialog is shown again before it is sent
    // keys.
    dialog.show();
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QTest::keyClick(&dialog, Qt::Key_F1);
    // Qt sends this event when the title bar's help button is used; with F1 before it, topic 5 is
    // recorded twice.
    QEvent whatsThis(QEvent::EnterWhatsThisMode);
    QApplication::sendEvent(&dialog, &whatsThis);
    EXPECT_EQ(topics->topics, (std::vector<uint32_t> { 5, 5 }));
}

} // namespace
} // namespace vel
