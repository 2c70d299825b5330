// The toolbars in the main window, made as the program makes them: the band shows the visible set
// with Breeze icons, a click on a button runs its command on the document read from a real file, the
// Table toolbar comes when the caret enters a table, and the Document Bar follows the documents.
#include "../../../app/DocWindowFixture.h"
#include "commands/enabling/EnablingQueries.h"
#include "commands/palette/FormatPaletteUse.h"
#include "commands/toolbars/ToolbarTables.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/lists/AutoList.h"
#include "document/pages/Section.h"
#include "editing/language/LanguageHistory.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/tables/TableArgs.h"
#include "editing/tables/TableProps.h"
#include "editing/undo/UndoStack.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/lists/ListGallery.h"
#include "formats/palette/FormatPalette.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/LanguagePack.h"
#include "shell/dispatcher/DocProject.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/DocBar.h"
#include "ui/commands/toolbars/DockDrag.h"
#include "ui/commands/toolbars/ToolbarDropDowns.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/formats/filecommands/ExFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

namespace vel {
namespace {

class ToolbarWindowTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        manager = std::make_unique<TToolbarManager>();
        manager->ApplyLayout();
        Settle();
    }
    void TearDown() override
    {
        // The window's bars draw through the manager: the window goes first, as at the program's end.
        ownedDispatcher.reset();
        window.reset();
        manager.reset();
        test::DocWindowTest::TearDown();
    }
    fs::path Corpus(const std::string& name)
    {
        const fs::path target = temp / name;
        fs::copy_file(test::CorpusDir() / "pandoc" / "rtf" / name, target);
        return target;
    }
    // Keeps a picture of what a test drew, for a person to look at: in the test's own folder (gone
    // after the test), or in the folder VEL_TEST_SHOTS names.
    void Shot(const QImage& image, const QString& name) const
    {
        const char* kept = std::getenv("VEL_TEST_SHOTS");
        const fs::path folder = kept && *kept ? fs::path(kept) : temp.Path();
        image.save(QString::fromStdString((folder / name.toStdString()).string()));
    }
    void Shot(const QPixmap& pixmap, const QString& name) const { Shot(pixmap.toImage(), name); }
    TCommandBarBand& Band() { return *manager->Band(); }
    TCommandBarButton* ButtonOf(int id)
    {
        return qobject_cast<TCommandBarButton*>(
            Band().Bar(0)->window()->findChild<TCommandBarButton*>(QStringLiteral("cmd%1").arg(id)));
    }
    // The arrow of a split button, in its bar or in the bar's extension.
    TCommandBarButton* ArrowOf(int id)
    {
        const QString name = QStringLiteral("cmd%1arrow").arg(id);
        if (auto* arrow = main->findChild<TCommandBarButton*>(name))
            return arrow;
        for (int bar = 0; bar < kToolbarCount; ++bar)
            if (Band().Bar(bar) && Band().Bar(bar)->ExtensionBar())
                if (auto* arrow = Band().Bar(bar)->ExtensionBar()->findChild<TCommandBarButton*>(name))
                    return arrow;
        return nullptr;
    }
    void UpdateBars()
    {
        main->UpdateBarsNow();
        Settle();
    }
    // Clicks a button (or arrow) and answers the drop-down it opened.
    QWidget* Drop(TCommandBarButton* button)
    {
        if (!button || !button->isEnabled())
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        Settle();
        return QApplication::activePopupWidget();
    }
    // Clicks the grid's cell of the tag.
    static bool ChooseTag(TDropGrid& grid, int32_t tag)
    {
        for (size_t i = 0; i < grid.cells.size(); ++i)
            if (grid.cells[i].tag == tag) {
                QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(int(i)).center());
                Settle();
                return true;
            }
        return false;
    }
    // The first swatch of a colour grid that is neither automatic nor black, clicked.
    static int32_t ClickSomeSwatch(TColorPal& grid)
    {
        for (int y = 2; y < grid.height(); y += 3)
            for (int x = 2; x < grid.width(); x += 3) {
                const int32_t v = grid.ValueAt(QPoint(x, y));
                if (v != TColorPal::kUnsetColour && v != kAutoColor && v != 0) {
                    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(x, y));
                    Settle();
                    return v;
                }
            }
        return TColorPal::kUnsetColour;
    }
    void SelectFirstWord()
    {
        Key(Qt::Key_Home, Qt::ControlModifier);
        Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        UpdateBars();
    }
    std::unique_ptr<TToolbarManager> manager;
};

TEST_F(ToolbarWindowTest, TheDefaultToolbarsShowWithTheirImages)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    ASSERT_NE(manager->Band(), nullptr);
    EXPECT_TRUE(Band().isVisible());
    for (int bar : { 0, 1, 2, 3, 4, 5, 6, 30 })
        EXPECT_TRUE(Band().VisibleSet() >> bar & 1u) << bar;
    EXPECT_FALSE(Band().VisibleSet() >> 7 & 1u); // the custom toolbars start switched off
    // At rest, with the mouse away from the bars, no bar's timer ticks.
    for (QTimer* timer : Band().findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->parent()->objectName().toStdString();
    // Every command of the default lists has an image at the bars' size.
    for (int bar = 0; bar < kToolbarCount; ++bar)
        for (int id : DefaultToolbarCommands(bar))
            if (!IsComboCommand(id)) {
                EXPECT_FALSE(manager->Image(id).isNull()) << id;
            }
    // The font boxes are there and show the selection's font.
    auto* font = main->findChild<QComboBox*>(QStringLiteral("combo%1").arg(cmFont));
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->currentText().isEmpty());
}

TEST_F(ToolbarWindowTest, ClickingBoldMakesTheSelectionBoldAndTheButtonChecked)
{
    OpenText("plain.txt", "Hello toolbar world\n");
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    UpdateBars();
    TCommandBarButton* bold = ButtonOf(cmBold);
    ASSERT_NE(bold, nullptr);
    ASSERT_TRUE(bold->isEnabled());
    EXPECT_EQ(bold->CheckState(), 0);
    QTest::mouseClick(bold, Qt::LeftButton);
    Settle();
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csBold], 1);
    EXPECT_EQ(bold->CheckState(), 1);
    // Undo's hint names the step it would take back.
    EXPECT_NE(manager->ButtonHint(cmUndo, ttBrief).toStdString().find("Undo"), std::string::npos);
    EXPECT_GT(Band().UndoRedoSuffix(cmUndo).size(), 1u);
}

// The pixels of a button follow its state: a checked button is tinted blue, a disabled one is grey
// and faded, and it takes its own colours back once it is enabled.
TEST_F(ToolbarWindowTest, ButtonsAreTintedWhenCheckedAndGreyWhenDisabled)
{
    struct Look {
        int darkest = 765;
        bool grey = true;
        bool blue = false; // a pixel clearly bluer than it is red
    };
    auto lookOf = [&](int id) {
        Look look;
        TCommandBarButton* button = ButtonOf(id);
        EXPECT_NE(button, nullptr);
        if (!button)
            return look;
        const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The inside only: the frame of a checked or hot button is drawn over the face.
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x) {
                const QRgb c = image.pixel(x, y);
                look.darkest = std::min(look.darkest, qRed(c) + qGreen(c) + qBlue(c));
                look.grey
                    = look.grey && std::abs(qRed(c) - qBlue(c)) <= 2 && std::abs(qGreen(c) - qBlue(c)) <= 2;
                look.blue = look.blue || qBlue(c) > qRed(c) + 20;
            }
        return look;
    };
    OpenText("plain.txt", "Hello toolbar world\n");
    UpdateBars();
    ASSERT_FALSE(ButtonOf(cmUndo)->isEnabled());
    const Look disabled = lookOf(cmUndo);
    const Look plainBold = lookOf(cmBold);
    EXPECT_TRUE(disabled.grey);
    EXPECT_FALSE(plainBold.blue);
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    QTest::mouseClick(ButtonOf(cmBold), Qt::LeftButton);
    Settle();
    UpdateBars();
    ASSERT_EQ(ButtonOf(cmBold)->CheckState(), 1);
    EXPECT_TRUE(lookOf(cmBold).blue);
    ASSERT_TRUE(ButtonOf(cmUndo)->isEnabled());
    EXPECT_LT(lookOf(cmUndo).darkest, disabled.darkest - 100);
}

TEST_F(ToolbarWindowTest, TheFontSizeBoxRunsTheTypedSizeAndWarnsOfBadOnes)
{
    OpenText("plain.txt", "Sized text\n");
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    UpdateBars();
    auto* size = main->findChild<QComboBox*>(QStringLiteral("combo%1").arg(cmFontSize));
    ASSERT_NE(size, nullptr);
    size->setEditText(QStringLiteral("10.5"));
    manager->ComboCommand(*size, cmFontSize);
    Settle();
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csSize], 21);
    EXPECT_EQ(ParseFontSizeText("0.4").warning, "The number must be between 1 and 1000.");
    EXPECT_EQ(ParseZoomText("75 %").value, 75);
    EXPECT_EQ(ParseZoomText("5").warning, "The number must be between 10 and 500.");
    EXPECT_EQ(ParseZoomText("abc").warning, "The specified number is invalid.");
}

TEST_F(ToolbarWindowTest, TheTableToolbarAppearsInATableAndItsButtonsWork)
{
    Open(Corpus("table_simple.rtf"));
    UpdateBars();
    EXPECT_FALSE(Band().VisibleSet() >> kTableToolbar & 1u);
    for (int i = 0; i < 20 && !cmdq::SelectionProperty(*doc, cmdq::spInOneTable); ++i)
        Key(Qt::Key_Down);
    ASSERT_TRUE(cmdq::SelectionProperty(*doc, cmdq::spInOneTable));
    UpdateBars();
    ASSERT_TRUE(Band().VisibleSet() >> kTableToolbar & 1u);
    EXPECT_TRUE(Band().Bar(kTableToolbar)->isVisible());
    TCommandBarButton* gridlines = ButtonOf(cmGridlines);
    ASSERT_NE(gridlines, nullptr);
    ASSERT_TRUE(gridlines->isEnabled());
    const int before = gridlines->CheckState();
    QTest::mouseClick(gridlines, Qt::LeftButton);
    Settle();
    EXPECT_NE(gridlines->CheckState(), before);
}

// Bullets, Numbering and Outline list drop their kind's list gallery: the paragraph's own list is
// marked, a chosen entry becomes the paragraph's list and "None" takes it out of its list again.
struct TGalleryArrowCase {
    const char* name;
    int command;
    int kind;
};

