// The prompt before the second pass of manual two-sided printing, as the window shows it: the sheet
// count and the facing in their own places; Cancel stops the job there. The captions of the prompt and
// of the options wizard name the printer, and read plainly when the printer has no name.
#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"
#include "ui/formats/export/print/PrintForm.h"
#include "ui/widgets/StdDlgForm.h"

#include <QComboBox>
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

// The Print dialog with no printer chosen (none installed, or the default one): its "Options..." button
// opens the wizard, whose caption has no empty quotes.
TEST_F(TwoSidedPromptTest, TheOptionsWizardOfAnUnnamedPrinterHasAPlainCaption)
{
    OpenText("two-sided.rtf", "{\\rtf1\\ansi Two sides.\\par}");
    QString caption = QStringLiteral("not shown");
    bool printShown = false;
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TPrintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        printShown = true;
        form->PrinterCmbBx->setCurrentIndex(-1);
        QTimer::singleShot(0, [&] {
            QWidget* wizard = QApplication::activeModalWidget();
            if (!wizard || wizard == form)
                return;
            caption = wizard->windowTitle();
            qobject_cast<QDialog*>(wizard)->reject();
        });
        form->OptionsBtn->click();
        form->DlgButtons().Button(dbkCancel)->click();
    });
    GetCommandManager()->Execute(cmPrintDocument);
    Settle();
    ASSERT_TRUE(printShown);
    EXPECT_EQ(caption.toStdString(), "Two-sided Printing Options");
}

TEST_F(TwoSidedPromptTest, CaptionsNameThePrinterOnlyWhenItHasAName)
{
    struct TCase {
        const char* printer;
        const char* options;
        const char* step;
    };
    for (const TCase& c :
        { TCase { "Office", "Two-sided Printing Options for \"Office\"", "Two-Sided Printing (Office)" },
            TCase { "", "Two-sided Printing Options", "Two-Sided Printing" },
            TCase { "  ", "Two-sided Printing Options", "Two-Sided Printing" } }) {
        SCOPED_TRACE(std::string("printer \"") + c.printer + "\"");
        QString options;
        QTimer::singleShot(0, [&options] {
            QWidget* wizard = QApplication::activeModalWidget();
            ASSERT_NE(wizard, nullptr);
            options = wizard->windowTitle();
            qobject_cast<QDialog*>(wizard)->reject();
        });
        TDuplexInfo info;
        EXPECT_FALSE(RunTwoSidePrnOptDialog(info, c.printer, main));
        EXPECT_EQ(options.toStdString(), c.options);
        QString step;
        QTimer::singleShot(0, [&step] {
            auto* form = dynamic_cast<TStdDlgForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            step = form->windowTitle();
            form->DlgButtons().Button(dbkCancel)->click();
        });
        EXPECT_FALSE(ShowTwoSidedStep(c.printer, 2, 0, TDuplexInfo {}, main));
        EXPECT_EQ(step.toStdString(), c.step);
    }
}

} // namespace
} // namespace vel
