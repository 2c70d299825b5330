// TPDFDoc: the PDF file of one export, assembled in memory: the fixed skeleton (catalog, document
// information, page tree, pages and their content streams), the XMP metadata and the PDF/A output
// intent, the resources each page uses, link annotations, the outline, and finally the file itself
// with one compressed object stream and a cross-reference stream.
//
// Object numbers are fixed for the skeleton: 1 the catalog, 2 the information dictionary, 3 the page
// tree, 4 to 3+N the pages, 4+N to 3+2N their content streams; everything else follows in order of
// creation. Pages added later (an export that writes each page as it is laid out, before the count is
// known) take the next numbers as they come (the first still 4 and 5); the page tree lists them when the file
// is finished. Every object without a stream goes into the object stream.
#pragma once

#include "formats/export/pdf/PdfObject.h"
#include "formats/export/pdf/PdfSecurity.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vel {

// The options of one export, filled by the options dialog.
enum TPdfOptionFlags : int32_t {
    pdfoPdfA = 1,
    pdfoOutlines = 2,
    pdfoOpenAfterExport = 4,
    pdfoDialogBits = 56, // set by every accepted dialog; nothing reads them
};
struct TPDFDoc_Options {
    int32_t Flags = pdfoDialogBits | pdfoOutlines;
    std::string Password; // empty: not encrypted; Latin-1 bytes otherwise
    std::u16string Title;
    std::u16string Subject;
    std::u16string Author;
    std::u16string Keywords;
};

// The local time of the export with its offset from UTC, as the information dictionary and the XMP
// metadata both write it.
struct TPdfTimestamp {
    int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    int32_t OffsetMinutes = 0; // east of UTC positive
    static TPdfTimestamp Now();
    std::string InfoDate() const; // D:YYYYMMDDHHmmSS+hh'mm' (or Z)
    std::string XmpDate() const; // YYYY-MM-DDTHH:MM:SS+hh:mm (or Z)

private:
    std::string Format(const char* dateFormat, const char* zoneFormat) const;
};

// Resource kinds of a page, with the prefix of their names ("/F1", "/Img2" ...).
enum class TPdfResourceKind : uint8_t { Font, XObject, ExtGState, Shading, Pattern };
inline constexpr int kPdfResourceKinds = 5;

struct TPdfPage {
    double Width = 612; // points
    double Height = 792;
    std::array<std::vector<uint32_t>, kPdfResourceKinds> Resources; // object numbers, name = index + 1
    std::vector<uint32_t> Annotations;
    uint32_t Object = 0; // the page object's number
    uint32_t Content = 0; // its content stream's
};

struct TPdfOutlineEntry {
    std::u16string Title;
    int32_t Level = 0;
    int32_t Page = 0;
    double Top = 0; // points from the top of the page
};

class TPDFDoc {
public:
    // The skeleton for pages of the given sizes (points). The random file identifier and, with a
    // password, the keys are made here.
    TPDFDoc(const TPDFDoc_Options& options, const std::vector<std::pair<double, double>>& pageSizes,
        const TPdfTimestamp& created, std::span<const uint8_t> iccProfile);
    ~TPDFDoc();
    TPDFDoc(const TPDFDoc&) = delete;
    TPDFDoc& operator=(const TPDFDoc&) = delete;

    const TPDFDoc_Options& Options() const { return options_; }
    bool Encrypted() const { return security_ != nullptr; }

    TPDFObject& NewObject(bool inObjectStream, uint8_t flags = 0);
    TPDFObject& Object(uint32_t number) { return *objects_[number]; }
    uint32_t ObjectCount() const { return uint32_t(objects_.size()); }

    int32_t PageCount() const { return int32_t(pages_.size()); }
    TPdfPage& Page(int32_t index) { return pages_[size_t(index)]; }
    uint32_t PageObjectNumber(int32_t index) const { return pages_[size_t(index)].Object; }
    uint32_t ContentObjectNumber(int32_t index) const { return pages_[size_t(index)].Content; }
    // Adds a page of the given size (points) after the others; answers its index.
    int32_t AddPage(double width, double height);
    // Stores a page's content stream (compressed now, so long exports keep little in memory; a
    // streamed document writes it at once and keeps nothing of it).
    void SetPageContent(int32_t index, std::string_view content);
    // The 1-based resource number of an object on a page, added on first use.
    int32_t UseResource(int32_t page, TPdfResourceKind kind, uint32_t object);

    // "[n 0 R /XYZ null top 0]": a destination at a height (points from the top) of a page.
    std::string Destination(int32_t page, double top) const;
    void AddOutlineEntry(const TPdfOutlineEntry& entry) { outline_.push_back(entry); }
    // Writes the outline objects (when the options ask for outlines and there are entries).
    void FinishOutline();

    // Writes the file through a temporary file, so a failure leaves an existing file untouched. False
    // with the reason when it cannot be written.
    bool WriteToFile(const std::filesystem::path& path, std::error_code& error);
    // The whole file in memory (tests).
    std::string WriteToString();

    // Writes the file as it is made, into `sink` (which answers false when it takes no more): the
    // head with the first page, each page's content as the page ends, the rest at FinishStream. A long
    // document is then never held whole, and its reader (a printer's spooler) gets the first pages early.
    void BeginStream(std::function<bool(std::string_view)> sink);
    // False once the sink refused; what follows is dropped.
    bool StreamOk() const;
    bool FinishStream();

private:
    class TOutput;
    void BuildMetadata(const TPdfTimestamp& created);
    void BuildOutputIntent(std::span<const uint8_t> iccProfile);
    void DescribePage(const TPdfPage& page);
    void FinishPages();
    void Write(TOutput& out);
    // A streamed document: writes a finished object at once.
    void WriteNow(TPDFObject& object);

    TPDFDoc_Options options_;
    TPdfFileId fileId_ {};
    std::unique_ptr<TPdfSecurity> security_;
    std::vector<std::unique_ptr<TPDFObject>> objects_;
    std::vector<TPdfPage> pages_;
    TPdfPage reservedPage_; // the objects of the first page of a document whose pages come later
    std::vector<TPdfOutlineEntry> outline_;
    std::string trailerEncrypt_;
    bool finished_ = false;
    std::unique_ptr<TOutput> stream_;
};

} // namespace vel
