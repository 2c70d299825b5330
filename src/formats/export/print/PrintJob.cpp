/*
 * Carries a print job from the request to the spooler or to PDF files. RunPrintJob picks the
 * pages, measures the document's pages as TPageBox values and fixes one TSheetLayout for the whole
 * job. The margin check, the cell matrix and the cut lines all compute from that layout, so they
 * agree on where a page lies. PlanPrintJob turns the page list into sheet sides, and
 * RenderSpoolDocument paints them one spooler document at a time. The layout, its shrink included,
 * must be settled before the first sheet is painted. The duplex code and caption functions work
 * apart from the job, on strings and TDuplexInfo.
 */
#include "formats/export/print/PrintJob.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/pages/PaperSizes.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/selection/DocRanges.h"
#include "formats/clips/SelectionCopy.h"
#include "formats/export/pdf/PdfCanvas.h"
#include "formats/export/pdf/PdfExport.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/files/FileRoutines.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace vel {

namespace {

// Numbers that UiText turns into the words shown to the user, so a changed value shows a different
// text.
constexpr int kTextShrinkSection = 519;
constexpr int kTextShrinkSheets = 520;
constexpr int kTextBookletLandscape = 547;
constexpr int kTextPrinting = 549;
constexpr int kTextStepStack = 539;
constexpr int kTextStepSheet = 540;
constexpr int kTextUp = 541;
constexpr int kTextDown = 542;
constexpr int kOptionalShrinkSection = 19;
constexpr int kOptionalShrinkSheets = 20;
constexpr int kPrintJobTextCannotInitPrinter = 513;

// An inch is 2540 hundredths of a millimetre or 1440 twips. Adding half the divisor rounds
// non-negative values to the nearest twip: 635 gives (914400 + 1270) / 2540 = 360. The product is
// taken in 64 bits so that it cannot overflow.
int32_t HundredthsMmToTwips(int32_t v)
{
    return int32_t((int64_t(v) * 1440 + 1270) / 2540);
}

// A page as the job sees it: its paper (twips) and whether it is landscape.
struct TPageBox {
    int32_t Width = 12240;
    int32_t Height = 15840;
    bool Landscape = false;
    // The page's own distances from its edges to what it prints: margins, or the header and footer
    // distances where it has a header or footer.
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Counted from 0; the margin question adds 1 before showing it.
    int32_t Section = 0;
};

// A missing page, or one without a section, yields the default box: 12240 x 15840 twips, portrait,
// with all distances 0. The same paper size stands in when the section's width or height is not
// positive, but its margins are still read.
TPageBox PageBoxOf(TDoc& doc, int32_t index)
{
    TPageBox box;
    const TPage* page = PageAt(doc, index);
    if (!page || !page->Section)
        return box;
    const TPageParams& p = page->Section->PageSetup;
    if (p.PageWidth > 0 && p.PageHeight > 0) {
        box.Width = p.PageWidth;
        box.Height = p.PageHeight;
    }
    // Worked out from the size in use, not from a stored flag; a square page counts as portrait.
    box.Landscape = box.Width > box.Height;
    box.Left = p.LeftMargin;
    box.Right = p.RightMargin;
    // A header or footer prints outside the text margins, so where there is one its distance is
    // the one that counts against the printer's border.
    box.Top = page->HeaderArea ? p.HeaderDistance : p.TopMargin;
    box.Bottom = page->FooterArea ? p.FooterDistance : p.BottomMargin;
    box.Section = page->Section->Index;
    return box;
}

// The sheet layout of the job: the grid, the paper rule and the extra shrink.
struct TSheetLayout {
    // Pages on one side of a sheet.
    int32_t S = 1;
    TPrintGrid Grid;
    bool NUp = false;
    // True in N-up when each page to print is landscape. The grid is then chosen for landscape
    // cells and no page is turned.
    bool AllLandscape = false;
    // 0 keeps the document's own size; N stands for entry N - 1 of the paper table, hence the
    // subtractions of 1.
    int PaperSize = 0;
    // Applied to the whole grid about the sheet's centre; 1 leaves the sheet as it is.
    double Shrink = 1;
    bool CutLines = false;

