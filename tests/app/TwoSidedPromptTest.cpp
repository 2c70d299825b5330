// The prompt before the second pass of manual two-sided printing, as the window shows it: the sheet
// count and the facing in their own places; Cancel stops the job there.
#include "app/DocWindowFixture.h"
#include "ui/formats/export/print/PrintForm.h"
#include "ui/widgets/StdDlgForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vel {
namespace {

class TwoSidedPromptTest : public test::DocWindowTest { };

TEST_F(TwoSidedPromptTest, TheSecondPassNamesTheCountAndTheFacing)
{
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* form = dynamic_cast<TStdDlgForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        if (const auto* label = form->findChild<QLabel*>(QStringLiteral("Step2Lbl")))
            shown = label->text();
        form->DlgButtons().Button(dbkCancel)->click();
    });
    EXPECT_FALSE(ShowTwoSidedStep("Office", 3, 1, TDuplexInfo { 0, 0, 1 }, main));
    EXPECT_EQ(shown.toStdString(),
        "When printing of the 3 page(s) is complete, please move the stack of printed pages back into the "
        "input tray with the blank side facing UP, then click OK.");
}

} // namespace
} // namespace vel
