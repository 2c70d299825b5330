// A print job on a real file read by the load method: the spooler documents it hands over are PDF
// files whose sheets pdftotext reads back, page by page; the options name the paper and the sides;
// a spooler that refuses ends the job with its own words.
#include "formats/export/print/PrintJob.h"
#include "formats/export/print/PrintFormModel.h"
#include "services/settings/SettingsRecords.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "editing/selection/Selection.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace vel {
namespace {

// Runs pdftotext on a single page, with the same number for -f and -l, and reads its output
// through a pipe. The quotes let the path hold blanks. If the pipe cannot be opened the text is
// empty, which Markers shows as a blank page.
std::string PdfPageText(const std::filesystem::path& pdf, int page)
{
    const std::string command = "pdftotext -q -f " + std::to_string(page) + " -l " + std::to_string(page)
        + " '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // fread fills the buffer as far as it can and returns 0 at the end of the output, so text
        // longer than 4096 bytes is gathered over several rounds.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Asks pdfinfo for its report and lets sed keep only the number after "Pages:". The count comes
// from the file itself, so blank sheets are counted too, which reading markers alone could not do.
int PdfPageCount(const std::filesystem::path& pdf)
{
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null | sed -n 's/^Pages: *//p'";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    // stoi stops at the newline after the digits. No output, as for a file pdfinfo cannot read,
    // gives -1; the loop in Sheets then never runs, and its empty result fails a comparison with
    // expected sheets instead of throwing here.
    return text.empty() ? -1 : std::stoi(text);
}

// Keeps a copy of every file handed over, with its options.
class TRecordingSpooler final : public IPrintSpooler {
public:
    explicit TRecordingSpooler(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
    }
    std::vector<TPrinterInfo> Printers() override { return { { "Test", "", "", "", "", psIdle, true } }; }
    TPrintOptionList PrinterOptions(const std::string&) override { return {}; }
    // With margin 0 the printer knows nothing of its borders. Otherwise it gives back the asked
    // size with the same border on all four sides. The query is counted before that choice, so
    // unanswered questions count as well.
    std::optional<TPrinterMedia> MediaForSize(const std::string&, int32_t w, int32_t l) override
    {
        ++mediaQueries;
        if (margin == 0)
            return std::nullopt;
        return TPrinterMedia { "x", w, l, margin, margin, margin, margin };
    }
    // A refusal returns before anything is copied or recorded, so jobs stays empty for a failed
    // job. Otherwise the file is copied, and the tests read the copy whatever becomes of the file
    // handed over after this call.
    TSpoolResult Submit(const std::string& printer, const std::string& title,
        const std::filesystem::path& file, const TPrintOptionList& options) override
    {
        if (!refusal.empty())
            return { false, 0, refusal };
        // Named by the count before the push, while the job id below is the count after it: the
        // first job is job1.pdf with id 1. A test that clears jobs starts again at job1.pdf, hence
        // overwrite_existing.
        const auto copy = folder_ / ("job" + std::to_string(jobs.size() + 1) + ".pdf");
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        jobs.push_back({ printer, title, copy, options });
        return { true, int(jobs.size()), {} };
    }
    struct TJob {
        std::string Printer, Title;
        std::filesystem::path File;
        TPrintOptionList Options;
    };
    std::vector<TJob> jobs;
    std::string refusal;
    // In hundredths of a millimetre, so 5000 is a border of 50 mm. Zero means MediaForSize has no
    // answer.
    int32_t margin = 0;
    int mediaQueries = 0;

private:
    std::filesystem::path folder_;
};

// Plays the user at the printer: it notes each prompt as a pair of step and sheet count, and
// answers from the fields a test sets beforehand. Step 0, the first pass, is always accepted;
// confirmSecond decides the later one.
class TScriptedHost final : public IPrintJobHost {
public:
    bool ConfirmPass(const std::string&, int32_t sheets, int step, const TDuplexInfo&) override
    {
        prompts.push_back({ step, sheets });
        return step == 0 || confirmSecond;
    }
    bool Cancelled() override
    {
        ++polls;
        // The count is raised before it is compared, so the first question is poll 1 and a
        // cancelAtPoll of 0 never matches. The match is for that one poll only, while cancel
        // answers yes to each.
        return cancel || polls == cancelAtPoll;
    }
    std::vector<std::pair<int, int32_t>> prompts;
    bool confirmSecond = true;
    bool cancel = false;
    int polls = 0; // the job asks before each sheet
    int cancelAtPoll = 0;
};

// A spooler that takes each document as it is written: it notes how many sheets the job had begun
// at each write, and may stop taking data after some writes.
class TStreamingSpooler final : public IPrintSpooler {
public:
    // Keeps a reference to the host to read its poll count at each write, so the host must outlive
    // the spooler and be the same one that is passed to RunPrintJob.
    explicit TStreamingSpooler(const TScriptedHost& host)
        : host_(host)
    {
    }
    std::vector<TPrinterInfo> Printers() override { return { { "Test", "", "", "", "", psIdle, true } }; }
    TPrintOptionList PrinterOptions(const std::string&) override { return {}; }
    std::optional<TPrinterMedia> MediaForSize(const std::string&, int32_t, int32_t) override
    {
        return std::nullopt;
    }
    // Refuses whole files, so a job that ends as Printed with this spooler must have gone through
    // Open and its stream.
    TSpoolResult Submit(const std::string&, const std::string&, const std::filesystem::path&,
        const TPrintOptionList&) override
    {
        return { false, 0, "whole files are not taken here" };
    }
    struct TDocument {
        std::string Bytes;
        std::vector<int> SheetsBegunAtWrite;
        bool Finished = false;
        bool Cancelled = false;
    };
    // Each call adds one document and returns a stream for it, owned by the caller. The stream
    // refers back to this spooler and must not outlive it.
    std::unique_ptr<ISpoolStream> Open(
        const std::string&, const std::string&, const TPrintOptionList&, TSpoolResult&) override
    {
        documents.emplace_back();
        // The stream gets an index, not a reference to the document, because a later Open may make
        // the vector move its elements.
        return std::make_unique<TStream>(*this, documents.size() - 1);
    }
    std::vector<TDocument> documents;
    // How many writes a document accepts before it refuses: 2 lets two through and refuses the
    // third, 0 refuses the first, and -1 sets no limit.
    int refuseAfterWrites = -1;

private:
    class TStream final : public ISpoolStream {
    public:
        TStream(TStreamingSpooler& owner, size_t index)
            : owner_(owner)
            , index_(index)
        {
        }
        bool Write(std::string_view bytes) override
        {
            TDocument& d = owner_.documents[index_];
            // Each accepted write adds one entry to SheetsBegunAtWrite, so its size is the number
            // of writes so far. A refused write leaves both the bytes and the list as they were.
            if (owner_.refuseAfterWrites >= 0 && int(d.SheetsBegunAtWrite.size()) >= owner_.refuseAfterWrites)
                return false;
            d.Bytes.append(bytes);
            // The job polls the host before each sheet, so the poll count at this moment is the
            // number of sheets begun.
            d.SheetsBegunAtWrite.push_back(owner_.host_.polls);
            return true;
        }
        TSpoolResult Finish() override
        {
            TDocument& d = owner_.documents[index_];
            // Fails whenever a limit is set, even one that was not reached, and leaves Finished
            // false. These are the words the test looks for in the message shown.
            if (owner_.refuseAfterWrites >= 0)
                return { false, 0, "The printer went away." };
            d.Finished = true;
            return { true, int(index_ + 1), {} };
        }
        void Cancel() override { owner_.documents[index_].Cancelled = true; }

    private:
        TStreamingSpooler& owner_;
        size_t index_;
    };
    const TScriptedHost& host_;
};

// Each test gets a fresh temporary folder, spooler and host, so job numbers and poll counts start
// from zero.
class PrintJobTest : public test::ImportTest {
protected:
    // Writes an RTF file on Letter paper (12240 by 15840 twips) with one paragraph per page,
    // "Sheet1marker", "Sheet2marker" and so on, and loads it for layout. The page number inside
    // the marker lets Markers tell from a PDF which page was printed where.
    std::unique_ptr<TDoc> Load(int pages)
    {
        std::string rtf
            = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840 ";
        // The page break comes before each marker but the first; one after the last marker would
        // add an empty page.
        for (int i = 1; i <= pages; ++i)
            rtf += std::string(i > 1 ? "\\page " : "") + "Sheet" + std::to_string(i) + "marker\\par ";
        rtf += "}";
        const auto file = temp / "pages.rtf";
        test::WriteBytes(file, rtf);
        return test::LoadForLayout(file);
    }
    // The markers on page `page` of a file, in reading order ("1 3" for Sheet1marker, Sheet3marker).
    static std::string Markers(const std::filesystem::path& pdf, int page)
    {
        const std::string text = PdfPageText(pdf, page);
        std::string out;
        for (size_t at = text.find("Sheet"); at != std::string::npos; at = text.find("Sheet", at + 1)) {
            // "Sheet" is 5 characters long, so the number lies between at + 5 and end:
            // "Sheet12marker" gives "12". A "Sheet" with no "marker" after it ends the scan.
            const size_t end = text.find("marker", at);
            if (end == std::string::npos)
                break;
            out += (out.empty() ? "" : " ") + text.substr(at + 5, end - at - 5);
        }
        return out.empty() ? "." : out;
    }
    // Describes a whole file in one line, sides separated by " | " and a side without markers as
    // ".": "1 | 3 | ." is three sides, the last one blank.
    static std::string Sheets(const std::filesystem::path& pdf)
    {
        std::string out;
        const int pages = PdfPageCount(pdf);
        for (int p = 1; p <= pages; ++p)
            out += (p > 1 ? " | " : "") + Markers(pdf, p);
        return out;
    }

    // The copies go into the test's own temporary folder, which the base class has already made
    // when this member is built.
    TRecordingSpooler spooler { temp.Path() };
    TScriptedHost host;
};

TEST_F(PrintJobTest, TypedRangeHandsOverThosePagesOnTheDocumentsPaper)
{
    auto doc = Load(4);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.Printer = "Test";
    // Typed page numbers count from 1 and the parsed ranges from 0, so "2-3" becomes { 1, 2 }. The
    // dereference needs a text that parses within the 4 pages.
    request.Ranges = *ParsePrintRanges(u"2-3", 4);
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(Sheets(spooler.jobs[0].File), "2 | 3");
    EXPECT_EQ(spooler.jobs[0].Title, "pages.rtf");
    const TPrintOptionList expected { { "media", "na_letter_8.5x11in" }, { "sides", "one-sided" } };
    // The whole list is compared, so an extra option, a missing one or another order fails the
    // test.
    EXPECT_EQ(spooler.jobs[0].Options, expected);
    // Each question is a round trip to the print server: one paper, one question, however many pages.
    EXPECT_EQ(spooler.mediaQueries, 1);
}

// The confirmed Print dialog's choices, as its model turns them into the request: typed pages in
// reverse order, two per sheet (collated, whatever the box said), copies typed with blanks around.
TEST_F(PrintJobTest, DialogChoicesPrintAsTheDialogShowedThem)
{
    auto doc = Load(4);
    ASSERT_TRUE(doc);
    TPrintOptions options;
    options.flags = 0;
    TPrintFormModel model(4, 0, false, options);
    model.SetPagesText(u"3-4");
    model.Reverse = true;
    // Choice 1 is two pages per sheet. The pages 3-4 reversed fill one side as "4 3", and the
    // second copy repeats that side.
    model.SetPagesPerSheet(1);
    model.CopiesText = u" 2 ";
    ASSERT_TRUE(model.Ranges());
    const TPrintRequest request = model.Request("Test", false);
    EXPECT_TRUE(request.Collate);
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(Sheets(spooler.jobs[0].File), "4 3 | 4 3");
}

// Choice 2 is four pages per sheet. The reversed pages 5 4 3 2 1 fill one side and leave 1 alone
// on the next; the second copy then starts a new side and does not use the three free cells.
TEST_F(PrintJobTest, FourPagesPerSheetWithCollatedCopies)
{
    auto doc = Load(5);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.Printer = "Test";
    request.PagesPerSheetChoice = 2;
    request.Copies = 2;
    request.Reverse = true;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(Sheets(spooler.jobs[0].File), "5 4 3 2 | 1 | 5 4 3 2 | 1");
}

TEST_F(PrintJobTest, ManualTwoSidedPrintsTwoPassesAfterTheirPrompts)
{
    auto doc = Load(5);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.Printer = "Test";
    request.TwoSided = true;
    request.Duplex.SheetHandling = 1;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    ASSERT_EQ(spooler.jobs.size(), 2u);
    // Five pages need three sheets. The first pass carries the odd pages and then a blank side, so
    // it has four sides although both prompts speak of three sheets. The second pass carries the
    // even pages, last one first.
    EXPECT_EQ(Sheets(spooler.jobs[0].File), "1 | 3 | 5 | .");
    EXPECT_EQ(Sheets(spooler.jobs[1].File), "4 | 2");
    EXPECT_EQ(host.prompts, (std::vector<std::pair<int, int32_t>> { { 0, 3 }, { 1, 3 } }));

    // Declining the second prompt leaves the first pass handed over and nothing more.
    spooler.jobs.clear();
    host.prompts.clear();
    // The first prompt is still accepted. The declined second one is not a failure or a cancelled
    // job: the result stays Printed.
    host.confirmSecond = false;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    EXPECT_EQ(spooler.jobs.size(), 1u);
}

TEST_F(PrintJobTest, DuplexPrinterGetsTheSidesOfItsBinding)
{
    auto doc = Load(2);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.Printer = "Test";
    request.TwoSided = true;
    // With 1 in the first field the printer turns the sheets itself, so both sides travel in one
    // document, where the manual test above gets a document per pass.
    request.Duplex = { 1, 0, 0 };
    request.Copies = 2;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    // Collated duplex copies are spooler documents of their own.
    ASSERT_EQ(spooler.jobs.size(), 2u);
    EXPECT_EQ(Sheets(spooler.jobs[1].File), "1 | 2");
    // The paper is option 0 and the sides are option 1. Binding code 1 asks for the long edge, as
    // SidesValue shows in the last test.
    EXPECT_EQ(spooler.jobs[0].Options.at(1),
        (std::pair<std::string, std::string> { "sides", "two-sided-long-edge" }));
}

TEST_F(PrintJobTest, BookletSidesCarryTheImposedPages)
{
    auto doc = Load(8);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.Printer = "Test";
    request.TwoSided = true;
    request.Duplex = { 1, 0, 0 };
    request.Booklets = true;
    request.PagesPerSheetChoice = 1;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    ASSERT_EQ(spooler.jobs.size(), 1u);
    // Folded, the first sheet has 8 and 1 outside and 2 and 7 inside; the second sheet, with 6 3
    // and 4 5, lies within it. The two pages on each side add up to 9.
    EXPECT_EQ(Sheets(spooler.jobs[0].File), "8 1 | 2 7 | 6 3 | 4 5");
    // Two pages side by side on a Letter sheet turned.
    const TPrintOptionList& options = spooler.jobs[0].Options;
    // The paper keeps its portrait name although the pages are laid out on the turned sheet.
    EXPECT_EQ(options.at(0).second, "na_letter_8.5x11in");
}

TEST_F(PrintJobTest, ARefusingSpoolerEndsTheJobWithItsMessage)
{
    auto doc = Load(3);
    ASSERT_TRUE(doc);
    spooler.refusal = "The printer or class does not exist.";
    TPrintRequest request;
    request.Printer = "Gone";
    // Manual two-sided printing is chosen because it has two passes, so a job that went on after
    // the refusal would show up as a second prompt.
    request.TwoSided = true;
    request.Duplex.SheetHandling = 1;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Failed);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("The printer or class does not exist."), std::string::npos);
    // The job ended at the failure: the second pass was never offered.
    EXPECT_EQ(host.prompts.size(), 1u);
}