class ListGalleryArrowTest : public ToolbarWindowTest,
                             public ::testing::WithParamInterface<TGalleryArrowCase> { };

TEST_P(ListGalleryArrowTest, TheArrowDropsTheKindsGalleryAndAppliesTheChosenList)
{
    const TGalleryArrowCase& c = GetParam();
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    TCommandBarButton* arrow = ArrowOf(c.command);
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->isEnabled());
    QWidget* popup = Drop(arrow);
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    const std::vector<TAutoList*>& lists = LoadListGallery().Kind(c.kind);
    ASSERT_GT(lists.size(), 2u);
    ASSERT_EQ(grid->cells.size(), lists.size() + 1);
    EXPECT_TRUE(grid->cells[0].checked) << "the paragraph is in no list";
    EXPECT_FALSE(grid->cells[2].picture.isNull());
    Shot(grid->grab(), QStringLiteral("gallery-%1.png").arg(c.kind));
    ASSERT_TRUE(ChooseTag(*grid, 1));
    const TAutoList* list = ListOfHandle(doc->ParAt(doc->Caret.Par)->Format.List());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Equals(*lists[1], leIgnoreStartNumbers));

    popup = Drop(ArrowOf(c.command));
    ASSERT_NE(popup, nullptr);
    grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->cells[0].checked);
    EXPECT_TRUE(grid->cells[2].checked) << "the list just chosen is the paragraph's";
    ASSERT_TRUE(ChooseTag(*grid, -1));
    EXPECT_EQ(ListOfHandle(doc->ParAt(doc->Caret.Par)->Format.List()), nullptr);
    Undo(*doc);
    EXPECT_NE(ListOfHandle(doc->ParAt(doc->Caret.Par)->Format.List()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ListGalleryArrowTest,
    ::testing::Values(TGalleryArrowCase { "Bullets", cmBullets, 0 },
        TGalleryArrowCase { "Numbering", cmNumbering, 1 }, TGalleryArrowCase { "Outline", cmOutlineList, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

// Format Brush's arrow drops the Format Palette's items: with a selection the chosen item formats it
// at once; without one it becomes the brush's format and the brush comes on.
TEST_F(ToolbarWindowTest, TheFormatBrushArrowOffersThePaletteItems)
{
    Open(Corpus("formatting.rtf"));
    SelectFirstWord();
    QWidget* popup = Drop(ArrowOf(cmFormatBrush));
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(int(grid->cells.size()), FormatPalette().Count());
    int32_t boldRed = 0;
    for (int32_t item = 1; item <= FormatPalette().Count(); ++item)
        if (FormatPalette().Item(item)->Name == u"Bold Red")
            boldRed = item;
    ASSERT_GT(boldRed, 0);
    Shot(grid->grab(), QStringLiteral("format-brush-palette.png"));
    ASSERT_TRUE(ChooseTag(*grid, boldRed));
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csBold), 1);
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csColor), 0x0000FF);
    EXPECT_EQ(GetCommandManager()->toolMode, tmNone);

    Key(Qt::Key_End);
    UpdateBars();
    popup = Drop(ArrowOf(cmFormatBrush));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(ChooseTag(*popup->findChild<TDropGrid*>(), boldRed));
    EXPECT_EQ(GetCommandManager()->toolMode, tmFormatBrush);
    EXPECT_TRUE(IsFormatPaletteBrushEntry(boldRed));
    RunCommand(cmFormatBrush);
}

// The Font color arrow drops the colour grid: a swatch picked colours the selection at once and
// becomes the tool's colour.
TEST_F(ToolbarWindowTest, TheFontColourArrowDropsTheColourGrid)
{
    Open(Corpus("formatting.rtf"));
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    UpdateBars();
    TCommandBarButton* arrow = ArrowOf(cmFontColor);
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->isEnabled());
    QTest::mouseClick(arrow, Qt::LeftButton);
    Settle();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TColorPal*>();
    ASSERT_NE(grid, nullptr);
    // The first swatch that is neither automatic nor black.
    QPoint at;
    int32_t value = TColorPal::kUnsetColour;
    for (int y = 2; y < grid->height() && value == TColorPal::kUnsetColour; y += 3)
        for (int x = 2; x < grid->width(); x += 3) {
            const int32_t v = grid->ValueAt(QPoint(x, y));
            if (v != TColorPal::kUnsetColour && v != kAutoColor && v != 0) {
                at = QPoint(x, y);
                value = v;
                break;
            }
        }
    ASSERT_NE(value, TColorPal::kUnsetColour);
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    Settle();
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csColor], value);
    EXPECT_EQ(GetConfigMan().General().fontCol, value);
    Undo(*doc);
    EXPECT_NE(cmdq::SelectionCharFormat(*doc)[csColor], value);
}

// A colour picked from the font colour grid is the font colour command's argument: the selection
// takes it as one undo step, and a second pick of the same colour leaves it on (the tool's own click
// would take it off again).
TEST_F(ToolbarWindowTest, TheFontColourGridRunsTheColourCommandWithItsArgument)
{
    Open(Corpus("formatting.rtf"));
    SelectFirstWord();
    const int32_t before = LastOperationId(*doc);
    QWidget* popup = Drop(ArrowOf(cmFontColor));
    ASSERT_NE(popup, nullptr);
    const int32_t colour = ClickSomeSwatch(*popup->findChild<TColorPal*>());
    ASSERT_NE(colour, TColorPal::kUnsetColour);
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csColor], colour);
    EXPECT_EQ(OperationsSince(*doc, before), 1);
    EXPECT_EQ(GetCommandManager()->toolMode, tmNone);

    popup = Drop(ArrowOf(cmFontColor));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(ClickSomeSwatch(*popup->findChild<TColorPal*>()), colour);
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csColor], colour);
    EXPECT_EQ(OperationsSince(*doc, before), 1);
    Undo(*doc);
    EXPECT_NE(cmdq::SelectionCharFormat(*doc)[csColor], colour);
}

// The underline arrow offers the styles with the selection's checked; a style picked underlines the
// selection as one step.
TEST_F(ToolbarWindowTest, TheUnderlineArrowAppliesTheChosenStyle)
{
    Open(Corpus("formatting.rtf"));
    SelectFirstWord();
    QWidget* popup = Drop(ArrowOf(cmUnderline));
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->cells.size(), 18u);
    EXPECT_EQ(grid->cells[0].tag, 0);
    EXPECT_EQ(grid->cells[17].tag, 43);
    EXPECT_TRUE(grid->cells[0].checked); // the word has no underline
    Shot(grid->grab(), QStringLiteral("underline-styles.png"));
    ASSERT_TRUE(ChooseTag(*grid, 3));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csUnderline], 3);
    // Opened again, the double underline is the checked one.
    popup = Drop(ArrowOf(cmUnderline));
    ASSERT_NE(popup, nullptr);
    grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    for (const TDropGrid::TCell& cell : grid->cells)
        EXPECT_EQ(cell.checked, cell.tag == 3) << cell.tag;
    // Escape closes it and changes nothing.
    QTest::keyClick(grid, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Undo(*doc);
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csUnderline], 0);
}

// Underline colour: the swatch colours the selection's underline; at a caret without an underline
// the text typed next is underlined in that colour.
TEST_F(ToolbarWindowTest, TheUnderlineColourGridColoursTheUnderline)
{
    Open(Corpus("formatting.rtf"));
    SelectFirstWord();
    QWidget* popup = Drop(ButtonOf(cmUnderlineColor));
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TColorPal*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->selected, kAutoColor);
    const int32_t colour = ClickSomeSwatch(*grid);
    ASSERT_NE(colour, TColorPal::kUnsetColour);
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csUnderlineColor], colour);
    Undo(*doc);
    EXPECT_NE(cmdq::SelectionCharFormat(*doc)[csUnderlineColor], colour);

    Key(Qt::Key_End, Qt::ControlModifier);
    UpdateBars();
    popup = Drop(ButtonOf(cmUnderlineColor));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(ClickSomeSwatch(*popup->findChild<TColorPal*>()), colour);
    Type("x");
    Key(Qt::Key_Left, Qt::ShiftModifier);
    const TCharFormat typed = cmdq::SelectionCharFormat(*doc);
    EXPECT_EQ(typed[csUnderline], 1);
    EXPECT_EQ(typed[csUnderlineColor], colour);
}

// Cell shading: the Table toolbar's grid starts at the cell's shading and shades the cell as one step.
TEST_F(ToolbarWindowTest, TheCellShadingGridShadesTheSelectedCells)
{
    Open(Corpus("table_simple.rtf"));
    for (int i = 0; i < 20 && !cmdq::SelectionProperty(*doc, cmdq::spInOneTable); ++i)
        Key(Qt::Key_Down);
    ASSERT_TRUE(cmdq::SelectionProperty(*doc, cmdq::spInOneTable));
    UpdateBars();
    const int32_t before = SelectedCellShading(*doc);
    const TTextPos inTable = doc->Caret;
    // The Table toolbar's button drops the grid (clicked as its bar's extension would pass the click).
    TCommandBarButton* button = ButtonOf(cmCellShading);
    ASSERT_NE(button, nullptr);
    button->Click();
    Settle();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TColorPal*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->selected, before);
    // The cells of the caret's table shaded in a colour.
    auto shadedIn = [&](int32_t colour) {
        doc->Caret = inTable;
        TTablePropsModel model;
        int cells = 0;
        if (model.Load(*doc))
            for (const TRowFormat& row : model.Rows)
                for (int32_t c = 0; c < UsableCellCount(row); ++c)
                    cells += row.Cells[c].BackColor == colour ? 1 : 0;
        return cells;
    };
    const int32_t colour = ClickSomeSwatch(*grid);
    ASSERT_NE(colour, TColorPal::kUnsetColour);
    EXPECT_EQ(shadedIn(colour), 1);
    Undo(*doc);
    EXPECT_EQ(shadedIn(colour), 0);
}

