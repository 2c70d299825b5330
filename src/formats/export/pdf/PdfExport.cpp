#include "formats/export/pdf/PdfExport.h"

#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/FontSource.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/LineNumbering.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/tables/TableLayout.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/ViewPainter.h"
#include "document/sections/Section.h"
#include "editing/marks/MarkList.h"
#include "formats/export/pdf/PdfCanvas.h"
#include "formats/export/pdf/PdfExportLayout.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/files/FileRoutines.h"
#include "services/texts/UiTexts.h"

#include <velres/ColorProfile.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace vel {

namespace {

constexpr int kTextNoFontFiles = 2271;
constexpr int kTextSavingDocument = 2272;
// Where the system keeps its fonts, named when none can be found.
constexpr const char* kSystemFontFolder = "/usr/share/fonts";

// Mode flags raised while the pages are painted for the file: screen updates held and no repaint
// after the zoom changes.
constexpr TModeFlag kExportFlags[] = { TModeFlag::HoldScreenUpdates, TModeFlag::NoRepaintAfterZoom };

// The font manager remembers which canvas has which font selected; the export's canvas is new to it,
// before and after.
class TFontSelectionReset {
public:
    explicit TFontSelectionReset(TCanvas& canvas)
        : canvas_(canvas)
    {
        if (FontManager())
            FontManager()->ForgetCanvas(&canvas_);
    }
    ~TFontSelectionReset()
    {
        if (FontManager())
            FontManager()->ForgetCanvas(&canvas_);
    }

private:
    TCanvas& canvas_;
};

// The size of a page in points: its section's paper.
std::pair<double, double> PageSizePoints(const TPage& page)
{
    if (page.Section && page.Section->PageSetup.PageWidth > 0 && page.Section->PageSetup.PageHeight > 0)
        return { page.Section->PageSetup.PageWidth / 20.0, page.Section->PageSetup.PageHeight / 20.0 };
    return { page.Rect.Width() / 20.0, page.Rect.Height() / 20.0 };
}

// How an export lays its pages out. Most documents are laid out page by page, each page painted,
// written and dropped before the next, so a long document never holds all its pages. Some need the
// layout of other pages while a page is painted, and are laid out whole first:
// - a header or footer showing a section's page count, a page or note reference or a style
//   reference looks those up in the pages;
// - floating shapes and numbered lines are placed with what earlier pages hold.
// The document's page count, which headers and footers may show, comes from a first pass that keeps
// nothing.
enum class TExportRoad { Whole, PageByPage, CountThenPageByPage };

TFieldTypeSet FieldTypes(std::initializer_list<int> types)
{
    TFieldTypeSet set;
    for (int type : types)
        set.Add(type);
    return set;
}

TExportRoad ChooseRoad(TDoc& doc)
{
    if (!doc.Shapes.empty())
        return TExportRoad::Whole;
    for (const auto& section : doc.Sections)
        if (SectionNumbersLines(section.get()))
            return TExportRoad::Whole;
    if (HeaderFooterHasFields(doc, FieldTypes({ ftSectionPages, ftPageRef, ftNoteRef, ftStyleRef })))
        return TExportRoad::Whole;
    return HeaderFooterHasFields(doc, FieldTypes({ ftNumPages })) ? TExportRoad::CountThenPageByPage
                                                                  : TExportRoad::PageByPage;
}

bool HoldsTableWithHeadingRows(const TBox& box)
{
    if (box.Kind == bkTable && static_cast<const TTableBox&>(box).HeadingRows > 0)
        return true;
    for (const TBox* child : box.Children)
        if (HoldsTableWithHeadingRows(*child))
            return true;
    return false;
}

// Drops the layout of the pages an export has painted, keeping what the pages still to come are laid
// out from: the last page that holds main text (the next page continues after its last line) and the
// pages whose tables repeat their heading rows on later pages, until those tables end. Each
// paragraph's lines go once no kept page shows them, except in paragraphs that refer to endnotes (a
// section's end gathers its endnotes from the lines of its paragraphs). Before that, the lines of the
// paragraphs that links can point to leave their page and top behind, so links to them are written at the
// end.
class TPageRelease {
public:
    explicit TPageRelease(TDoc& doc)
        : doc_(doc)
        , targets_(size_t(std::max(doc.ParCount(), 0)), 0)
        , nextMain_(std::max(doc.FirstParOfStory(stMain), 0))
        , nextNote_(doc.FirstParOfStory(stFootnotes))
    {
        for (const auto& mark : doc.Marks)
            if (mark && (mark->Kind == uint8_t(mkBookmark) || IsNoteMarkKind(mark->Kind))
                && size_t(mark->Range.Start.Par) < targets_.size())
                targets_[size_t(mark->Range.Start.Par)] = 1;
        for (const auto& mark : doc.Marks)
            if (mark && mark->Kind == uint8_t(mkNoteReference) && mark->Partner
                && (mark->Partner->NoteFlags & 1) && size_t(mark->Range.Start.Par) < targets_.size())
                targets_[size_t(mark->Range.Start.Par)] |= kRefersToEndnote;
    }