    // A landscape page is turned only among portrait ones in N-up. With one page per sheet the
    // sheet itself takes the page's orientation instead.
    bool Turned(const TPageBox& page) const { return NUp && page.Landscape && !AllLandscape; }

    // The sheet a side is printed on (twips), from the side's first page.
    std::pair<int32_t, int32_t> Sheet(const TPageBox& page) const
    {
        // The table's width and height are sorted first, so the order in which an entry stores
        // them does not matter. The orientation then comes from the grid in N-up and from the page
        // otherwise.
        if (PaperSize > 0) {
            const TPaperSize& paper = GetPaperSize(PaperSize - 1);
            const int32_t small = std::min(paper.width, paper.height);
            const int32_t large = std::max(paper.width, paper.height);
            const bool landscape = NUp ? Grid.Turned : page.Landscape;
            return landscape ? std::pair { large, small } : std::pair { small, large };
        }
        if (NUp)
            return { Grid.SheetWidth, Grid.SheetHeight };
        return { page.Width, page.Height };
    }

    // The scale that fits a page into a cell of the sheet.
    double Fit(const TPageBox& page, std::pair<int32_t, int32_t> sheet) const
    {
        const bool turned = Turned(page);
        const double w = turned ? page.Height : page.Width;
        const double h = turned ? page.Width : page.Height;
        // The smaller ratio wins, so the page fits both ways and keeps its proportions. A 12240 x
        // 15840 page in a 2 x 1 grid on a 15840 x 12240 sheet gets min(7920 / 12240, 12240 /
        // 15840), about 0.647.
        return std::min(sheet.first / double(Grid.Columns) / w, sheet.second / double(Grid.Rows) / h);
    }
};

// The factor a page must shrink by so that nothing of it falls into the border the printer cannot
// print on (1 when nothing does).
double PageShrinkFactor(const TSheetLayout& layout, const TPageBox& page, const TPrinterMedia* media)
{
    // Without media data there is no border to compare with, so the page asks for no shrink.
    if (!media)
        return 1;
    // Uses the plain fit without layout.Shrink, because this function supplies the value that
    // Shrink is later set from.
    const auto sheet = layout.Sheet(page);
    const double u = layout.Fit(page, sheet);
    const bool turned = layout.Turned(page);
    const double pw = turned ? page.Height : page.Width;
    const double ph = turned ? page.Width : page.Height;
    // The page's distances on the sheet, with the gap that centres it in its cell.
    const double gapX = (sheet.first / double(layout.Grid.Columns) - pw * u) / 2;
    const double gapY = (sheet.second / double(layout.Grid.Rows) - ph * u) / 2;
    double left = page.Left, right = page.Right, top = page.Top, bottom = page.Bottom;
    // The distances turn with the page, counter-clockwise as in CellMatrix: its top comes to the
    // left, its left to the bottom, its bottom to the right and its right to the top.
    if (turned) {
        left = page.Top;
        right = page.Bottom;
        bottom = page.Left;
        top = page.Right;
    }
    // Each row holds the distance the page leaves, the border the printer needs and the sheet's
    // size in that direction. In N-up the page is measured against all four sheet borders,
    // whichever cell it will go into.
    const double sides[4][3] = {
        { left * u + gapX, double(HundredthsMmToTwips(media->Left)), double(sheet.first) },
        { right * u + gapX, double(HundredthsMmToTwips(media->Right)), double(sheet.first) },
        { top * u + gapY, double(HundredthsMmToTwips(media->Top)), double(sheet.second) },
        { bottom * u + gapY, double(HundredthsMmToTwips(media->Bottom)), double(sheet.second) },
    };
    // Shrinking about the centre by f moves a sheet edge in by w * (1 - f) / 2, and this factor
    // makes that b - a. With a = 0, b = 360 and w = 12240 it is 11520 / 12240, about 0.94. The
    // strictest side decides.
    double factor = 1;
    for (const auto& [a, b, w] : sides)
        if (a < b && w > 0)
            factor = std::min(factor, (w + 2 * a - 2 * b) / w);
    // The floor keeps a huge border from shrinking the page to nothing or to a negative scale.
    return std::max(0.1, factor);
}

// The matrix that puts page `page` (its pixels `pagePx` wide) into cell k of a sheet, in sheet
// pixels (`k` pixels per twip).
std::array<double, 6> CellMatrix(const TSheetLayout& layout, const TPageBox& page, int32_t pagePxWidth,
    std::pair<int32_t, int32_t> sheet, int32_t cell, double pxPerTwip)
{
    // The scale includes the job's shrink, and so do the cell sizes below; both must use the same
    // factor or the pages would no longer be centred in their cells.
    const double u = layout.Fit(page, sheet) * layout.Shrink;
    const bool turned = layout.Turned(page);
    const double pw = (turned ? page.Height : page.Width) * u;
    const double ph = (turned ? page.Width : page.Height) * u;
    const double e = layout.Shrink;
    // The grid shrinks about the sheet's centre.
    const double gridX = sheet.first * (1 - e) / 2;
    const double gridY = sheet.second * (1 - e) / 2;
    const double cellW = sheet.first * e / layout.Grid.Columns;
    const double cellH = sheet.second * e / layout.Grid.Rows;
    // Cells are numbered row by row from the top left: in a 2 x 3 grid cell 3 is column 1 of row
    // 1.
    const int32_t column = cell % layout.Grid.Columns;
    const int32_t row = cell / layout.Grid.Columns;
    const double x = (gridX + column * cellW + (cellW - pw) / 2) * pxPerTwip;
    const double y = (gridY + row * cellH + (cellH - ph) / 2) * pxPerTwip;
    // Page pixels to sheet pixels.
    const double s = page.Width * u * pxPerTwip / std::max(1, pagePxWidth);
    // Upright pages only scale and move. For a turned page, pixel (px, py) goes to (x + s * py, y
    // + (pagePxWidth - px) * s). The added pagePxWidth * s brings the result back into the cell,
    // since the turn alone would put it above y.
    if (!turned)
        return { s, 0, 0, s, x, y };
    // A quarter turn counter-clockwise: the page's top edge goes to the left.
    return { 0, -s, s, 0, x, y + pagePxWidth * s };
}

// Takes the sheet in twips and `k` in pixels per twip. The lines follow the shrunk grid, so they
// use the same centred offset as CellMatrix.
void DrawCutLines(TCanvas& canvas, const TSheetLayout& layout, std::pair<int32_t, int32_t> sheet, double k)
{
    const double e = layout.Shrink;
    const int32_t left = int32_t(sheet.first * (1 - e) / 2 * k);
    const int32_t top = int32_t(sheet.second * (1 - e) / 2 * k);
    const int32_t right = left + int32_t(sheet.first * e * k);
    const int32_t bottom = top + int32_t(sheet.second * e * k);
    const int32_t dot = std::max(1, int32_t(k * 15)); // about a pixel at 96 dpi
    // One square dot, then a gap of two dots. It handles horizontal and vertical lines only, and
    // the first point must be the left or upper one, as a negative length draws nothing.
    auto dotted = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const bool horizontal = y1 == y2;
        const int32_t length = horizontal ? x2 - x1 : y2 - y1;
        for (int32_t t = 0; t < length; t += 3 * dot)
            canvas.FillRect(
                horizontal ? TRect::FromBox(x1 + t, y1, dot, dot) : TRect::FromBox(x1, y1 + t, dot, dot),
                TColor(0x808080));
    };
    const int32_t c = layout.Grid.Columns;
    const int32_t r = layout.Grid.Rows;
    // Vertical cuts fall between pairs of columns, never inside a pair, because two neighbouring
    // columns form one folded booklet leaf. Four columns get one line in the middle; eight get
    // three, at the quarters.
    if (c > 3)
        for (int32_t b = 1; b <= c / 2 - 1; ++b) {
            const int32_t x = left + b * 2 * (right - left) / c;
            dotted(x, top, x, bottom);
        }
    if (r > 1)
        for (int32_t b = 1; b < r; ++b) {
            const int32_t y = top + b * (bottom - top) / r;
            dotted(left, y, right, y);
        }
    // With no chosen paper size and no shrink the frame is left out; the grid's edge is then the
    // edge of the sheet.
    if (layout.PaperSize > 0 || e < 1) {
        dotted(left, top, right, top);
        dotted(left, bottom, right, bottom);
        dotted(left, top, left, bottom);
        dotted(right, top, right, bottom);
    }
}