// Columns: the eight presets down two columns; one picked sets the section's columns as one step.
TEST_F(ToolbarWindowTest, TheColumnsArrowAppliesAPreset)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    QWidget* popup = Drop(ArrowOf(cmColumns));
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->cells.size(), 8u);
    EXPECT_EQ(grid->cells[3].caption.toStdString(), "Left");
    EXPECT_EQ(grid->CellRect(4).left(), grid->CellRect(0).right() + 1); // "2 columns" starts column two
    EXPECT_FALSE(grid->cells[1].picture.isNull());
    Shot(grid->grab(), QStringLiteral("column-presets.png"));
    ASSERT_TRUE(ChooseTag(*grid, 1)); // 3 columns
    UpdateSectionRanges(*doc);
    EXPECT_EQ(SectionOfPar(*doc, doc->Caret.Par)->SectionFormat.ColumnCount, 3);
    // Left: two columns, the first the narrow one.
    popup = Drop(ArrowOf(cmColumns));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(ChooseTag(*popup->findChild<TDropGrid*>(), 3));
    UpdateSectionRanges(*doc);
    const TSectionFormat& left = SectionOfPar(*doc, doc->Caret.Par)->SectionFormat;
    EXPECT_EQ(left.ColumnCount, 2);
    EXPECT_EQ(left.EvenlySpaced, 0);
    EXPECT_LT(left.Columns[0].Width * 3 / 2, left.Columns[1].Width);
    Undo(*doc);
    Undo(*doc);
    UpdateSectionRanges(*doc);
    EXPECT_EQ(SectionOfPar(*doc, doc->Caret.Par)->SectionFormat.ColumnCount, 1);
}

// Date: the formats of the document's language written for now, the default checked; the one chosen
// is what goes into the text.
TEST_F(ToolbarWindowTest, TheDateArrowInsertsTheChosenFormat)
{
    OpenText("plain.txt", "Date: \n");
    Key(Qt::Key_End);
    UpdateBars();
    auto* menu = qobject_cast<QMenu*>(Drop(ArrowOf(cmInsertCurrentDate)));
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->actions().size(), 2);
    int checked = 0;
    std::set<QString> texts;
    for (QAction* action : menu->actions()) {
        checked += action->isChecked() ? 1 : 0;
        EXPECT_TRUE(texts.insert(action->text()).second) << "the same text twice";
        EXPECT_GE(action->data().toInt(), 4260);
    }
    EXPECT_EQ(checked, 1);
    QAction* second = menu->actions()[1];
    const std::string text = second->text().toStdString();
    menu->close();
    second->trigger();
    Settle();
    EXPECT_NE(Text(0).find(text), std::string::npos) << Text(0);
}

// Quick Tables: the tables of the Clip Library's "Tables" folder with their previews; one picked is
// inserted at the caret as one step. Without tables the drop-down says it is empty.
TEST_F(ToolbarWindowTest, TheInsertTableArrowOffersTheQuickTables)
{
    const fs::path library = temp / "Clip Library";
    GetConfigMan().clipLib.folder = library;
    fs::create_directories(library / "Tables");
    OpenText("plain.txt", "Before\n");
    UpdateBars();
    auto* empty = qobject_cast<QMenu*>(Drop(ArrowOf(cmInsertTable)));
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_EQ(empty->actions()[0]->text().toStdString(), "(Empty)");
    EXPECT_FALSE(empty->actions()[0]->isEnabled());
    empty->close();
    Settle();

    fs::copy_file(
        test::CorpusDir() / "pandoc" / "rtf" / "table_simple.rtf", library / "Tables" / "Simple.rtf");
    std::ofstream(library / "Tables" / "notes.txt") << "not a table";
    QWidget* popup = Drop(ArrowOf(cmInsertTable));
    ASSERT_NE(popup, nullptr);
    auto* grid = popup->findChild<TDropGrid*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->cells.size(), 2u);
    EXPECT_EQ(grid->cells[0].caption.toStdString(), "Simple");
    EXPECT_FALSE(grid->cells[0].picture.isNull());
    EXPECT_EQ(grid->cells[1].caption.toStdString(), "Edit Quick Tables...");
    Shot(grid->grab(), QStringLiteral("quick-tables.png"));
    const int32_t pars = doc->ParCount();
    ASSERT_TRUE(ChooseTag(*grid, 0));
    EXPECT_GT(doc->ParCount(), pars);
    Key(Qt::Key_Home, Qt::ControlModifier);
    bool inTable = false;
    for (int i = 0; i < 20 && !inTable; ++i, Key(Qt::Key_Down))
        inTable = cmdq::SelectionProperty(*doc, cmdq::spInOneTable);
    EXPECT_TRUE(inTable);
    Undo(*doc);
    EXPECT_EQ(doc->ParCount(), pars);
}

TEST(ToolbarDropDownShapes, LongDropDownsSpreadEvenlyOverTheirColumns)
{
    struct TCase {
        int items, height, space, rows;
    };
    for (const TCase c : { TCase { 5, 20, 1000, 5 }, TCase { 13, 20, 1000, 7 }, TCase { 24, 20, 1000, 12 },
             TCase { 10, 100, 326, 3 }, TCase { 3, 100, 50, 1 }, TCase { 0, 20, 100, 1 } })
        EXPECT_EQ(DropDownRows(c.items, c.height, c.space), c.rows) << c.items << " in " << c.space;
    // The column presets keep the page's width: even ones leave the widths to the layout, the
    // narrow side of Left and Right is a third of what the gap leaves.
    const TSectionFormat right = ColumnPresetFormat(ColumnPresets()[7], 9360);
    EXPECT_EQ(right.ColumnCount, 2);
    EXPECT_EQ(right.Columns[0].Width + right.Columns[0].SpaceAfter + right.Columns[1].Width, 9360);
    EXPECT_EQ(right.Columns[1].Width, (9360 - 720) / 3);
    EXPECT_EQ(ColumnPresetFormat(ColumnPresets()[2], 9360).EvenlySpaced, 1);
}

// Advanced tooltips: after the mouse rests on a button the hint shows in the rich viewer's window,
// no wider than 300 pixels, and goes when the mouse leaves; brief mode never shows it.
TEST_F(ToolbarWindowTest, AdvancedTooltipsShowTheHintAfterTheDelay)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    TCommandBarButton* bold = ButtonOf(cmBold);
    ASSERT_NE(bold, nullptr);
    const std::string hint = manager->AdvancedHint(cmBold);
    EXPECT_TRUE(hint.starts_with("^bBold^d")) << hint;
    EXPECT_EQ(hint.find('#'), std::string::npos) << hint;
    EXPECT_NE(hint.find("Ctrl+B"), std::string::npos) << hint;
    EXPECT_NE(hint.find("Make the selection bold"), std::string::npos) << hint;
    for (const uint8_t mode : { uint8_t(ttAdvanced), uint8_t(ttBrief) }) {
        manager->ActiveSettings().TooltipMode = mode;
        QEnterEvent enter(QPointF(4, 4), bold->mapToGlobal(QPointF(4, 4)), bold->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(bold, &enter);
        // The delay is the bar's single-shot timer: half a second for advanced hints, none at all
        // for brief ones; the hint shows when it runs out.
        const auto hintDelays = [bold] {
            std::vector<int> delays;
            for (const QWidget* w = bold; w; w = w->parentWidget())
                for (const QTimer* timer : w->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
                    if (timer->isActive() && timer->isSingleShot())
                        delays.push_back(timer->interval());
            return delays;
        };
        if (mode == ttBrief) {
            const std::vector<int> delays = hintDelays();
            EXPECT_EQ(std::count(delays.begin(), delays.end(), 500), 0);
            EXPECT_EQ(TCommandBar::AdvancedHintWindow(), nullptr);
            continue;
        }
        const std::vector<int> delays = hintDelays();
        EXPECT_NE(std::find(delays.begin(), delays.end(), 500), delays.end()) << "no half-second hint delay";
        ASSERT_TRUE(test::WaitUntil([] { return TCommandBar::AdvancedHintWindow() != nullptr; }));
        QWidget* window = TCommandBar::AdvancedHintWindow();
        EXPECT_LE(window->width(), 302);
        EXPECT_GE(window->width(), 104);
        EXPECT_GT(window->height(), 2 * QFontMetrics(window->font()).height());
        Shot(window->grab(), QStringLiteral("advanced-tooltip.png"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bold, &leave);
        EXPECT_EQ(TCommandBar::AdvancedHintWindow(), nullptr);
    }
}

// Change case, run as a command (its key or menu), drops its button's menu from the shown Edit
// toolbar.
TEST_F(ToolbarWindowTest, ChangeCaseDropsItsMenu)
{
    OpenText("plain.txt", "lower words\n");
    SelectFirstWord();
    for (const int id : { int(cmChangeCase) }) {
        std::vector<int> offered;
        bool fromButton = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no drop-down for " << id;
            QAction* upper = nullptr;
            for (QAction* action : menu->actions()) {
                offered.push_back(action->data().toInt());
                if (action->data().toInt() == cmUppercase)
                    upper = action;
            }
            if (TCommandBarButton* button = ButtonOf(id); button && button->isVisible())
                fromButton = menu->geometry().contains(button->mapToGlobal(QPoint(0, button->height() + 1)));
            menu->close();
            if (upper)
                upper->trigger();
        });
        GetCommandManager()->Execute(id);
        Settle();
        EXPECT_TRUE(fromButton);
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.front(), cmUppercase);
        EXPECT_EQ(Text(0), "LOWER words");
    }
}

// The keys that open the toolbar boxes, Change case and Split settings reach their toolbar when the
// band has scrolled it out of view: it is scrolled back in, the box gets the focus with its list
// dropped and the button drops its menu.
TEST_F(ToolbarWindowTest, CommandsReachTheirToolbarWhenTheBandScrolledItAway)
{
    OpenText("plain.txt", "lower words\n");
    SelectFirstWord();
    // A split window brings the Split toolbar with its Split settings button.
    GetCommandManager()->Execute(cmSplit);
    main->resize(420, 600);
    UpdateBars();
    ASSERT_TRUE(Band().Scrolling());
    const auto barOf = [&](int id) {
        for (int j = 0; j < kToolbarCount; ++j)
            if ((Band().VisibleSet() >> j & 1u) && Band().Bar(j)->FindControl(id))
                return j;
        return -1;
    };
    // Scrolls the band until the toolbar is out of view.
    const auto scrollAway = [&](int bar) {
        for (int step : { 1, -1 })
            for (int i = 0; i < 40 && Band().Arrangement().shown[size_t(bar)]; ++i)
                Band().Scroll(step);
        Settle();
        return !Band().Arrangement().shown[size_t(bar)];
    };
    struct Case {
        int command;
        int control;
    };
    for (const Case& c : { Case { cmOpenFontSizeListBox, cmFontSize }, Case { cmOpenFontListBox, cmFont },
             Case { cmOpenStyleListBox, cmStyle }, Case { cmChangeCase, cmChangeCase },
             Case { cmSplitSettings, cmSplitSettings } }) {
        const int bar = barOf(c.control);
        ASSERT_GE(bar, 0) << c.command;
        ASSERT_TRUE(scrollAway(bar)) << c.command;
        // The key is pressed while typing.
        form->View().setFocus();
        Settle();
        QWidget* dropped = nullptr;
        // A button's command drops its menu.
        if (c.command == c.control)
            QTimer::singleShot(0, [&] {
                dropped = QApplication::activePopupWidget();
                if (dropped)
                    dropped->close();
            });
        GetCommandManager()->Execute(c.command);
        Settle();
        EXPECT_TRUE(Band().Arrangement().shown[size_t(bar)]) << c.command;
        if (auto* box = qobject_cast<TCommandBarComboBox*>(Band().Bar(bar)->FindControl(c.control))) {
            QWidget* focus = box->window()->focusWidget();
            EXPECT_TRUE(focus == box || box->isAncestorOf(focus)) << c.command;
            EXPECT_TRUE(box->view()->isVisible()) << c.command;
            box->hidePopup();
            Settle();
        } else {
            EXPECT_NE(qobject_cast<QMenu*>(dropped), nullptr) << c.command;
        }
    }
}

