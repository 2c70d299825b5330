// The toolbars driven as a user drives them, on a virtual display: two documents open, a click on
// the Document Bar's tab of the first, its title made bold with the Bold button, the caret into its
// table, where the Table toolbar comes, and its "Split cells" button clicked; Ctrl+S. Our reader
// finds the bold title and the split cell in the saved file.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "document/tables/TableRow.h"
#include "services/CommandIds.h"
#include "support/TestFolders.h"

#include <regex>

namespace vel {
namespace {

using namespace std::chrono_literals;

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
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = file;
    if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc)))
        return nullptr;
    return doc;
}

class ToolbarRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool ClickAt(QPoint p)
    {
        return Xdo({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) }).has_value()
            && Xdo({ "click", "1" }).has_value();
    }
    // The centre of the last traced place matching the pattern (window coordinates), waiting up to 10 s.
    std::optional<QPoint> WaitPlace(const QString& pattern, size_t after = 0)
    {
        const QRegularExpression re(pattern + R"( at (-?\d+),(-?\d+) size (\d+)x(\d+)$)");
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> lines = TraceLines();
            for (size_t i = lines.size(); i-- > after;) {
                const QRegularExpressionMatch m = re.match(QString::fromStdString(lines[i]));
                if (m.hasMatch())
                    return QPoint(m.captured(1).toInt() + m.captured(3).toInt() / 2,
                        m.captured(2).toInt() + m.captured(4).toInt() / 2);
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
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

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM,
        { QString::fromStdString(tableFile.string()), QString::fromStdString(otherFile.string()) });
    ASSERT_TRUE(program_.waitForStarted(10000));
    const std::optional<std::string> found
        = Xdo({ "search", "--sync", "--onlyvisible", "--name", "Velmoria" }, 30000);
    ASSERT_TRUE(found);
    const QString window = QString::fromStdString(found->substr(0, found->find('\n')));
    ASSERT_TRUE(SettledViewPlace()) << "the program did not show its document view";
    const std::optional<std::string> geometry = Xdo({ "getwindowgeometry", "--shell", window });
    ASSERT_TRUE(geometry);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*geometry, m, std::regex("X=(-?\\d+)\\nY=(-?\\d+)")));
    const QPoint screen(std::stoi(m[1]), std::stoi(m[2]));
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));

    // The tab of the table document: it becomes the active one.
    const std::optional<QPoint> tab = WaitPlace(R"(document tab "Figures.rtf")");
    ASSERT_TRUE(tab) << "no Document Bar tab traced";
    ASSERT_TRUE(ClickAt(screen + *tab));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Xdo({ "key", "ctrl+Home", "shift+End" }));
    std::this_thread::sleep_for(300ms);
    const std::optional<QPoint> bold = WaitPlace(QStringLiteral("toolbar button %1").arg(cmBold));
    ASSERT_TRUE(bold) << "no Bold button traced";
    ASSERT_TRUE(ClickAt(screen + *bold));
    std::this_thread::sleep_for(300ms);

    // Into the table: the Table toolbar comes and its Split Cells button splits the first cell.
    const size_t before = TraceLines().size();
    ASSERT_TRUE(Xdo({ "key", "Down" }));
    const std::optional<QPoint> split
        = WaitPlace(QStringLiteral("toolbar button %1").arg(cmSplitCells), before);
    ASSERT_TRUE(split) << "the Table toolbar did not come";
    ASSERT_TRUE(ClickAt(screen + *split));
    // Its dialog proposes two columns: OK.
    const std::optional<std::string> dialog
        = Xdo({ "search", "--sync", "--onlyvisible", "--name", "Split Cells" }, 20000);
    ASSERT_TRUE(dialog) << "the Split Cells dialog did not show";
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(
        Xdo({ "windowfocus", "--sync", QString::fromStdString(dialog->substr(0, dialog->find('\n'))) }));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));
    ASSERT_TRUE(Xdo({ "key", "ctrl+s" }));

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string saved = original;
    while (saved == original && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        ReadFileBytes(tableFile, saved, ec);
    }
    program_.terminate();
    program_.waitForFinished(20000);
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
