// The program driven as a user drives it, on a virtual display: a corpus document of tables opened,
// a click in the first cell, the left indent box dragged on the ruler, a tab placed by a click on the
// ruler, a right click in the cell and Insert > Rows Below chosen from the context menu, Ctrl+S. Our
// reader and LibreOffice both find the indent, the tab stop and the new row in the saved file.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/model/TabStops.h"
#include "document/paint/caret/Caret.h"
#include "document/tables/TableRow.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "services/CommandIds.h"
#include "shell/docwindow/RulerModel.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <QRect>
#include <regex>

namespace vel {
namespace {

constexpr const char* kTableFile = "TestTableColumns.docx";

std::unique_ptr<TDoc> Load(const fs::path& file)
{
    return test::ReadFixture(file);
}

// The rows of the document's tables in order.
std::vector<TTableRow*> Rows(TDoc& doc)
{
    std::vector<TTableRow*> rows;
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (TTableRow* row = doc.GetRowOfPar(p); row && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    return rows;
}

// The first paragraph of the first table.
int32_t FirstCellPar(TDoc& doc)
{
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (doc.IsParInTable(p))
            return p;
    return -1;
}

const TCellBox* FindCellBox(const TBox& box, const TTableRow* row, int32_t cell)
{
    for (const TBox* child : box.Children) {
        if (child->Kind == bkCell && !child->Has(bfRowEnd | bfMergedPiece)) {
            const auto* c = static_cast<const TCellBox*>(child);
            if (c->Row == row && c->CellIndex == cell)
                return c;
        }
        if (const TCellBox* found = FindCellBox(*child, row, cell))
            return found;
    }
    return nullptr;
}

// Where the user points, computed from the document laid out as the program shows it (view pixels
// for the cell, ruler pixels along the ruler from the view's left edge for the markers).
struct TPlaces {
    QRect cell;
    int32_t indentBox = 0; // the left indent's box
    int32_t tabAt = 0; // an inch right of the cell's text edge
};

std::optional<TPlaces> PlacesInView(const fs::path& file, int width, int height, int zoom, int mode)
{
    auto doc = test::LaidOutAsInView(file, width, height, zoom, mode);
    if (!doc)
        return std::nullopt;
    const int32_t par = FirstCellPar(*doc);
    TPage* page = PageAt(*doc, 0);
    const TCellBox* cell = par >= 0 && page ? FindCellBox(*page, doc->GetRowOfPar(par), 0) : nullptr;
    if (!cell)
        return std::nullopt;
    TPlaces places;
    const TRect pageRect = GetPageViewRect(*doc, 0);
    const TPoint origin = PointToPagePixels(*cell, { 0, 0 });
    places.cell = QRect(pageRect.left + origin.x - doc->ScrollPos[0],
        pageRect.top + origin.y - doc->ScrollPos[1], cell->PixelRect.Width(), cell->PixelRect.Height());
    SetCaret(*doc, par, 0, mcDropSelection, 0);
    const TRulerSnapshot s = TakeRulerSnapshot(*doc);
    // As the ruler adds its pixels: the page, the margin, the column, the cell, the value.
    const int32_t cellStart = s.PageView.left - s.ScrollX + TwipsToPixelsX(*doc, s.LeftMargin)
        + TwipsToPixelsX(*doc, ColumnLeft(s)) + TwipsToPixelsX(*doc, s.CaretCellLeft);
    places.indentBox = cellStart + TwipsToPixelsX(*doc, ShownIndents(s).Left);
    places.tabAt = cellStart + TwipsToPixelsX(*doc, 1440);
    return places;
}

class RulerMenuRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool MoveTo(QPoint p)
    {
        return Xdo({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) }).has_value();
    }
    bool DragBy(QPoint from, QPoint by)
    {
        if (!MoveTo(from + QPoint(1, 0)) || !MoveTo(from) || !Xdo({ "mousedown", "1" }))
            return false;
        for (int step = 1; step <= 4; ++step)
            if (!MoveTo(from + by * step / 4))
                return false;
        return Xdo({ "mouseup", "1" }).has_value();
    }
    // The last traced line matching the pattern, once traced.
    std::optional<QRegularExpressionMatch> WaitTraced(const QString& pattern, size_t after)
    {
        return WaitForTraced(QRegularExpression(pattern), after);
    }
    static QPoint Centre(const QRegularExpressionMatch& item)
    {
        return { item.captured(1).toInt() + item.captured(3).toInt() / 2,
            item.captured(2).toInt() + item.captured(4).toInt() / 2 };
    }
};

TEST_F(RulerMenuRoadTest, IndentTabAndRowReachTheSavedFileForUsAndLibreOffice)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("ruler-menu-road");
    const fs::path file = folder / kTableFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "poi" / kTableFile), file,
        fs::copy_options::overwrite_existing);
    const fs::path layoutCopy = temp / "layout.docx";
    fs::copy_file(file, layoutCopy);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);
    size_t rowsBefore = 0;
    {
        std::unique_ptr<TDoc> before = Load(layoutCopy);
        ASSERT_TRUE(before);
        rowsBefore = Rows(*before).size();
        ASSERT_GE(rowsBefore, 2u);
    }

    // Rulers shown (View "Ctrls": both rulers, both scroll bars, the status bar).
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app) << "[View]\nCtrls=16974081\n";
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kTableFile);
    ASSERT_TRUE(found);
    const QString window = *found;
    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place) << "the program did not show its document view";
    const auto ruler = WaitTraced(R"(horizontal ruler of .* at (-?\d+),(-?\d+) size (\d+)x(\d+)$)", 0);
    ASSERT_TRUE(ruler) << "the program shows no horizontal ruler";
    const std::optional<TPlaces> places = PlacesInView(layoutCopy, place->captured(3).toInt(),
        place->captured(4).toInt(), place->captured(5).toInt(), place->captured(6).toInt());
    ASSERT_TRUE(places);
    // The traced places are places on the screen.
    const QPoint view(place->captured(1).toInt(), place->captured(2).toInt());
    const int rulerTop = ruler->captured(2).toInt();
    const int rulerHeight = ruler->captured(4).toInt();
    ASSERT_TRUE(Focus(window));

    // The caret into the first cell.
    ASSERT_TRUE(MoveTo(view + places->cell.center()));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    // The left indent's box a quarter inch right (24 pixels at 100 %), then a tab an inch in.
    const int zoom = place->captured(5).toInt();
    const int quarter = 24 * zoom / 100;
    ASSERT_TRUE(DragBy(QPoint(view.x() + places->indentBox, rulerTop + rulerHeight - 3), QPoint(quarter, 0)));
    ASSERT_TRUE(MoveTo(QPoint(view.x() + places->tabAt, rulerTop + rulerHeight / 2 - 3)));
    ASSERT_TRUE(Xdo({ "click", "1" }));

    // Right click in the cell; Insert, then Rows Below.
    const size_t traced = TraceLines().size();
    ASSERT_TRUE(MoveTo(view + places->cell.center()));
    ASSERT_TRUE(Xdo({ "click", "3" }));
    const QString item = R"(menu item %1 at (-?\d+),(-?\d+) size (\d+)x(\d+)$)";
    const auto merge = WaitTraced(item.arg(cmMergeCells), traced);
    const auto sort = WaitTraced(item.arg(cmSortTableRows), traced);
    ASSERT_TRUE(merge && sort) << "no table menu in the context menu";
    // The Insert submenu: the first item without a command between Merge Cells and Sort Rows.
    std::optional<QPoint> insert;
    const QRegularExpression unnamed(item.arg(0));
    for (size_t i = traced; i < TraceLines().size() && !insert; ++i) {
        const QRegularExpressionMatch u = unnamed.match(QString::fromStdString(TraceLines()[i]));
        if (u.hasMatch() && Centre(u).y() > Centre(*merge).y() && Centre(u).y() < Centre(*sort).y())
            insert = Centre(u);
    }
    ASSERT_TRUE(insert);
    ASSERT_TRUE(MoveTo(*insert));
    const auto rowsBelow = WaitTraced(item.arg(cmInsertRowsBelow), traced);
    ASSERT_TRUE(rowsBelow) << "the Insert submenu did not open";
    ASSERT_TRUE(MoveTo(Centre(*rowsBelow)));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    ASSERT_TRUE(Keys({ "ctrl+s" }));

    // Saved: the program ends.
    const std::string saved = WaitForChange(file, original);
    program_.terminate();
    program_.waitForFinished(kHangLimitMs);
    ASSERT_NE(saved, original) << "the document was not saved";

    // Our reader: one more row, the first cell's paragraph indented a quarter inch with a stop an inch in.
    std::unique_ptr<TDoc> doc = Load(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Rows(*doc).size(), rowsBefore + 1);
    const TPar* first = doc->ParAt(FirstCellPar(*doc));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->Format.Get(ppLeftIndent), 360, 90);
    const TTabTable* tabs = TabManager().Table(first->Format.Get(ppTabs));
    ASSERT_NE(tabs, nullptr) << "no tab stop";
    bool stop = false;
    for (uint32_t packed : tabs->Stops)
        stop = stop || std::abs(TabStopPosition(packed) - 1440) <= 90;
    EXPECT_TRUE(stop) << "no tab stop an inch in";

    // LibreOffice reads the same file: its RTF has the indent, the stop and the extra row.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "rtf", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error;
    std::string rtf;
    ReadFileBytes(out / "TestTableColumns.rtf", rtf, ec);
    ASSERT_FALSE(rtf.empty()) << conversion.log;
    auto near = [&](const std::string& word, int want) {
        const std::regex re("\\\\" + word + "(-?[0-9]+)");
        for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), re); it != std::sregex_iterator(); ++it)
            if (std::abs(std::stoi((*it)[1]) - want) <= 90)
                return true;
        return false;
    };
    EXPECT_TRUE(near("li", 360)) << "LibreOffice finds no quarter-inch left indent";
    EXPECT_TRUE(near("tx", 1440)) << "LibreOffice finds no tab stop an inch in";
    size_t rows = 0;
    for (size_t at = rtf.find("\\row"); at != std::string::npos; at = rtf.find("\\row", at + 1))
        if (at + 4 < rtf.size() && !std::isalpha(static_cast<unsigned char>(rtf[at + 4])))
            ++rows;
    EXPECT_EQ(rows, rowsBefore + 1);
}

} // namespace
} // namespace vel
