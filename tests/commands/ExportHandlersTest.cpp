// The print and export commands through the command manager with dialogs that answer records: Print
// runs the answered job and keeps the answered options, Print preview toggles the document's preview and
// Close print preview ends it, Save as eBook proposes the document's own name and completes the chosen name's
// extension, and Cancel writes nothing.
#include "commands/handlers/ExportHandlers.h"
#include "commands/LoadedDocCommandTest.h"
#include "document/interfaces/DateFormats.h"
#include "document/text/TextExtraction.h"
#include "editing/fields/FieldUpdate.h"
#include "formats/export/print/PrintJob.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// A spooler that is never reached: the job prints to a file.
class TUnusedSpooler final : public IPrintSpooler {
public:
    std::vector<TPrinterInfo> Printers() override { return {}; }
    TPrintOptionList PrinterOptions(const std::string&) override { return {}; }
    std::optional<TPrinterMedia> MediaForSize(const std::string&, int32_t, int32_t) override
    {
        return std::nullopt;
    }
    TSpoolResult Submit(const std::string&, const std::string&, const std::filesystem::path&,
        const TPrintOptionList&) override
    {
        return { false, 0, "unused" };
    }
};

class TPassingHost final : public IPrintJobHost {
public:
    bool ConfirmPass(const std::string&, int32_t, int, const TDuplexInfo&) override { return true; }
    bool Cancelled() override { return false; }
};

// A spooler that keeps what it is handed: the printer, the job's title and the document's bytes.
class TRecordingSpooler final : public IPrintSpooler {
public:
    std::vector<TPrinterInfo> Printers() override { return { { .Name = "Office", .IsDefault = true } }; }
    TPrintOptionList PrinterOptions(const std::string&) override { return {}; }
    std::optional<TPrinterMedia> MediaForSize(const std::string&, int32_t, int32_t) override
    {
        return std::nullopt;
    }
    TSpoolResult Submit(const std::string& printer, const std::string& title,
        const std::filesystem::path& file, const TPrintOptionList&) override
    {
        jobs.push_back({ printer, title, ReadFileBytes(file) });
        return { true, int(jobs.size()), {} };
    }
    struct TJob {
        std::string Printer;
        std::string Title;
        std::string Document;
    };
    std::vector<TJob> jobs;
};

class TFakeExportDialogs final : public IExportDialogs {
public:
    std::optional<TPrintAnswer> PrintDialog(IPrintSpooler& spooler, const TPrintQuestion& question) override;
    std::unique_ptr<IPrintJobHost> PrintJobHost() override;
    IPrintSpooler& Spooler() override;
    std::optional<TPDFDoc_Options> PdfOptions(const TDoc&) override { return std::nullopt; }
    std::optional<std::filesystem::path> EbookFile(const std::filesystem::path& shown) override
    {
        proposed = shown;
        return ebookAnswer;
    }
    std::optional<TEbookChoice> EbookOptions(
        TDoc&, const TEbookMetadata& shown, const TEbookOptions& options) override
    {
        shownTitles.push_back(shown[efTitle]);
        if (!ebookOk)
            return std::nullopt;
        return TEbookChoice { shown, options, {}, 0 };
    }
    std::optional<std::filesystem::path> WebPageFile(const std::filesystem::path& shown) override
    {
        proposedPage = shown;
        return pageAnswer;
    }
    bool WebPageOptions(TSaveAsWebModel& model, const std::filesystem::path&) override
    {
        // The user gives the page a title and a background colour.
        model.Title = u"Chosen title";
        model.Options.bkClr = 0x00FF00;
        if (!pageOk || model.Validate())
            return false;
        return true;
    }
    std::optional<TBatchChoice> BatchConversion(const TBatchChoice& remembered) override
    {
        ++batches;
        shownBatch = remembered;
        return batchAnswer;
    }
    std::optional<TPDFDoc_Options> BatchPdfOptions() override { return std::nullopt; }
    void BatchRunning(bool running) override { batchSteps.push_back(running ? "busy" : "done"); }
    void BatchProgress(int number, int count, const std::filesystem::path& file) override
    {
        batchSteps.push_back(
            std::to_string(number) + "/" + std::to_string(count) + " " + file.filename().string());
    }