// View > Toolbars: hidden, shown, and hidden while the mouse is away from them; the menu ticks the
// one in force.
TEST_F(ToolbarWindowTest, TheViewMenuHidesAndShowsTheToolbars)
{
    OpenText("plain.txt", "text\n");
    UpdateBars();
    QCursor::setPos(main->mapToGlobal(main->rect().center()));
    struct Case {
        int command;
        bool shown;
    };
    for (const Case& c : { Case { cmHideToolbars, false }, Case { cmShowToolbars, true },
             Case { cmAutohideToolbars, false }, Case { cmShowToolbars, true } }) {
        GetCommandManager()->Execute(c.command);
        UpdateBars();
        EXPECT_EQ(Band().isVisible(), c.shown) << c.command;
        EXPECT_EQ(GetCommandManager()->GetCommandState(c.command), 1) << c.command;
    }
}

// Language: the recent languages above the menu's own items; one chosen gives the selection that
// language as one step.
TEST_F(ToolbarWindowTest, TheLanguageArrowSetsTheSelectionsLanguage)
{
    Open(Corpus("formatting.rtf"));
    SelectFirstWord();
    AddRecentLanguage(1031);
    const int32_t before = cmdq::SelectionCharFormat(*doc)[csLanguage];
    ASSERT_NE(before, 1031);
    std::vector<int> offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* german = nullptr;
        for (QAction* action : menu->actions()) {
            offered.push_back(action->data().toInt());
            if (action->text().contains(QStringLiteral("German")) && !german)
                german = action;
        }
        ASSERT_NE(german, nullptr);
        menu->close();
        german->trigger();
    });
    TCommandBarButton* arrow = ArrowOf(cmLanguage);
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    Settle();
    ASSERT_FALSE(offered.empty());
    EXPECT_NE(std::find(offered.begin(), offered.end(), cmDefaultLanguage), offered.end());
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csLanguage], 1031);
    Undo(*doc);
    EXPECT_EQ(cmdq::SelectionCharFormat(*doc)[csLanguage], before);
}

// The Paste button's arrow offers the clipboard history after the paste options, newest first: a
// chosen entry is pasted in place of what the clipboard holds now, as one undo step, and becomes the
// newest; "Clear Clipboard History" empties the list.
TEST_F(ToolbarWindowTest, ThePasteArrowPastesAnEarlierCopyFromTheClipboardHistory)
{
    std::unique_ptr<IClipboardManager> clipboard = shell->CreateClipboardManager();
    TClipboardManager* clips = GetClipboardManager();
    ASSERT_NE(clips, nullptr);
    GetConfigMan().General().histories = 10;
    GetConfigMan().Edit().flags |= kEditFlagKeepClipHistory;
    Open(Corpus("formatting.rtf"));
    const std::string original = Text(0);
    // Two copies by their key, each taken into the history by the idle pass.
    SelectFirstWord();
    const std::string firstWord = original.substr(0, size_t(doc->Caret.Offset));
    ASSERT_EQ(firstWord.rfind("This", 0), 0u);
    Key(Qt::Key_C, Qt::ControlModifier);
    Settle();
    main->Idle();
    Click(1, 0);
    Key(Qt::Key_End, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    Settle();
    main->Idle();
    ASSERT_EQ(clips->History().Items().size(), 2u);
    Key(Qt::Key_Home, Qt::ControlModifier);
    UpdateBars();

    // Drops the arrow's menu and triggers the item `pick` chooses (none when it returns null).
    auto drop = [&](const std::function<QAction*(QMenu&)>& pick) {
        std::vector<QString> captions;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                captions.push_back(action->isSeparator() ? QStringLiteral("-") : action->text().remove('&'));
            QAction* chosen = pick(*menu);
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        TCommandBarButton* arrow = ArrowOf(cmPaste);
        EXPECT_NE(arrow, nullptr);
        if (arrow)
            QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
        Settle();
        return captions;
    };
    auto byText = [](const QString& text) {
        return [text](QMenu& menu) -> QAction* {
            for (QAction* action : menu.actions())
                if (action->text().remove('&') == text)
                    return action;
            return nullptr;
        };
    };
    const std::vector<QString> offered = drop(byText(QStringLiteral("\"This\"")));
    ASSERT_GE(offered.size(), 5u);
    const std::vector<QString> tail(offered.end() - 5, offered.end());
    EXPECT_EQ(tail,
        (std::vector<QString> { QStringLiteral("-"), QStringLiteral("\"Small Caps\""),
            QStringLiteral("\"This\""), QStringLiteral("-"), QStringLiteral("Clear Clipboard History") }));
    EXPECT_EQ(Text(0), firstWord + original) << "the earlier copy, not the clipboard's";
    EXPECT_EQ(clips->History().Items()[0]->Caption, "\"This\"") << "the pasted entry is the newest";
    EXPECT_EQ(clips->PastingItem(), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Text(0), original) << "one undo step";

    // A read-only document greys the entries.
    doc->SetFlag(TModeFlag::ReadOnly, true);
    std::vector<bool> enabled;
    drop([&](QMenu& menu) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text().remove('&').startsWith('"'))
                enabled.push_back(action->isEnabled());
        return nullptr;
    });
    EXPECT_EQ(enabled, (std::vector<bool> { false, false }));
    doc->SetFlag(TModeFlag::ReadOnly, false);

    drop(byText(QStringLiteral("Clear Clipboard History")));
    EXPECT_TRUE(clips->History().Items().empty());
    const std::vector<QString> cleared = drop([](QMenu&) { return nullptr; });
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), QStringLiteral("Clear Clipboard History")), 0);
    EXPECT_NE(cleared.back(), QStringLiteral("-")) << "no separator is left behind";
}

// The font list shows each name in its face and the style list each style in its look; moving
// through a dropped list previews the selection's text beside it.
// A font name longer than the font box shows its start ("Times New…"), not its end ("New Roman").
TEST_F(ToolbarWindowTest, ALongFontNameShowsItsStart)
{
    OpenText("roman.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 Roman text\\par}");
    auto* font = main->findChild<TCommandBarComboBox*>(QStringLiteral("combo%1").arg(cmFont));
    ASSERT_NE(font, nullptr);
    font->setFixedWidth(font->fontMetrics().horizontalAdvance(QStringLiteral("Times N")) + 30);
    font->Refresh();
    Settle();
    QLineEdit* edit = font->lineEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), QStringLiteral("Times New Roman"));
    ASSERT_LT(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << "the name fits";
    // The box scrolls to keep its cursor in sight: at the start, the start shows.
    EXPECT_EQ(edit->cursorPosition(), 0) << "the box shows the end of the name";
}

TEST_F(ToolbarWindowTest, FontAndStyleListsShowTheirFacesWithPreviews)
{
    Open(Corpus("heading.rtf"));
    SelectFirstWord();
    auto* font = main->findChild<TCommandBarComboBox*>(QStringLiteral("combo%1").arg(cmFont));
    ASSERT_NE(font, nullptr);
    const int sans = font->findText(QStringLiteral("Liberation Serif"));
    ASSERT_GE(sans, 0);
    EXPECT_EQ(font->itemData(sans, Qt::FontRole).value<QFont>().family().toStdString(), "Liberation Serif");
    auto* style = main->findChild<TCommandBarComboBox*>(QStringLiteral("combo%1").arg(cmStyle));
    ASSERT_NE(style, nullptr);
    int heading = -1;
    for (int i = 0; i < style->count() && heading < 0; ++i)
        if (style->itemText(i).compare(QStringLiteral("heading 1"), Qt::CaseInsensitive) == 0)
            heading = i;
    ASSERT_GE(heading, 0);
    const QFont headingFace = style->itemData(heading, Qt::FontRole).value<QFont>();
    EXPECT_DOUBLE_EQ(headingFace.pointSizeF(), 16.0); // the style's 16 points

    font->showPopup();
    Settle();
    font->setCurrentIndex(sans);
    QTest::keyClick(font->view(), Qt::Key_Down);
    Settle();
    QWidget* preview = TCommandBarComboBox::PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(preview->width(), 100);
    Shot(preview->grab(), QStringLiteral("font-preview.png"));
    font->hidePopup();
    Settle();
    EXPECT_EQ(TCommandBarComboBox::PreviewWindow(), nullptr);
}

TEST_F(ToolbarWindowTest, TheKeyboardLayoutArrowOffersBothConversions)
{
    const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
    qputenv("XKB_DEFAULT_LAYOUT", "us,ru");
    const fs::path file = temp / "Keys.rtf";
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi\\pard ghbdtn\\par}";
    Open(file);
    SelectRange(*doc, { { 0, 0, 0, 0 }, { 0, 6, 0, 0 } }, ssReplace);
    UpdateBars();
    // The split button's arrow, as a bar shows it once the command is placed on it.
    TCommandBar& bar = *Band().Bar(0);
    auto* arrow = new TCommandBarButton(bar, cmConvertTextBetweenKeyboardLayouts, true, &bar);
    arrow->setGeometry(0, 0, 12, 24);
    arrow->show();
    std::vector<int> offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no drop-down";
        QAction* next = nullptr;
        for (QAction* action : menu->actions()) {
            offered.push_back(action->data().toInt());
            if (action->data().toInt() == cmConvertToNextKeyboardLayout)
                next = action;
        }
        ASSERT_NE(next, nullptr);
        menu->close();
        next->trigger();
    });
    QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(6, 12));
    Settle();
    if (before.isNull())
        qunsetenv("XKB_DEFAULT_LAYOUT");
    else
        qputenv("XKB_DEFAULT_LAYOUT", before);
    EXPECT_EQ(
        offered, (std::vector<int> { cmConvertToNextKeyboardLayout, cmConvertTextBetweenKeyboardLayouts }));
    EXPECT_EQ(Text(0), "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"); // привет
}

