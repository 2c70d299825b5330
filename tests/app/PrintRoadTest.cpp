// Printing to a print server of the test's own (cupsd with a raw queue whose backend keeps every
// job): the jobs hold the pages the user asked for, in the order of ranges, odd pages in reverse,
// collated copies, four pages per sheet, booklets and both passes of manual two-sided printing,
// with the paper and sides as options; the Print dialog's road through the Print command; and the
// real program on a virtual display: Ctrl+P, pages "2-3", OK. Without cupsd these are skipped.
#include "TestPaths.h"
#include "app/DocWindowFixture.h"
#include "app/PrivateCups.h"
#include "app/ProgramOnDisplay.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"
#include "ui/formats/export/print/PrintForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>

namespace vel {
namespace {

std::string RunText(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

std::string PageText(const std::filesystem::path& pdf, int page)
{
    return RunText("pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " '"
        + pdf.string() + "' -");
}

int PageCountOf(const std::filesystem::path& pdf)
{
    const std::string text = RunText("pdfinfo '" + pdf.string() + "' 2>/dev/null | sed -n 's/^Pages: *//p'");
    return text.empty() ? -1 : std::stoi(text);
}

// "1 2 | 3": the markers of each sheet of a job.
std::string Sheets(const std::filesystem::path& pdf)
{
    std::string out;
    for (int p = 1, pages = PageCountOf(pdf); p <= pages; ++p) {
        const std::string text = PageText(pdf, p);
        std::string sheet;
        for (size_t at = text.find("Sheet"); at != std::string::npos; at = text.find("Sheet", at + 1)) {
            const size_t end = text.find("marker", at);
            if (end == std::string::npos)
                break;
            sheet += (sheet.empty() ? "" : " ") + text.substr(at + 5, end - at - 5);
        }
        out += (p > 1 ? " | " : "") + (sheet.empty() ? std::string(".") : sheet);
    }
    return out;
}

std::string MarkedPages(int pages)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840 ";
    for (int i = 1; i <= pages; ++i)
        rtf += std::string(i > 1 ? "\\page " : "") + "Sheet" + std::to_string(i) + "marker\\par ";
    return rtf + "}";
}

class TConfirmingHost final : public IPrintJobHost {
public:
    bool ConfirmPass(const std::string&, int32_t, int, const TDuplexInfo&) override { return true; }
    bool Cancelled() override { return false; }
};

class PrintRoadTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        if (!test::TPrivateCups::Installed())
            GTEST_SKIP() << "cupsd is not installed (packages cups-daemon, cups-client)";
        test::DocWindowTest::SetUp();
        cups = std::make_unique<test::TPrivateCups>(temp / "cups");
        std::string error;
        ASSERT_TRUE(cups->Start(error)) << error;
    }
    void TearDown() override
    {
        cups.reset();
        if (test::TPrivateCups::Installed())
            test::DocWindowTest::TearDown();
    }
    std::unique_ptr<test::TPrivateCups> cups;
};