    std::vector<TPrintQuestion> printQuestions;
    std::optional<TPrintAnswer> printAnswer; // the user's answer to the Print dialog; nullopt: Cancel
    std::filesystem::path proposed;
    std::optional<std::filesystem::path> ebookAnswer;
    std::vector<std::u16string> shownTitles;
    bool ebookOk = false;
    std::filesystem::path proposedPage;
    std::optional<std::filesystem::path> pageAnswer;
    bool pageOk = false;
    int batches = 0;
    TBatchChoice shownBatch;
    std::optional<TBatchChoice> batchAnswer;
    std::vector<std::string> batchSteps;
    TRecordingSpooler spooler;
};

std::optional<TPrintAnswer> TFakeExportDialogs::PrintDialog(IPrintSpooler&, const TPrintQuestion& question)
{
    printQuestions.push_back(question);
    return printAnswer;
}

std::unique_ptr<IPrintJobHost> TFakeExportDialogs::PrintJobHost()
{
    return std::make_unique<TPassingHost>();
}

IPrintSpooler& TFakeExportDialogs::Spooler()
{
    return spooler;
}

class ExportHandlersTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A page of text.\\par}");
        RegisterExportHandlers(*commands, dialogs);
    }

    TFakeExportDialogs dialogs;
};

TEST_F(ExportHandlersTest, PrintPreviewTogglesAndCloseEndsIt)
{
    ASSERT_EQ(loaded->PrintPreview, 0);
    RunCommand(cmPrintPreview);
    EXPECT_NE(loaded->PrintPreview, 0);
    RunCommand(cmClosePrintPreview);
    EXPECT_EQ(loaded->PrintPreview, 0);
    RunCommand(cmPrintPreview);
    RunCommand(cmPrintPreview);
    EXPECT_EQ(loaded->PrintPreview, 0);
}

// The Print dialog is asked about the target document with the remembered options; OK hands the
// answered job to the printer and keeps the options the dialog answered (the choices and the printers'
// two-sided information); Cancel prints nothing and keeps the options as they were.
TEST_F(ExportHandlersTest, PrintRunsTheAnsweredJobAndKeepsItsOptionsCancelChangesNothing)
{
    TPrintOptions& settings = GetConfigMan().print;
    const TPrintOptions saved = settings;
    settings = TPrintOptions { .flags = 1, .prnDuplexInfoEx = "Home||000", .bookletSize = 8 };

    RunCommand(cmPrintDocument); // Cancel
    ASSERT_EQ(dialogs.printQuestions.size(), 1u);
    const TPrintQuestion& shown = dialogs.printQuestions[0];
    EXPECT_EQ(shown.PageCount, 1);
    EXPECT_EQ(shown.CurrentPage, 0);
    EXPECT_FALSE(shown.HasSelection);
    EXPECT_FALSE(shown.ConfirmAtOnce);
    EXPECT_EQ(shown.FirstPageSize, (std::pair<int32_t, int32_t> { 12240, 15840 }));
    EXPECT_EQ(shown.Options.prnDuplexInfoEx, "Home||000");
    EXPECT_EQ(shown.Options.bookletSize, 8);
    EXPECT_TRUE(dialogs.spooler.jobs.empty());
    EXPECT_EQ(settings.flags, 1);
    EXPECT_EQ(settings.prnDuplexInfoEx, "Home||000");
    EXPECT_EQ(settings.bookletSize, 8);

    TPrintAnswer answer;
    answer.Request.Printer = "Office";
    answer.Request.Ranges = { { 0, 0 } };
    answer.Options = { .flags = 2, .prnDuplexInfoEx = "Office||113||Home||000", .bookletSize = 12 };
    dialogs.printAnswer = answer;
    RunCommand(cmPrintDocument);
    ASSERT_EQ(dialogs.spooler.jobs.size(), 1u);
    EXPECT_EQ(dialogs.spooler.jobs[0].Printer, "Office");
    EXPECT_EQ(dialogs.spooler.jobs[0].Title, "loaded.rtf");
    EXPECT_EQ(dialogs.spooler.jobs[0].Document.rfind("%PDF", 0), 0u);
    EXPECT_EQ(settings.flags, 2);
    EXPECT_EQ(settings.prnDuplexInfoEx, "Office||113||Home||000");
    EXPECT_EQ(settings.bookletSize, 12);
    settings = saved;
}

