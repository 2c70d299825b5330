// Printing to a print server of the test's own (cupsd with a raw queue whose backend keeps every
// job): the jobs hold the pages the user asked for, in the order of ranges, odd pages in reverse,
// collated copies, four pages per sheet, booklets and both passes of manual two-sided printing,
// with the paper and sides as options; the Print dialog's road through the Print command; and the
// real program on a virtual display: Ctrl+P, pages "2-3", OK. Without cupsd these are skipped.
#include "app/DocWindowFixture.h"
#include "app/PrivateCups.h"
#include "app/ProgramOnDisplay.h"
#include "dialogs/print/PrintForm.h"
#include "formats/import/ImportTestSupport.h"
#include "services/CommandIds.h"
#include "support/EngineFixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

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
    return RunText("pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string()
        + "' -");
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
        auto* form = qobject_cast<TPrintForm*>(QApplication::activeModalWidget());
        if (!form)
            form = dynamic_cast<TPrintForm*>(QApplication::activeModalWidget());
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

TEST_F(PrintRoadTest, TheProgramPrintsTypedPagesOfACorpusFile)
{
    const auto file = test::CorpusDir() / "rtf" / "pandoc_tables.rtf";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // What those pages hold, printed to a file by the same road in this process.
    auto reference = test::LoadForLayout(file);
    ASSERT_TRUE(reference);
    TPrintRequest all;
    all.ToFile = true;
    all.File = temp / "reference.pdf";
    TConfirmingHost host;
    ASSERT_EQ(RunPrintJob(*reference, all, SystemSpooler(), host), TPrintJobResult::Printed);
    ASSERT_GE(PageCountOf(all.File), 3);

    test::TProgramOnDisplay run(temp / "program");
    ASSERT_TRUE(run.StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(run.Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    ASSERT_TRUE(run.Start({ QString::fromStdString(file.string()) }));
    const auto window = run.WaitForWindow(QString::fromStdString(file.filename().string()));
    ASSERT_TRUE(window);
    ASSERT_TRUE(run.Focus(*window));
    ASSERT_TRUE(run.Xdo({ "key", "ctrl+p" }));
    const auto dialog = run.WaitForWindow("^Print$");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(run.Focus(*dialog));
    ASSERT_TRUE(run.Xdo({ "key", "alt+g" }));
    ASSERT_TRUE(run.Xdo({ "type", "--delay", "30", "2-3" }));
    ASSERT_TRUE(run.Xdo({ "key", "Return" }));
    const auto jobs = cups->WaitForJobs(1);
    run.Terminate();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(PageCountOf(jobs[0].Document), 2);
    EXPECT_EQ(PageText(jobs[0].Document, 1), PageText(all.File, 2));
    EXPECT_EQ(PageText(jobs[0].Document, 2), PageText(all.File, 3));
}

} // namespace
} // namespace vel
