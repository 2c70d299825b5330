#include "formats/export/pdf/PdfExport.h"

#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/FontSource.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/LineNumbering.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/tables/TableLayout.h"
#include "document/layout/view/Zoom.h"
#include "document/pages/Section.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/marks/MarkList.h"
#include "formats/export/pages/PageByPage.h"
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
        if (countFirst)
            CountPagesFirst(doc);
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
    output_ = std::make_unique<TOutputLayoutScope>(doc_);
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
    output_.reset();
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
    const TExportRoad road = ChooseExportRoad(doc);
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