    void PageDone(TPage& page)
    {
        RecordTargets(page);
        int32_t keep = page.PageIndex;
        while (keep > released_ && !PageAt(doc_, keep)->LastLine(StoryBit(stMain)))
            --keep;
        // Once a page with main text continues no table, the tables of the pages held for their
        // heading rows have ended.
        if (!held_.empty() && page.LastLine(StoryBit(stMain)) && !ContinuesTable(page)) {
            for (int32_t index : held_)
                Release(*PageAt(doc_, index));
            held_.clear();
        }
        for (; released_ < keep; ++released_) {
            TPage* old = PageAt(doc_, released_);
            if (HoldsTableWithHeadingRows(*old))
                held_.push_back(released_);
            else
                Release(*old);
        }
        DropMainLines();
        DropNoteLines();
    }

    // The page and top (page pixels) of the line holding the position, false when it was never laid
    // out.
    bool Find(int32_t par, int32_t offset, int32_t& page, int32_t& top) const
    {
        const auto it = lines_.find(par);
        if (it == lines_.end() || it->second.empty())
            return false;
        const TTargetLine* found = &it->second.front();
        for (const TTargetLine& line : it->second)
            if (line.FirstChar <= offset)
                found = &line;
        page = found->Page;
        top = found->Top;
        return true;
    }

private:
    static constexpr uint8_t kRefersToEndnote = 2;

    struct TTargetLine {
        int32_t FirstChar = 0;
        int32_t Page = 0;
        int32_t Top = 0;
    };

    void RecordTargets(TPage& page)
    {
        for (TLine* line :
            page.CollectLines(StoryBit(stMain) | StoryBit(stFootnotes) | StoryBit(stEndnotes))) {
            if (!line->Par)
                continue;
            const int32_t par = line->Par->GetIndex();
            if (par < 0 || size_t(par) >= targets_.size() || !(targets_[size_t(par)] & 1))
                continue;
            TTargetLine target;
            target.FirstChar = line->FirstChar;
            if (!PlacedLineTop(*line, target.Page, target.Top))
                continue;
            std::vector<TTargetLine>& list = lines_[par];
            const auto at = std::find_if(list.begin(), list.end(),
                [&](const TTargetLine& l) { return l.FirstChar > target.FirstChar; });
            list.insert(at, target);
        }
    }

    static bool ContinuesTable(const TBox& box)
    {
        if (box.Kind == bkTable && !(box.Flags & bfTableStart))
            return true;
        for (const TBox* child : box.Children)
            if (ContinuesTable(*child))
                return true;
        return false;
    }

    // Drops the page's boxes, and the lines of the paragraphs passed already that it showed last.
    void Release(TPage& page)
    {
        std::vector<TPar*> shown;
        for (TLine* line : page.CollectLines(StoryBit(stMain)))
            if (line->Par && (shown.empty() || shown.back() != line->Par))
                shown.push_back(line->Par);
        ReleaseChildren(&page);
        page.HeaderArea = page.FooterArea = nullptr;
        for (TPar* par : shown)
            if (par->GetIndex() < nextMain_)
                DropLines(*par);
    }

    void DropLines(TPar& par)
    {
        const int32_t index = par.GetIndex();
        if (par.Lines.empty() || AnyLineInPage(par)
            || (size_t(index) < targets_.size() && (targets_[size_t(index)] & kRefersToEndnote)))
            return;
        ResetLayout(par, false, 0);
    }

    static bool AnyLineInPage(const TPar& par)
    {
        return std::any_of(par.Lines.begin(), par.Lines.end(), [](const TLine* l) { return l->Box; });
    }