TEST_F(PrintRoadTest, JobsHoldThePagesAskedForWithPaperAndSides)
{
    OpenText("pages.rtf", MarkedPages(8));
    TConfirmingHost host;
    auto print = [&](auto change) {
        TPrintRequest r;
        r.Printer = test::TPrivateCups::kQueue;
        r.Ranges = { { 0, 7 } };
        change(r);
        EXPECT_EQ(RunPrintJob(*doc, r, SystemSpooler(), host), TPrintJobResult::Printed);
    };
    print([](TPrintRequest& r) { r.Ranges = *ParsePrintRanges(u"2-3", 8); });
    print([](TPrintRequest& r) {
        r.Ranges = { { 0, 5 } };
        r.Subset = TPrintSubset::Odd;
        r.Reverse = true;
    });
    print([](TPrintRequest& r) {
        r.Ranges = { { 0, 1 } };
        r.Copies = 2;
    });
    print([](TPrintRequest& r) {
        r.Ranges = { { 0, 4 } };
        r.PagesPerSheetChoice = 2;
    });
    print([](TPrintRequest& r) {
        r.TwoSided = true;
        r.Duplex = { 1, 0, 0 };
        r.Booklets = true;
        r.PagesPerSheetChoice = 1;
    });
    print([](TPrintRequest& r) {
        r.Ranges = { { 0, 4 } };
        r.TwoSided = true;
        r.Duplex = { 0, 0, 1 };
    });
    const auto jobs = cups->WaitForJobs(7);
    ASSERT_EQ(jobs.size(), 7u);
    EXPECT_EQ(Sheets(jobs[0].Document), "2 | 3");
    EXPECT_EQ(Sheets(jobs[1].Document), "5 | 3 | 1");
    EXPECT_EQ(Sheets(jobs[2].Document), "1 | 2 | 1 | 2");
    EXPECT_EQ(Sheets(jobs[3].Document), "1 2 3 4 | 5");
    EXPECT_EQ(Sheets(jobs[4].Document), "8 1 | 2 7 | 6 3 | 4 5");
    EXPECT_EQ(Sheets(jobs[5].Document), "1 | 3 | 5 | .");
    EXPECT_EQ(Sheets(jobs[6].Document), "4 | 2");
    EXPECT_NE(jobs[0].Options.find("media=na_letter_8.5x11in"), std::string::npos) << jobs[0].Options;
    EXPECT_NE(jobs[0].Options.find("sides=one-sided"), std::string::npos) << jobs[0].Options;
    // Booklet sheets are turned: a book binds them along the sheet's short edge.
    EXPECT_NE(jobs[4].Options.find("sides=two-sided-short-edge"), std::string::npos) << jobs[4].Options;
    EXPECT_EQ(jobs[0].Title, "pages.rtf");
}

TEST_F(PrintRoadTest, ThePrintCommandsDialogSendsTheTypedPages)
{
    OpenText("pages.rtf", MarkedPages(4));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TPrintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_EQ(form->PrinterCmbBx->currentText().toStdString(), test::TPrivateCups::kQueue);
        form->PagesRadBtn->setChecked(true);
        form->PagesEdt->setText("2-3");
        form->DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmPrintDocument);
    EXPECT_TRUE(shown);
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Sheets(jobs[0].Document), "2 | 3");
}

// The choices that follow one another, clicked in the dialog of the Print command: booklets check
// and close two-sided printing and offer only the sheets a booklet folds, and give the user's own
// choices back when unchecked; two pages per sheet check and close Collate. The job holds two pages
// a sheet, collated, and the next dialog starts from the user's own states, not the forced ones.
TEST_F(PrintRoadTest, LinkedChoicesFollowEachOtherAndTheUsersOwnAreRemembered)
{
    OpenText("pages.rtf", MarkedPages(4));
    TPrintOptions& options = GetConfigMan().print;
    options.flags = 0; // one-sided, not collated
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TPrintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_FALSE(form->TwoSidedChkBx->isChecked());
        EXPECT_FALSE(form->BookletSizeCmbBx->isEnabled());
        EXPECT_EQ(form->PagesPerSheetCmbBx->count(), 6);
        form->BookletsChkBx->click();
        EXPECT_TRUE(form->TwoSidedChkBx->isChecked());
        EXPECT_FALSE(form->TwoSidedChkBx->isEnabled());
        EXPECT_TRUE(form->BookletSizeCmbBx->isEnabled());
        EXPECT_TRUE(form->CutLinesChkBx->isEnabled());
        EXPECT_EQ(form->PagesPerSheetCmbBx->count(), 4);
        EXPECT_TRUE(form->CollateChkBx->isChecked()) << "a booklet's sheets hold several pages";
        EXPECT_FALSE(form->CollateChkBx->isEnabled());
        form->BookletsChkBx->click();
        EXPECT_FALSE(form->TwoSidedChkBx->isChecked());
        EXPECT_TRUE(form->TwoSidedChkBx->isEnabled());
        EXPECT_EQ(form->PagesPerSheetCmbBx->count(), 6);
        EXPECT_EQ(form->PagesPerSheetCmbBx->currentIndex(), 0);
        EXPECT_FALSE(form->CollateChkBx->isChecked());
        EXPECT_TRUE(form->CollateChkBx->isEnabled());
        // Two pages per sheet, chosen with the keyboard as a user does.
        form->PagesPerSheetCmbBx->setFocus();
        QTest::keyClick(form->PagesPerSheetCmbBx, Qt::Key_Down);
        EXPECT_EQ(form->PagesPerSheetCmbBx->currentData().toInt(), 1);
        EXPECT_TRUE(form->CollateChkBx->isChecked());
        EXPECT_FALSE(form->CollateChkBx->isEnabled());
        form->CopiesEdt->setText(QStringLiteral("2"));
        form->DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmPrintDocument);
    EXPECT_TRUE(shown);
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Sheets(jobs[0].Document), "1 2 | 3 4 | 1 2 | 3 4");
    EXPECT_EQ(options.flags & 3, 0) << "collated and two-sided were forced, not chosen";
}