// Forgets the canvas in the font manager before and after, as the export does.
class TCanvasFonts {
public:
    explicit TCanvasFonts(TCanvas& canvas)
        : canvas_(canvas)
    {
        if (FontManager())
            FontManager()->ForgetCanvas(&canvas_);
    }
    // Runs on each way out of the painting function. The canvas must outlive this object, so it
    // has to be declared before it.
    ~TCanvasFonts()
    {
        if (FontManager())
            FontManager()->ForgetCanvas(&canvas_);
    }

private:
    TCanvas& canvas_;
};

enum class TRenderEnd : uint8_t { Done, Cancelled, Failed };

// The sheets of one spooler document, painted onto the export's canvas: streamed to the spooler
// sheet by sheet (`stream`), or written as a PDF file (`file`, the file's error in `error`).
TRenderEnd RenderSpoolDocument(TDoc& doc, const TSpoolDocument& spool, const TSheetLayout& layout,
    const std::vector<TPageBox>& boxes, ISpoolStream* stream, const std::filesystem::path& file,
    IPrintJobHost& host, int64_t& progress, std::error_code& error)
{
    // All sheet sizes are worked out before painting, because the PDF document takes the full list
    // of them when it is constructed.
    std::vector<std::pair<double, double>> sizes;
    std::vector<std::pair<int32_t, int32_t>> sheets;
    // The size for blank sides that come before the first side with a page.
    std::pair<int32_t, int32_t> last
        = boxes.empty() ? std::pair { 12240, 15840 } : layout.Sheet(boxes.front());
    for (const TPrintSide& side : spool.Sides) {
        // The first cell that isn't blank sets the sheet size. A wholly blank side finds none and
        // keeps the size of the side before it.
        for (int32_t page : side.Cells)
            if (page != kBlankCell) {
                last = layout.Sheet(boxes[size_t(page)]);
                break;
            }
        sheets.push_back(last);
        // Twips to points: 12240 / 20 = 612.
        sizes.push_back({ last.first / 20.0, last.second / 20.0 });
    }
    TPDFDoc_Options options;
    options.Flags = 0;
    options.Title = doc.FileName.filename().u16string();
    TPDFDoc pdf(options, sizes, TPdfTimestamp::Now(), SrgbColorProfile());
    if (stream)
        pdf.BeginStream([stream](std::string_view bytes) { return stream->Write(bytes); });
    const int32_t dpi = doc.PixelsPerInchX;
    // Pixels per twip; at 96 dpi this is 1/15.
    const double k = dpi / 1440.0;
    TPdfCanvas canvas(pdf, dpi);
    canvas.SetPrinting(true);
    TCanvasFonts fonts(canvas);
    // Points the document at an object inside the local canvas. Each return below must reset it
    // first, or the document would keep a dangling pointer.
    doc.PdfOutput = &canvas.Sink();
    for (size_t i = 0; i < spool.Sides.size(); ++i) {
        // Asked once per side, so a stop takes effect between sheets and not in the middle of one.
        if (host.Cancelled()) {
            doc.PdfOutput = nullptr;
            return TRenderEnd::Cancelled;
        }
        const TPrintSide& side = spool.Sides[i];
        const auto sheet = sheets[i];
        canvas.BeginPage(
            int32_t(i), int32_t(std::lround(sheet.first * k)), int32_t(std::lround(sheet.second * k)));
        for (size_t c = 0; c < side.Cells.size(); ++c) {
            const int32_t page = side.Cells[c];
            // Blank cells are left unpainted, and the page is checked against the current page
            // count before its rectangle is asked for.
            if (page == kBlankCell || page >= PageCount(doc))
                continue;
            const TRect r = PagePixelRect(doc, page);
            // `c` is the position on the side, so skipped cells still hold their place in the
            // grid.
            canvas.BeginCell(CellMatrix(layout, boxes[size_t(page)], r.Width(), sheet, int32_t(c), k),
                r.Width(), r.Height());
            PaintPageImage(doc, page, canvas, false);
            canvas.EndCell();
        }
        // The plan marks the sides that may carry cut lines, the layout says whether the user
        // wants them, and with two pages or fewer per side there is nothing to cut apart.
        if (side.CutLines && layout.CutLines && layout.S > 2)
            DrawCutLines(canvas, layout, sheet, k);
        canvas.EndPage();
        // `progress` belongs to the caller and runs on across the job's documents, matching the
        // total given to Begin.
        Progress().Step(++progress);
        // The spooler stopped taking the document: the rest of it would go nowhere.
        if (stream && !pdf.StreamOk()) {
            doc.PdfOutput = nullptr;
            return TRenderEnd::Failed;
        }
    }
    doc.PdfOutput = nullptr;
    canvas.FinishFonts();
    // Streamed output ends here with the PDF's closing part, whose failure counts as a failed
    // document too. `error` is handed over only on the file path below.
    if (stream)
        return pdf.FinishStream() ? TRenderEnd::Done : TRenderEnd::Failed;
    return pdf.WriteToFile(file, error) ? TRenderEnd::Done : TRenderEnd::Failed;
}