TEST_F(ToolbarWindowTest, ADarkPaletteGivesTheBandLightIcons)
{
    Open(Corpus("formatting.rtf"));
    UpdateBars();
    auto inkOf = [&] {
        // The mean lightness of the Bold icon's opaque pixels.
        const QImage image = manager->Image(cmBold).toImage();
        int sum = 0, count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                    sum += c.lightness();
                    ++count;
                }
        return count ? sum / count : -1;
    };
    const int light = inkOf();
    Shot(main->grab(), QStringLiteral("toolbars-light.png"));
    const QPalette saved = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(35, 38, 41));
    dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::Button, QColor(49, 54, 59));
    dark.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    dark.setColor(QPalette::Text, QColor(252, 252, 252));
    QApplication::setPalette(dark);
    UpdateBars();
    const int darkInk = inkOf();
    Shot(main->grab(), QStringLiteral("toolbars-dark.png"));
    // On the bar itself the button is dark with light strokes.
    const QImage button = ButtonOf(cmBold)->grab().toImage();
    int lightest = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            lightest = std::max(lightest, button.pixelColor(x, y).lightness());
    EXPECT_LT(button.pixelColor(1, 1).lightness(), 100);
    EXPECT_GT(lightest, 200);
    QApplication::setPalette(saved);
    UpdateBars();
    EXPECT_LT(light, 100);
    EXPECT_GT(darkInk, 180);
}

TEST_F(ToolbarWindowTest, LayoutFollowsButtonSizeSpacingAndDpi)
{
    struct TCase {
        uint8_t size;
        bool compact;
        int dpi;
        int button;
    };
    for (const TCase c : { TCase { bsSmall, false, 96, 28 }, TCase { bsNormal, true, 96, 30 },
             TCase { bsLarge, false, 96, 36 }, TCase { bsNormal, true, 144, 45 } }) {
        manager->BandSettings().ButtonSize = c.size;
        manager->BandSettings().CompactSpacing = c.compact;
        manager->BandSettings().Modified = true; // as every change in the Customize dialog does
        SetToolbarDpi(c.dpi);
        manager->ApplyToolbarSettings();
        Settle();
        EXPECT_EQ(manager->Metrics().button, c.button);
        TCommandBarButton* save = ButtonOf(cmSaveDocument);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->width(), c.button);
        EXPECT_EQ(Band().height(), 3 * (c.button + manager->Metrics().gap) + manager->Metrics().gap);
    }
    SetToolbarDpi(96);
    // The changed settings are what the configuration writes at exit.
    EXPECT_FALSE(GetConfigMan().General().toolbars.empty());
}

TEST_F(ToolbarWindowTest, TheDocumentBarFollowsTheDocumentsAndMovesAndClosesThem)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    OpenText("three.txt", "three\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[0], false).toStdString(), "one");
    // Clicking the first tab activates its document.
    const QRect first(bar->Layout().tabs[0].left, bar->Layout().tabs[0].top, bar->Layout().tabs[0].Width(),
        bar->Layout().tabs[0].Height());
    QTest::mouseClick(bar, Qt::LeftButton, {}, first.center() - QPoint(first.width() / 4, 0));
    Settle();
    EXPECT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs()[0].get());
    // Dropping the first tab after the last moves its document to the end.
    const TRect last = bar->Layout().tabs[2];
    bar->DropTab(0, QPoint(last.right - 2, (last.top + last.bottom) / 2));
    Settle();
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[2], false).toStdString(), "one");
    // Dropping it on its own slot changes nothing.
    const TRect own = bar->Layout().tabs[2];
    bar->DropTab(2, QPoint(own.left + 2, (own.top + own.bottom) / 2));
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[2], false).toStdString(), "one");
    // Dragged far above the bar, a document closes.
    bar->DropTab(0, QPoint(10, -400));
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);
    UpdateBars();
    EXPECT_EQ(bar->TabCount(), 2);
}

TEST_F(ToolbarWindowTest, CtrlAndShiftClicksSelectSeveralDocuments)
{
    OpenText("a.txt", "a\n");
    OpenText("b.txt", "b\n");
    OpenText("c.txt", "c\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_EQ(bar->TabCount(), 3);
    auto centre = [&](int i) {
        const TRect r = bar->Layout().tabs[size_t(i)];
        return QPoint(r.left + r.Width() / 4, (r.top + r.bottom) / 2);
    };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_EQ(dispatcher->SelectedDocs().size(), 2u); // the active one joins first
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, centre(0));
    EXPECT_TRUE(dispatcher->SelectedDocs().empty()); // a single document left is no selection
}

// A desktop palette of a dark colour scheme.
QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(35, 38, 41));
    dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::Button, QColor(49, 54, 59));
    dark.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    dark.setColor(QPalette::Text, QColor(252, 252, 252));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    return dark;
}

// The tabs are bar buttons: the active document's tab is the checked one (tinted all over, grey
// frame), a chosen document's tab has the tint only along its edges, and in a dark scheme the
// captions turn light while a modified document's caption stays plainly red.
TEST_F(ToolbarWindowTest, DocumentTabsTakeTheButtonsColourEffects)
{
    OpenText("alpha.txt", "a\n");
    OpenText("beta.txt", "b\n");
    Type("x");
    OpenText("gamma.txt", "c\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_EQ(bar->TabCount(), 3);
    ASSERT_TRUE(dispatcher->OpenDocs()[1]->Modified);
    ASSERT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs()[2].get());
    auto tabRect = [&](int i) {
        const TRect r = bar->Layout().tabs[size_t(i)];
        return QRect(r.left, r.top, r.Width(), r.Height()).adjusted(1, 1, -1, -1);
    };
    // Chooses the first document with the active one.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, tabRect(0).center());
    ASSERT_EQ(dispatcher->SelectedDocs().size(), 2u);
    const auto tinted = [](QRgb c) { return qBlue(c) >= qRed(c) + 12; };
    const auto plain = [](QRgb c) { return std::abs(qBlue(c) - qRed(c)) < 8; };
    struct Case {
        const char* name;
        QPalette palette;
        QColor checkedFrame;
    };
    const QPalette saved = QApplication::palette();
    for (const Case& c : { Case { "light", saved, QColor(176, 176, 176) },
             Case { "dark", DarkPalette(), QColor(96, 96, 96) } }) {
        QApplication::setPalette(c.palette);
        UpdateBars();
        const bool dark = c.palette.color(QPalette::Window).lightness() < 128;
        const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        Shot(image, QStringLiteral("docbar-tabs-%1.png").arg(QLatin1String(c.name)));
        // A pixel of the tab's own face, clear of the edges, the caption and the close box.
        auto inside = [&](int i) {
            const QRect r = tabRect(i);
            return image.pixel(r.center().x() + r.width() / 4, r.bottom() - 8);
        };
        auto edge = [&](int i) {
            const QRect r = tabRect(i);
            return image.pixel(r.left() + 1, r.center().y());
        };
        EXPECT_TRUE(plain(inside(0))) << c.name;
        EXPECT_TRUE(tinted(edge(0))) << c.name;
        EXPECT_TRUE(plain(inside(1))) << c.name;
        EXPECT_TRUE(plain(edge(1))) << c.name;
        EXPECT_TRUE(tinted(inside(2))) << c.name;
        EXPECT_EQ(QColor(image.pixel(tabRect(2).topLeft())), c.checkedFrame) << c.name;
        EXPECT_EQ(dark, QColor(inside(1)).lightness() < 100) << c.name;
        // The file type's icon stands out from the face at the tab's start.
        const QRect icon(tabRect(1).left() + 4, tabRect(1).center().y() - ScaleToolbar(8), ScaleToolbar(16),
            ScaleToolbar(16));
        int iconContrast = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                iconContrast = std::max(iconContrast,
                    std::abs(QColor(image.pixel(x, y)).lightness() - QColor(inside(1)).lightness()));
        EXPECT_GT(iconContrast, 60) << c.name;
        // The captions: the most red and the extreme lightness of the ink right of the icon.
        struct Ink {
            int reddest = -255, lightest = 0, darkest = 255;
        };
        auto ink = [&](int i) {
            const QRect r = tabRect(i);
            Ink ink;
            for (int y = r.top() + 3; y < r.bottom() - 3; ++y)
                for (int x = r.left() + ScaleToolbar(16) + 8; x < r.center().x(); ++x) {
                    const QColor px(image.pixel(x, y));
                    ink.reddest = std::max(ink.reddest, px.red() - px.green());
                    ink.lightest = std::max(ink.lightest, px.lightness());
                    ink.darkest = std::min(ink.darkest, px.lightness());
                }
            return ink;
        };
        // A modified document's caption stays plainly red (about 86 in the dark scheme, where the
        // full lift would leave it pink at about 60).
        EXPECT_GT(ink(1).reddest, 72) << c.name;
        EXPECT_LT(ink(0).reddest, 30) << c.name;
        if (dark)
            EXPECT_GT(ink(0).lightest, 180) << c.name;
        else
            EXPECT_LT(ink(0).darkest, 100) << c.name;
    }
    QApplication::setPalette(saved);
    UpdateBars();
}

