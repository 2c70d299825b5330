// Horizontal lines in the program's main window (offscreen), on a document read from a file: Insert
// Horizontal Line through its dialog, the line saved and read back, the dialog's width units, the
// default line and the option that skips the dialog; a double click on a line opens the dialog for
// it, and the select and delete commands act on the lines of the selection.
#include "app/DocWindowFixture.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pictures/Shape.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/shapes/HorizontalLines.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/TestFolders.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/shapes/HorizontalLineForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fstream>
#include <functional>
#include <optional>

namespace vel::test {
namespace {

class HorizontalLineTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        TGeneralOptions& general = GetConfigMan().General();
        general.flags &= ~kGfHorizontalLineNoDialog;
        general.hrProps = "{\\sp{\\sn fillColor}{\\sv 8421504}}{\\sp{\\sn alignHR}{\\sv 1}}";
        // Saved in place: outside the temporary folder, where saving asks for another name.
        const fs::path file = NewDocumentFolder("hr-lines") / "Lines.rtf";
        std::ofstream(file) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\margl1440\\margr1440"
                               "\\pard\\f0 First paragraph\\par\\pard\\f0 Second paragraph\\par}";
        Open(file);
    }
    std::vector<TShape*> Lines()
    {
        std::vector<TShape*> lines;
        for (const auto& shape : doc->Shapes)
            if (shape->IsHorizontalRule())
                lines.push_back(shape.get());
        return lines;
    }
    // The paragraph that holds the first line.
    int32_t LinePar()
    {
        for (int32_t p = 0; p < doc->ParCount(); ++p) {
            SetSelection(*doc, p, 0, p, doc->ParAt(p)->CharCount - 1, ssReplace);
            if (CollectSelectedShapes(*doc, nullptr, nullptr, csHorizontalRules) > 0)
                return p;
        }
        return -1;
    }
    // Runs the action on the modal dialog of the type once it shows, then lets the command finish.
    template <typename TForm> void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
};