// The file a spooler document is written to when printing to a file: the chosen name, then
// "name-2.pdf", "name-3.pdf" ... for the further documents of the job.
std::filesystem::path FileOfDocument(const std::filesystem::path& file, size_t index)
{
    if (index == 0)
        return file;
    // Index 1 turns "job.pdf" into "job-2.pdf": the suffix goes between stem and extension, and
    // the folder stays.
    std::filesystem::path name = file;
    name.replace_filename(file.stem().string() + "-" + std::to_string(index + 1) + file.extension().string());
    return name;
}

} // namespace

TDuplexInfo DecodeDuplexInfo(std::string_view code)
{
    if (code.size() < 3)
        return {};
    // Characters outside '0' to '3' are clamped, so odd input still gives a valid value; the masks
    // then cut the first two digits to one bit. '9' becomes 3 and then 1. Characters after the
    // third are ignored.
    auto byte = [&](size_t i) { return uint8_t(std::clamp(code[i] - '0', 0, 3)); };
    return { uint8_t(byte(0) & 1), uint8_t(byte(1) & 1), uint8_t(byte(2) & 3) };
}

// Writes one digit per field without masking, so the fields must be in the ranges that
// DecodeDuplexInfo produces.
std::string EncodeDuplexInfo(const TDuplexInfo& info)
{
    return { char('0' + info.DuplexPrinter), char('0' + info.Binding), char('0' + info.SheetHandling) };
}