TEST_F(PrintJobTest, MarginsInsideThePrintersBorderAskToShrinkAndCancelPrintsNothing)
{
    auto doc = Load(2);
    ASSERT_TRUE(doc);
    spooler.margin = 5000; // 50 mm: wider than the document's margins
    TPrintRequest request;
    request.Printer = "Test";
    // The script holds the answer to the next message box and must be filled before the job runs.
    // Cancel ends the job before a document is handed over.
    messages.script.push_back({ mrCancel, false });
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Cancelled);
    EXPECT_TRUE(spooler.jobs.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("section 1"), std::string::npos);

    messages.script.push_back({ mrYes, false });
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    // Answering yes shrinks the pages but keeps one page per sheet.
    EXPECT_EQ(Sheets(spooler.jobs.at(0).File), "1 | 2");
}

TEST_F(PrintJobTest, CancelledBeforeHandingOverSendsNothing)
{
    auto doc = Load(2);
    ASSERT_TRUE(doc);
    // The flag makes the very first poll answer yes, and the job ends as Cancelled with nothing
    // recorded by the spooler.
    host.cancel = true;
    TPrintRequest request;
    request.Printer = "Test";
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Cancelled);
    EXPECT_TRUE(spooler.jobs.empty());
}

TEST_F(PrintJobTest, SheetsReachTheSpoolerAsTheyArePainted)
{
    auto doc = Load(4);
    ASSERT_TRUE(doc);
    TStreamingSpooler streaming(host);
    TPrintRequest request;
    request.Printer = "Test";
    EXPECT_EQ(RunPrintJob(*doc, request, streaming, host), TPrintJobResult::Printed);
    ASSERT_EQ(streaming.documents.size(), 1u);
    const auto& d = streaming.documents[0];
    EXPECT_TRUE(d.Finished);
    // The first sheet was in the spooler's hands before the second was begun, and every sheet went
    // out in its turn, the file's end after the last.
    EXPECT_EQ(d.SheetsBegunAtWrite, (std::vector<int> { 1, 2, 3, 4, 4 }));
    // The written pieces joined in order must form a complete PDF, which pdftotext can read only
    // if none was lost or swapped.
    test::WriteBytes(temp / "streamed.pdf", d.Bytes);
    EXPECT_EQ(Sheets(temp / "streamed.pdf"), "1 | 2 | 3 | 4");
}