// The hot frame has the scheme's highlight, but turns grey while another window holds the mouse (on
// a toolbar button and on a Document Bar tab, in light and dark schemes); a pressed tab is framed
// dark blue twice; the tab's close box greys and lightens as a frameless button.
TEST_F(ToolbarWindowTest, HotFramesTurnGreyWhileAnotherWindowHoldsTheMouse)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_EQ(bar->TabCount(), 2);
    const QRect tab = [&] {
        const TRect r = bar->Layout().tabs[0];
        return QRect(r.left, r.top, r.Width(), r.Height()).adjusted(1, 1, -1, -1);
    }();
    struct Case {
        const char* name;
        QPalette palette;
        QColor grey;
    };
    const QPalette saved = QApplication::palette();
    for (const Case& c : { Case { "light", saved, QColor(176, 176, 176) },
             Case { "dark", DarkPalette(), QColor(96, 96, 96) } }) {
        QApplication::setPalette(c.palette);
        UpdateBars();
        TCommandBarButton* bold = ButtonOf(cmBold);
        ASSERT_NE(bold, nullptr);
        ASSERT_TRUE(bold->isEnabled());
        QEnterEvent enter(QPointF(bold->rect().center()), QPointF(bold->rect().center()),
            QPointF(bold->mapToGlobal(bold->rect().center())));
        QApplication::sendEvent(bold, &enter);
        QTest::mouseMove(bar, tab.center());
        Settle();
        // The frame colours of the button and of the tab, by name.
        const auto frames = [&] {
            return std::pair { QColor(bold->grab().toImage().pixel(0, 0)).name().toStdString(),
                QColor(bar->grab().toImage().pixel(tab.topLeft())).name().toStdString() };
        };
        const std::string highlight = c.palette.color(QPalette::Highlight).name().toStdString();
        const std::string grey = c.grey.name().toStdString();
        EXPECT_EQ(frames(), std::pair(highlight, highlight)) << c.name;
        QWidget holder;
        holder.resize(20, 20);
        holder.show();
        holder.grabMouse();
        EXPECT_EQ(frames(), std::pair(grey, grey)) << c.name;
        holder.releaseMouse();
        EXPECT_EQ(frames(), std::pair(highlight, highlight)) << c.name;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bold, &leave);
        QTest::mousePress(bar, Qt::LeftButton, {}, tab.center());
        const QImage pressed = bar->grab().toImage();
        EXPECT_EQ(QColor(pressed.pixel(tab.topLeft())), QColor(0, 0, 139)) << c.name;
        EXPECT_EQ(QColor(pressed.pixel(tab.topLeft() + QPoint(1, 1))), QColor(0, 0, 139)) << c.name;
        QTest::mouseRelease(bar, Qt::LeftButton, {}, tab.center());
        Settle();
        // The close box over the hovered tab is a frameless button: its glyph lightens under the
        // mouse, darkens while pressed there and fades to grey while Close cannot run (as while
        // the toolbars are customised).
        QTest::mouseMove(bar, tab.center());
        const QRect box = bar->ShownCloseBox();
        ASSERT_FALSE(box.isEmpty()) << c.name;
        ASSERT_TRUE(tab.contains(box)) << c.name;
        struct Shade {
            int sum = 0; // the channels of every pixel added up
            int contrast = 0; // the lightest pixel's lightness less the darkest's
        };
        const auto shade = [&] {
            const QImage image = bar->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
            Shade shade;
            int lightest = 0, darkest = 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor px(image.pixel(x, y));
                    shade.sum += px.red() + px.green() + px.blue();
                    lightest = std::max(lightest, px.lightness());
                    darkest = std::min(darkest, px.lightness());
                }
            shade.contrast = lightest - darkest;
            return shade;
        };
        const Shade plain = shade();
        EXPECT_GT(plain.contrast, 60) << c.name; // the glyph shows
        QTest::mouseMove(bar, box.center());
        const Shade hot = shade();
        EXPECT_GT(hot.sum, plain.sum) << c.name;
        QTest::mousePress(bar, Qt::LeftButton, {}, box.center());
        EXPECT_LT(shade().sum, plain.sum) << c.name;
        // Let go off the box: the tab is clicked, nothing closes.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, tab.center());
        Settle();
        ASSERT_EQ(bar->TabCount(), 2) << c.name;
        manager->SetCustomizing(true);
        QTest::mouseMove(bar, tab.center());
        QTest::mouseMove(bar, box.center());
        ASSERT_EQ(bar->ShownCloseBox(), box) << c.name;
        const Shade disabled = shade();
        EXPECT_LT(disabled.contrast, plain.contrast * 3 / 4) << c.name;
        EXPECT_EQ(disabled.sum,
            [&] {
                QTest::mouseMove(bar, tab.center());
                return shade().sum;
            }())
            << c.name << " (not lighter under the mouse)";
        manager->SetCustomizing(false);
        Settle();
    }
    QApplication::setPalette(saved);
    UpdateBars();
}

// The Document Bar menu's commands on the chosen documents: choose all, read-only for all and back,
// choose none, and close the chosen ones.
TEST_F(ToolbarWindowTest, TheDocumentBarMenuActsOnTheChosenDocuments)
{
    OpenText("a.txt", "a\n");
    OpenText("b.txt", "b\n");
    OpenText("c.txt", "c\n");
    UpdateBars();
    TCommandManager& commands = *GetCommandManager();
    commands.Execute(cmDocBarSelectAllDocuments);
    EXPECT_EQ(dispatcher->SelectedDocs().size(), 3u);
    for (const bool readOnly : { true, false }) {
        commands.Execute(cmDocBarReadOnly);
        for (const auto& open : dispatcher->OpenDocs())
            EXPECT_EQ(open->IsReadOnly(), readOnly);
    }
    commands.Execute(cmDocBarDeselectAllDocuments);
    EXPECT_TRUE(dispatcher->SelectedDocs().empty());
    TDocBar* bar = manager->DocBar();
    const TRect first = bar->Layout().tabs[0];
    QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier,
        QPoint(first.left + first.Width() / 4, (first.top + first.bottom) / 2));
    ASSERT_EQ(dispatcher->SelectedDocs().size(), 2u);
    commands.Execute(cmDocBarClose);
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);
}

// Text dragged over a tab for a second activates that tab's document.
TEST_F(ToolbarWindowTest, DraggingDataOverATabActivatesItsDocument)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_EQ(bar->TabCount(), 2);
    ASSERT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs()[1].get());
    const TRect first = bar->Layout().tabs[0];
    const QPoint over(first.left + first.Width() / 2, (first.top + first.bottom) / 2);
    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    // Not yet: the bar's one-second timer runs; the tab's document is activated when it runs out.
    const QList<QTimer*> timers = bar->findChildren<QTimer*>();
    EXPECT_TRUE(std::any_of(timers.begin(), timers.end(), [](const QTimer* timer) {
        return timer->isActive() && timer->isSingleShot() && timer->interval() == 1000;
    })) << "no second's delay";
    EXPECT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs()[1].get());
    EXPECT_TRUE(
        test::WaitUntil([&] { return dispatcher->GetActiveDoc() == dispatcher->OpenDocs()[0].get(); }));
}

TEST_F(ToolbarWindowTest, TheDocumentBarTakesEachOfItsPlaces)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    // Wide enough for every default toolbar and toolbar 31 in one band.
    main->resize(3000, 700);
    Settle();
    for (uint8_t position : { 1, 2, 3, 4, 0 }) {
        GetConfigMan().View().docBar[1] = position;
        UpdateBars();
        TDocBar* bar = manager->DocBar();
        ASSERT_TRUE(bar->isVisible()) << int(position);
        // Embedded, the bar lives in toolbar 31 of the band; otherwise beside the document area.
        EXPECT_EQ(bar->parentWidget() == Band().Bar(kDocBarToolbar), position == 0) << int(position);
        // Both rectangles in the main window's coordinates.
        QMdiArea& mdi = main->MdiArea();
        const QRect area(mdi.mapTo(main, QPoint(0, 0)), mdi.size());
        const QRect mine(bar->mapTo(main, QPoint(0, 0)), bar->size());
        if (position == 3)
            EXPECT_LE(mine.right(), area.left()) << "left";
        else if (position == 4)
            EXPECT_GE(mine.left(), area.right()) << "right";
        else if (position == 2)
            EXPECT_GE(mine.top(), area.bottom()) << "bottom";
        else
            EXPECT_LE(mine.bottom(), area.top()) << "top or embedded";
        EXPECT_EQ(bar->TabCount(), 2);
    }
}

namespace {
QPoint Middle(const TRect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Opens the Document Bar's menu over a point of the bar and chooses the command's item (in whichever
// submenu it stands); false when the menu had no enabled item for it.
bool ChooseFromBarMenu(QWidget* bar, QPoint at, int command)
{
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        QList<QMenu*> menus = popup->findChildren<QMenu*>();
        menus.prepend(popup);
        for (QMenu* menu : menus)
            for (QAction* action : menu->actions())
                if (!chosen && action->data().toInt() == command && action->isEnabled()) {
                    chosen = true;
                    popup->close();
                    action->trigger();
                }
        if (!chosen)
            popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &event);
    return chosen;
}
} // namespace

// Embedded in toolbar 31 with two rows of three tabs: six of eight documents get a tab, the other two
// wait in the drop-down that the bar's chevron opens; a click there activates that document.
TEST_F(ToolbarWindowTest, TheEmbeddedBarDropsTheDocumentsThatDoNotFit)
{
    main->resize(3000, 700);
    TToolbarSettings& settings = manager->ActiveSettings();
    settings.CommandRows = 2;
    settings.Widths[size_t(kDocBarToolbar)] = ScaleToolbar(3 * 120 + 8);
    GetConfigMan().View().docBar[1] = dbpEmbedded;
    manager->ApplyToolbarSettings();
    for (int i = 1; i <= 8; ++i)
        OpenText("doc" + std::to_string(i) + ".txt", "text\n");
    dispatcher->ActivateDoc(*dispatcher->OpenDocs()[0]);
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Layout().placed, 6);
    EXPECT_EQ(bar->Layout().tabsPerRow, 3);
    TDocBar* overflow = bar->OverflowBar();
    ASSERT_NE(overflow, nullptr);
    ASSERT_EQ(overflow->TabCount(), 2);
    EXPECT_TRUE(overflow->Layout().more.IsEmpty());
    const QRect chevron = bar->ChevronRect();
    ASSERT_FALSE(chevron.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, chevron.center());
    Settle();
    ASSERT_TRUE(overflow->window()->isVisible());
    // The drop-down's second tab is the eighth document.
    const TRect second = overflow->Layout().tabs[1];
    QTest::mouseClick(
        overflow, Qt::LeftButton, {}, QPoint(second.left + 6, (second.top + second.bottom) / 2));
    Settle();
    EXPECT_EQ(dispatcher->GetActiveDoc(), dispatcher->OpenDocs()[7].get());
    EXPECT_FALSE(overflow->window()->isVisible());
    // Dragged along the band, a tab moves its document as at any other place.
    bar->DropTab(0, QPoint(bar->Layout().tabs[2].right - 2, Middle(bar->Layout().tabs[2]).y()));
    Settle();
    EXPECT_EQ(TDocBar::TabCaption(*dispatcher->OpenDocs()[2], false).toStdString(), "doc1");
}