// The printer's two-sided information given under "Options..." of the Print command's dialog is kept
// only when the dialog is confirmed: Cancel prints nothing and keeps nothing, OK prints and keeps it.
TEST_F(PrintRoadTest, TwoSidedInformationIsKeptOnlyWhenTheDialogIsConfirmed)
{
    OpenText("pages.rtf", MarkedPages(2));
    TPrintOptions& options = GetConfigMan().print;
    const TPrintOptions saved = options;
    options.prnDuplexInfoEx.clear();
    auto answer = [&](TDlgButtonKind button) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* form = dynamic_cast<TPrintForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            shown = true;
            // The wizard: not a duplex printer, its two pages of sheet handling as they stand, OK.
            QTimer::singleShot(0, [form] {
                QWidget* wizard = QApplication::activeModalWidget();
                ASSERT_NE(wizard, form);
                for (int step = 0; step < 3; ++step)
                    for (QPushButton* b : wizard->findChildren<QPushButton*>())
                        if (b->isDefault()) {
                            b->click();
                            break;
                        }
            });
            form->OptionsBtn->click();
            form->DlgButtons().Button(button)->click();
        });
        GetCommandManager()->Execute(cmPrintDocument);
        EXPECT_TRUE(shown);
    };
    answer(dbkCancel);
    EXPECT_EQ(options.prnDuplexInfoEx, "");
    EXPECT_EQ(cups->JobsHandedOver(), 0u);

    answer(dbkOK);
    EXPECT_EQ(FindPrinterDuplexCode(options.prnDuplexInfoEx, test::TPrivateCups::kQueue), "000");
    EXPECT_EQ(cups->WaitForJobs(1).size(), 1u);
    options = saved;
}

