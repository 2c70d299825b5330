// The table dialogs in the program's main window (offscreen), each opened by its command on a corpus
// table read through the load method and worked as a user does: OK changes the table in one step that
// Undo takes back to the file's RTF, Cancel changes no byte.
#include "app/DocWindowSaving.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/measurement/MeasureUnits.h"
#include "document/tables/TableRow.h"
#include "editing/selection/Selection.h"
#include "editing/tables/TableProps.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/units/ScreenUnits.h"
#include "support/CorpusCopy.h"
#include "support/FakeClock.h"
#include "support/TestFolders.h"
#include "ui/editing/formatting/BorderForm.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/tables/TableBorderPicture.h"
#include "ui/editing/tables/TableForms.h"
#include "ui/editing/tables/TablePropsForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vel::test {
namespace {

class TableDialogsTest : public DocWindowSavingTest {
protected:
    void SetUp() override
    {
        DocWindowSavingTest::SetUp();
        SetCurrentMeasureUnit(TMeasureUnit::Inch);
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "table_simple.rtf"));
        // The caret in the first cell, "A".
        doc->Caret = { FirstTablePar(), 0, 0, 0 };
    }
    int32_t FirstTablePar() const
    {
        for (int32_t p = 0; p < doc->ParCount(); ++p)
            if (doc->IsParInTable(p))
                return p;
        return -1;
    }
    std::vector<TRowFormat> RowFormats() const
    {
        std::vector<TRowFormat> rows;
        for (int32_t p = 0; p < doc->StoryCounts[stMain]; ++p)
            if (doc->IsRowEndPar(p))
                rows.push_back(doc->GetRowOfPar(p)->Format);
        return rows;
    }
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    static void Edit(QLineEdit* edit, const char* text)
    {
        edit->setFocus();
        edit->setText(QString::fromUtf8(text));
        edit->setModified(true);
        Q_EMIT edit->textEdited(edit->text());
    }
    static void Finish(QLineEdit* edit)
    {
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
    }
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    std::string Rtf()
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    // Cancel changes nothing; OK gives the change, Undo the file's RTF again.
    template <typename TForm>
    void CheckOkUndoCancel(int id, std::function<void(TForm&)> edit, const std::function<void()>& check)
    {
        const TTextPos caret = doc->Caret;
        const std::string before = Rtf();
        OnModal<TForm>([edit](TForm& form) {
            edit(form);
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(id);
        Settle();
        EXPECT_EQ(Rtf(), before);
        Deselect(*doc, 0);
        doc->Caret = caret;
        OnModal<TForm>([edit](TForm& form) {
            edit(form);
            form.DlgButtons().Button(dbkOK)->click();
        });
        RunCommand(id);
        Settle();
        check();
        RunCommand(cmUndo);
        Settle();
        EXPECT_EQ(Rtf(), before);
        Deselect(*doc, 0);
        doc->Caret = caret;
    }
};

TEST_F(TableDialogsTest, TablePropertiesTableRowColumnAndCellPages)
{
    const std::vector<TRowFormat> rows = RowFormats();
    ASSERT_EQ(rows.size(), 2u);
    const int32_t width = rows[0].Cells[UsableCellCount(rows[0]) - 1].Right - rows[0].Left;
    ASSERT_GT(width, 0);
    CheckOkUndoCancel<TTablePropsForm>(
        cmTableProperties,
        [](TTablePropsForm& form) {
            // Table page: percent width 50 %, centred, a left default margin of 0.2".
            form.pages->setCurrentIndex(0);
            Choose(form.tableWidthUnitBox, 0);
            Edit(form.tableWidthEdt, "50");
            Finish(form.tableWidthEdt);
            form.alignBtns[1]->click();
            Edit(form.marginEdts[0], "0.2");
            // Row page: one row, exactly 0.5", no breaking across pages, a header row.
            EXPECT_EQ(form.rowLabel->text(), QStringLiteral("Row 1"));
            EXPECT_TRUE(form.nextRowBtn->isEnabled());
            form.heightCheck->click();
            EXPECT_EQ(form.heightCheck->checkState(), Qt::Checked);
            Choose(form.heightBox, 1);
            Edit(form.heightEdt, "0.5");
            form.breakCheck->click();
            EXPECT_TRUE(form.headerCheck->isEnabled());
            form.headerCheck->click();
            // Column page: the first column gets 2" in units.
            EXPECT_EQ(form.colLabel->text(), QStringLiteral("Column 1"));
            Choose(form.colWidthUnitBox, 1);
            Edit(form.colWidthEdt, "2");
            Finish(form.colWidthEdt);
            // Cell page: bottom alignment and margins of its own.
            form.valignBtns[2]->click();
            form.sameMarginsCheck->setCheckState(Qt::Unchecked);
            Q_EMIT form.sameMarginsCheck->clicked();
            Edit(form.cellMarginEdts[1], "0.1");
        },
        [&] {
            const std::vector<TRowFormat> now = RowFormats();
            ASSERT_EQ(now.size(), 2u);
            EXPECT_EQ(now[0].Align, 1);
            EXPECT_EQ(now[1].Align, 1);
            EXPECT_GT(now[0].WidthPct, 0);
            EXPECT_EQ(now[0].Margins[0], 288);
            EXPECT_EQ(now[0].Height, -720);
            EXPECT_EQ(now[1].Height, rows[1].Height);
            EXPECT_EQ(now[0].CantSplit, 1);
            EXPECT_EQ(now[0].HeaderRow, 1);
            EXPECT_EQ(now[0].Cells[0].Right - now[0].Left, 2880);
            EXPECT_EQ(now[1].Cells[0].Right - now[1].Left, 2880);
            EXPECT_EQ(now[0].Cells[0].VAlign, 2);
            EXPECT_EQ(now[0].Cells[1].VAlign, rows[0].Cells[1].VAlign);
            EXPECT_EQ(now[0].Cells[0].Padding[1], 144);
        });
}

TEST_F(TableDialogsTest, TablePropertiesBordersShadingAndNavigation)
{
    CheckOkUndoCancel<TTablePropsForm>(
        cmTableProperties,
        [](TTablePropsForm& form) {
            form.pages->setCurrentIndex(4);
            // The whole table: no borders, then 3 pt outside borders; the first cell shaded.
            Choose(form.borderTargetBox, form.borderTargetBox->findData(1));
            form.presetBtns[0]->click();
            Choose(form.borderWidthBox, 6);
            form.presetBtns[2]->click();
            EXPECT_EQ(form.Parts()[bsLeft].Width, 60);
            EXPECT_EQ(form.Parts()[bpInsideH].Style, kNoBorderStyle);
            form.pages->setCurrentIndex(5);
            Choose(form.shadingTargetBox, form.shadingTargetBox->findData(0));
            form.shadingBox->SetColor(0x00FFFF);
            Q_EMIT form.shadingBox->colorChanged();
            // The row navigation moves the document's selection to the next row.
            form.nextRowBtn->click();
            EXPECT_EQ(form.rowLabel->text(), QStringLiteral("Row 2"));
        },
        [&] {
            const std::vector<TRowFormat> now = RowFormats();
            ASSERT_EQ(now.size(), 2u);
            EXPECT_EQ(now[0].Cells[0].Borders[bsLeft].Width, 60);
            EXPECT_EQ(now[0].Cells[0].Borders[bsTop].Width, 60);
            EXPECT_EQ(now[0].Cells[0].Borders[bsBottom].Style, kNoBorderStyle);
            EXPECT_EQ(now[1].Cells[0].Borders[bsBottom].Width, 60);
            EXPECT_EQ(now[0].Cells[0].BackColor, 0x00FFFF);
            EXPECT_NE(now[0].Cells[1].BackColor, 0x00FFFF);
        });
}

// The border picture of the whole table: a click on its inside horizontal line sets that line on the
// shared edges (both facing sides), a held press picks a border up without changing one, and the
// picture's menu copies a border onto another part. The saved file holds what the picture showed.
// The whole of a table of three rows with every border set: the picture stands for it with two rows
// and two columns and draws each of its lines, the lower row's too.
TEST_F(TableDialogsTest, BorderPictureOfAWholeTableDrawsBothRows)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (int r = 0; r < 3; ++r) {
        rtf += "\\trowd\\trgaph108";
        for (int c = 1; c <= 3; ++c)
            rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrs\\brdrw10\\cellx"
                + std::to_string(c * 2000);
        rtf += "\\pard\\intbl a\\cell b\\cell c\\cell\\row ";
    }
    OpenText("grid.rtf", rtf + "\\pard After\\par}");
    doc->Caret = { FirstTablePar(), 0, 0, 0 };
    std::vector<std::string> missing;
    OnModal<TTablePropsForm>([&](TTablePropsForm& form) {
        form.pages->setCurrentIndex(4);
        Choose(form.borderTargetBox, form.borderTargetBox->findData(1));
        QApplication::processEvents();
        const TTableBorderPicture& picture = *form.borderPicture;
        // The whole picture shows: the preset buttons of the table below it take no room from it.
        EXPECT_EQ(picture.visibleRegion().boundingRect(), picture.rect());
        const QImage& shown = picture.Picture();
        // A line is drawn where most of its band's length has a dark pixel across the band.
        for (const int part : { bpLeft, bpTop, bpRight, bpBottom, bpInsideH, bpInsideV }) {
            const QRect band = picture.PartRect(part);
            if (band.isEmpty()) {
                missing.push_back("no band " + std::to_string(part));
                continue;
            }
            const bool across = band.width() > band.height();
            const int length = across ? band.width() : band.height();
            int dark = 0;
            for (int i = 0; i < length; ++i) {
                bool found = false;
                for (int j = 0; j < (across ? band.height() : band.width()) && !found; ++j) {
                    const QPoint p = across ? QPoint(band.left() + i, band.top() + j)
                                            : QPoint(band.left() + j, band.top() + i);
                    found = shown.rect().contains(p) && qGray(shown.pixel(p)) < 100;
                }
                dark += found ? 1 : 0;
            }
            if (dark < length * 3 / 4)
                missing.push_back("part " + std::to_string(part) + ": " + std::to_string(dark) + " of "
                    + std::to_string(length));
        }
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmTableProperties);
    Settle();
    EXPECT_EQ(missing, std::vector<std::string> {});
}

TEST_F(TableDialogsTest, BorderPictureClicksSetEdgesThatTheSavedFileKeeps)
{
    // Saved in place: outside the temporary folder, where saving asks for another name.
    const fs::path table = NewDocumentFolder("table-borders") / "table.rtf";
    fs::copy_file(doc->FileName, table, fs::copy_options::overwrite_existing);
    Open(table);
    doc->Caret = { FirstTablePar(), 0, 0, 0 };
    BorderClipboard() = {};
    TFakeClock clock;
    QImage before;
    QImage after;
    OnModal<TTablePropsForm>([&](TTablePropsForm& form) {
        form.pages->setCurrentIndex(4);
        Choose(form.borderTargetBox, form.borderTargetBox->findData(1));
        form.presetBtns[0]->click();
        TTableBorderPicture& picture = *form.borderPicture;
        ASSERT_FALSE(picture.PartRect(bpInsideH).isEmpty()) << "the table has two rows";
        before = picture.Picture();
        // 3 pt red on the inside horizontal line, by a click on it.
        Choose(form.borderWidthBox, 6);
        form.borderColorBox->SetColor(0x0000FF);
        const QPointF line = picture.PartRect(bpInsideH).center();
        QMouseEvent move(QEvent::MouseMove, line, picture.mapToGlobal(line), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&picture, &move);
        EXPECT_EQ(picture.CurrentPart(), bpInsideH);
        QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.PartRect(bpInsideH).center());
        EXPECT_EQ(form.Parts()[bpInsideH].Width, 60);
        EXPECT_EQ(form.Parts()[bpTop].Style, kNoBorderStyle);
        after = picture.Picture();
        // Held for more than a second: the line's border comes back into the boxes after they changed.
        Choose(form.borderWidthBox, 1);
        QTest::mousePress(&picture, Qt::LeftButton, {}, picture.PartRect(bpInsideH).center());
        clock.Advance(1500);
        QTest::mouseRelease(&picture, Qt::LeftButton, {}, picture.PartRect(bpInsideH).center());
        EXPECT_EQ(form.borderWidthBox->currentData().toInt(), 60);
        EXPECT_EQ(form.Parts()[bpInsideH].Width, 60);
        // Copy Border on the line, Paste Border on the bottom edge; Paste All stays off.
        form.BorderMenuCommand(0, bpInsideH);
        form.EnableBorderMenu(bpBottom);
        EXPECT_TRUE(form.borderMenuActions[2]->isEnabled());
        EXPECT_FALSE(form.borderMenuActions[3]->isEnabled());
        form.BorderMenuCommand(2, bpBottom);
        EXPECT_EQ(form.Parts()[bpBottom].Width, 60);
        // After Copy All Borders only Paste All Borders is offered.
        form.BorderMenuCommand(1, -1);
        form.EnableBorderMenu(bpLeft);
        EXPECT_FALSE(form.borderMenuActions[2]->isEnabled());
        EXPECT_TRUE(form.borderMenuActions[3]->isEnabled());
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmTableProperties);
    Settle();
    EXPECT_NE(before, after) << "the picture did not show the new line";

    // Saved, closed and opened again as the user would.
    SaveCloseAndReopen();
    TDoc* saved = doc;
    std::vector<TRowFormat> rows;
    for (int32_t p = 0; p < saved->StoryCounts[stMain]; ++p)
        if (saved->IsRowEndPar(p))
            rows.push_back(saved->GetRowOfPar(p)->Format);
    ASSERT_GE(rows.size(), 2u);
    for (int32_t c = 0; c < UsableCellCount(rows[0]); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(rows[0].Cells[c].Borders[bsBottom].Width, 60);
        EXPECT_EQ(rows[0].Cells[c].Borders[bsBottom].Colour, 0x0000FF);
        EXPECT_EQ(rows[1].Cells[c].Borders[bsTop].Width, 60);
        EXPECT_NE(rows[0].Cells[c].Borders[bsTop].Style, 1);
        EXPECT_EQ(rows.back().Cells[c].Borders[bsBottom].Width, 60);
    }
}

TEST_F(TableDialogsTest, InsertTableAndConvertTextToTable)
{
    doc->Caret = { 0, 0, 0, 0 };
    const size_t tables = RowFormats().size();
    CheckOkUndoCancel<TInsTableForm>(
        cmInsertTable,
        [](TInsTableForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Insert Table"));
            Edit(form.columnsEdit, "3");
            Edit(form.rowsEdit, "4");
        },
        [&] {
            const std::vector<TRowFormat> now = RowFormats();
            ASSERT_EQ(now.size(), tables + 4);
            EXPECT_EQ(UsableCellCount(now[0]), 3);
        });

    OpenText("commas.rtf", "{\\rtf1\\ansi a,b\\par c,d\\par e,f\\par end\\par}");
    SetSelection(*doc, 0, 0, 3, 0, ssReplace);
    const std::string before = Rtf();
    OnModal<TInsTableForm>([](TInsTableForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Convert Text to Table"));
        EXPECT_TRUE(form.commasBtn->isChecked());
        EXPECT_EQ(*form.columnsEdit->Value(), 2);
        EXPECT_EQ(*form.rowsEdit->Value(), 3);
        EXPECT_FALSE(form.rowsEdit->isEnabled());
        // "Other" without a character is refused and the dialog stays.
        form.otherBtn->click();
        form.otherEdit->clear();
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget(); box && !dynamic_cast<TInsTableForm*>(box))
                box->close();
        });
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        form.commasBtn->click();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertTable);
    Settle();
    EXPECT_EQ(RowFormats().size(), 3u);
    EXPECT_EQ(UsableCellCount(RowFormats()[0]), 2);
    RunCommand(cmUndo);
    EXPECT_EQ(Rtf(), before);
}