// With the Load & Save option on, a double click on a tab saves that document; with it off it does not.
TEST_F(ToolbarWindowTest, DoubleClickingATabSavesItsDocumentWhenTheOptionIsOn)
{
    // Outside the temporary folders, whose documents Save asks a new place for (the test program itself
    // may be built in one).
    const fs::path elsewhere = test::NewDocumentFolder("docbar-save");
    struct Remove {
        fs::path folder;
        ~Remove() { fs::remove_all(folder); }
    } remove { elsewhere };
    std::ofstream(elsewhere / "one.txt", std::ios::binary) << "one\n";
    Open(elsewhere / "one.txt");
    OpenText("two.txt", "two\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    TDoc* first = dispatcher->OpenDocs()[0].get();
    for (const bool on : { false, true }) {
        first->Modified = true;
        int32_t& flags = GetConfigMan().General().flagsDOn;
        flags = on ? (flags | 1 << 12) : (flags & ~(1 << 12));
        QTest::mouseDClick(bar, Qt::LeftButton, {}, Middle(bar->Layout().tabs[0]) - QPoint(20, 0));
        Settle();
        EXPECT_EQ(first->Modified != 0, !on) << on;
    }
}

// Dragging the bar's inner edge: rows at the top and bottom and with tabs on end at a side, the width
// at a side with lying tabs. The setting keeps what the drag chose.
TEST_F(ToolbarWindowTest, DraggingTheInnerEdgeSetsRowsOrWidth)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    OpenText("three.txt", "three\n");
    struct Case {
        int position;
        bool vertical;
        int32_t distance; // from the far edge, where the edge is let go
        int rows; // expected rows (0: the width is what changes)
    };
    const int32_t m = ScaleToolbar(2);
    const int32_t row = ScaleToolbar(26);
    for (const Case& c :
        { Case { dbpTop, false, 2 * m + 3 * row, 3 }, Case { dbpBottom, false, 2 * m + 2 * row, 2 },
            Case { dbpLeft, true, 2 * m + 2 * row, 2 }, Case { dbpRight, false, ScaleToolbar(180), 0 } }) {
        TViewOptions& view = GetConfigMan().View();
        view.docBar[1] = uint8_t(c.position);
        view.docBar[2] = 1;
        view.flags = c.vertical ? int32_t(view.flags & ~kViewDocBarNotVertical)
                                : int32_t(view.flags | kViewDocBarNotVertical);
        UpdateBars();
        TDocBar* bar = manager->DocBar();
        ASSERT_TRUE(bar->isVisible()) << c.position;
        ASSERT_EQ(bar->Vertical(), c.vertical);
        const QRect strip = bar->ResizeStrip();
        ASSERT_FALSE(strip.isEmpty()) << c.position;
        const QPoint from = strip.center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QPoint to;
        switch (c.position) {
        case dbpTop:
            to = QPoint(from.x(), c.distance);
            break;
        case dbpBottom:
            to = QPoint(from.x(), bar->height() - c.distance);
            break;
        case dbpLeft:
            to = QPoint(c.distance, from.y());
            break;
        default:
            to = QPoint(bar->width() - c.distance, from.y());
            break;
        }
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
        Settle();
        if (c.rows > 0) {
            EXPECT_EQ(int(view.docBar[2]), c.rows) << c.position;
            EXPECT_EQ(bar->Rows(), c.rows);
            const int32_t extent = ScaleToolbar(3) + c.rows * row + m;
            EXPECT_EQ(c.position == dbpLeft ? bar->width() : bar->height(), extent) << c.position;
        } else {
            EXPECT_EQ(view.docBarWidth, ScaleToolbar(180));
            EXPECT_EQ(bar->width(), ScaleToolbar(180));
        }
        if (c.vertical) {
            for (int i = 0; i < bar->TabCount(); ++i)
                EXPECT_GT(bar->Layout().tabs[size_t(i)].Height(), bar->Layout().tabs[size_t(i)].Width());
        }
    }
}