namespace {

// Splits at "||". Empty entries in the middle are kept, so names and codes stay paired, while a
// closing separator adds no entry: "A||113||" gives "A" and "113".
std::vector<std::string> SplitList(std::string_view list)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find("||", start);
        if (end == std::string_view::npos)
            end = list.size();
        lines.emplace_back(list.substr(start, end - start));
        // Skips the separator. After the last entry this goes past the end and stops the loop.
        start = end + 2;
    }
    return lines;
}

} // namespace

std::string FindPrinterDuplexCode(std::string_view list, std::string_view printer)
{
    // The entry after the first match is the code. The bound i + 1 makes a name at the very end,
    // with no code after it, count as absent.
    const auto lines = SplitList(list);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == printer)
            return lines[i + 1];
    return {};
}

std::string StorePrinterDuplexCode(std::string_view list, std::string_view printer, std::string_view code)
{
    auto lines = SplitList(list);
    std::string out = std::string(printer) + "||" + std::string(code) + "||";
    // Copies the rest of the list and drops the printer's old pairs, so it ends up with one.
    // Storing "111" for B in "A||000||B||110||" gives "B||111||A||000||".
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == printer && i + 1 < lines.size()) {
            ++i;
            continue;
        }
        out += lines[i] + "||";
    }
    return out;
}