TEST_F(PrintJobTest, AStreamStoppedMidwayIsWithdrawnOrReported)
{
    auto doc = Load(4);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.Printer = "Test";
    {
        // Escape during the third sheet: the job is withdrawn, never finished.
        TStreamingSpooler streaming(host);
        // The poll comes before the sheet is painted, so with polls starting at 0 this stops the
        // job after two whole sheets.
        host.cancelAtPoll = 3;
        EXPECT_EQ(RunPrintJob(*doc, request, streaming, host), TPrintJobResult::Cancelled);
        ASSERT_EQ(streaming.documents.size(), 1u);
        EXPECT_TRUE(streaming.documents[0].Cancelled);
        EXPECT_FALSE(streaming.documents[0].Finished);
        // A job the user stopped shows no message, and the next block relies on this when it
        // counts exactly one.
        EXPECT_TRUE(messages.shown.empty());
    }
    {
        // The spooler stops taking data: the job ends there with the spooler's words.
        host.polls = 0;
        host.cancelAtPoll = 0;
        TStreamingSpooler streaming(host);
        streaming.refuseAfterWrites = 2;
        EXPECT_EQ(RunPrintJob(*doc, request, streaming, host), TPrintJobResult::Failed);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("The printer went away."), std::string::npos);
        // No more sheets were painted for a spooler that takes no more.
        EXPECT_EQ(host.polls, 3);
        EXPECT_FALSE(streaming.documents[0].Finished);
    }
}