// The file first, then the eBook dialog with the file's name as the title of an untitled document;
// the book is written only when both are confirmed.
TEST_F(ExportHandlersTest, SaveAsEbookProposesTheDocumentsNameAndCompletesTheExtension)
{
    RunCommand(cmSaveAsEBook); // Cancel of the file
    EXPECT_EQ(dialogs.proposed, temp.Path() / "loaded.epub");
    EXPECT_TRUE(dialogs.shownTitles.empty());

    const std::filesystem::path book = temp.Path() / "Chosen.epub";
    dialogs.ebookAnswer = temp.Path() / "Chosen";
    RunCommand(cmSaveAsEBook); // Cancel of the eBook dialog
    EXPECT_EQ(dialogs.shownTitles, std::vector<std::u16string> { u"Chosen" });
    EXPECT_FALSE(std::filesystem::exists(book));

    dialogs.ebookOk = true;
    RunCommand(cmSaveAsEBook);
    EXPECT_TRUE(std::filesystem::exists(book));
}

// Cancel of the page's dialog keeps the document's page texts and the settings as they were; Save
// keeps the options and writes the page.
TEST_F(ExportHandlersTest, SaveAsWebPageWritesTheConfirmedPageAndCancelKeepsNothing)
{
    const TSaveAsWebOptions options = GetConfigMan().saveAsWeb;
    const std::u16string title = loaded->WebPageInfo.Title;
    RunCommand(cmSaveAsWebPage); // Cancel of the file
    EXPECT_EQ(dialogs.proposedPage.filename(), "loaded.htm");

    const std::filesystem::path page = temp.Path() / "page.htm";
    dialogs.pageAnswer = page;
    RunCommand(cmSaveAsWebPage); // Cancel of the dialog
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_EQ(loaded->WebPageInfo.Title, title);
    EXPECT_EQ(GetConfigMan().saveAsWeb.bkClr, options.bkClr);

    dialogs.pageOk = true;
    RunCommand(cmSaveAsWebPage);
    ASSERT_TRUE(std::filesystem::exists(page));
    EXPECT_EQ(loaded->WebPageInfo.Title, u"Chosen title");
    EXPECT_EQ(GetConfigMan().saveAsWeb.bkClr, 0x00FF00);
    EXPECT_NE(ReadFileBytes(page).find("Chosen title"), std::string::npos);
    GetConfigMan().saveAsWeb = options;
}