    // The main text's paragraphs before the first one a kept page shows (from the start of its table
    // row, whose cells the layout looks at together).
    void DropMainLines()
    {
        int32_t limit = -1;
        for (int32_t k = released_; k < PageCount(doc_) && limit < 0; ++k)
            if (const TLine* line = PageAt(doc_, k)->FirstLine(StoryBit(stMain)); line && line->Par)
                limit = line->Par->GetIndex();
        if (limit < 0)
            return;
        if (doc_.IsParInTable(limit))
            limit = doc_.FirstParOfRow(limit);
        for (; nextMain_ < limit; ++nextMain_)
            if (TPar* par = doc_.ParAt(nextMain_))
                DropLines(*par);
    }

    // Notes are laid out in order: each whole note no page shows any more, up to the first that is
    // still shown, partly placed or not laid out yet.
    void DropNoteLines()
    {
        if (nextNote_ < 0)
            return;
        const int32_t last = doc_.LastParOfStory(stFootnotes);
        for (; nextNote_ <= last; ++nextNote_) {
            TPar* par = doc_.ParAt(nextNote_);
            if (!par)
                continue;
            if (par->Lines.empty() || AnyLineInPage(*par) || par->Lines.back()->EndChar() < par->CharCount)
                break;
            DropLines(*par);
        }
    }

    TDoc& doc_;
    std::vector<uint8_t> targets_; // by paragraph: 1 links may point into it, kRefersToEndnote
    std::vector<int32_t> held_; // pages kept for the heading rows of their tables
    std::unordered_map<int32_t, std::vector<TTargetLine>> lines_;
    int32_t released_ = 0; // pages before it are dropped (or kept for their heading rows)
    int32_t nextMain_ = 0;
    int32_t nextNote_ = -1;
};

// The progress of an export laid out page by page, whose page count is not known: how far into the
// main text the last page reaches.
int32_t ProgressOfPage(const TPage& page)
{
    const TLine* line = page.LastLine(StoryBit(stMain));
    return line && line->Par ? line->Par->GetIndex() : 0;
}

// Lays the pages out one by one, painting and writing each as it is done and dropping the layout of
// those painted; the file is written as it is made. False when the file cannot be written.
bool ExportPageByPage(TDoc& doc, const std::filesystem::path& file, const TPDFDoc_Options& options,
    bool countFirst, std::error_code& error)
{
    TAtomicFileWriter out(file);
    {
        TExportView view(doc, false);
        if (countFirst) {
            // The page count that headers and footers show, from a pass that keeps nothing.
            TPageRelease count(doc);
            PaginateEachPage(doc, [&](TPage& page) { count.PageDone(page); });
            const int32_t pages = PageCount(doc);
            DropAllLines(doc);
            DropPages(doc);
            DocLayout(doc).CompletedPageCount = pages;
        }
        TPDFDoc pdf(options, {}, TPdfTimestamp::Now(), SrgbColorProfile());
        pdf.BeginStream([&out](std::string_view bytes) { return out.Write(bytes); });
        TPdfCanvas canvas(pdf, doc.PixelsPerInchX);
        canvas.DeferLinkTargets();
        TFontSelectionReset fonts(canvas);
        doc.PdfOutput = &canvas.Sink();
        const bool quiet = LoadEnvironment().QuietWorkCounter != 0;
        if (!quiet)
            Progress().Begin(
                FormatText(UiText(kTextSavingDocument), Utf16ToUtf8(file.filename().u16string())),
                std::max(doc.ParCount(), 1));
        TPageRelease release(doc);
        PaginateEachPage(doc, [&](TPage& page) {
            UpdatePixelGeometry(page);
            const auto [width, height] = PageSizePoints(page);
            const int32_t index = pdf.AddPage(width, height);
            canvas.BeginPage(index, page.PixelRect.Width(), page.PixelRect.Height());
            PaintPageImage(doc, page.PageIndex, canvas, false);
            canvas.EndPage();
            if (!quiet)
                Progress().Step(ProgressOfPage(page));
            release.PageDone(page);
        });
        doc.PdfOutput = nullptr;
        canvas.WriteDeferredLinks([&](int32_t par, int32_t offset, int32_t& page, int32_t& top) {
            return release.Find(par, offset, page, top);
        });
        canvas.FinishFonts();
        pdf.FinishOutline();
        // The window lays its pages out again: what is left here are pages without their content.
        DropAllLines(doc);
        DropPages(doc);
        if (!quiet)
            Progress().End();
        if (!pdf.FinishStream()) {
            error = out.Error();
            return false;
        }
    }
    if (!out.Commit()) {
        error = out.Error();
        return false;
    }
    return true;
}

// Tells the user that the file cannot be written: the name, then why (a full disk, a missing folder,
// no permission), as the save road says it.
bool CannotWrite(const std::filesystem::path& file, const std::error_code& error)
{
    std::string text = FormatText(UiText(kTextCannotCreateFile), Utf16ToUtf8(file.u16string()));
    if (error)
        text += "\r\r" + FileErrorReason(error);
    ShowMessageBox(text, TMessageKind::Error, mbOK);
    return false;
}

} // namespace

