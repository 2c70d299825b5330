// The table, page and document dialogs as a user drives them, on a virtual display: a corpus
// document of one table opened in the program, a right click in the table, Table Properties with the
// width set to 50 percent, Insert > Table of 3 columns and 4 rows below it, File > Page Settings A4
// landscape, Insert > Columns 2, File > Properties with a title, then Save As RTF and Save As DOCX.
// Both saved files are read back by our reader and by LibreOffice: the tables' shapes in its web
// page, the page size in its PDF, the two columns in its ODT, the title in each.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pageview/PageView.h"
#include "document/pages/Section.h"
#include "document/tables/TableRow.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <QRect>
#include <regex>

namespace vel {
namespace {

constexpr const char* kTitle = "Quarterly Figures";

std::unique_ptr<TDoc> TableSectionRoadLoad(const fs::path& file)
{
    return test::ReadFixture(file);
}

// Each table's rows as their cell counts, in document order (a table ends at a paragraph outside
// tables).
std::vector<std::vector<int32_t>> TableShapes(TDoc& doc)
{
    std::vector<std::vector<int32_t>> tables;
    TTableRow* last = nullptr;
    bool inTable = false;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        TTableRow* row = doc.IsParInTable(p) ? doc.GetRowOfPar(p) : nullptr;
        if (!row) {
            inTable = false;
            continue;
        }
        if (row == last)
            continue;
        if (!inTable)
            tables.emplace_back();
        inTable = true;
        last = row;
        tables.back().push_back(row->Format.CellCount);
    }
    return tables;
}

const TCellBox* FindCellBox(const TBox& box, const TTableRow* row)
{
    for (const TBox* child : box.Children) {
        if (child->Kind == bkCell && !child->Has(bfRowEnd | bfMergedPiece)) {
            const auto* c = static_cast<const TCellBox*>(child);
            if (c->Row == row && c->CellIndex == 0)
                return c;
        }
        if (const TCellBox* found = FindCellBox(*child, row))
            return found;
    }
    return nullptr;
}

// The first cell of the first table in view pixels, the document laid out as the program shows it.
std::optional<QRect> FirstCellInView(const fs::path& file, int width, int height, int zoom, int mode)
{
    auto doc = test::LaidOutAsInView(file, width, height, zoom, mode);
    if (!doc)
        return std::nullopt;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        if (!doc->IsParInTable(p))
            continue;
        TPage* page = PageAt(*doc, 0);
        const TCellBox* cell = page ? FindCellBox(*page, doc->GetRowOfPar(p)) : nullptr;
        if (!cell)
            return std::nullopt;
        const TRect pageRect = GetPageViewRect(*doc, 0);
        const TPoint origin = PointToPagePixels(*cell, { 0, 0 });
        return QRect(pageRect.left + origin.x - doc->ScrollPos[0],
            pageRect.top + origin.y - doc->ScrollPos[1], cell->PixelRect.Width(), cell->PixelRect.Height());
    }
    return std::nullopt;
}

std::string RunOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(test::kHangLimitMs))
        return {};
    return process.readAllStandardOutput().toStdString();
}

// The rows of each table of a web page as their cell counts.
std::vector<std::vector<int32_t>> HtmlTableShapes(const std::string& html)
{
    std::vector<std::vector<int32_t>> tables;
    const std::regex tag(R"(<(/?)(table|tr|td|th)\b)", std::regex::icase);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2].str();
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        if ((*it)[1].length() > 0)
            continue;
        if (name == "table")
            tables.emplace_back();
        else if (name == "tr" && !tables.empty())
            tables.back().push_back(0);
        else if (!tables.empty() && !tables.back().empty())
            ++tables.back().back();
    }
    return tables;
}

class TableSectionRoadTest : public test::ProgramOnDisplayTest {
protected:
    // Focuses the dialog of that title once it shows.
    bool InDialog(const QString& title)
    {
        const std::optional<QString> dialog = Window(title);
        return dialog && Focus(*dialog);
    }
    // Waits until no visible window has that title: the dialog took its OK.
    bool Closed(const QString& title) { return WindowGone(title); }
    // The program's save writes a temporary file and renames it: the name appears complete.
    static bool WaitForFile(const fs::path& file)
    {
        return WaitFor([&file] {
            std::error_code ec;
            return fs::exists(file, ec) && fs::file_size(file, ec) > 0;
        });
    }
};