TEST_F(TableDialogsTest, CellDialogsSortAndTableToText)
{
    // Split the first cell into two columns.
    CheckOkUndoCancel<TSplitCellsForm>(
        cmSplitCells, [](TSplitCellsForm& form) { Edit(form.columnsEdit, "2"); },
        [&] { EXPECT_EQ(UsableCellCount(RowFormats()[0]), 5); });
    // Insert cells shifting down adds a row at the bottom.
    CheckOkUndoCancel<TShiftCellsForm>(
        cmInsertCells, [](TShiftCellsForm& form) { form.secondBtn->click(); },
        [&] { EXPECT_EQ(RowFormats().size(), 3u); });
    // Sort descending by the first column: E..H comes first.
    CheckOkUndoCancel<TSortRowsForm>(
        cmSortTableRows,
        [](TSortRowsForm& form) {
            EXPECT_FALSE(form.orderBoxes[1]->isEnabled());
            form.orderBoxes[0]->setCurrentIndex(1);
        },
        [&] { EXPECT_EQ(Text(FirstTablePar()), "E "); });
    // Table to text with commas.
    CheckOkUndoCancel<TTableToTextForm>(
        cmConvertTableToText, [](TTableToTextForm& form) { form.commasBtn->click(); },
        [&] {
            EXPECT_TRUE(RowFormats().empty());
            EXPECT_EQ(Text(FirstTablePar() < 0 ? 1 : FirstTablePar()), "A ,B ,C ,D ");
        });
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

// "Default..." writes the working copy as the default table that Insert Table then uses; Insert
// Table's "Restore" deletes it again.
TEST_F(TableDialogsTest, DefaultTablePropertiesAreWrittenUsedAndRestored)
{
    const fs::path file = GetDefaultTableFileName();
    ASSERT_FALSE(fs::exists(file));
    messages.script.push_back({ mrYes, false });
    OnModal<TTablePropsForm>([](TTablePropsForm& form) {
        form.alignBtns[2]->click();
        ASSERT_TRUE(form.defaultBtn->isEnabled());
        form.defaultBtn->click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmTableProperties);
    Settle();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.parent_path() / "Default Table.rtf.new"));

    doc->Caret = { 0, 0, 0, 0 };
    const size_t rows = RowFormats().size();
    OnModal<TInsTableForm>([](TInsTableForm& form) {
        Edit(form.columnsEdit, "2");
        Edit(form.rowsEdit, "2");
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertTable);
    Settle();
    const std::vector<TRowFormat> now = RowFormats();
    ASSERT_EQ(now.size(), rows + 2);
    EXPECT_EQ(now[0].Align, 2);

    Deselect(*doc, 0);
    doc->Caret = { doc->StoryCounts[stMain] - 1, 0, 0, 0 };
    messages.script.push_back({ mrYes, false });
    OnModal<TInsTableForm>([](TInsTableForm& form) {
        ASSERT_TRUE(form.restoreAction->isEnabled());
        form.restoreAction->trigger();
        EXPECT_FALSE(form.restoreAction->isEnabled());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertTable);
    Settle();
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

// The buttons of a window as it shows now that are narrower than their own text and margins ask for.
// The row of OK and Cancel keeps its own measure, the style's smallest text button being a look.
std::string CutButtons(QWidget& window)
{
    std::string cut;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || qobject_cast<TDlgButton*>(button))
            continue;
        if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button))
            continue;
        if (button->sizeHint().width() > button->width())
            cut += "\"" + button->text().toStdString() + "\" " + std::to_string(button->width()) + " of "
                + std::to_string(button->sizeHint().width()) + "\n";
    }
    return cut;
}