// Combine Into One Document: the chosen documents' text in a new document, in bar order; a link from
// one into a bookmark of the other now points into the new document itself; nothing to undo.
TEST_F(ToolbarWindowTest, CombineMakesOneDocumentOfTheChosenOnes)
{
    const fs::path second = temp / "second.rtf";
    std::ofstream(second, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\*\\bkmkstart "
                                               "spot}Second part{\\*\\bkmkend spot}\\par}";
    std::ofstream(temp / "first.rtf", std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First part \n{\\field{\\*\\fldinst HYPERLINK "
           "\"second.rtf\" \\\\l "
           "\"spot\"}{\\fldrslt see}}\\par Closing\\par}";
    Open(temp / "first.rtf");
    Open(second);
    OpenText("other.txt", "left out\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    ASSERT_EQ(bar->TabCount(), 3);
    // Ctrl+click the first tab: with the active second one, the two RTF documents are chosen.
    dispatcher->ActivateDoc(*dispatcher->OpenDocs()[1]);
    UpdateBars();
    QTest::mouseClick(
        bar, Qt::LeftButton, Qt::ControlModifier, Middle(bar->Layout().tabs[0]) - QPoint(20, 0));
    ASSERT_EQ(dispatcher->SelectedDocs().size(), 2u);
    ASSERT_TRUE(ChooseFromBarMenu(bar, Middle(bar->Layout().tabs[1]), cmDocBarCombineIntoOneDocument));
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 4);
    doc = dispatcher->GetActiveDoc();
    ASSERT_EQ(doc, dispatcher->OpenDocs()[3].get());
    EXPECT_TRUE(doc->Flag(TModeFlag::NoFileYet));
    EXPECT_EQ(Text(0), "First part see");
    EXPECT_EQ(Text(1), "Closing");
    EXPECT_EQ(Text(2), "Second part");
    EXPECT_EQ(doc->ParCount(), 3);
    int links = 0;
    for (TField* mark : MarkList(*doc)) {
        if (mark->Kind != mkField || mark->FieldType != ftHyperlink)
            continue;
        std::u16string address, location;
        ParseHyperlinkInstruction(mark->Text, address, location, nullptr);
        EXPECT_EQ(address, u"");
        EXPECT_EQ(location, u"spot");
        ++links;
    }
    EXPECT_EQ(links, 1);
    EXPECT_FALSE(CanUndo(*doc));
}

// Word Count of the chosen documents: their counts added up, their file sizes added, each format with
// how many documents have it.
TEST_F(ToolbarWindowTest, WordCountAddsUpTheChosenDocuments)
{
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Three more words\\par}";
    std::ofstream(temp / "a.rtf", std::ios::binary) << rtf;
    Open(temp / "a.rtf");
    OpenText("b.txt", "one two\n");
    OpenText("c.txt", "four five six seven\n");
    GetCommandManager()->Execute(cmDocBarSelectAllDocuments);
    messages.shown.clear();
    UpdateBars();
    ASSERT_TRUE(
        ChooseFromBarMenu(manager->DocBar(), Middle(manager->DocBar()->Layout().tabs[2]), cmDocBarWordCount));
    ASSERT_EQ(messages.shown.size(), 1u);
    const TMessageBoxRequest& shown = messages.shown.front();
    EXPECT_EQ(shown.caption, "Selected Documents Statistics");
    const std::string& text = shown.text;
    EXPECT_NE(text.find("Words: 9\r"), std::string::npos) << text;
    EXPECT_NE(text.find("Paragraphs: 3\r"), std::string::npos) << text;
    const uintmax_t bytes
        = fs::file_size(temp / "a.rtf") + fs::file_size(temp / "b.txt") + fs::file_size(temp / "c.txt");
    EXPECT_NE(text.find("File size: " + std::to_string(bytes) + " bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("Format: Rich Text Format (1), Plain Text (2)"), std::string::npos) << text;
}

namespace {
bool IsRed(const QImage& image, QPoint at)
{
    return image.rect().contains(at) && image.pixelColor(at) == QColor(255, 0, 0);
}

// Moves the pressed mouse to a point of the main window; the widget that took the press gets it.
void DragTo(QWidget* grabber, TMainForm2* main, QPoint inMain)
{
    const QPoint global = main->mapToGlobal(inMain);
    QMouseEvent move(
        QEvent::MouseMove, grabber->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grabber, &move);
}

void ReleaseAt(QWidget* grabber, TMainForm2* main, QPoint inMain)
{
    const QPoint global = main->mapToGlobal(inMain);
    QMouseEvent release(
        QEvent::MouseButtonRelease, grabber->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(grabber, &release);
}
} // namespace

// Dragging the Document Bar by its empty part: a red frame marks the bar, a thicker one the place the
// mouse would put it, and letting go puts it there (into the tool band too); Escape gives up.
TEST_F(ToolbarWindowTest, DraggingTheDocumentBarShowsWhereItLandsAndPutsItThere)
{
    OpenText("one.txt", "one\n");
    OpenText("two.txt", "two\n");
    main->resize(1600, 900);
    Settle();
    struct Case {
        const char* name;
        int command;
        int position;
    };
    for (const Case& c : { Case { "top", cmDocBarTop, dbpTop }, Case { "left", cmDocBarLeft, dbpLeft },
             Case { "right", cmDocBarRight, dbpRight },
             Case { "band", cmDocBarEmbeddedInToolbars, dbpEmbedded },
             Case { "bottom", cmDocBarBottom, dbpBottom } }) {
        // Each drag starts from the bottom (the bottom case from the top).
        GetConfigMan().View().docBar[1] = uint8_t(c.position == dbpBottom ? dbpTop : dbpBottom);
        UpdateBars();
        TDocBar* bar = manager->DocBar();
        ASSERT_TRUE(bar->isVisible()) << c.name;
        // The empty part of the bar, right of its two tabs.
        const QPoint empty(bar->width() - 20, bar->height() / 2);
        ASSERT_LT(bar->TabAt(empty), 0) << c.name;
        QMdiArea& mdi = main->MdiArea();
        const QRect area(mdi.mapTo(main, QPoint(0, 0)), mdi.size());
        const QRect band(Band().mapTo(main, QPoint(0, 0)), Band().size());
        const QPoint to = c.position == dbpTop ? QPoint(area.center().x(), area.top() + 5)
            : c.position == dbpBottom          ? QPoint(area.center().x(), area.bottom() - 5)
            : c.position == dbpLeft            ? QPoint(area.left() + 5, area.center().y())
            : c.position == dbpRight           ? QPoint(area.right() - 5, area.center().y())
                                               : band.center();
        const QRect before(bar->mapTo(main, QPoint(0, 0)), bar->size());
        QTest::mousePress(bar, Qt::LeftButton, {}, empty);
        DragTo(bar, main, to);
        Settle();
        ASSERT_TRUE(bar->DockDrag()->Dragging()) << c.name;
        EXPECT_EQ(bar->DockDrag()->Target().command, c.command) << c.name;
        const QRect landing = bar->DockDrag()->Target().rect;
        EXPECT_TRUE(landing.contains(to)) << c.name;
        ASSERT_NE(bar->DockDrag()->FrameWindow(), nullptr);
        const QImage shot = main->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        auto at = [ratio](QPoint p) { return QPoint(int(p.x() * ratio), int(p.y() * ratio)); };
        // The frames: red along the bar's edge and, three pixels deep, along the landing place's.
        EXPECT_TRUE(IsRed(shot, at(before.topLeft() + QPoint(before.width() / 2, 0)))) << c.name;
        EXPECT_TRUE(IsRed(shot, at(landing.topLeft() + QPoint(landing.width() / 2, 2)))) << c.name;
        EXPECT_TRUE(IsRed(shot, at(QPoint(landing.left() + 2, landing.center().y())))) << c.name;
        ReleaseAt(bar, main, to);
        Settle();
        UpdateBars();
        EXPECT_EQ(bar->DockDrag()->FrameWindow(), nullptr) << c.name;
        EXPECT_EQ(int(GetConfigMan().View().docBar[1]), c.position) << c.name;
        EXPECT_EQ(bar->Position(), c.position) << c.name;
        EXPECT_EQ(bar->parentWidget() == Band().Bar(kDocBarToolbar), c.position == dbpEmbedded) << c.name;
    }
    // Escape while dragging: the frames go and the bar stays.
    GetConfigMan().View().docBar[1] = dbpBottom;
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - 20, bar->height() / 2));
    DragTo(bar, main, QPoint(10, main->height() / 2));
    ASSERT_TRUE(bar->DockDrag()->Dragging());
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_FALSE(bar->DockDrag()->Dragging());
    EXPECT_EQ(bar->DockDrag()->FrameWindow(), nullptr);
    ReleaseAt(bar, main, QPoint(10, main->height() / 2));
    Settle();
    EXPECT_EQ(int(GetConfigMan().View().docBar[1]), int(dbpBottom));
    // A click on the empty part moves nothing.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 20, bar->height() / 2));
    Settle();
    EXPECT_EQ(int(GetConfigMan().View().docBar[1]), int(dbpBottom));
}

// The tool band dragged by the empty part of a toolbar goes to the left or right edge and back to the
// top; classic toolbars do not move.
TEST_F(ToolbarWindowTest, DraggingTheToolBandMovesItToAnotherEdge)
{
    OpenText("one.txt", "one\n");
    main->resize(1600, 900);
    Settle();
    // A point of the band that no button or box takes.
    auto emptyPoint = [this]() -> std::optional<QPoint> {
        for (int y = Band().height() - 3; y > 0; y -= 4)
            for (int x = Band().width() - 3; x > 0; x -= 4) {
                QWidget* child = Band().childAt(QPoint(x, y));
                if (!child || qobject_cast<TCommandBar*>(child))
                    return QPoint(x, y);
            }
        return std::nullopt;
    };
    struct Case {
        int command;
        int position; // View "Toolbars" byte 2
    };
    for (const Case& c : { Case { cmMainLeft, 1 }, Case { cmMainRight, 2 }, Case { cmMainTop, 0 } }) {
        const std::optional<QPoint> empty = emptyPoint();
        ASSERT_TRUE(empty) << c.command;
        QWidget* under = Band().childAt(*empty);
        QWidget* pressed = under ? under : &Band();
        QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(&Band(), *empty));
        const QRect client(main->centralWidget()->mapTo(main, QPoint(0, 0)), main->centralWidget()->size());
        const QPoint to = c.position == 1 ? QPoint(client.left() + 5, client.center().y())
            : c.position == 2             ? QPoint(client.right() - 5, client.center().y())
                                          : QPoint(client.center().x(), client.top() + 5);
        // The mouse stays with the widget it was pressed on; the band gets what that leaves.
        DragTo(pressed, main, to);
        ASSERT_TRUE(Band().DockDrag().Dragging()) << c.command;
        EXPECT_EQ(Band().DockDrag().Target().command, c.command);
        ReleaseAt(pressed, main, to);
        Settle();
        UpdateBars();
        EXPECT_EQ(int(GetConfigMan().View().toolbars[2]), c.position);
        const QRect band(Band().mapTo(main, QPoint(0, 0)), Band().size());
        if (c.position == 1)
            EXPECT_EQ(band.left(), client.left());
        else if (c.position == 2)
            EXPECT_EQ(band.right(), client.right());
        else
            EXPECT_EQ(band.width(), client.width());
        if (c.position != 0) {
            EXPECT_GT(band.height(), band.width());
        }
    }
    GetConfigMan().View().toolbars[1] = 1; // classic toolbars
    manager->ApplyToolbarSettings();
    Settle();
    const std::optional<QPoint> empty = emptyPoint();
    ASSERT_TRUE(empty);
    QWidget* under = Band().childAt(*empty);
    QWidget* pressed = under ? under : &Band();
    QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(&Band(), *empty));
    DragTo(pressed, main, QPoint(10, main->height() / 2));
    EXPECT_FALSE(Band().DockDrag().Dragging());
    ReleaseAt(pressed, main, QPoint(10, main->height() / 2));
    GetConfigMan().View().toolbars[1] = 0;
}

// The clip bank's tab shows that the bank collects the clipboard, and stops showing it when it stops.
TEST_F(ToolbarWindowTest, TheClipBankTabShowsWhenTheBankCollects)
{
    std::unique_ptr<IClipboardManager> clipboard = shell->CreateClipboardManager();
    ASSERT_NE(GetClipboardManager(), nullptr);
    OpenText("one.txt", "one\n");
    GetCommandManager()->Execute(cmClipBank);
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    // The bank's window has the last tab, though it is not one of the open documents.
    ASSERT_EQ(bar->TabCount(), dispatcher->OpenDocCount() + 1);
    // The captions and the tabs' look stay: only the bank's icon can change the bar's image.
    auto iconImage = [&] { return bar->grab().toImage(); };
    const QImage idle = iconImage();
    GetCommandManager()->Execute(cmClipBankCollectsClipboardData);
    UpdateBars();
    ASSERT_TRUE(GetClipboardManager()->BankCollects());
    const QImage collecting = iconImage();
    EXPECT_NE(collecting, idle);
    GetCommandManager()->Execute(cmClipBankCollectsClipboardData);
    UpdateBars();
    EXPECT_EQ(iconImage(), idle);
    // The two glyphs are our own and differ.
    EXPECT_NE(
        manager->Image(tgClipBankCollecting, 16).toImage(), manager->Image(tgClipBankDoc, 16).toImage());
    // Hidden again, the bank loses its tab.
    GetCommandManager()->Execute(cmClipBank);
    UpdateBars();
    EXPECT_EQ(bar->TabCount(), dispatcher->OpenDocCount());
    while (dispatcher->OpenDocCount() > 0)
        dispatcher->CloseDoc(dispatcher->OpenDocs().back().get(), true);
    Settle();
}

// A language pack's "Buttons" folder replaces a command's picture on the bars.
TEST_F(ToolbarWindowTest, ALanguagePackButtonReplacesTheCommandsPicture)
{
    const fs::path data = GetAppFolder(afUserData);
    const fs::path folder = data / "Lang" / "Test";
    fs::create_directories(folder / "Buttons");
    std::ofstream(folder / "Version.txt", std::ios::binary) << "1\n";
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString((folder / "Buttons" / "12120.png").string())));
    TLanguagePackRequest request;
    request.settingLanguage = "xx";
    request.userDataFolder = data;
    LoadLanguagePack(request);
    manager->ApplyLayout();
    OpenText("plain.txt", "text\n");
    UpdateBars();
    const QImage bold = manager->Image(cmBold).toImage();
    const QImage italic = manager->Image(cmItalic).toImage();
    CloseLanguagePack();
    ASSERT_FALSE(bold.isNull());
    EXPECT_EQ(bold.pixelColor(bold.width() / 2, bold.height() / 2), QColor(255, 0, 0));
    // Commands the pack has no picture for keep the program's own.
    ASSERT_FALSE(italic.isNull());
    EXPECT_NE(italic.pixelColor(italic.width() / 2, italic.height() / 2), QColor(255, 0, 0));
}

// Save As Document Project: the file lists the chosen documents (the active one starred), and opening
// it again brings exactly those back.
TEST_F(ToolbarWindowTest, SaveAsProjectWritesTheChosenDocumentsAndReopens)
{
    OpenText("a.txt", "a\n");
    OpenText("b.txt", "b\n");
    OpenText("c.txt", "c\n");
    UpdateBars();
    TDocBar* bar = manager->DocBar();
    // c is active; Ctrl+click a: a and c are chosen, b is not.
    QTest::mouseClick(
        bar, Qt::LeftButton, Qt::ControlModifier, Middle(bar->Layout().tabs[0]) - QPoint(20, 0));
    ASSERT_EQ(dispatcher->SelectedDocs().size(), 2u);
    const fs::path project = temp / "chosen.vdpr";
    // The Save Project dialog comes after the menu: answered when it shows.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TExOpenDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        // Typed into the name box, as a user does: selectFile leaves that box alone while it has the
        // keyboard focus, which it has once an earlier test left the program's window active.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(name, nullptr);
        if (name)
            name->setText(QString::fromStdString(project.string()));
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start();
    ASSERT_TRUE(ChooseFromBarMenu(bar, Middle(bar->Layout().tabs[2]), cmDocBarSaveAsDocumentProject));
    Settle();
    ASSERT_TRUE(fs::exists(project));
    std::ifstream in(project, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::u16string> lines = DecodeProjectLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    const TProjectMember first = ParseProjectLine(lines[0], temp.Path());
    const TProjectMember last = ParseProjectLine(lines[1], temp.Path());
    EXPECT_EQ(first.path.filename(), "a.txt");
    EXPECT_FALSE(first.active);
    EXPECT_EQ(last.path.filename(), "c.txt");
    EXPECT_TRUE(last.active);
    // Reopened with no document open: a and c come back, c active.
    while (dispatcher->OpenDocCount() > 0)
        dispatcher->CloseDoc(dispatcher->OpenDocs().back().get(), true);
    Settle();
    ASSERT_TRUE(dispatcher->OpenProject(project));
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 2);
    EXPECT_EQ(dispatcher->OpenDocs()[0]->FileName.filename(), "a.txt");
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName.filename(), "c.txt");
}

} // namespace
} // namespace vel