std::string SecondPassPromptText(int32_t sheets, const TDuplexInfo& info)
{
    // Bit 0 alone decides the facing; which way the printer delivers its sheets plays no part in
    // the words.
    const std::string facing = UiText((info.SheetHandling & 1) ? kTextUp : kTextDown);
    if (sheets == 1)
        return FormatText(UiText(kTextStepSheet), facing);
    // The facing goes in first: the count's placeholder would take any "%s" as well.
    return FormatTextInt(FormatText(UiText(kTextStepStack), facing), sheets);
}

namespace {

// True for an empty name and for one made of blanks alone.
bool Unnamed(std::string_view printer)
{
    return printer.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

std::string TwoSidedOptionsCaption(std::string_view printer)
{
    if (Unnamed(printer))
        return "Two-sided Printing Options";
    return "Two-sided Printing Options for \"" + std::string(printer) + "\"";
}

std::string TwoSidedStepCaption(std::string_view printer)
{
    if (Unnamed(printer))
        return "Two-Sided Printing";
    return "Two-Sided Printing (" + std::string(printer) + ")";
}

void StampPrintDate(TDoc& doc)
{
    // Set before the fields are updated, since they are to show this very time.
    doc.Properties.PrintTime = FieldClockNow();
    TTextRange whole;
    GetWholeRange(doc, whole);
    TFieldTypeSet types;
    types.Add(ftPrintDate);
    // The command runs only when there is a print date field, so a document without one is not put
    // through an update.
    if (!FieldsOverlapping(doc, whole, types).empty())
        ExecuteCommand<dcUpdateFields>(doc, { .Range = &whole, .Types = &types });
}

TPrintJobResult RunPrintJob(
    TDoc& source, const TPrintRequest& request, IPrintSpooler& spooler, IPrintJobHost& host)
{
    // Comes before the pages are counted, because new field text can change the layout.
    if (!request.SelectionOnly)
        StampPrintDate(source);
    // A selection prints from a copy of its own, every page of that copy.
    TScratchCopy copy;
    if (request.SelectionOnly) {
        copy = CopySelectionToScratch(source);
        if (!copy.doc)
            return TPrintJobResult::NothingToPrint;
    }
    // From here on the job works on `doc`, whichever of the two it is. `copy` lives to the end of
    // the function, so the reference stays valid.
    TDoc& doc = copy.doc ? *copy.doc : source;
    TExportView view(doc);
    const int32_t pageCount = PageCount(doc);
    std::vector<TPageRange> ranges = request.Ranges;
    // No ranges means the whole document. With no pages at all the range is 0 to -1, which yields
    // an empty list and ends the job below.
    if (request.SelectionOnly || ranges.empty())
        ranges = { { 0, pageCount - 1 } };
    std::vector<int32_t> pages = BuildPrintPageList(ranges, request.Subset, request.Reverse);
    // Later code uses these numbers as indexes into `boxes` without checking, so pages outside the
    // document must go here.
    std::erase_if(pages, [&](int32_t p) { return p < 0 || p >= pageCount; });
    if (pages.empty())
        return TPrintJobResult::NothingToPrint;

    // Indexed by page number, not by position in `pages`, so it covers the whole document even
    // when few pages print.
    std::vector<TPageBox> boxes;
    for (int32_t i = 0; i < pageCount; ++i)
        boxes.push_back(PageBoxOf(doc, i));

    TSheetLayout layout;
    layout.PaperSize = request.PaperSize;
    layout.S = PagesPerSheet(request.PagesPerSheetChoice);
    layout.NUp = layout.S > 1;
    layout.CutLines = request.CutLines;
    if (layout.NUp) {
        layout.AllLandscape
            = std::all_of(pages.begin(), pages.end(), [&](int32_t p) { return boxes[size_t(p)].Landscape; });
        // The largest width and height among the pages as they will lie in their cells. The grid
        // is chosen for this size, though each page is later fitted on its own.
        int32_t maxW = 0, maxH = 0;
        for (int32_t p : pages) {
            const TPageBox& b = boxes[size_t(p)];
            const bool swap = b.Landscape && !layout.AllLandscape;
            maxW = std::max(maxW, swap ? b.Height : b.Width);
            maxH = std::max(maxH, swap ? b.Width : b.Height);
        }
        // Without a chosen paper size the first page to print gives the sheet for all of them.
        int32_t sheetW = boxes[size_t(pages.front())].Width;
        int32_t sheetH = boxes[size_t(pages.front())].Height;
        if (request.PaperSize > 0) {
            sheetW = GetPaperSize(request.PaperSize - 1).width;
            sheetH = GetPaperSize(request.PaperSize - 1).height;
        }
        layout.Grid = ChoosePrintGrid(request.PagesPerSheetChoice, sheetW, sheetH, maxW, maxH);
    }

    // The margin question: pages reaching into the border the printer cannot print on may shrink.
    if (!request.ToFile) {
        double shrink = 1;
        int32_t section = -1;
        // Each question to the spooler is a round trip to the print server (two requests with
        // CUPS): it is asked once per sheet size, not once per page.
        std::map<std::pair<int32_t, int32_t>, std::optional<TPrinterMedia>> mediaOfSheet;
        // Walks backwards so that `section` ends up naming the first page in print order that
        // needs shrinking. `shrink` is a minimum and does not depend on the direction.
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
            const TPageBox& b = boxes[size_t(*it)];
            const auto sheet = layout.Sheet(b);
            auto known = mediaOfSheet.find(sheet);
            // The size is passed in hundredths of a millimetre: 12240 twips become 12240 * 2540 /
            // 1440 = 21590.
            if (known == mediaOfSheet.end())
                known = mediaOfSheet
                            .emplace(sheet,
                                spooler.MediaForSize(request.Printer,
                                    int32_t(int64_t(sheet.first) * 2540 / 1440),
                                    int32_t(int64_t(sheet.second) * 2540 / 1440)))
                            .first;
            const std::optional<TPrinterMedia>& media = known->second;
            const double factor = PageShrinkFactor(layout, b, media ? &*media : nullptr);
            if (factor < 1)
                section = b.Section;
            // One factor serves the whole job: the smallest that a page asks for.
            shrink = std::min(shrink, factor);
        }
        if (shrink < 1) {
            // With a chosen paper size or several pages per sheet the question is about the
            // sheets; otherwise it names a section.
            const bool sheets = request.PaperSize > 0 || layout.NUp;
            const int answer = sheets
                ? ShowOptionalMessageBox(
                    UiText(kTextShrinkSheets), TMessageKind::Confirm, kOptionalShrinkSheets)
                : ShowOptionalMessageBox(FormatTextInt(UiText(kTextShrinkSection), section + 1),
                    TMessageKind::Confirm, kOptionalShrinkSection);
            if (answer == mrCancel)
                return TPrintJobResult::Cancelled;
            // An answer other than yes or cancel prints at full size, even where pages reach into
            // the border.
            layout.Shrink = answer == mrYes ? shrink : 1;
        }
    }

    TPrintPlanRequest planRequest;
    planRequest.Pages = pages;
    planRequest.PagesPerSide = layout.S;
    planRequest.Columns = layout.Grid.Columns;
    // A count below 1 prints one copy; PlanPrintJob would refuse it.
    planRequest.Copies = std::max(1, request.Copies);
    planRequest.Collate = request.Collate;
    planRequest.TwoSided = request.TwoSided;
    planRequest.DuplexPrinter = request.Duplex.DuplexPrinter != 0;
    planRequest.SheetHandling = request.Duplex.SheetHandling;
    planRequest.Booklets = request.Booklets;
    planRequest.BookletSize = request.BookletSize;
    planRequest.CutLines = request.CutLines;
    const TPrintPlan plan = PlanPrintJob(planRequest);
    // This refusal alone gets an explanation, as the user can cure it by choosing another layout.
    if (plan.Result == TPlanResult::BookletOddColumns) {
        ShowInfoBox(UiText(kTextBookletLandscape));
        return TPrintJobResult::NothingToPrint;
    }
    if (plan.Result != TPlanResult::Ok)
        return TPrintJobResult::NothingToPrint;

    // One progress step per sheet side, over all documents and passes.
    int64_t total = 0;
    for (const TSpoolDocument& spool : plan.Documents)
        total += int64_t(spool.Sides.size());
    Progress().Begin(UiText(kTextPrinting), total);
    int64_t progress = 0;
    const std::string title = source.FileName.empty() ? std::string("Untitled")
                                                      : Utf16ToUtf8(source.FileName.filename().u16string());
    // Tells whether the first page's orientation differs from the grid's turn. With one page per
    // sheet it is simply whether that page is landscape; a portrait page on a turned N-up sheet
    // also gives true.
    const bool landscape = boxes[size_t(pages.front())].Landscape != (layout.NUp && layout.Grid.Turned);
    TPrintJobResult result = TPrintJobResult::Printed;
    bool handedOver = false;
    for (size_t d = 0; d < plan.Documents.size(); ++d) {
        const TSpoolDocument& spool = plan.Documents[d];
        // A negative step marks a document that needs no prompt.
        if (spool.Step >= 0 && !host.ConfirmPass(request.Printer, spool.Sheets, spool.Step, request.Duplex))
            break;
        if (request.ToFile) {
            const std::filesystem::path file = FileOfDocument(request.File, d);
            std::error_code error;
            const TRenderEnd end
                = RenderSpoolDocument(doc, spool, layout, boxes, nullptr, file, host, progress, error);
            if (end == TRenderEnd::Done) {
                handedOver = true;
                continue;
            }
            if (end == TRenderEnd::Failed) {
                ShowErrorBox(FormatText(UiText(kTextCannotCreateFile), Utf16ToUtf8(file.u16string())) + "\r\r"
                    + FileErrorReason(error));
                result = TPrintJobResult::Failed;
            } else
                result = handedOver ? TPrintJobResult::Printed : TPrintJobResult::Cancelled;
            break;
        }
        TPrintOptionList options;
        // One paper size is named for the whole document, that of the first page to print.
        const auto sheet = layout.Sheet(boxes[size_t(pages.front())]);
        options.emplace_back("media", MediaNameForSize(sheet.first, sheet.second));
        options.emplace_back("sides", SidesValue(spool.Duplex, request.Duplex.Binding, landscape));
        // The document goes to the spooler as its sheets are painted; the printer gets it (and a
        // cancelled job is withdrawn) when it ends.
        TSpoolResult spooled;
        std::unique_ptr<ISpoolStream> stream = spooler.Open(request.Printer, title, options, spooled);
        if (stream) {
            std::error_code unused;
            const TRenderEnd end
                = RenderSpoolDocument(doc, spool, layout, boxes, stream.get(), {}, host, progress, unused);
            // Documents handed over earlier cannot be called back, so a later cancel still reports
            // Printed. A failed rendering does not stop here but goes on to Finish, whose result
            // holds the message for the user.
            if (end == TRenderEnd::Cancelled) {
                stream->Cancel();
                result = handedOver ? TPrintJobResult::Printed : TPrintJobResult::Cancelled;
                break;
            }
            spooled = stream->Finish();
        }
        // Covers both failures: no stream from Open, and a Finish that was refused.
        if (!spooled.Ok) {
            ShowErrorBox(std::string(UiText(kPrintJobTextCannotInitPrinter)) + "\r\r" + spooled.Message);
            result = TPrintJobResult::Failed;
            break;
        }
        handedOver = true;
    }
    // The early returns all come before Begin, and the loop leaves by break, so Begin and End stay
    // paired.
    Progress().End();
    return result;
}

} // namespace vel