// The preset buttons of the table's Borders page and of the paragraph borders dialog show their whole
// caption at the dialog's default size, in the light and dark modes and with a larger interface font,
// and the dialogs stay of a sensible width.
TEST_F(TableDialogsTest, BorderPresetButtonsShowTheirWholeCaptions)
{
    const QFont font = QApplication::font();
    struct TLook {
        const char* name;
        int mode;
        double scale;
    };
    for (const TLook& look : { TLook { "light", cmiLight, 1.0 }, TLook { "dark", cmiDark, 1.0 },
             TLook { "light, larger font", cmiLight, 1.5 } }) {
        SCOPED_TRACE(look.name);
        ChooseColorMode(GetConfigMan().colorScheme, look.mode, false, false);
        ApplyColorMode();
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * look.scale);
        QApplication::setFont(scaled);
        SetUiFontHeight(QFontMetrics(scaled).height());
        Settle();
        Deselect(*doc, 0);
        doc->Caret = { FirstTablePar(), 0, 0, 0 };

        std::string cut = "not shown";
        int width = 0;
        int presetsShown = 0;
        OnModal<TTablePropsForm>([&](TTablePropsForm& form) {
            cut.clear();
            width = form.width();
            for (int page = 0; page < form.pages->count(); ++page) {
                form.pages->setCurrentIndex(page);
                if (page == 4)
                    Choose(form.borderTargetBox, form.borderTargetBox->findData(1));
                Settle();
                cut += CutButtons(form);
                if (page == 4) {
                    for (QToolButton* preset : form.presetBtns)
                        presetsShown += preset->isVisible() ? 1 : 0;
                    // Showing the inside and outside buttons does not widen the dialog.
                    EXPECT_EQ(form.width(), width);
                }
            }
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmTableProperties);
        Settle();
        EXPECT_EQ(cut, "") << "Table Properties";
        EXPECT_EQ(presetsShown, 4) << "the whole table has inside borders";
        EXPECT_LE(width, ScaleByUiFont(640)) << "Table Properties";

        cut = "not shown";
        OnModal<TBorderForm>([&](TBorderForm& form) {
            Settle();
            cut = CutButtons(form);
            width = form.width();
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmParagraphBordersShading);
        Settle();
        EXPECT_EQ(cut, "") << "paragraph borders";
        EXPECT_LE(width, ScaleByUiFont(640)) << "paragraph borders";
    }
    QApplication::setFont(font);
    SetUiFontHeight(QFontMetrics(font).height());
    ChooseColorMode(GetConfigMan().colorScheme, cmiLight, false, false);
    ApplyColorMode();
}

} // namespace
} // namespace vel::test
