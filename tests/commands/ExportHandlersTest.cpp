// The print and export commands through the command manager with dialogs that answer records: Print
// preview toggles the document's preview and Close print preview ends it, Save as eBook proposes the
// document's own name and completes the chosen name's extension, and Cancel writes nothing.
#include "commands/handlers/ExportHandlers.h"
#include "commands/LoadedDocCommandTest.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class TFakeExportDialogs final : public IExportDialogs {
public:
    void Print(TDoc& doc, const std::string& printer, bool noDialog) override
    {
        printed.push_back(&doc);
        printers.push_back(printer);
        confirmed = noDialog;
    }
    std::optional<TPDFDoc_Options> PdfOptions(const TDoc&) override { return std::nullopt; }
    std::optional<std::filesystem::path> EbookFile(const std::filesystem::path& shown) override
    {
        proposed = shown;
        return ebookAnswer;
    }
    void SaveAsEbook(TDoc&, const std::filesystem::path& book) override { books.push_back(book); }
    void SaveAsWebPage(TDoc& doc) override { webPages.push_back(&doc); }
    void BatchConversion() override { ++batches; }

    std::vector<TDoc*> printed;
    std::vector<std::string> printers;
    bool confirmed = true;
    std::filesystem::path proposed;
    std::optional<std::filesystem::path> ebookAnswer;
    std::vector<std::filesystem::path> books;
    std::vector<TDoc*> webPages;
    int batches = 0;
};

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

TEST_F(ExportHandlersTest, PrintAsksForTheTargetDocumentWithItsDialog)
{
    RunCommand(cmPrintDocument);
    ASSERT_EQ(dialogs.printed.size(), 1u);
    EXPECT_EQ(dialogs.printed[0], loaded.get());
    EXPECT_TRUE(dialogs.printers[0].empty());
    EXPECT_FALSE(dialogs.confirmed);
}

TEST_F(ExportHandlersTest, SaveAsEbookProposesTheDocumentsNameAndCompletesTheExtension)
{
    RunCommand(cmSaveAsEBook); // Cancel
    EXPECT_EQ(dialogs.proposed, temp.Path() / "loaded.epub");
    EXPECT_TRUE(dialogs.books.empty());

    dialogs.ebookAnswer = temp.Path() / "Chosen";
    RunCommand(cmSaveAsEBook);
    ASSERT_EQ(dialogs.books.size(), 1u);
    EXPECT_EQ(dialogs.books[0], temp.Path() / "Chosen.epub");
}

TEST_F(ExportHandlersTest, AnUnsavedDocumentProposesDocument)
{
    loaded->FileName.clear();
    EXPECT_EQ(ProposedEbookFile(*loaded), std::filesystem::path("Document.epub"));
}

} // namespace
} // namespace vel::test