// No printer is named and the spooler gets nothing: the PDF is written straight to the given path.
// Of three pages the odd ones, 1 and 3, are left.
TEST_F(PrintJobTest, PrintToFileWritesThePdf)
{
    auto doc = Load(3);
    ASSERT_TRUE(doc);
    TPrintRequest request;
    request.ToFile = true;
    request.File = temp / "out.pdf";
    request.Subset = TPrintSubset::Odd;
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    EXPECT_TRUE(spooler.jobs.empty());
    EXPECT_EQ(Sheets(request.File), "1 | 3");
}

// The selection starts after "She" in the second paragraph, so the copy begins with "et2marker",
// which Markers does not recognise.
TEST_F(PrintJobTest, SelectionPrintsEveryPageOfItsCopy)
{
    auto doc = Load(4);
    ASSERT_TRUE(doc);
    // From the middle of the second page's marker to the end of the third's.
    SetSelection(*doc, 1, 3, 2, doc->ParAt(2)->CharCount - 1, ssReplace);
    TPrintRequest request;
    request.Printer = "Test";
    request.SelectionOnly = true;
    request.Ranges = { { 0, 0 } }; // ignored: the copy prints whole
    EXPECT_EQ(RunPrintJob(*doc, request, spooler, host), TPrintJobResult::Printed);
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(PdfPageText(spooler.jobs[0].File, 1).find("Sheet1"), std::string::npos);
    // Only the last character is compared. The cut marker of page 2 is not found, so the end of
    // the list, the whole marker of page 3, is what shows that the copy printed to its end.
    EXPECT_EQ(Sheets(spooler.jobs[0].File).substr(Sheets(spooler.jobs[0].File).size() - 1), "3");
}

