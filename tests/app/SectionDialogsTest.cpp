// The page and section dialogs in the program's main window (offscreen) on a corpus document read
// through the load method: Page Settings, Columns, Page Numbering Format (also from the Page Numbers
// dialog's "Format..."), Document Properties and the section break kinds. OK changes the document in
// one step that Undo takes back to the file's RTF; Cancel changes no byte.
#include "app/DocWindowFixture.h"
#include "app/PrivateCups.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorManager.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pages/PaperSizes.h"
#include "document/pages/Section.h"
#include "editing/selection/Selection.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/CorpusCopy.h"
#include "ui/editing/fields/FieldForms.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/sections/SectionForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace vel::test {
namespace {

// Drives each dialog from inside its own modal loop. OnModal queues an action, RunCommand then
// opens the form and does not return until it closes, and the queued action fills in the controls
// and presses a button. The checks follow after Settle, on the document's sections or on the RTF
// that Rtf() saves to memory. CheckOkUndoCancel packs this into a Cancel run, an OK run and an
// Undo for tests that differ only in their edits. PrintableAreaTest reuses the same helpers with a
// printer whose margins are known.
class SectionDialogsTest : public DocWindowTest {
protected:
    // Every test starts from a fresh copy of the same file with the caret at its very beginning.
    // The unit is set to inches because the tests type bare numbers: "0.5" has to mean 0.5 * 1440
    // = 720 twips.
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetCurrentMeasureUnit(TMeasureUnit::Inch);
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "footnote.rtf"));
        doc->Caret = { 0, 0, 0, 0 };
    }
    // Must be called before the command or click that opens the dialog, since that call blocks.
    // The zero timer fires once the dialog's own event loop runs, when the form is the active
    // modal widget. The action is copied into the timer, but whatever it captures by reference has
    // to outlive the dialog. The action also has to close the form, or the blocked call never
    // returns.
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    // QLineEdit sends textEdited only for typing by the user, not for setText, so the signal is
    // emitted by hand to make the form react as it would to a keystroke.
    static void Edit(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        Q_EMIT edit->textEdited(edit->text());
    }
    // A combo box likewise sends activated only for a user's choice; setCurrentIndex alone would
    // leave handlers of that signal uncalled.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // Saves the main text to memory and returns the bytes, so that two states of the document can
    // be compared as strings. Format 0 gives RTF and 2 gives DOCX; a failed save is reported but
    // still returns whatever was written.
    std::string Rtf(int32_t format = 0)
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = format;
        options.Flags = sfCopy;
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    TSection& First() { return *doc->SectionsByIndex.front(); }
    // Runs the same edit twice, first ended by Cancel and then by OK, so the edit must work from
    // an unchanged document both times. The RTF taken at the start is the reference for both the
    // cancelled run and the Undo. The check runs between OK and Undo, the only moment when the
    // change is in the document.
    template <typename TForm>
    void CheckOkUndoCancel(int id, std::function<void(TForm&)> edit, const std::function<void()>& check)
    {
        const std::string before = Rtf();
        const TDocProperties props = doc->Properties;
        OnModal<TForm>([edit](TForm& form) {
            edit(form);
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(id);
        Settle();
        EXPECT_EQ(Rtf(), before);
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
        EXPECT_EQ(doc->Properties.Title, props.Title);
    }
};

TEST_F(SectionDialogsTest, PageSettingsA4LandscapeWithLineNumbers)
{
    CheckOkUndoCancel<TPageSetupForm>(
        cmPageSettings,
        [](TPageSetupForm& form) {
            // Landscape is chosen before the paper, so the width box has to show the long side of
            // A4, 16838 twips, as soon as the paper is picked.
            form.landscapeBtn->click();
            Choose(form.paperBox, form.paperBox->findData(kPaperA4));
            EXPECT_EQ(*form.widthEdt->Value(), TwipsToUnits(16838));
            Edit(form.marginEdts[0], "0.5");
            // A dialog opened from a dialog works the same way: the inner action is queued first,
            // and the click on the button below blocks until the line number form has been closed
            // by its OK.
            OnModal<TLineNumForm>([](TLineNumForm& lines) {
                lines.enableCheck->click();
                Edit(lines.countByEdt, "5");
                lines.DlgButtons().Button(dbkOK)->click();
            });
            form.lineNumbersBtn->click();
            // Entries are found by their data and not by their row, so the test does not depend on
            // the order or the wording of the list.
            Choose(form.applyToBox, form.applyToBox->findData(0));
        },
        [&] {
            const TPageParams& page = First().PageSetup;
            EXPECT_EQ(page.PageWidth, 16838);
            EXPECT_EQ(page.PageHeight, 11905);
            EXPECT_EQ(page.PageFlag & 1, 1);
            // The 0.5 inch typed into the first margin box: 0.5 * 1440 = 720 twips.
            EXPECT_EQ(page.LeftMargin, 720);
            EXPECT_EQ(page.LineNumberCountBy, 5);
        });
}

// Mirror margins (the side labels become inside and outside), different odd and even and first
// pages, suppressed endnotes, and line numbers 0.3 inch from the text: the preview shows facing
// pages, and all of it reaches the saved RTF and DOCX and reads back.
TEST_F(SectionDialogsTest, PageSettingsLayoutAndLineNumbersSaveAndReadBack)
{
    // The two preview pictures are compared with each other, so the colour scheme is fixed before
    // either is taken.
    ColorManager()->ApplyColorMode(TColorScheme());
    QImage single, facing;
    OnModal<TPageSetupForm>([&](TPageSetupForm& form) {
        ASSERT_EQ(form.tabs->count(), 3);
        EXPECT_EQ(form.leftLbl->text(), QStringLiteral("&Left:"));
        single = form.previewImg->pixmap().toImage();
        form.mirrorCheck->click();
        EXPECT_EQ(form.leftLbl->text(), QStringLiteral("I&nside:"));
        EXPECT_EQ(form.rightLbl->text(), QStringLiteral("&Outside:"));
        facing = form.previewImg->pixmap().toImage();
        form.oddEvenCheck->click();
        form.firstPageCheck->click();
        form.endnotesCheck->click();
        OnModal<TLineNumForm>([](TLineNumForm& lines) {
            EXPECT_FALSE(lines.startEdt->isEnabled()) << "numbering is off";
            EXPECT_EQ(lines.distanceEdt->text(), QStringLiteral("Auto"));
            // The start box is disabled until numbering is switched on, so this click has to come
            // before the values are typed.
            lines.enableCheck->click();
            EXPECT_TRUE(lines.startEdt->isEnabled());
            Edit(lines.startEdt, "3");
            Edit(lines.distanceEdt, "0.3");
            Edit(lines.countByEdt, "2");
            lines.sectionBtn->click();
            lines.DlgButtons().Button(dbkOK)->click();
        });
        form.lineNumbersBtn->click();
        Choose(form.applyToBox, form.applyToBox->findData(0));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmPageSettings);
    Settle();
    EXPECT_NE(single, facing) << "mirror margins show two facing pages";
    // Shared by the open document and both files read back, with the label telling which of them
    // failed. The first four fields answer to the boxes for mirror margins, odd and even pages,
    // first page and endnotes. The distance is the typed 0.3 inch: 0.3 * 1440 = 432 twips.
    const auto check = [](const TPageParams& page, const char* where) {
        EXPECT_EQ(page.MirrorMargins, 1) << where;
        EXPECT_EQ(page.FacingPages, 1) << where;
        EXPECT_EQ(page.PageFlag2, 1) << where;
        EXPECT_EQ(page.PageFlag3, 1) << where;
        EXPECT_EQ(page.LineNumberCountBy, 2) << where;
        EXPECT_EQ(page.LineNumberStart, 3) << where;
        EXPECT_EQ(page.LineNumberDistance, 432) << where;
        EXPECT_EQ(page.LineNumberRestart, lnrEachSection) << where;
    };
    check(First().PageSetup, "document");
    // Each format is written from the changed document and loaded into a separate one, so a
    // setting lost by either the writer or the reader shows up here.
    for (const int32_t format : { 0, 2 }) {
        TLoaded back = LoadMemory(Rtf(format), format, true);
        ASSERT_TRUE(back.ok) << format;
        check(back.doc->SectionsByIndex.front()->PageSetup, format == 0 ? "rtf" : "docx");
    }
}

// Copy keeps the setup for Paste in a later run of the dialog; Paste is offered only once something
// was copied; Cancel changes nothing.
TEST_F(SectionDialogsTest, PageSettingsCopyThenPasteInAnotherRun)
{
    const std::string before = Rtf();
    OnModal<TPageSetupForm>([](TPageSetupForm& form) {
        Edit(form.marginEdts[2], "2");
        form.copyBtn->click();
        EXPECT_TRUE(form.pasteBtn->isEnabled());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmPageSettings);
    Settle();
    EXPECT_EQ(Rtf(), before);
    OnModal<TPageSetupForm>([](TPageSetupForm& form) {
        // Shows that the cancelled edit did not linger in the dialog, so the 2 inches (2 * 1440 =
        // 2880 twips) seen after the click on Paste can only come from the copied setup.
        EXPECT_NE(*form.marginEdts[2]->Value(), TwipsToUnits(2880));
        form.pasteBtn->click();
        EXPECT_EQ(*form.marginEdts[2]->Value(), TwipsToUnits(2880));
        Choose(form.applyToBox, form.applyToBox->findData(0));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmPageSettings);
    Settle();
    EXPECT_EQ(First().PageSetup.TopMargin, 2880);
}

// "&Default..." asks first; on Yes the setup then shown becomes the default template's, even when the
// dialog is then cancelled, and the document keeps its own. On No nothing is written.
TEST_F(SectionDialogsTest, PageSettingsDefaultWritesTheTemplate)
{
    ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
    const fs::path normal = TDocDispatcher::GetTemplatesFolder() / "Normal.rtf";
    // Clears away any template already there; otherwise the check after the No answer could find
    // an old file.
    fs::remove(normal);
    const std::string before = Rtf();
    // The same steps run once for each answer. The dialog is always cancelled, so anything written
    // to the template comes from the default button alone.
    const auto defaultThenCancel = [this] {
        OnModal<TPageSetupForm>([](TPageSetupForm& form) {
            Edit(form.marginEdts[2], "2");
            form.defaultBtn->click();
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmPageSettings);
        Settle();
    };
    // The question comes up while the dialog is running, so the answer has to be in place before
    // the command starts.
    messages.defaultAnswer = { mrNo, false };
    defaultThenCancel();
    EXPECT_FALSE(fs::exists(normal));
    messages.defaultAnswer = { mrYes, false };
    defaultThenCancel();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("default page settings"), std::string::npos);
    EXPECT_EQ(Rtf(), before);
    // The template is loaded into a document of its own, which leaves the open one untouched and
    // proves that the file can be read and carries the 2 inch top margin.
    std::unique_ptr<TDoc> read = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Format = 7;
    opening.FileName = normal;
    ASSERT_TRUE(LoadDocument(*read, opening));
    ASSERT_FALSE(read->SectionsByIndex.empty());
    EXPECT_EQ(read->SectionsByIndex.front()->PageSetup.TopMargin, 2880);
}

TEST_F(SectionDialogsTest, ColumnsTwoWithALineBetween)
{
    CheckOkUndoCancel<TColumnEditForm>(
        cmColumns,
        [](TColumnEditForm& form) {
            Edit(form.countEdt, "2");
            form.lineCheck->click();
            Choose(form.applyToBox, form.applyToBox->findData(0));
        },
        [&] {
            EXPECT_EQ(First().SectionFormat.ColumnCount, 2);
            EXPECT_EQ(First().SectionFormat.LineBetween, 1);
        });
}

TEST_F(SectionDialogsTest, ColumnsFromThisPointForwardBreakTheSection)
{
    Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "formatting.rtf"));
    // The caret stands in the second paragraph, so the first one stays in front of the new break
    // and keeps its single column.
    doc->Caret = { 1, 0, 0, 0 };
    const std::string before = Rtf();
    const size_t sections = doc->SectionsByIndex.size();
    OnModal<TColumnEditForm>([](TColumnEditForm& form) {
        Edit(form.countEdt, "3");
        const int at = form.applyToBox->findData(1);
        // A missing entry fails the test without leaving the action. The index then falls back to
        // 0, so OK is still clicked and RunCommand can return.
        EXPECT_GE(at, 0);
        Choose(form.applyToBox, std::max(at, 0));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmColumns);
    Settle();
    // Brings the section list up to date with the text before the sections are counted.
    UpdateSectionRanges(*doc);
    ASSERT_EQ(doc->SectionsByIndex.size(), sections + 1);
    EXPECT_EQ(UsableColumnCount(doc->SectionsByIndex.front()->SectionFormat), 1);
    EXPECT_EQ(doc->SectionsByIndex.back()->SectionFormat.ColumnCount, 3);
    // The break and the columns go with one Undo.
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

// The Left pattern, then five individual columns: the scroll bar brings the last three into the rows,
// the last without a spacing box; the width typed for the third column and the preview follow. The
// columns reach the saved RTF and DOCX and read back the same.
TEST_F(SectionDialogsTest, ColumnsPatternsIndividualWidthsAndFiveColumnsSaveAndReadBack)
{
    const int32_t textWidth = First().PageSetup.TextWidth;
    // Makes sure there is room for the pattern: at 4000 twips the narrow column would still get
    // (4000 - 720) / 3 = 1093.
    ASSERT_GT(textWidth, 4000);
    // The screen colours the program starts with: black text on white paper.
    ColorManager()->ApplyColorMode(TColorScheme());
    QImage before, after;
    OnModal<TColumnEditForm>([&](TColumnEditForm& form) {
        EXPECT_EQ(form.countEdt->text(), QStringLiteral("1"));
        EXPECT_TRUE(form.lineCheck->isHidden());
        EXPECT_FALSE(form.widthEdts[0]->isEnabled()) << "one column spans the text";
        before = form.previewImg->pixmap().toImage();
        QTest::mouseClick(form.patternBoxes[3], Qt::LeftButton);
        EXPECT_EQ(form.countEdt->text(), QStringLiteral("2"));
        EXPECT_EQ(form.equalCheck->checkState(), Qt::Unchecked);
        // The pattern shares the text width, less a gap of 720 twips, as one third and two thirds.
        // With a text width of 9360 that would be 8640 / 3 = 2880 and 5760, and 2880 + 720 + 5760
        // fills the 9360 again.
        EXPECT_EQ(*form.widthEdts[0]->Value(), TwipsToUnits((textWidth - 720) / 3));
        EXPECT_EQ(*form.widthEdts[1]->Value(), TwipsToUnits((textWidth - 720) * 2 / 3));
        EXPECT_TRUE(form.spacingEdts[1]->isHidden()) << "no spacing after the last column";
        after = form.previewImg->pixmap().toImage();

        Edit(form.countEdt, "5");
        ASSERT_TRUE(form.scrollBar->isVisible());
        EXPECT_TRUE(form.scrollBar->isEnabled());
        // Three rows show five columns, so the bar can move by 5 - 3 = 2.
        EXPECT_EQ(form.scrollBar->maximum(), 2);
        form.scrollBar->setValue(2);
        EXPECT_EQ(form.RowOffset(), 2);
        EXPECT_EQ(form.rowLbls[0]->text(), QStringLiteral("3"));
        EXPECT_EQ(form.rowLbls[2]->text(), QStringLiteral("5"));
        // A row's boxes follow the column it currently shows. At offset 2 the third row holds
        // column 5, the last, and has no spacing; the second row holds column 4, so the spacing
        // box that was hidden for two columns is back.
        EXPECT_TRUE(form.spacingEdts[2]->isHidden());
        EXPECT_TRUE(form.spacingEdts[1]->isVisible());
        Edit(form.widthEdts[0], "0.5"); // the third column
        Edit(form.spacingEdts[0], "0.25");
        // Row 0 at offset 2 edits the column with index 2. The typed 0.5 and 0.25 inch become 720
        // and 360 twips, still unscaled while the dialog is open.
        EXPECT_EQ(form.Format().Columns[2].Width, 720);
        EXPECT_EQ(form.Format().Columns[2].SpaceAfter, 360);
        Choose(form.applyToBox, form.applyToBox->findData(0));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmColumns);
    Settle();
    EXPECT_FALSE(before.isNull());
    EXPECT_NE(before, after) << "the preview shows the chosen columns";
    const TSectionFormat& f = First().SectionFormat;
    ASSERT_EQ(f.ColumnCount, 5);
    EXPECT_EQ(f.EvenlySpaced, 0);
    // The widths were fitted to the text: the third column stays the narrowest.
    int32_t total = 0;
    // Only the four gaps between the columns count towards the total; whatever spacing the fifth
    // column holds is left out.
    for (int i = 0; i < 5; ++i) {
        total += f.Columns[i].Width + (i < 4 ? f.Columns[i].SpaceAfter : 0);
        if (i != 2) {
            EXPECT_GT(f.Columns[i].Width, f.Columns[2].Width) << i;
        }
    }
    EXPECT_NEAR(total, textWidth, 5);
    // The files are compared with the document after OK and not with the typed values, because
    // fitting the columns to the text has changed those.
    for (const int32_t format : { 0, 2 }) {
        TLoaded back = LoadMemory(Rtf(format), format, true);
        ASSERT_TRUE(back.ok) << format;
        const TSectionFormat& r = back.doc->SectionsByIndex.front()->SectionFormat;
        EXPECT_EQ(r.ColumnCount, 5) << format;
        EXPECT_EQ(r.EvenlySpaced, 0) << format;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r.Columns[i].Width, f.Columns[i].Width) << format << " column " << i;
            if (i < 4) {
                EXPECT_EQ(r.Columns[i].SpaceAfter, f.Columns[i].SpaceAfter) << format << " column " << i;
            }
        }
    }
}

// A double click on a pattern applies it and confirms the dialog; Cancel leaves the file's bytes.
TEST_F(SectionDialogsTest, ColumnsPatternDoubleClickConfirms)
{
    CheckOkUndoCancel<TColumnEditForm>(
        cmColumns,
        [](TColumnEditForm& form) {
            Choose(form.applyToBox, form.applyToBox->findData(0));
            // Picks the three-column pattern without confirming, so the form stays open for the
            // checks below and for the Cancel or OK that CheckOkUndoCancel presses.
            form.ChoosePattern(2, false);
            EXPECT_EQ(form.countEdt->text(), QStringLiteral("3"));
            EXPECT_FALSE(form.spacingEdts[1]->isEnabled()) << "equal widths: only the first row";
            EXPECT_TRUE(form.widthEdts[0]->isEnabled());
        },
        [&] {
            EXPECT_EQ(First().SectionFormat.ColumnCount, 3);
            EXPECT_NE(First().SectionFormat.EvenlySpaced, 0);
        });
    OnModal<TColumnEditForm>([](TColumnEditForm& form) {
        // This has to be set first, since the double click closes the dialog and no OK click
        // follows.
        Choose(form.applyToBox, form.applyToBox->findData(0));
        // The double click itself, as the window system delivers it after the first click.
        QWidget* box = form.patternBoxes[1];
        const QPoint centre = box->rect().center();
        QMouseEvent twice(QEvent::MouseButtonDblClick, centre, box->mapToGlobal(centre), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so an event on the stack is enough. The
        // helper above has undone its three columns, so the two columns found afterwards come from
        // this double click.
        QApplication::sendEvent(box, &twice);
    });
    RunCommand(cmColumns);
    Settle();
    EXPECT_EQ(First().SectionFormat.ColumnCount, 2);
}

TEST_F(SectionDialogsTest, PageNumberingFormatFromThePageNumbersDialog)
{
    const std::string before = Rtf();
    OnModal<TPageNumForm>([](TPageNumForm& form) {
        ASSERT_TRUE(form.formatButton->isEnabled());
        // Queued inside the outer action, this runs when the format button opens the second
        // dialog. The click returns only after that dialog's OK, so the button text can be
        // compared before and after it.
        OnModal<TPgnFmtForm>([](TPgnFmtForm& format) {
            format.formatBox->setCurrentIndex(format.formatBox->findData(pnUpperRoman));
            format.startAtBtn->click();
            Edit(format.startEdt, "4");
            format.DlgButtons().Button(dbkOK)->click();
        });
        EXPECT_EQ(form.DlgButtons().Button(dbkCancel)->text(), QStringLiteral("Cancel"));
        form.formatButton->click();
        EXPECT_EQ(form.DlgButtons().Button(dbkCancel)->text(), QStringLiteral("Close"))
            << "the format is changed already";
        // Closing with this button does not take back the number format already applied; it needs
        // the Undo below, and a single one restores the RTF.
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertPageNumbers);
    Settle();
    EXPECT_EQ(First().PageNumberFormat, pnUpperRoman);
    EXPECT_EQ(First().UsablePageNumberStart(), 4);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

TEST_F(SectionDialogsTest, DocumentPropertiesTitle)
{
    CheckOkUndoCancel<TDocPropertiesForm>(
        cmDocumentProperties,
        [](TDocPropertiesForm& form) { form.edits[0]->setText(QStringLiteral("Report")); },
        [&] { EXPECT_EQ(doc->Properties.Title, u"Report"); });
}

// A printer of the test's own CUPS server that cannot print the outer 18 points left and right and
// 15 points top and bottom of its Letter and A4 papers.
constexpr const char* kMarginPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VELMARG.PPD"
*Manufacturer: "Test"
*Product: "(Margin Printer)"
*ModelName: "Test Margin Printer"
*ShortNickName: "Test Margin Printer"
*NickName: "Test Margin Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 15 594 777"
*ImageableArea A4/A4: "18 15 577 827"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd";

// Adds a private print server whose printer has known unprintable edges, so the margin question
// does not depend on the printers of the machine running the test.
class PrintableAreaTest : public SectionDialogsTest {
protected:
    // The check for cupsd comes before the base set-up, so a skipped test opens no window or
    // document. The printer description has to be assigned before the server starts.
    void SetUp() override
    {
        if (!TPrivateCups::Installed())
            GTEST_SKIP() << "cupsd is not installed (packages cups-daemon, cups-client)";
        SectionDialogsTest::SetUp();
        cups = std::make_unique<TPrivateCups>(temp / "cups");
        cups->ppd = kMarginPrinterPpd;
        std::string error;
        ASSERT_TRUE(cups->Start(error)) << error;
    }
    // GoogleTest calls TearDown even when SetUp skipped the test. Repeating the condition keeps
    // the base tear-down from running without its set-up. The server goes first, and the reset
    // does nothing when it was never created.
    void TearDown() override
    {
        cups.reset();
        if (TPrivateCups::Installed())
            SectionDialogsTest::TearDown();
    }
    std::unique_ptr<TPrivateCups> cups;
};

TEST_F(PrintableAreaTest, MarginsOutsideThePrintableAreaAskFirst)
{
    // Yes: the bottom margin rises to the printer's 15 points and the dialog stays open; No then
    // keeps a left margin of 0 and closes.
    messages.script = { { mrYes, false }, { mrNo, false } };
    // Counts the OK clicks that returned. A failed assertion inside the action only leaves the
    // action, so the count confirms that it ran to its end.
    int okClicks = 0;
    OnModal<TPageSetupForm>([&okClicks](TPageSetupForm& form) {
        Edit(form.marginEdts[3], "0");
        form.DlgButtons().Button(dbkOK)->click();
        ++okClicks;
        ASSERT_TRUE(form.isVisible());
        // PostScript points are 20 twips each, so 15 points are 300 twips; the range up to 310
        // leaves room for rounding in the displayed unit.
        EXPECT_GE(UnitsToTwips(*form.marginEdts[3]->Value()), 300);
        EXPECT_LE(UnitsToTwips(*form.marginEdts[3]->Value()), 310);
        Edit(form.marginEdts[0], "0");
        form.DlgButtons().Button(dbkOK)->click();
        ++okClicks;
    });
    RunCommand(cmPageSettings);
    Settle();
    EXPECT_EQ(okClicks, 2);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("outside the printable area"), std::string::npos);
    // The No answer keeps the 0 as typed, although the printer needs 18 points, or 360 twips, on
    // the left. The bottom margin still has the value raised by the earlier Yes.
    EXPECT_EQ(First().PageSetup.LeftMargin, 0);
    EXPECT_GE(First().PageSetup.BottomMargin, 300);
    EXPECT_LE(First().PageSetup.BottomMargin, 310);

    // Margins the printer can print ask nothing.
    messages.shown.clear();
    OnModal<TPageSetupForm>([](TPageSetupForm& form) {
        // Replaces the left margin of 0 that the first run kept. One inch is 1440 twips, well over
        // the 360 needed, and the bottom margin was already raised, so OK closes without a
        // question.
        Edit(form.marginEdts[0], "1");
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmPageSettings);
    Settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(First().PageSetup.LeftMargin, 1440);
}

} // namespace
} // namespace vel::test
