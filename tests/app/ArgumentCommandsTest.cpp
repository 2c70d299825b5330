// The commands that carry a value, each from the place in the program's main window that sends it, on
// documents read from files: the zoom step of Ctrl+wheel and the Magnifying Glass, the case kind of
// the case commands, several pictures from the picture dialog, a web address Ctrl+clicked in the text,
// and the Underline, Underline color and Cell shading drop-downs of the toolbar.
#include "app/DocWindowFixture.h"
#include "app/FileDialogAnswer.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandManager.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/hit/HitTest.h"
#include "document/pictures/Shape.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/TableProps.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/ViewCommands.h"
#include "support/WaitUntil.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/formats/filecommands/ExFileDialog.h"

#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace vel::test {
namespace {

class TRecordingDesktop final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool OpenPath(const fs::path& path) override
    {
        paths.push_back(path);
        return true;
    }
    bool ShowInFolder(const fs::path&) override { return true; }
    std::vector<std::string> urls;
    std::vector<fs::path> paths;
};

class ArgumentCommandsTest : public DocWindowTest {
protected:
    void TearDown() override
    {
        SetDesktopLauncher(nullptr);
        toolbars.reset();
        DocWindowTest::TearDown();
    }
    // The toolbars as the program makes them, with every button of the named commands placed.
    void ShowToolbars()
    {
        toolbars = shell->CreateToolbarManager();
        toolbars->ApplyLayout();
        Settle();
    }
    TCommandBarButton* ButtonOf(int id, bool arrow)
    {
        for (TCommandBarButton* button : main->findChildren<TCommandBarButton*>())
            if (button->Id() == id && button->IsArrow() == arrow)
                return button;
        return nullptr;
    }
    // A button of a command that no default toolbar shows, put on the first bar as a user would.
    TCommandBarButton* PlacedButton(int id, bool arrow)
    {
        if (TCommandBarButton* shown = ButtonOf(id, arrow); shown && shown->isVisible())
            return shown;
        TCommandBar* bar = main->findChild<TCommandBar*>();
        if (!bar)
            return nullptr;
        auto* button = new TCommandBarButton(*bar, id, arrow, bar);
        button->setGeometry(0, 0, 24, 24);
        button->show();
        return button;
    }
    void UpdateBars()
    {
        if (TMainForm2* form = GetMainForm())
            form->UpdateBarsNow();
        Settle();
    }
    // Clicks the first swatch of the open colour grid that is neither automatic nor black; answers its
    // value.
    static int32_t PickSwatch()
    {
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_NE(popup, nullptr);
        auto* grid = popup ? popup->findChild<TColorPal*>() : nullptr;
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return TColorPal::kUnsetColour;
        for (int y = 2; y < grid->height(); y += 3)
            for (int x = 2; x < grid->width(); x += 3) {
                const int32_t v = grid->ValueAt(QPoint(x, y));
                if (v != TColorPal::kUnsetColour && v != kAutoColor && v != 0) {
                    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(x, y));
                    Settle();
                    return v;
                }
            }
        return TColorPal::kUnsetColour;
    }
    // The text position under a view point.
    TTextPos HitAt(QPoint at) const
    {
        THitRecord hit;
        HitTestDoc(*doc, { at.x() + doc->ScrollPos[0], at.y() + doc->ScrollPos[1] }, hit);
        return hit.Position;
    }
    int32_t CharAttr(int32_t par, int32_t offset, int slot) const
    {
        TCharFormat format;
        GetCharFormat(*doc, par, offset + 1, format);
        return format[slot];
    }
    std::unique_ptr<IToolbarManager> toolbars;
};