TEST_F(PrintRoadTest, TheProgramPrintsTypedPagesOfACorpusFile)
{
    const auto corpus = test::CorpusDir() / "libreoffice" / "doc" / "0_level_headers.doc";
    ASSERT_TRUE(std::filesystem::exists(corpus)) << corpus;
    // A copy of our own: a loaded document keeps its file locked, and other test programs load the
    // corpus too.
    const auto file = temp / corpus.filename();
    std::filesystem::copy_file(corpus, file);
    // What those pages hold, printed to a file by the same road in this process.
    auto reference = test::LoadForLayout(file);
    ASSERT_TRUE(reference);
    TPrintRequest all;
    all.ToFile = true;
    all.File = temp / "reference.pdf";
    TConfirmingHost host;
    ASSERT_EQ(RunPrintJob(*reference, all, SystemSpooler(), host), TPrintJobResult::Printed);
    ASSERT_GE(PageCountOf(all.File), 3);
    reference.reset();

    test::TProgramOnDisplay run(temp / "program");
    ASSERT_TRUE(run.StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(run.Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    // A program that has run before: the first run's greeting would take the keys.
    std::ofstream(run.ConfigFolder() / "Velmoria.ini") << "[General]\nRunCount=1\n";
    ASSERT_TRUE(run.Start({ QString::fromStdString(file.string()) }));
    const auto window = run.WaitForWindow(QString::fromStdString(file.stem().string()));
    ASSERT_TRUE(window) << [&] {
        std::string trace;
        for (const std::string& line : run.Trace())
            trace += line + "\n";
        return trace + run.Xdo({ "search", "--name", ".", "getwindowname", "%@" }).value_or("");
    }();
    ASSERT_TRUE(run.Focus(*window));
    ASSERT_TRUE(run.Xdo({ "key", "ctrl+p" }));
    const auto dialog = run.WaitForWindow("^Print$");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(run.Focus(*dialog));
    // The pages typed straight after the access key of the range box.
    ASSERT_TRUE(run.Xdo({ "key", "alt+g" }));
    ASSERT_TRUE(run.Xdo({ "type", "--delay", "30", "2-3" }));
    ASSERT_TRUE(run.Xdo({ "key", "Return" }));
    const auto jobs = cups->WaitForJobs(1);
    std::string trace;
    for (const std::string& line : run.Trace())
        trace += line + "\n";
    trace += run.Xdo({ "search", "--name", ".", "getwindowname", "%@" }).value_or("");
    run.Terminate();
    ASSERT_EQ(jobs.size(), 1u) << trace;
    ASSERT_EQ(PageCountOf(jobs[0].Document), 2);
    EXPECT_EQ(PageText(jobs[0].Document, 1), PageText(all.File, 2));
    EXPECT_EQ(PageText(jobs[0].Document, 2), PageText(all.File, 3));
}

// The sheets stream to the server as they are painted: a job stopped midway (Escape) is withdrawn
// there and prints nothing, and the next job prints alone.
TEST_F(PrintRoadTest, AJobStoppedWhileItsSheetsStreamPrintsNothing)
{
    OpenText("pages.rtf", MarkedPages(6));
    class TStoppingHost final : public IPrintJobHost {
    public:
        bool ConfirmPass(const std::string&, int32_t, int, const TDuplexInfo&) override { return true; }
        bool Cancelled() override { return ++polls == 4; }
        int polls = 0;
    } stopping;
    TPrintRequest r;
    r.Printer = test::TPrivateCups::kQueue;
    r.Ranges = { { 0, 5 } };
    EXPECT_EQ(RunPrintJob(*doc, r, SystemSpooler(), stopping), TPrintJobResult::Cancelled);
    TConfirmingHost host;
    r.Ranges = { { 1, 1 } };
    EXPECT_EQ(RunPrintJob(*doc, r, SystemSpooler(), host), TPrintJobResult::Printed);
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Sheets(jobs[0].Document), "2");
    // Nothing of the stopped job waits at the server either.
    EXPECT_EQ(RunText("lpstat -h " + cups->Server() + " -o " + test::TPrivateCups::kQueue), "");
}

// A start that prints a file to a named printer and quits, on a profile that never ran before: the
// job holds the document's pages and the program ends by itself (no first-run greeting waits).
TEST_F(PrintRoadTest, PrintToStartOfAFreshProfilePrintsAndEnds)
{
    const auto file = temp / "pages.rtf";
    std::ofstream(file, std::ios::binary) << MarkedPages(3);
    test::TProgramOnDisplay run(temp / "fresh");
    ASSERT_TRUE(run.StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(run.Start({ "-pt", QString::fromStdString(file.string()), test::TPrivateCups::kQueue }));
    const bool ended = run.Program().waitForFinished(test::kHangLimitMs);
    std::string trace;
    for (const std::string& line : run.Trace())
        trace += line + "\n";
    if (!ended)
        run.Kill();
    ASSERT_TRUE(ended) << trace;
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u) << trace;
    EXPECT_EQ(Sheets(jobs[0].Document), "1 | 2 | 3");
}

// Two starts that print to a named printer at the same moment, as a file manager starts them for a
// selection: each prints its file and ends, whatever the other one does meanwhile, also when both
// print the same file (the first start holds it open while the second one reads it).
class TwoPrintStartsTest : public PrintRoadTest, public ::testing::WithParamInterface<bool> { };

TEST_P(TwoPrintStartsTest, BothPrintAndEnd)
{
    const bool sameFile = GetParam();
    const auto first = temp / "first.rtf";
    const auto second = sameFile ? first : temp / "second.rtf";
    std::ofstream(first, std::ios::binary) << MarkedPages(2);
    if (!sameFile)
        std::ofstream(second, std::ios::binary) << MarkedPages(1);
    test::TProgramOnDisplay run(temp / "twice");
    ASSERT_TRUE(run.StartDisplay()) << "Xvfb could not be started (package xvfb)";
    QProcess other;
    other.setProcessEnvironment(run.Environment());
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(run.Start({ "-pt", QString::fromStdString(first.string()), test::TPrivateCups::kQueue }));
    other.start(
        VELMORIA_PROGRAM, { "-pt", QString::fromStdString(second.string()), test::TPrivateCups::kQueue });
    ASSERT_TRUE(other.waitForStarted(test::kHangLimitMs));
    const bool firstEnded = run.Program().waitForFinished(test::kHangLimitMs);
    const bool secondEnded = other.waitForFinished(test::kHangLimitMs);
    std::string trace;
    for (const std::string& line : run.Trace())
        trace += line + "\n";
    if (!firstEnded)
        run.Kill();
    if (!secondEnded) {
        other.kill();
        other.waitForFinished(test::kHangLimitMs);
    }
    ASSERT_TRUE(firstEnded && secondEnded) << trace;
    const auto jobs = cups->WaitForJobs(2);
    ASSERT_EQ(jobs.size(), 2u) << trace;
    std::vector<std::string> sheets = { Sheets(jobs[0].Document), Sheets(jobs[1].Document) };
    std::sort(sheets.begin(), sheets.end());
    EXPECT_EQ(sheets, (std::vector<std::string> { sameFile ? "1 | 2" : "1", "1 | 2" })) << trace;
}

INSTANTIATE_TEST_SUITE_P(Files, TwoPrintStartsTest, ::testing::Values(false, true),
    [](const auto& info) { return std::string(info.param ? "SameFile" : "TwoFiles"); });

// The dark pixels of a picture: how many, and the box they lie in (left, top, right, bottom).
struct TInk {
    int64_t Count = 0;
    int32_t Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    void Add(int32_t x, int32_t y)
    {
        ++Count;
        Left = std::min(Left, x);
        Top = std::min(Top, y);
        Right = std::max(Right, x);
        Bottom = std::max(Bottom, y);
    }
};

TInk InkOfBitmap(const TBitmap& bitmap)
{
    TInk ink;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = bitmap.Pixel(x, y);
            if (((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3 < 128)
                ink.Add(x, y);
        }
    return ink;
}

// The first page of a PDF rasterised by poppler at 96 dpi in grey.
TInk InkOfPdfPage(const std::filesystem::path& pdf, const std::filesystem::path& folder)
{
    const auto stem = folder / "page";
    RunText("pdftoppm -q -gray -r 96 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + stem.string() + "'");
    std::ifstream in(stem.string() + ".pgm", std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    in.get();
    TInk ink;
    if (magic != "P5")
        return ink;
    std::vector<unsigned char> row(size_t(std::max(0, width)));
    for (int32_t y = 0; y < height; ++y) {
        in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
        for (int32_t x = 0; x < width; ++x)
            if (row[size_t(x)] < 128)
                ink.Add(x, y);
    }
    return ink;
}

class PrintPreviewRoadTest : public test::DocWindowTest { };

TEST_F(PrintPreviewRoadTest, PreviewShowsThePrintedPagesAndCloses)
{
    OpenText("preview.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840\\fs28 "
        "\\pard\\qc\\b A heading for the preview\\b0\\par\\pard Some words of body text that run over "
        "more than one line so that the page holds a paragraph of ordinary prose to compare.\\par}");
    const int32_t zoom = doc->Zoom;
    const TViewMode mode = doc->ViewMode;
    GetCommandManager()->Execute(cmPrintPreview);
    Settle();
    EXPECT_EQ(doc->PrintPreview, 1);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);

    std::unique_ptr<TBitmap> picture;
    ASSERT_TRUE(PaintPagePicture(*doc, 0, 100, picture));
    TPrintRequest request;
    request.ToFile = true;
    request.File = temp / "printed.pdf";
    TConfirmingHost host;
    ASSERT_EQ(RunPrintJob(*doc, request, SystemSpooler(), host), TPrintJobResult::Printed);
    const TInk shown = InkOfBitmap(*picture);
    const TInk printed = InkOfPdfPage(request.File, temp.Path());
    ASSERT_GT(shown.Count, 200);
    // The same ink within a fifth, in the same place within a few pixels at 96 dpi.
    EXPECT_NEAR(double(printed.Count) / double(shown.Count), 1.0, 0.2);
    EXPECT_NEAR(printed.Left, shown.Left, 4);
    EXPECT_NEAR(printed.Top, shown.Top, 4);
    EXPECT_NEAR(printed.Right, shown.Right, 4);
    EXPECT_NEAR(printed.Bottom, shown.Bottom, 4);

    GetCommandManager()->Execute(cmClosePrintPreview);
    Settle();
    EXPECT_EQ(doc->PrintPreview, 0);
    EXPECT_EQ(doc->Zoom, zoom);
    EXPECT_EQ(doc->ViewMode, mode);
}

} // namespace
} // namespace vel