// Batch conversion opens with the remembered choices, converts what the dialog answered while the
// program shows its progress, and keeps the target format; Cancel converts nothing.
TEST_F(ExportHandlersTest, BatchConversionRunsTheAnsweredChoicesAndKeepsTheFormat)
{
    const std::string format = GetConfigMan().LoadSave().batConvDestFmt;
    const std::filesystem::path source = temp.Path() / "in", target = temp.Path() / "out";
    std::filesystem::create_directories(source);
    std::filesystem::create_directories(target);
    WriteBytes(source / "One.rtf", "{\\rtf1\\ansi First.\\par}");
    WriteBytes(source / "Two.rtf", "{\\rtf1\\ansi Second.\\par}");
    RunCommand(cmBatchConversion); // Cancel
    EXPECT_TRUE(dialogs.shownBatch.Subfolders);
    EXPECT_TRUE(dialogs.batchSteps.empty());

    dialogs.batchAnswer
        = TBatchChoice { source, target, "TXT", false, CollectBatchFiles(source, { "rtf" }, false) };
    RunCommand(cmBatchConversion);
    EXPECT_EQ(
        dialogs.batchSteps, (std::vector<std::string> { "busy", "1/2 One.rtf", "2/2 Two.rtf", "done" }));
    EXPECT_NE(ReadFileBytes(target / "One.txt").find("First."), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(target / "Two.txt"));
    EXPECT_EQ(GetConfigMan().LoadSave().batConvDestFmt, "TXT");
    RunCommand(cmBatchConversion);
    EXPECT_FALSE(dialogs.shownBatch.Subfolders) << "the subfolder choice lasts for the session";
    EXPECT_EQ(dialogs.shownBatch.Format, "TXT");
    GetConfigMan().LoadSave().batConvDestFmt = format;
}

// The Print dialog answered as a user does: OK prints the whole document to a file, Cancel nothing.
class TPrintingDialogs final : public IExportDialogs {
public:
    explicit TPrintingDialogs(std::filesystem::path pdf)
        : pdf_(std::move(pdf))
    {
    }
    std::optional<TPrintAnswer> PrintDialog(IPrintSpooler&, const TPrintQuestion& question) override
    {
        if (!ok)
            return std::nullopt;
        TPrintAnswer answer { {}, question.Options };
        answer.Request.Printer = "Test";
        answer.Request.ToFile = true;
        answer.Request.File = pdf_;
        answer.Request.Ranges = { { 0, 0 } };
        return answer;
    }
    std::unique_ptr<IPrintJobHost> PrintJobHost() override { return std::make_unique<TPassingHost>(); }
    IPrintSpooler& Spooler() override { return spooler_; }
    std::optional<TPDFDoc_Options> PdfOptions(const TDoc&) override { return std::nullopt; }
    std::optional<std::filesystem::path> EbookFile(const std::filesystem::path&) override { return {}; }
    std::optional<TEbookChoice> EbookOptions(TDoc&, const TEbookMetadata&, const TEbookOptions&) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> WebPageFile(const std::filesystem::path&) override { return {}; }
    bool WebPageOptions(TSaveAsWebModel&, const std::filesystem::path&) override { return false; }
    std::optional<TBatchChoice> BatchConversion(const TBatchChoice&) override { return std::nullopt; }
    std::optional<TPDFDoc_Options> BatchPdfOptions() override { return std::nullopt; }
    void BatchRunning(bool) override { }
    void BatchProgress(int, int, const std::filesystem::path&) override { }

    bool ok = true;

private:
    std::filesystem::path pdf_;
    TUnusedSpooler spooler_;
};

struct TPrintFieldsCase {
    bool updateOption;
    bool ok; // the Print dialog's answer
    const char* pages; // NUMPAGES after the command: updated only with the option
    const char* printed; // PRINTDATE after the command; null: the date of this printing
};

class PrintDateTest : public LoadedDocCommandTest, public ::testing::WithParamInterface<TPrintFieldsCase> {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Pages {\\field{\\*\\fldinst NUMPAGES}"
                "{\\fldrslt 9}}, printed {\\field{\\*\\fldinst PRINTDATE \\\\@ \"yyyy-MM-dd\"}{\\fldrslt "
                "never}}.\\par}");
        RegisterExportHandlers(*commands, dialogs);
        SetFieldClock([] { return 46370.4375; }); // 14 December 2026, 10:30
        savedFlags = GetConfigMan().General().flags;
    }
    void TearDown() override
    {
        SetFieldClock(nullptr);
        GetConfigMan().General().flags = savedFlags;
        LoadedDocCommandTest::TearDown();
    }
    static std::string FirstParText(TDoc& doc)
    {
        const TPar* p = doc.ParAt(0);
        return Utf16ToUtf8(GetRangeTextInPar(doc, { { 0, 0, 0, 0 }, { 0, p->CharCount - 1, 0, 0 } }, 0));
    }

    TPrintingDialogs dialogs { temp.Path() / "printed.pdf" };
    int32_t savedFlags = 0;
};

