/*
 * Turns a range of envelope pages into one PDF and either leaves it in the requested file or
 * submits it to the spooler. The page list is expanded first, copies included, so no copy count
 * goes to the spooler. Each entry then gets a sheet size and an offset from the printer's media
 * and the feed method. The PDF is created with those sizes, and the pages are painted in the same
 * order, so the lists must stay in step.
 */
#include "formats/export/print/EnvelopePrint.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/envelopes/Envelope.h"
#include "formats/export/pdf/PdfCanvas.h"
#include "formats/export/pdf/PdfExport.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/files/FileRoutines.h"
#include "services/files/TempFiles.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr int kTextCannotInitPrinter = 513;
constexpr const char* kJobTitle = "Velmoria - Envelopes";

std::pair<int32_t, int32_t> PageSizeOf(TDoc& doc, int32_t index)
{
    const TPage* page = PageAt(doc, index);
    // A page that is missing or has no section counts as 6.5 by 3.625 inches, at 1440 twips to the
    // inch.
    if (!page || !page->Section)
        return { 9360, 5220 };
    const TPageParams& p = page->Section->PageSetup;
    return { std::max(1, p.PageWidth), std::max(1, p.PageHeight) };
}

int32_t TwipsOfHundredthsMm(int32_t v)
{
    // Adding half the divisor rounds a positive size to the nearest twip: 21000 (210 mm) gives
    // 11906.
    return int32_t((int64_t(v) * 1440 + 1270) / 2540);
}

} // namespace