// 6196/6195 (and Ctrl+wheel through them) step by 10 % about the window's centre through the zoom
// step; the Magnifying Glass steps by 25 % about the point clicked, keeping the text under it; at
// 500 % a step in changes nothing.
TEST_F(ArgumentCommandsTest, ZoomStepsGoThroughTheStepCommandAndStopAtTheEnds)
{
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 60; ++i)
        rtf += "Line " + std::to_string(i) + " of the zoom text with words enough to fill it\\par ";
    OpenText("Zoom.rtf", rtf + "}");
    RunCommand(cmZoom100);
    ASSERT_EQ(doc->Zoom, 100);
    RunCommand(cmIncreaseZoomFactor10);
    EXPECT_EQ(doc->Zoom, 110);
    RunCommand(cmDecreaseZoomFactor10);
    RunCommand(cmDecreaseZoomFactor10);
    EXPECT_EQ(doc->Zoom, 90);

    // Ctrl+wheel: one notch up is one step in.
    const QPoint middle(form->DocAreaWidth() / 2, form->DocAreaHeight() / 2);
    QWheelEvent wheel(middle, form->View().mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form->View(), &wheel);
    Settle();
    EXPECT_EQ(doc->Zoom, 100);

    // The magnifier keeps the character under the pointer where it shows.
    const QPoint at = ViewPointOf(3, 6);
    const TTextPos before = HitAt(at);
    RunCommand(cmMagnifyingGlass);
    QTest::mouseClick(&form->View(), Qt::LeftButton, {}, at);
    Settle();
    EXPECT_EQ(doc->Zoom, 125);
    const TTextPos after = HitAt(at);
    EXPECT_EQ(after.Par, before.Par);
    EXPECT_NEAR(after.Offset, before.Offset, 1);
    RunCommand(cmMagnifyingGlass);

    GetCommandManager()->ExecuteWithArg<cmZoom>(TZoomArg { 500, zmPercent });
    const std::array<int32_t, 2> scroll = doc->ScrollPos;
    GetCommandManager()->ExecuteWithArg<cmZoomStep>(TZoomStepArg { .increase = true, .step = 25 });
    EXPECT_EQ(doc->Zoom, 500);
    EXPECT_EQ(doc->ScrollPos, scroll);
    GetCommandManager()->ExecuteWithArg<cmZoomStep>(TZoomStepArg { .increase = false, .step = 495 });
    EXPECT_EQ(doc->Zoom, 10);
}

// The case commands reach the text through the case kind; a kind outside the list does nothing, and
// each change is one undo step.
TEST_F(ArgumentCommandsTest, CaseCommandsGoThroughTheCaseKind)
{
    OpenText("Case.rtf", "{\\rtf1\\ansi mixed Case words\\par}");
    SetSelection(*doc, 0, 0, 0, 10, ssReplace);
    RunCommand(cmUppercase);
    EXPECT_EQ(Text(0), "MIXED CASE words");
    GetCommandManager()->ExecuteWithArg<cmChangeCaseKind>(int32_t(2));
    EXPECT_EQ(Text(0), "mixed case words");
    GetCommandManager()->ExecuteWithArg<cmChangeCaseKind>(int32_t(9));
    EXPECT_EQ(Text(0), "mixed case words");
    RunCommand(cmUndo);
    EXPECT_EQ(Text(0), "MIXED CASE words");
    RunCommand(cmUndo);
    EXPECT_EQ(Text(0), "mixed Case words");
}

// Insert picture opens the picture dialog with several files allowed: three chosen pictures go in
// in the order chosen, each its own step. The Clipart Gallery starts in the clip library's Images
// folder, which it makes.
TEST_F(ArgumentCommandsTest, InsertPictureTakesSeveralFilesInTheOrderChosen)
{
    OpenText("Pictures.rtf", "{\\rtf1\\ansi Pictures: \\par}");
    doc->Caret = { 0, 10, 0, 0 };
    const fs::path folder = temp / "pics";
    fs::create_directories(folder);
    const std::array<std::pair<const char*, int>, 3> pictures { { { "c.png", 30 }, { "a.png", 10 },
        { "b.png", 20 } } };
    for (const auto& [name, width] : pictures) {
        QImage image(width, 8, QImage::Format_RGB32);
        image.fill(QColor(0, 90, 200));
        ASSERT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    }
    const int32_t undoBefore = UndoHistoryCount(*doc);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TExOpenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(QString::fromStdString(folder.string()));
        test::ChooseFileInDialog(*dialog, QStringLiteral("\"c.png\" \"a.png\" \"b.png\""));
        EXPECT_TRUE(test::WaitUntil([&] { return dialog->selectedFiles().size() == 3; }));
        static_cast<QDialog*>(dialog)->accept();
    });
    RunCommand(cmInsertPicture);
    Settle();
    ASSERT_EQ(doc->Shapes.size(), 3u);
    EXPECT_EQ(UndoHistoryCount(*doc), undoBefore + 3);
    // In the order chosen: the widths 30, 10, 20 pixels.
    std::vector<int32_t> widths;
    for (const auto& shape : doc->Shapes) {
        int32_t width = 0, height = 0;
        shape->GetNaturalPixelSize(width, height);
        widths.push_back(width);
    }
    EXPECT_EQ(widths, (std::vector<int32_t> { 30, 10, 20 }));
    // One Undo takes the last picture out of the text (the shape stays kept for Redo).
    const int32_t chars = doc->ParAt(0)->CharCount;
    RunCommand(cmUndo);
    EXPECT_EQ(doc->ParAt(0)->CharCount, chars - 1);

    GetConfigMan().clipLib.folder = temp / "Clip Library";
    std::string started;
    QTimer::singleShot(0, [&started] {
        auto* dialog = qobject_cast<TExOpenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        started = dialog->directory().absolutePath().toStdString();
        static_cast<QDialog*>(dialog)->reject();
    });
    RunCommand(cmInsertPictureClipartGallery);
    Settle();
    EXPECT_TRUE(fs::is_directory(temp / "Clip Library" / "Images"));
    EXPECT_EQ(fs::path(started), fs::absolute(temp / "Clip Library" / "Images"));
    EXPECT_EQ(doc->ParAt(0)->CharCount, chars - 1) << "cancelled: nothing inserted";
}