TEST_P(PrintDateTest, PrintingStampsTheDateAndUpdatesFieldsAsTheOptionSays)
{
    const TPrintFieldsCase& c = GetParam();
    int32_t& flags = GetConfigMan().General().flags;
    flags = c.updateOption ? (flags | kGfUpdateFieldsOnPrint) : (flags & ~kGfUpdateFieldsOnPrint);
    dialogs.ok = c.ok;
    RunCommand(cmPrintDocument);
    if (c.ok) {
        EXPECT_TRUE(std::filesystem::exists(temp.Path() / "printed.pdf"));
    }
    // The date as the program's date service writes it in the field's picture.
    const std::string printedOn = c.printed
        ? std::string(c.printed)
        : Utf16ToUtf8(EngineService<IDateFormatService>().FormatDate(u"yyyy-MM-dd", 1033, 46370.4375));
    const std::string expected = std::string("Pages ") + c.pages + ", printed " + printedOn + ".";
    EXPECT_EQ(FirstParText(*loaded), expected);
    EXPECT_EQ(loaded->Properties.PrintTime, c.ok ? 46370.4375 : 0.0);

    // The date and the fields are kept in the saved file.
    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(FirstParText(*back.doc), expected);
    EXPECT_NEAR(back.doc->Properties.PrintTime, c.ok ? 46370.4375 : 0.0, 1e-6);
    // DOCX keeps it among the core properties.
    TMemory docx;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Output = &docx;
    options.Format = 2;
    options.Flags = sfCopy;
    ASSERT_EQ(SaveDocument(*loaded, options), srOk);
    TLoaded fromDocx
        = LoadMemory(std::string_view(reinterpret_cast<const char*>(docx.Data()), docx.Size()), 2, true);
    ASSERT_TRUE(fromDocx.ok);
    EXPECT_NEAR(fromDocx.doc->Properties.PrintTime, c.ok ? 46370.4375 : 0.0, 1.0 / 86400);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintDateTest,
    ::testing::Values(TPrintFieldsCase { true, true, "1", nullptr },
        TPrintFieldsCase { false, true, "9", nullptr },
        // Cancelled: the fields were updated before the dialog; the document was never printed.
        TPrintFieldsCase { true, false, "1", "(None)" }));

TEST(SecondPassPromptTest, TheCountAndTheFacingFillTheirOwnPlaces)
{
    struct {
        int32_t sheets;
        uint8_t handling;
        const char* text;
    } cases[] = {
        { 3, 1,
            "When printing of the 3 page(s) is complete, please move the stack of printed pages back into "
            "the "
            "input tray with the blank side facing UP, then click OK." },
        { 2, 0,
            "When printing of the 2 page(s) is complete, please move the stack of printed pages back into "
            "the "
            "input tray with the blank side facing DOWN, then click OK." },
        { 1, 1,
            "When printing of the first side is complete, please move the sheet of paper back into the input "
            "tray with the blank side facing UP, then click OK." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondPassPromptText(c.sheets, TDuplexInfo { 0, 0, c.handling }), c.text) << c.sheets;
}

TEST_F(ExportHandlersTest, AnUnsavedDocumentProposesDocument)
{
    loaded->FileName.clear();
    EXPECT_EQ(ProposedEbookFile(*loaded), std::filesystem::path("Document.epub"));
}

} // namespace
} // namespace vel::test