TEST_F(HorizontalLineTest, InsertedThroughTheDialogSavedAndReadBack)
{
    doc->Caret = { 0, 5, 0, 0 }; // inside "First paragraph": the line goes between two halves
    OnModal<THRForm>([](THRForm& form) {
        EXPECT_TRUE(form.PercentMode());
        EXPECT_EQ(form.widthEdit->text().toStdString(), "100.00%");
        EXPECT_EQ(form.heightEdit->text().toStdString(), "1.50 pt");
        EXPECT_TRUE(form.alignBtns[1]->isChecked());
        form.widthEdit->setText(QStringLiteral("50"));
        form.heightEdit->setText(QStringLiteral("3"));
        form.alignBtns[2]->setChecked(true);
        // Red, through "More Colors...".
        form.colorBox->chooseColor = [](QColor) -> std::optional<QColor> { return QColor(255, 0, 0); };
        form.colorBox->MoreColors();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertHorizontalLine);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Text(0), "First");
    EXPECT_EQ(Text(2), " paragraph");
    RunCommand(cmSaveDocument);
    Settle();
    EXPECT_EQ(doc->Modified, 0);
    const fs::path file = doc->FileName;
    dispatcher->CloseDoc(doc, true);
    Settle();
    Open(file);
    const std::vector<TShape*> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const TShapeProps& props = lines.front()->Props;
    EXPECT_EQ(props.GetProp(spPctHR), 500);
    EXPECT_EQ(props.GetProp(spHeightHR), 60);
    EXPECT_EQ(props.GetProp(spAlignHR), 2);
    EXPECT_EQ(props.GetProp(spFillColor), 0x0000FF);
    EXPECT_EQ(Text(0), "First");

    // A double click on the line opens its dialog; OK there changes it as one undo step.
    const int32_t par = LinePar();
    ASSERT_GE(par, 0);
    doc->Caret = { 0, 0, 0, 0 };
    bool shown = false;
    OnModal<THRForm>([&shown](THRForm& form) {
        shown = true;
        EXPECT_EQ(form.widthEdit->text().toStdString(), "50.00%");
        form.heightEdit->setText(QStringLiteral("6"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    DoubleClick(par, 0);
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Lines().front()->Props.GetProp(spHeightHR), 120);
    RunCommand(cmUndo);
    EXPECT_EQ(Lines().front()->Props.GetProp(spHeightHR), 60);

    // Select, then delete the line; the text around it stays.
    SetSelection(*doc, 0, 0, par + 1, 3, ssReplace);
    EXPECT_TRUE(GetCommandManager()->IsCommandEnabled(cmDeleteHorizontalLine))
        << GetCommandManager()->LastReason();
    RunCommand(cmDeleteHorizontalLine);
    SetSelection(*doc, 0, 0, doc->ParCount() - 1, 0, ssReplace);
    EXPECT_EQ(CollectSelectedShapes(*doc, nullptr, nullptr, csHorizontalRules), 0);
    EXPECT_EQ(Text(0), "First");
    EXPECT_EQ(Text(2), " paragraph");
}

TEST_F(HorizontalLineTest, WidthUnitsDefaultLineAndNoDialogOption)
{
    SetCurrentMeasureUnit(TMeasureUnit::Centimeter);
    // Half of 9000 twips is 4500 twips as a length; a length wider than the text is the full width.
    TShapeProps half = DefaultHorizontalLine(GetConfigMan().General().hrProps);
    half.SetProp(spPctHR, 500);
    THRForm form(half, 9000, false);
    form.unitBox->setCurrentIndex(1);
    EXPECT_EQ(form.Props().GetProp(spWidthHR), 4500);
    EXPECT_EQ(form.widthEdit->text().toStdString(), "7.94 cm");
    form.widthEdit->setText(QStringLiteral("30"));
    EXPECT_FALSE(form.widthEdit->IsValid()) << "wider than the text";
    TShapeProps wide = DefaultHorizontalLine("");
    wide.SetProp(spPctHR, 0);
    wide.SetProp(spWidthHR, 20000);
    THRForm clipped(wide, 9000, false);
    EXPECT_FALSE(clipped.PercentMode());
    clipped.unitBox->setCurrentIndex(0);
    EXPECT_EQ(clipped.Props().GetProp(spPctHR), 1000);
    // A height of 1 twip shows as the default 30 twips.
    TShapeProps thin = DefaultHorizontalLine("");
    thin.SetProp(spHeightHR, 1);
    EXPECT_EQ(THRForm(thin, 9000, false).heightEdit->text().toStdString(), "1.50 pt");

    // "Default..." keeps the line for the next insertions; ticking the option skips the dialog. Both
    // hold at once, so cancelling the dialog afterwards keeps them.
    messages.defaultAnswer = { mrYes, false };
    const size_t shownFirst = messages.shown.size();
    OnModal<THRForm>([](THRForm& form) {
        form.alignBtns[0]->setChecked(true);
        form.defaultBtn->click();
        EXPECT_TRUE(form.isVisible()) << "Default... leaves the dialog open";
        form.noDialogCheck->setChecked(true);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertHorizontalLine);
    EXPECT_TRUE(Lines().empty()) << "cancelled";
    EXPECT_EQ(messages.shown.size(), shownFirst + 2) << "the confirmation and the information";
    EXPECT_NE(GetConfigMan().General().flags & kGfHorizontalLineNoDialog, 0);
    EXPECT_EQ(DefaultHorizontalLine(GetConfigMan().General().hrProps).GetProp(spAlignHR), 0);
    const size_t shownBefore = messages.shown.size();
    RunCommand(cmInsertHorizontalLine); // no dialog: OnModal is not armed, a dialog would hang
    RunCommand(cmInsertHorizontalLine);
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(messages.shown.size(), shownBefore);
    for (const TShape* line : Lines())
        EXPECT_EQ(line->Props.GetProp(spAlignHR), 0);
}

} // namespace
} // namespace vel::test
