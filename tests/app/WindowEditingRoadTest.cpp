// The program driven as a user drives it, on a virtual display: a corpus document with a floating
// picture opened in the real program, a header made by a double click in the page's header band and
// typed into, the picture dragged to another place, text typed after a click elsewhere, the document
// saved with Ctrl+S. The saved file, read back with our reader, holds the header text, the picture at
// its new place and the typed text in the font of the text around it. A corpus document of tables has
// a row's bottom border and a column border dragged, and the saved file holds the new geometry.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pages/PageMarks.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/SelectionFormats.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <QRect>

namespace vel {
namespace {

// One paragraph of text flowing around a floating picture; no header yet.
constexpr const char* kWindowEditingRoadCorpusFile = "WithGIF.docx";
constexpr int32_t kTextPar = 0;
// The drag of the picture, in view pixels.
constexpr int kDragX = 120, kDragY = 60;
// Dragged objects go to the ruler's grid, or to an edge within 96 twips: a pixel's rounding more.
constexpr int32_t kSnapReach = 96 + 15;

std::unique_ptr<TDoc> Load(const fs::path& file)
{
    return test::ReadFixture(file);
}

// The floating picture of the document: the largest floating shape that is no rule.
TShape* Picture(TDoc& doc)
{
    TShape* best = nullptr;
    for (const auto& shape : doc.Shapes)
        if (shape && !shape->IsHorizontalRule() && shape->Props.WrapKind != wkInline
            && (!best || shape->Props.NaturalWidth > best->Props.NaturalWidth))
            best = shape.get();
    return best;
}

std::string ParText(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? Utf16ToUtf8(GetRangeTextInPar(doc, { { par, 0, 0, 0 }, { par, p->CharCount - 1, 0, 0 } }, 0))
             : "";
}

// Where the user points, laid out here exactly as the program lays the document out in a view of
// that size, zoom and mode (view pixels).
struct TPlaces {
    QPoint headerBand;
    QPoint picture;
    QPoint textEnd;
    int32_t textEndOffset = 0;
};

std::optional<TPlaces> PlacesInView(const fs::path& file, int width, int height, int zoom, int mode)
{
    auto doc = test::LaidOutAsInView(file, width, height, zoom, mode);
    if (!doc)
        return std::nullopt;
    TPage* page = PageAt(*doc, 0);
    if (!page)
        return std::nullopt;
    TPlaces places;
    const TRect pageRect = GetPageViewRect(*doc, 0);
    const TPoint scroll { doc->ScrollPos[0], doc->ScrollPos[1] };
    // Above the body, below the header's own top: the header band.
    places.headerBand = QPoint(pageRect.left + pageRect.Width() / 2 - scroll.x,
        pageRect.top + TwipsToPixels(*doc, page->BodyTop()) / 2 - scroll.y);
    for (const TPageShape& s : ShapesOfPage(*page))
        if (s.Shape == Picture(*doc)) {
            const TRect r = s.PixelRect.Offset(pageRect.left, pageRect.top);
            places.picture = QPoint((r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y);
        }
    if (places.picture.isNull())
        return std::nullopt;
    const TPar* par = doc->ParAt(kTextPar);
    TTextPos end { kTextPar, par->CharCount - 1, 0, 0 };
    LocatePos(*doc, end);
    TLine* line = par->Lines[size_t(end.Line)];
    places.textEndOffset = end.Offset;
    places.textEnd = QPoint(LineDocX(*doc, *line, end.Offset) - scroll.x,
        LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2
            - scroll.y);
    return places;
}

// A document of tables: the first one has two rows of four equal cells.
constexpr const char* kTableFile = "TestTableColumns.docx";
// The column border dragged (between the first and second cell), the bottom border dragged (of the
// first row), in view pixels.
constexpr int kColumnDrag = 60, kRowDrag = 40;

TTableRow* FirstRow(TDoc& doc, int32_t index)
{
    std::vector<TTableRow*> rows;
    for (int32_t p = 0; p < doc.ParCount() && rows.size() <= size_t(index); ++p)
        if (TTableRow* row = doc.GetRowOfPar(p); row && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    return rows.size() > size_t(index) ? rows[size_t(index)] : nullptr;
}

const TCellBox* WindowEditingRoadFindCellBox(const TBox& box, const TTableRow* row, int32_t cell)
{
    for (const TBox* child : box.Children) {
        if (child->Kind == bkCell && !child->Has(bfRowEnd | bfMergedPiece)) {
            const auto* c = static_cast<const TCellBox*>(child);
            if (c->Row == row && c->CellIndex == cell)
                return c;
        }
        if (const TCellBox* found = WindowEditingRoadFindCellBox(*child, row, cell))
            return found;
    }
    return nullptr;
}

// The first row's first cell as the program shows it (view pixels).
std::optional<QRect> WindowEditingRoadFirstCellInView(
    const fs::path& file, int width, int height, int zoom, int mode)
{
    auto doc = test::LaidOutAsInView(file, width, height, zoom, mode);
    TTableRow* row = doc ? FirstRow(*doc, 0) : nullptr;
    TPage* page = doc ? PageAt(*doc, 0) : nullptr;
    const TCellBox* cell = row && page ? WindowEditingRoadFindCellBox(*page, row, 0) : nullptr;
    if (!cell)
        return std::nullopt;
    const TRect pageRect = GetPageViewRect(*doc, 0);
    const TPoint origin = PointToPagePixels(*cell, { 0, 0 });
    return QRect(pageRect.left + origin.x - doc->ScrollPos[0], pageRect.top + origin.y - doc->ScrollPos[1],
        cell->PixelRect.Width(), cell->PixelRect.Height());
}

class WindowEditingRoadTest : public test::ProgramOnDisplayTest {
protected:
    // The traced places are places on the screen.
    bool MoveTo(QPoint p)
    {
        return Xdo({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) }).has_value();
    }
    bool DragBy(QPoint from, QPoint by)
    {
        if (!MoveTo(from + QPoint(1, 1)) || !MoveTo(from) || !Xdo({ "mousedown", "1" }))
            return false;
        for (int step = 1; step <= 4; ++step)
            if (!MoveTo(from + by * step / 4))
                return false;
        return Xdo({ "mouseup", "1" }).has_value();
    }
    // Starts the program on the file and gives its window and where its document view lies.
    std::optional<std::pair<QString, QRegularExpressionMatch>> StartOn(const fs::path& file, const char* name)
    {
        if (!StartProgram({ file }))
            return std::nullopt;
        const std::optional<QString> window = Window(name);
        if (!window)
            return std::nullopt;
        const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
        if (!place)
            return std::nullopt;
        return std::pair { *window, *place };
    }
    // Waits until the file differs from what it held, then ends the program.
    bool SavedOver(const fs::path& file, const std::string& original)
    {
        const std::string saved = WaitForChange(file, original);
        program_.terminate();
        program_.waitForFinished(kHangLimitMs);
        return saved != original;
    }
};

// A column border and a row's bottom border dragged in the real program; Ctrl+S; the saved file
// holds the moved edge (the next one where it was) in both rows and the first row's new height.
TEST_F(WindowEditingRoadTest, TableBorderDragsReachTheSavedFile)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("table-border-road");
    const fs::path file = folder / kTableFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "poi" / kTableFile), file,
        fs::copy_options::overwrite_existing);
    const fs::path layoutCopy = temp / "layout.docx";
    fs::copy_file(file, layoutCopy);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);
    std::unique_ptr<TDoc> before = Load(layoutCopy);
    ASSERT_TRUE(before);
    TTableRow* firstRow = FirstRow(*before, 0);
    ASSERT_NE(firstRow, nullptr);
    const TRowFormat rowBefore = firstRow->Format;
    ASSERT_GE(UsableCellCount(rowBefore), 3);
    before.reset();

    const auto started = StartOn(file, kTableFile);
    ASSERT_TRUE(started) << "the program did not show its document view";
    const auto& [window, place] = *started;
    const QPoint origin(place.captured(1).toInt(), place.captured(2).toInt());
    const int zoom = place.captured(5).toInt();
    const std::optional<QRect> cell = WindowEditingRoadFirstCellInView(
        layoutCopy, place.captured(3).toInt(), place.captured(4).toInt(), zoom, place.captured(6).toInt());
    ASSERT_TRUE(cell);
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));

    // The bottom border of the first row (in the first cell), then the border between the first two
    // cells (in the second row, below where the first row's border went).
    ASSERT_TRUE(
        DragBy(origin + QPoint(cell->center().x(), cell->top() + cell->height()), QPoint(0, kRowDrag)));
    const QPoint column(cell->left() + cell->width(), cell->top() + cell->height() + kRowDrag + 8);
    ASSERT_TRUE(DragBy(origin + column, QPoint(kColumnDrag, 0)));
    ASSERT_TRUE(Xdo({ "key", "ctrl+s" }));
    ASSERT_TRUE(SavedOver(file, original)) << "the document was not saved";

    std::unique_ptr<TDoc> doc = Load(file);
    ASSERT_TRUE(doc);
    // A pixel is 15 twips at 100 %.
    const int32_t moved = kColumnDrag * 1500 / zoom;
    for (int32_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const TTableRow* row = FirstRow(*doc, r);
        ASSERT_NE(row, nullptr);
        const TRowFormat& f = row->Format;
        ASSERT_EQ(UsableCellCount(f), UsableCellCount(rowBefore));
        EXPECT_NEAR(f.Cells[0].Right - f.Left, rowBefore.Cells[0].Right - rowBefore.Left + moved, kSnapReach);
        EXPECT_NEAR(f.Cells[1].Right - f.Left, rowBefore.Cells[1].Right - rowBefore.Left, 40);
    }
    // The first row is at least as high as it was shown plus the drag.
    EXPECT_NEAR(FirstRow(*doc, 0)->Format.Height, (cell->height() + kRowDrag) * 1500 / zoom, kSnapReach + 20);
}