// A code of the wrong length decodes to the default, "000". The printer list is a run of
// name||code|| pairs with the latest stored first; storing a printer again drops its old pair, so
// each name stands once. An unknown printer gives an empty code.
TEST(PrintDuplexInfoTest, CodesAndThePrinterList)
{
    EXPECT_EQ(EncodeDuplexInfo(DecodeDuplexInfo("113")), "113");
    EXPECT_EQ(EncodeDuplexInfo(DecodeDuplexInfo("1")), "000");
    const std::string list = StorePrinterDuplexCode(StorePrinterDuplexCode("", "A", "003"), "B", "110");
    EXPECT_EQ(list, "B||110||A||003||");
    EXPECT_EQ(FindPrinterDuplexCode(list, "A"), "003");
    EXPECT_EQ(StorePrinterDuplexCode(list, "A", "001"), "A||001||B||110||");
    EXPECT_EQ(FindPrinterDuplexCode(list, "C"), "");
    EXPECT_EQ(SidesValue(true, 1, true), "two-sided-long-edge");
    EXPECT_EQ(SidesValue(true, 0, true), "two-sided-short-edge");
    EXPECT_EQ(SidesValue(false, 0, false), "one-sided");
    // Sizes are in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm, which has a standard
    // name. 10772 by 15024 is 190 by 265 mm, which has none here and gets a custom name built from
    // the rounded millimetres.
    EXPECT_EQ(MediaNameForSize(11906, 16838), "iso_a4_210x297mm");
    EXPECT_EQ(MediaNameForSize(10772, 15024), "custom_190x265mm_190x265mm");
}

} // namespace
} // namespace vel