TEST_F(TableSectionRoadTest, TableAndPageDialogsReachTheSavedFilesForUsAndLibreOffice)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("table-section-road");
    const fs::path file = folder / "Tables.rtf";
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / "table_simple.rtf"),
        file, fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    const fs::path layoutCopy = temp / "layout.rtf";
    fs::copy_file(file, layoutCopy);
    const fs::path rtf = folder / "Saved.rtf";
    const fs::path docx = folder / "Saved.docx";
    for (const fs::path& old : { rtf, docx })
        fs::remove(old);

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("Tables.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place) << "the program did not show its document view";
    const std::optional<QRect> cell = FirstCellInView(layoutCopy, place->captured(3).toInt(),
        place->captured(4).toInt(), place->captured(5).toInt(), place->captured(6).toInt());
    ASSERT_TRUE(cell) << "no table cell laid out";
    const QPoint view(place->captured(1).toInt(), place->captured(2).toInt());
    const auto toMain = [&] { return Focus(*window); };
    ASSERT_TRUE(toMain());

    // A right click in the table; Table Properties from its menu: the width in percent, 50.
    const size_t traced = TraceLines().size();
    const QPoint inCell = view + cell->center();
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(inCell.x()), QString::number(inCell.y()) }));
    ASSERT_TRUE(Xdo({ "click", "3" }));
    const auto item = WaitForTraced(
        QRegularExpression(
            QStringLiteral(R"(menu item %1 at (-?\d+),(-?\d+) size (\d+)x(\d+)$)").arg(cmTableProperties)),
        traced);
    ASSERT_TRUE(item) << "no Table Properties in the context menu";
    const QPoint at(item->captured(1).toInt() + item->captured(3).toInt() / 2,
        item->captured(2).toInt() + item->captured(4).toInt() / 2);
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()) }));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    ASSERT_TRUE(InDialog("^Table Properties$")) << "Table Properties did not open";
    // The unit box stands before the width: Percent first, then the number, so that it is read as one.
    ASSERT_TRUE(Keys({ "alt+w", "shift+Tab", "p" }));
    ASSERT_TRUE(Keys({ "alt+w", "ctrl+a" }));
    ASSERT_TRUE(Type("50"));
    ASSERT_TRUE(Keys({ "Tab", "Return" }));
    ASSERT_TRUE(Closed("^Table Properties$"));

    // Insert > Table... below the table: 3 columns, 4 rows.
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "ctrl+End", "alt+i", "t" }));
    ASSERT_TRUE(InDialog("^Insert Table$")) << "Insert Table did not open";
    ASSERT_TRUE(Keys({ "alt+c", "ctrl+a" }));
    ASSERT_TRUE(Type("3"));
    ASSERT_TRUE(Keys({ "alt+r", "ctrl+a" }));
    ASSERT_TRUE(Type("4"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Closed("^Insert Table$"));

    // File > Page Settings...: A4, landscape.
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "alt+f", "g" }));
    ASSERT_TRUE(InDialog("^Page Settings$")) << "Page Settings did not open";
    // The paper and its orientation are on the dialog's second page.
    ASSERT_TRUE(Keys({ "ctrl+Tab", "alt+f" }));
    ASSERT_TRUE(Type("A4"));
    ASSERT_TRUE(Keys({ "alt+l", "Return" }));
    ASSERT_TRUE(Closed("^Page Settings$"));

    // Insert > Columns...: two.
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "alt+i", "m" }));
    ASSERT_TRUE(InDialog("^Columns$")) << "Columns did not open";
    ASSERT_TRUE(Keys({ "alt+n", "ctrl+a" }));
    ASSERT_TRUE(Type("2"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Closed("^Columns$"));

    // File > Properties...: the title.
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "alt+f", "r" }));
    ASSERT_TRUE(InDialog("^Document Properties$")) << "Properties did not open";
    ASSERT_TRUE(Keys({ "alt+t", "ctrl+a" }));
    ASSERT_TRUE(Type(kTitle));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Closed("^Document Properties$"));

    // Save As RTF (the document's own type), then Save As DOCX (the third file type).
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "F12" }));
    ASSERT_TRUE(InDialog("Save Document As")) << "no save dialog";
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type(rtf.string()));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WaitForFile(rtf)) << "the RTF was not saved";
    ASSERT_TRUE(Closed("Save Document As"));
    ASSERT_TRUE(toMain());
    ASSERT_TRUE(Keys({ "F12" }));
    ASSERT_TRUE(InDialog("Save Document As")) << "no second save dialog";
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type(docx.string()));
    ASSERT_TRUE(Keys({ "Tab", "Home", "Down", "Down", "Return" }));
    ASSERT_TRUE(WaitForFile(docx)) << "the DOCX was not saved";
    program_.terminate();
    program_.waitForFinished(kHangLimitMs);

    // Our reader: the first table at 50 %, the new table of 4 rows of 3 cells, A4 landscape, two
    // columns, the title.
    const std::vector<std::vector<int32_t>> shapes { { 4, 4 }, { 3, 3, 3, 3 } };
    for (const fs::path& saved : { rtf, docx }) {
        SCOPED_TRACE(saved.filename().string());
        std::unique_ptr<TDoc> doc = TableSectionRoadLoad(saved);
        ASSERT_TRUE(doc);
        EXPECT_EQ(TableShapes(*doc), shapes);
        int32_t first = -1;
        for (int32_t p = 0; p < doc->ParCount() && first < 0; ++p)
            if (doc->IsParInTable(p))
                first = p;
        ASSERT_GE(first, 0);
        EXPECT_EQ(doc->GetRowOfPar(first)->Format.WidthPct, kFullWidthPct / 2);
        ASSERT_FALSE(doc->Sections.empty());
        const TSection& section = *doc->Sections[0];
        EXPECT_NEAR(section.PageSetup.PageWidth, 16838, 20);
        EXPECT_NEAR(section.PageSetup.PageHeight, 11906, 20);
        EXPECT_EQ(section.SectionFormat.ColumnCount, 2);
        EXPECT_EQ(Utf16ToUtf8(doc->Properties.Title), kTitle);
    }

    // LibreOffice: the web page's tables and title, the PDF's page size, the ODT's two columns.
    const fs::path profile = temp / "lo-profile";
    for (const auto& [target, extension] : { std::pair { "html:HTML (StarWriter)", ".html" },
             std::pair { "pdf", ".pdf" }, std::pair { "odt", ".odt" } }) {
        const fs::path out = temp / ("lo" + std::string(extension));
        fs::create_directories(out);
        // Two files of the same stem: one conversion each, so neither overwrites the other.
        for (const fs::path& saved : { rtf, docx }) {
            SCOPED_TRACE(saved.filename().string() + " to " + extension);
            const fs::path into = out / saved.extension().string().substr(1);
            fs::create_directories(into);
            const test::TConversion conversion
                = test::ConvertWithLibreOffice({ saved }, target, into, profile);
            ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
            const fs::path result = into / ("Saved" + std::string(extension));
            std::string bytes;
            std::error_code ec;
            if (std::string(extension) == ".html") {
                ASSERT_TRUE(ReadFileBytes(result, bytes, ec)) << "no web page";
                EXPECT_EQ(HtmlTableShapes(bytes), shapes);
                EXPECT_NE(bytes.find(std::string("<title>") + kTitle + "</title>"), std::string::npos);
            } else if (std::string(extension) == ".pdf") {
                const std::string info = RunOutput("pdfinfo", { QString::fromStdString(result.string()) });
                std::smatch size;
                ASSERT_TRUE(
                    std::regex_search(info, size, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")))
                    << info;
                EXPECT_NEAR(std::stod(size[1]), 841.9, 1.5) << "A4 landscape is 297 mm wide";
                EXPECT_NEAR(std::stod(size[2]), 595.3, 1.5);
                EXPECT_NE(info.find(kTitle), std::string::npos) << info;
            } else {
                const std::string xml = RunOutput(
                    "unzip", { "-p", QString::fromStdString(result.string()), "styles.xml", "content.xml" });
                ASSERT_FALSE(xml.empty()) << "no ODT";
                EXPECT_NE(xml.find("fo:column-count=\"2\""), std::string::npos);
            }
        }
    }
}

} // namespace
} // namespace vel
