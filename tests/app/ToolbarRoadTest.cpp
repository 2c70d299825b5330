// The toolbars driven as a user drives them, on a virtual display: two documents open, a click on
// the Document Bar's tab of the first, its title made bold with the Bold button, the caret into its
// table, where the Table toolbar comes, and its "Split cells" button clicked; Ctrl+S. Our reader
// finds the bold title and the split cell in the saved file.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "document/tables/TableRow.h"
#include "formats/import/ImportTestSupport.h"
#include "services/CommandIds.h"
#include "support/TestFolders.h"

namespace vel {
namespace {

constexpr const char* kTableRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Sans;}}
\pard\plain\f0\fs24 Quarterly figures\par
\trowd\cellx3000\cellx6000
\pard\intbl One\cell Two\cell\row
\trowd\cellx3000\cellx6000
\pard\intbl Three\cell Four\cell\row
\pard\plain\f0\fs24 After the table\par
})";

std::unique_ptr<TDoc> ToolbarRoadLoad(const fs::path& file)
{
    return test::ReadFixture(file);
}

class ToolbarRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool ClickAt(QPoint p)
    {
        return Xdo({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) }).has_value()
            && Xdo({ "click", "1" }).has_value();
    }
    // The centre of the last traced place matching the pattern (window coordinates), once traced.
    std::optional<QPoint> WaitPlace(const QString& pattern, size_t after = 0)
    {
        const std::optional<QRect> place = WaitForTracedRect(
            QRegularExpression(pattern + R"( at (-?\d+),(-?\d+) size (\d+)x(\d+)$)"), after);
        if (!place)
            return std::nullopt;
        return place->center();
    }
};

TEST_F(ToolbarRoadTest, BoldTableButtonAndTabReachTheSavedFile)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("toolbar-road");
    const fs::path tableFile = folder / "Figures.rtf";
    const fs::path otherFile = folder / "Other.rtf";
    std::ofstream(tableFile, std::ios::binary) << kTableRtf;
    std::ofstream(otherFile, std::ios::binary) << R"({\rtf1\ansi Another document\par})";
    std::string original;
    std::error_code ec;
    ReadFileBytes(tableFile, original, ec);

    ASSERT_TRUE(StartProgram({ tableFile, otherFile }));
    const std::optional<QString> found = Window("Velmoria");
    ASSERT_TRUE(found);
    const QString window = *found;
    ASSERT_TRUE(SettledViewPlace()) << "the program did not show its document view";
    ASSERT_TRUE(Focus(window));

    // The tab of the table document: it becomes the active one.
    const std::optional<QPoint> tab = WaitPlace(R"(document tab "Figures.rtf")");
    ASSERT_TRUE(tab) << "no Document Bar tab traced";
    ASSERT_TRUE(ClickAt(*tab));
    ASSERT_TRUE(Window("Figures.rtf")) << "the tab did not make its document the active one";
    ASSERT_TRUE(Keys({ "ctrl+Home", "shift+End" }));
    const std::optional<QPoint> bold = WaitPlace(QStringLiteral("toolbar button %1").arg(cmBold));
    ASSERT_TRUE(bold) << "no Bold button traced";
    ASSERT_TRUE(ClickAt(*bold));

    // Into the table: the Table toolbar comes and its Split Cells button splits the first cell.
    const size_t before = TraceLines().size();
    ASSERT_TRUE(Keys({ "Down" }));
    const std::optional<QPoint> split
        = WaitPlace(QStringLiteral("toolbar button %1").arg(cmSplitCells), before);
    ASSERT_TRUE(split) << "the Table toolbar did not come";
    ASSERT_TRUE(ClickAt(*split));
    // Its dialog proposes two columns: OK.
    const std::optional<QString> dialog = Window("Split Cells");
    ASSERT_TRUE(dialog) << "the Split Cells dialog did not show";
    ASSERT_TRUE(Focus(*dialog));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("Split Cells"));
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));

    const std::string saved = WaitForChange(tableFile, original);
    program_.terminate();
    program_.waitForFinished(kHangLimitMs);
    ASSERT_NE(saved, original) << "the document was not saved";

    std::unique_ptr<TDoc> doc = ToolbarRoadLoad(tableFile);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->ParAt(0)->CharFormatAt(3)[csBold], 1) << saved;
    EXPECT_NE(doc->ParAt(doc->ParCount() - 1)->CharFormatAt(1)[csBold], 1);
    TTableRow* row = doc->GetRowOfPar(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Format.CellCount, 3) << saved;
}

} // namespace
} // namespace vel
