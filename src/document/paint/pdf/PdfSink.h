// TPdfPaintSink: what the painters hand to the PDF writer while a document is exported: text runs
// with their advances, filled rectangles, wavy lines, outline entries and link annotations. The
// writer implements it; TRecordingPdfSink lists the calls as text for tests.
//
// Link annotations are built here rather than by the writer, so that every writer gets two things
// right: a link address without a scheme becomes a "file:" URI (a link in a document must never be
// able to start a program, which a Launch action would), and the annotation rectangle is always
// written lower-left corner first, whatever order the painter measured its edges in.
#pragma once

#include "document/fields/MarksByParagraph.h"
#include "document/interfaces/ExportServices.h"
#include "document/model/CharFormat.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// An annotation rectangle in PDF user space (points, y upwards), always normalised so that
// (Llx, Lly) is the lower-left and (Urx, Ury) the upper-right corner.
struct TPdfRect {
    double Llx = 0;
    double Lly = 0;
    double Urx = 0;
    double Ury = 0;

    // From two x and two y values in any order.
    static TPdfRect FromEdges(double x1, double x2, double y1, double y2);
    // "%g %g %g %g" in the order PDF wants.
    std::string Text() const;
    friend bool operator==(const TPdfRect&, const TPdfRect&) = default;
};

// Where a link goes.
struct TPdfLinkTarget {
    enum TKind : uint8_t { GoTo, UriAction };
    TKind Kind = GoTo;
    int32_t Page = 0; // GoTo: page index
    double Top = 0; // GoTo: top of the target in page pixels
    std::string Uri; // Uri: an absolute, percent-encoded URI
    // GoTo to a position whose page is found when the export ends (see DefersLinkTargets): its
    // paragraph and offset; Top then holds what is added to the top of the target's line.
    int32_t AtPar = -1;
    int32_t AtOffset = 0;
};

struct TPdfLinkAnnotation {
    TPdfRect Rect;
    TPdfLinkTarget Target;
    // The dictionary as the writer puts it into the file (without the page reference): "/Type
    // /Annot /Subtype /Link /F 4 /Border [0 0 0] /Rect [...] /A << ... >>".
    std::string Dictionary() const;
};

// Whether an address starts with a URI scheme ("http:", "mailto:", "file:"...). A single letter
// before the colon is a drive letter, not a scheme.
bool HasUriScheme(std::u16string_view address);
// UTF-8 percent-encoding of the characters a URI may not hold as they are (controls, space,
// non-ASCII and the delimiters that would change its meaning); '%' already followed by two hex
// digits is kept.
std::string PercentEncodeUri(std::u16string_view text);
// The target of a hyperlink field with an address: the address with "#location" appended as a URI
// when it has a scheme, else a "file:" URI of the address made absolute against the document's
// folder (the current folder when the document has none).
TPdfLinkTarget HyperlinkTarget(
    std::u16string_view address, std::u16string_view location, const std::filesystem::path& docFolder);

class TPdfPaintSink : public IPdfOutput {
public:
    // A run of text: the device x of its first character and the baseline y, the format it is drawn
    // in, the characters and the laid-out advance of each UTF-16 unit in device pixels (empty: the
    // font's own advances). The font and the colour are those selected on the canvas.
    virtual void TextRun(int32_t x, int32_t baselineY, const TCharFormat& format, std::u16string_view text,
        std::span<const int32_t> advances)
        = 0;
    // A wavy line from x1 to x2 whose crests lie at y, with its amplitude, period and stroke width
    // (device pixels) and colour.
    virtual void Wave(
        int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period, int32_t stroke, TColor colour)
        = 0;
    // An entry of the document outline, at a level (0 top) with its destination.
    virtual void OutlineEntry(int32_t level, std::u16string_view title, int32_t page, int32_t top) = 0;
    virtual void LinkAnnotation(const TPdfLinkAnnotation& link) = 0;
    // Clips the following content of the page to a rectangle until EndClip ("q re W n" ... "Q").
    virtual void BeginClip(const TRect& rect) = 0;
    virtual void EndClip() = 0;
    // An export that writes pages as they are laid out wants links to other lines by position
    // (AtPar, AtOffset): their page may not be laid out yet or may be gone already.
    virtual bool DefersLinkTargets() const { return false; }
    // The level of the outline entry written last, -1 before the first.
    int32_t LastOutlineLevel = -1;

    // The document's marks by paragraph, for the links of every painted line: made on first use,
    // and again when the document or its mark list is another (a document is not edited while it is
    // exported).
    const TMarksByParagraph& MarksOf(const TDoc& doc);

private:
    std::unique_ptr<TMarksByParagraph> marks_;
    const TDoc* marksDoc_ = nullptr;
    const void* marksList_ = nullptr;
    size_t marksCount_ = 0;
};

// The sink of a document's export, or nullptr when none runs or the output is no paint sink.
TPdfPaintSink* PdfSinkOf(const class TDoc& doc);

class TRecordingPdfSink final : public TPdfPaintSink {
public:
    void FillRect(const TRect& rect, int32_t colour) override;
    void TextRun(int32_t x, int32_t baselineY, const TCharFormat& format, std::u16string_view text,
        std::span<const int32_t> advances) override;
    void Wave(int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period, int32_t stroke,
        TColor colour) override;
    void OutlineEntry(int32_t level, std::u16string_view title, int32_t page, int32_t top) override;
    void LinkAnnotation(const TPdfLinkAnnotation& link) override;
    void BeginClip(const TRect& rect) override;
    void EndClip() override;

    std::vector<std::string> Lines;
    std::vector<TPdfLinkAnnotation> Links;
    std::string Text() const;
};

} // namespace vel