TEST_F(WindowEditingRoadTest, HeaderPictureAndTypingReachTheSavedFile)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("window-editing-road");
    const fs::path file = folder / kWindowEditingRoadCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "poi" / kWindowEditingRoadCorpusFile),
        file, fs::copy_options::overwrite_existing);
    const fs::path layoutCopy = temp / "layout.docx";
    fs::copy_file(file, layoutCopy);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);
    // What the file holds before: the picture's place and the font of the text the typing follows.
    std::unique_ptr<TDoc> before = Load(layoutCopy);
    ASSERT_TRUE(before);
    ASSERT_NE(Picture(*before), nullptr);
    const TRect pictureBefore = Picture(*before)->Props.PositionRect;
    TCharFormat textFormat;
    GetCharFormat(*before, kTextPar, 3, textFormat);
    before.reset();

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kWindowEditingRoadCorpusFile);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place) << "the program did not say where its document view lies";
    const QPoint origin(place->captured(1).toInt(), place->captured(2).toInt());
    const std::optional<TPlaces> places = PlacesInView(layoutCopy, place->captured(3).toInt(),
        place->captured(4).toInt(), place->captured(5).toInt(), place->captured(6).toInt());
    ASSERT_TRUE(places);
    ASSERT_TRUE(Focus(window));

    // The header: a double click in its band, a few words, Esc.
    ASSERT_TRUE(MoveTo(origin + places->headerBand));
    // The two clicks back to back: however busy the machine, they come within the double-click time.
    ASSERT_TRUE(Xdo({ "click", "--repeat", "2", "--delay", "0", "1" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", "Road header " }));
    ASSERT_TRUE(Xdo({ "key", "Escape" }));
    // The picture: pressed, dragged in steps, released.
    ASSERT_TRUE(MoveTo(origin + places->picture));
    ASSERT_TRUE(Xdo({ "mousedown", "1" }));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(MoveTo(origin + places->picture + QPoint(kDragX * step / 4, kDragY * step / 4)));
    ASSERT_TRUE(Xdo({ "mouseup", "1" }));
    // Text after a click at the end of the line above the picture.
    ASSERT_TRUE(MoveTo(origin + places->textEnd));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", " typed" }));
    ASSERT_TRUE(Xdo({ "key", "ctrl+s" }));

    const std::string saved = WaitForChange(file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    std::unique_ptr<TDoc> doc = Load(file);
    ASSERT_TRUE(doc);
    // The header.
    const TField* header = doc->Sections.front()->Header;
    ASSERT_NE(header, nullptr);
    EXPECT_NE(Utf16ToUtf8(GetRangeTextFull(*doc, header->Range, 0)).find("Road header"), std::string::npos);
    // The picture, moved by the drag (a pixel is 15 twips at 100 %).
    const TShape* picture = Picture(*doc);
    ASSERT_NE(picture, nullptr);
    const int32_t zoom = place->captured(5).toInt();
    const TRect& moved = picture->Props.PositionRect;
    // The picture goes to the ruler's grid or a page edge near where the pointer let go.
    EXPECT_NEAR(moved.left - pictureBefore.left, kDragX * 1500 / zoom, kSnapReach);
    EXPECT_NEAR(moved.top - pictureBefore.top, kDragY * 1500 / zoom, kSnapReach);
    EXPECT_EQ(moved.Width(), pictureBefore.Width());
    // The typed text and its font and size: those of the line it was typed into.
    const std::string text = ParText(*doc, kTextPar);
    const size_t at = text.find(" typed");
    ASSERT_NE(at, std::string::npos) << text;
    TCharFormat typed;
    GetCharFormat(*doc, kTextPar, places->textEndOffset + 3, typed);
    EXPECT_EQ(typed[csFont], textFormat[csFont]);
    EXPECT_EQ(typed[csSize], textFormat[csSize]);
}

} // namespace
} // namespace vel