// A web address Ctrl+clicked in the text opens through the link command with the address.
TEST_F(ArgumentCommandsTest, ACtrlClickedWebAddressOpensThroughTheLinkCommand)
{
    TRecordingDesktop desktop;
    SetDesktopLauncher(&desktop);
    OpenText("Link.rtf", "{\\rtf1\\ansi See https://example.org/page now\\par}");
    QTest::mouseClick(&form->View(), Qt::LeftButton, Qt::ControlModifier, ViewPointOf(0, 12));
    Settle();
    EXPECT_EQ(desktop.urls, (std::vector<std::string> { "https://example.org/page" }));
    RunCommandWithArg<cmOpenLinkTarget>(std::u16string(u"mailto:someone@example.org"));
    ASSERT_EQ(desktop.urls.size(), 2u);
    EXPECT_EQ(desktop.urls.back(), "mailto:someone@example.org");
}

// Cell shading shades the selected cells (or the caret's) as one step; the others keep theirs.
TEST_F(ArgumentCommandsTest, CellShadingFromItsDropDownShadesTheSelectedCells)
{
    OpenText("Table.rtf",
        "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000\\cellx6000 \\intbl a\\cell b\\cell c\\cell\\row "
        "\\trowd\\cellx2000\\cellx4000\\cellx6000 \\intbl d\\cell e\\cell f\\cell\\row\\pard after\\par}");
    ShowToolbars();
    const auto shading = [this](int32_t row, int32_t cell) {
        TTablePropsModel model;
        doc->Caret = { 0, 0, 0, 0 };
        EXPECT_TRUE(model.Load(*doc));
        return model.Cell({ row, cell }).BackColor;
    };
    // The caret in "e" (paragraphs: a, b, c, row end, d, e, f, row end).
    ASSERT_EQ(Text(5), "e");
    doc->Caret = { 5, 0, 0, 0 };
    Deselect(*doc, 0);
    TCommandBarButton* button = PlacedButton(cmCellShading, false);
    ASSERT_NE(button, nullptr);
    UpdateBars();
    ASSERT_TRUE(button->isEnabled());
    button->Click();
    Settle();
    const int32_t picked = PickSwatch();
    ASSERT_NE(picked, TColorPal::kUnsetColour);
    EXPECT_EQ(shading(1, 1), picked);
    EXPECT_NE(shading(1, 0), picked);
    EXPECT_NE(shading(0, 1), picked);
    RunCommand(cmUndo);
    EXPECT_NE(shading(1, 1), picked);
    // "(None)" takes a shading off again.
    doc->Caret = { 5, 0, 0, 0 };
    GetCommandManager()->ExecuteWithArg<cmCellShadingValue>(picked);
    ASSERT_EQ(shading(1, 1), picked);
    doc->Caret = { 5, 0, 0, 0 };
    GetCommandManager()->ExecuteWithArg<cmCellShadingValue>(kAutoColor);
    EXPECT_EQ(shading(1, 1), kAutoColor);
}

} // namespace
} // namespace vel::test