TExportView::TExportView(TDoc& doc, bool layOut)
    : doc_(doc)
    , zoom_(doc.Zoom)
    , scroll_(doc.ScrollPos)
{
    for (TModeFlag flag : kExportFlags)
        doc_.PushFlagSet(flag);
    if (ColorManager())
        palette_ = std::make_unique<TStandardPaletteScope>(*ColorManager());
    // Pages are exported whole, in Print Layout, with the white space between them.
    if (doc_.ViewMode != TViewMode::PrintLayout)
        BeginTemporaryViewMode(doc_, TViewMode::PrintLayout);
    showWhiteSpace_ = SetWhiteSpaceShown(true);
    SetZoom(doc_, kPdfExportZoom);
    if (!layOut)
        return;
    Paginate(doc_, 0, 0x7FFFFFFF);
    ArrangeExportPages(doc_);
}

TExportView::~TExportView()
{
    doc_.PdfOutput = nullptr;
    SetWhiteSpaceShown(showWhiteSpace_);
    SetZoom(doc_, zoom_);
    EndTemporaryViewMode(doc_, true);
    ArrangeExportPages(doc_);
    doc_.ScrollPos = scroll_;
    palette_.reset();
    doc_.PopFlags(int(std::size(kExportFlags)));
}

std::span<const uint8_t> SrgbColorProfile()
{
    return { res::kSrgbProfile, res::kSrgbProfileSize };
}

bool ExportToPdf(TDoc& doc, const std::filesystem::path& file, const TPDFDoc_Options& options)
{
    if (EnumerateSystemFaces().empty()) {
        ShowMessageBox(FormatText(UiText(kTextNoFontFiles), kSystemFontFolder), TMessageKind::Warning, mbOK);
        return false;
    }
    const TExportRoad road = ChooseRoad(doc);
    std::unique_ptr<TPDFDoc> pdf;
    std::error_code error;
    if (road != TExportRoad::Whole) {
        if (!ExportPageByPage(doc, file, options, road == TExportRoad::CountThenPageByPage, error))
            return CannotWrite(file, error);
        return true;
    }
    {
        TExportView view(doc);
        const int32_t pages = PageCount(doc);
        std::vector<std::pair<double, double>> sizes;
        sizes.reserve(size_t(pages));
        for (int32_t i = 0; i < pages; ++i)
            sizes.push_back(PageSizePoints(*PageAt(doc, i)));
        pdf = std::make_unique<TPDFDoc>(options, sizes, TPdfTimestamp::Now(), SrgbColorProfile());

        TPdfCanvas canvas(*pdf, doc.PixelsPerInchX);
        TFontSelectionReset fonts(canvas);
        doc.PdfOutput = &canvas.Sink();
        const bool quiet = LoadEnvironment().QuietWorkCounter != 0;
        if (!quiet)
            Progress().Begin(
                FormatText(UiText(kTextSavingDocument), Utf16ToUtf8(file.filename().u16string())),
                pages * 110 / 100);
        for (int32_t i = 0; i < pages; ++i) {
            const TRect r = PagePixelRect(doc, i);
            canvas.BeginPage(i, r.Width(), r.Height());
            PaintPageImage(doc, i, canvas, false);
            canvas.EndPage();
            if (!quiet)
                Progress().Step(i);
        }
        doc.PdfOutput = nullptr;
        canvas.FinishFonts();
        pdf->FinishOutline();
        if (!quiet)
            Progress().End();
    }
    if (!pdf->WriteToFile(file, error))
        return CannotWrite(file, error);
    return true;
}

} // namespace vel
