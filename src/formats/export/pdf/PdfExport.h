// Exporting a document to PDF: the routine the Export to PDF command and batch conversion call. The
// document's pages are laid out at 500 % and painted through the document painter onto a PDF canvas,
// so the file shows what the screen shows, at the resolution of print.
#pragma once

#include "formats/export/pdf/PdfDoc.h"

#include <array>
#include <filesystem>
#include <memory>
#include <span>

namespace vel {

class TDoc;

// The zoom pages are painted at, so the layout's pixel positions are fine enough for print.
inline constexpr int32_t kPdfExportZoom = 500;

class TStandardPaletteScope;

// Everything an export (or a print job) changes about the document's view, put back however it
// ends: Print Layout with the white space between pages, the export's zoom, every page laid out,
// the standard palette, screen updates held.
class TOutputLayoutScope;

class TExportView {
public:
    // `layOut`: every page is laid out at once (an export that lays pages out as it writes them
    // does so itself).
    explicit TExportView(TDoc& doc, bool layOut = true);
    ~TExportView();
    TExportView(const TExportView&) = delete;
    TExportView& operator=(const TExportView&) = delete;

private:
    TDoc& doc_;
    int32_t zoom_;
    std::array<int32_t, 2> scroll_;
    bool showWhiteSpace_ = true;
    std::unique_ptr<TStandardPaletteScope> palette_;
    // Pages are laid out as printed: without hidden text, even while the screen shows it.
    std::unique_ptr<TOutputLayoutScope> output_;
};

// The built-in sRGB profile that PDF/A files name as their output intent.
std::span<const uint8_t> SrgbColorProfile();

// TDoc.ExportToPdf: writes the document as a PDF file. The view (mode, zoom, page arrangement,
// palette) is restored afterwards in every case. False, after telling the user why, when there are
// no fonts to embed or the file cannot be written; an existing file is then left as it was.
bool ExportToPdf(TDoc& doc, const std::filesystem::path& file, const TPDFDoc_Options& options);

} // namespace vel
