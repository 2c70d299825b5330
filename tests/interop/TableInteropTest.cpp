// Tables our commands build, saved as RTF, read back by LibreOffice: its HTML export must show the
// same rows, the same cells per row and the same merges (colspan across merged columns, rowspan down
// vertically merged cells) as our own document holds.
#include "document/doc/Doc.h"
#include "document/paint/caret/Caret.h"
#include "editing/executor/CommandTable.h"
#include "editing/selection/Selection.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableCommands.h"
#include "editing/typing/TypingCommands.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "interop/InteropFloors.h"
#include "interop/LibreOffice.h"
#include "shell/Velcore.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

class TableInterop : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        folder_ = NewDocumentFolder("tableinterop");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        ImportTest::TearDown();
    }
    fs::path folder_;
};

// One table of an HTML page: per row, its cells as "colspan x rowspan".
std::vector<std::vector<std::string>> HtmlTable(const std::string& html)
{
    std::vector<std::vector<std::string>> rows;
    const std::regex row("<tr[^>]*>([\\s\\S]*?)</tr>", std::regex::icase);
    const std::regex cell("<t[dh]([^>]*)>", std::regex::icase);
    const std::regex colspan("colspan=\"?([0-9]+)", std::regex::icase);
    const std::regex rowspan("rowspan=\"?([0-9]+)", std::regex::icase);
    for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
        std::vector<std::string> cells;
        const std::string body = (*r)[1];
        for (auto c = std::sregex_iterator(body.begin(), body.end(), cell); c != std::sregex_iterator();
             ++c) {
            const std::string attributes = (*c)[1];
            std::smatch m;
            std::string span = std::regex_search(attributes, m, colspan) ? m[1].str() : "1";
            span += "x";
            span += std::regex_search(attributes, m, rowspan) ? m[1].str() : "1";
            cells.push_back(span);
        }
        rows.push_back(cells);
    }
    return rows;
}

// A 4 x 3 table inserted by the command, two cells of the first row merged side by side, the first
// column's three lower cells merged down, and a row added with Tab: LibreOffice sees 5 rows, the first
// with a cell spanning two columns, the second with a cell spanning three rows.
TEST_F(TableInterop, MergedCellsReadBackInLibreOffice)
{
    const fs::path in = folder_ / "in.rtf";
    std::ofstream(in, std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Before\\par After\\par}";
    auto doc = test::ReadFixture(in);
    ASSERT_TRUE(doc);
    SetCaret(*doc, 1, 0, mcDropSelection, 0);
    ExecuteCommand<dcInsertTable>(*doc, { .Rows = 4, .Columns = 3 });
    // Paragraphs: rows of three cells and a row end, from paragraph 1.
    for (int32_t c = 0; c < 3; ++c) {
        TMemory text;
        const std::u16string cell = u"c" + std::u16string(1, char16_t(u'0' + c));
        text.Append(cell.data(), cell.size() * 2);
        SetCaret(*doc, 1 + c, 0, mcDropSelection, 0);
        ExecuteCommand<dcTypeText>(*doc, { .Text = &text });
    }
    SetSelection(*doc, 1, 0, 2, 2, ssReplace);
    ExecuteCommand<dcMergeCells>(*doc);
    // The first column of rows 2 to 4 (each row three cells and its end).
    const int32_t second = doc->LastParOfRow(1) + 1;
    SetSelection(*doc, second, 0, second + 8, 0, ssReplace);
    ExecuteCommand<dcMergeCells>(*doc);
    SetCaret(*doc, doc->LastParOfTable(1) - 1, 0, mcDropSelection, 0);
    ExecuteCommand<dcGoToNextCell>(*doc);

    const fs::path out = folder_ / "tables.rtf";
    TDocSavingOptions save;
    save.Format = 0;
    save.FileName = out;
    save.Range = MainTextRange(*doc);
    ASSERT_EQ(SaveDocument(*doc, save), srOk);
    const TConversion conversion
        = ConvertWithLibreOffice({ out }, "html", folder_ / "html", folder_ / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    std::ifstream html(folder_ / "html" / "tables.html", std::ios::binary);
    ASSERT_TRUE(html) << conversion.log;
    std::stringstream text;
    text << html.rdbuf();
    const auto rows = HtmlTable(text.str());
    ASSERT_EQ(rows.size(), 5u) << text.str();
    EXPECT_EQ(rows[0], (std::vector<std::string> { "2x1", "1x1" }));
    EXPECT_EQ(rows[1], (std::vector<std::string> { "1x3", "1x1", "1x1" }));
    EXPECT_EQ(rows[2], (std::vector<std::string> { "1x1", "1x1" }));
    EXPECT_EQ(rows[3], (std::vector<std::string> { "1x1", "1x1" }));
    EXPECT_EQ(rows[4], (std::vector<std::string> { "1x1", "1x1", "1x1" }));
}

} // namespace
} // namespace vel::test
