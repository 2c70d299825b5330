// RTF made by LibreOffice, pasted: the corpus RTF files are saved again by LibreOffice (as it puts RTF
// on the clipboard), and each one pasted from a clipboard into an empty document must give the same
// main text and the same table shape as reading that file directly.
#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "document/tables/TableRow.h"
#include "editing/executor/CommandTable.h"
#include "editing/paste/Paste.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "services/EngineServices.h"
#include "support/FakeClipboard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// For the length of each test this fixture puts an in-memory clipboard in the shared presenter
// slot, so a test chooses what a paste finds there.
class PasteInterop : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        saved_ = UiPresenters().Clipboard;
        UiPresenters().Clipboard = &clipboard;
    }
    void TearDown() override
    {
        // The slot must be restored here: the fake clipboard is a member of this fixture, and a
        // pointer left behind would outlive it.
        UiPresenters().Clipboard = saved_;
        ImportTest::TearDown();
    }

    TFakeClipboard clipboard;

private:
    IClipboard* saved_ = nullptr;
};

// The cell count of each row of the main text, in order.
std::vector<int32_t> RowShape(TDoc& doc)
{
    std::vector<int32_t> shape;
    // Only paragraphs that end a row add an entry: rows of three and then two usable cells give
    // {3, 2}, and text without tables gives an empty list.
    for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p)
        if (doc.IsRowEndPar(p))
            shape.push_back(UsableCellCount(doc.GetRowOfPar(p)->Format));
    return shape;
}

TEST_F(PasteInterop, LibreOfficeRtfPastesAsItReads)
{
    TTempDir folder;
    std::vector<fs::path> copies;
    std::vector<std::string> names;
    for (const std::string name : { "pandoc/rtf", "libreoffice/rtf" })
        for (const fs::path& source : CorpusFolder(name, ".rtf")) {
            // Numbering keeps equal file names from the two folders apart. The size is taken
            // before the push, so copies[i] is "i.rtf" and names[i] is its corpus name for the
            // report.
            const fs::path copy = folder / (std::to_string(copies.size()) + ".rtf");
            fs::copy_file(source, copy);
            copies.push_back(copy);
            names.push_back(name + "/" + source.filename().string());
        }
    ASSERT_GE(copies.size(), 100u);
    const TConversion conversion = ConvertWithLibreOffice(copies, "rtf", folder / "lo", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;

    size_t compared = 0, agreeing = 0, tables = 0;
    std::string differences;
    for (size_t i = 0; i < copies.size(); ++i) {
        const fs::path made = folder / "lo" / copies[i].filename();
        // A file that was not written, or that does not load below, is skipped without failing;
        // the floor on compared limits how many may drop out.
        if (!fs::exists(made))
            continue;
        TLoaded direct = LoadFile(made);
        if (!direct.ok)
            continue;
        std::ifstream in(made, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // A fresh offer drops the previous file's data, leaving RTF as the only format set.
        clipboard.content = TFakeClipOffer();
        clipboard.content.Set("text/rtf", bytes.str());
        auto target = NewDocWithForm();
        target->InitNewDocument();
        TPasteData data;
        ExecuteCommand<dcPaste>(*target, { .Data = &data });
        ++compared;
        // Both sides come from our own code: "ours" is the pasted document, "theirs" the direct
        // reading.
        const auto ours = OurLines(*target);
        const auto theirs = OurLines(*direct.doc);
        const bool sameRows = RowShape(*target) == RowShape(*direct.doc);
        // Two empty shapes count as equal, so files with table rows are tallied to show that
        // shapes were really compared.
        tables += RowShape(*direct.doc).empty() ? 0 : 1;
        if (ours == theirs && sameRows)
            ++agreeing;
        else
            differences += names[i] + (sameRows ? " (text)" : " (table shape)") + "\n";
    }
    std::cout << "pasted " << compared << " LibreOffice RTF files, " << agreeing << " as read directly, "
              << tables << " with tables\n"
              << differences;
    // Without these floors the last check would pass with nothing compared, as 0 equals 0.
    EXPECT_GE(compared, 90u);
    EXPECT_GE(tables, 10u);
    EXPECT_EQ(agreeing, compared) << differences;
}

} // namespace
} // namespace vel::test