bool PrintEnvelopePages(TDoc& doc, const TEnvelopePrintRequest& request, IPrintSpooler& spooler)
{
    TExportView view(doc);
    const int32_t count = PageCount(doc);
    const int32_t first = std::clamp(request.FirstPage, 0, std::max(0, count - 1));
    const int32_t last = request.LastPage < 0 ? count - 1 : std::clamp(request.LastPage, first, count - 1);
    if (count <= 0)
        return false;
    std::vector<int32_t> pages;
    const int32_t copies = std::clamp(request.Copies, 1, 9999);
    // For pages 0 and 1 in two copies, collating gives 0, 1, 0, 1 and the other branch 0, 0, 1, 1.
    if (request.Collate)
        for (int32_t c = 0; c < copies; ++c)
            for (int32_t p = first; p <= last; ++p)
                pages.push_back(p);
    else
        for (int32_t p = first; p <= last; ++p)
            pages.insert(pages.end(), size_t(copies), p);

    // Each envelope on the paper the printer offers for it (the envelope itself when it names
    // none), turned as the envelope is, and moved where the feed method puts it.
    struct TSheet {
        int32_t Width, Height; // twips
        int32_t X, Y; // the envelope's place on it
        int32_t PageWidth, PageHeight;
    };
    std::vector<TSheet> sheets;
    std::vector<std::pair<double, double>> sizes;
    for (int32_t p : pages) {
        const auto [w, h] = PageSizeOf(doc, p);
        TSheet sheet { w, h, 0, 0, w, h };
        if (!request.Printer.empty()) {
            const auto media = spooler.MediaForSize(
                request.Printer, int32_t(int64_t(w) * 2540 / 1440), int32_t(int64_t(h) * 2540 / 1440));
            if (media) {
                const int32_t a = TwipsOfHundredthsMm(media->Width);
                const int32_t b = TwipsOfHundredthsMm(media->Length);
                // Media may be reported with either side first, so the longer side is matched to
                // the envelope's longer side. A square envelope takes the paper upright.
                const bool landscape = w > h;
                sheet.Width = landscape ? std::max(a, b) : std::min(a, b);
                sheet.Height = landscape ? std::min(a, b) : std::max(a, b);
            }
        }
        // The offset comes from the free space on the paper, taken as 0 where the paper is smaller
        // than the envelope.
        const TFeedOffset offset = EnvelopeFeedOffset(
            request.FeedMethod, request.FaceUp, std::max(0, sheet.Width - w), std::max(0, sheet.Height - h));
        sheet.X = offset.X;
        sheet.Y = offset.Y;
        // Paper smaller than the envelope is enlarged to it, so the PDF page does not cut the
        // envelope off. This follows the offset, which needs the paper's reported size.
        sheet.Width = std::max(sheet.Width, w);
        sheet.Height = std::max(sheet.Height, h);
        sheets.push_back(sheet);
        // The PDF takes points, 20 twips each: 9360 twips become 468.
        sizes.push_back({ sheet.Width / 20.0, sheet.Height / 20.0 });
    }

    TPDFDoc_Options options;
    options.Flags = 0;
    options.Title = Utf8ToUtf16(kJobTitle);
    TPDFDoc pdf(options, sizes, TPdfTimestamp::Now(), SrgbColorProfile());
    const int32_t dpi = doc.PixelsPerInchX;
    // Canvas pixels per twip; at 96 dpi a page of 9360 twips is 624 pixels wide.
    const double k = dpi / 1440.0;
    {
        TPdfCanvas canvas(pdf, dpi);
        canvas.SetPrinting(true);
        if (FontManager())
            FontManager()->ForgetCanvas(&canvas);
        // This points into the canvas, which ends with the block, so it is reset to null below
        // before the canvas goes.
        doc.PdfOutput = &canvas.Sink();
        for (size_t i = 0; i < pages.size(); ++i) {
            const TSheet& sheet = sheets[i];
            canvas.BeginPage(
                int32_t(i), int32_t(std::lround(sheet.Width * k)), int32_t(std::lround(sheet.Height * k)));
            const TRect r = PagePixelRect(doc, pages[i]);
            // Scales the painted page to its paper size by width alone, keeping its proportions:
            // 624 canvas pixels for a page rectangle of 1248 give 0.5. The maximum guards against
            // dividing by a zero width.
            const double s = sheet.PageWidth * k / std::max(1, r.Width());
            canvas.BeginCell({ s, 0, 0, s, sheet.X * k, sheet.Y * k }, r.Width(), r.Height());
            PaintPageImage(doc, pages[i], canvas, false);
            canvas.EndCell();
            canvas.EndPage();
        }
        doc.PdfOutput = nullptr;
        // Fonts are finished while the canvas still exists and before the PDF is written.
        canvas.FinishFonts();
        if (FontManager())
            FontManager()->ForgetCanvas(&canvas);
    }
    // Print to file writes the PDF where the user asked; a job goes through a temporary file.
    const bool toFile = !request.File.empty();
    const std::filesystem::path file = toFile ? request.File : NewTempFileNameExt(".pdf");
    std::error_code error;
    if (!pdf.WriteToFile(file, error)) {
        ShowErrorBox(FormatText(UiText(kTextCannotCreateFile), Utf16ToUtf8(file.u16string())) + "\r\r"
            + FileErrorReason(error));
        return false;
    }
    if (toFile)
        return true;
    TPrintOptionList printOptions;
    // The job names one medium, that of its first sheet.
    printOptions.emplace_back("media", MediaNameForSize(sheets.front().Width, sheets.front().Height));
    printOptions.emplace_back("sides", "one-sided");
    // In the printing standard's numbering 4 is landscape and 3 is portrait.
    printOptions.emplace_back("orientation-requested", request.FeedMethod >= 3 ? "4" : "3");
    const TSpoolResult spooled = spooler.Submit(request.Printer, kJobTitle, file, printOptions);
    // The temporary file goes before the result is looked at, so a refused job leaves none behind
    // either.
    std::filesystem::remove(file, error);
    if (!spooled.Ok) {
        ShowErrorBox(std::string(UiText(kTextCannotInitPrinter)) + "\r\r" + spooled.Message);
        return false;
    }
    return true;
}

} // namespace vel
