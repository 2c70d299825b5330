/*
 * Builds the text of PDF link annotations and records paint calls as readable lines.
 * HyperlinkTarget turns an address and a location into an encoded URI, which the annotation's
 * Dictionary writes out as an action; a target inside the document becomes a page destination
 * instead. The recording sink keeps each call as one line in call order, and Text joins them.
 * PdfSinkOf and MarksOf give painting code its way from a document to the sink and to the marks
 * sorted by paragraph.
 */
#include "document/paint/pdf/PdfSink.h"

#include "document/doc/Doc.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

std::string Num(double v)
{
    char buf[32];
    // %g drops trailing zeros, so 72.0 is written as 72 and 0.5 stays 0.5.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// Works byte by byte on UTF-8, so a character outside ASCII becomes several escapes: é gives
// %C3%A9. Unreserved characters and those in keep pass through.
std::string Encode(const std::string& utf8, std::string_view keep)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // With '%' in keep, an escape already present stays as it is: a%20b is unchanged, while
        // the lone sign in 100% becomes %25. Without it, as for file paths, each '%' is a plain
        // character and is escaped.
        if (c == '%' && keep.find('%') != std::string_view::npos && i + 2 < utf8.size() && IsHex(utf8[i + 1])
            && IsHex(utf8[i + 2])) {
            out += '%';
            continue;
        }
        if (IsUnreserved(c) || (c != '%' && keep.find(char(c)) != std::string_view::npos)) {
            out += char(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The characters a URI keeps as its structure.
constexpr std::string_view kUriKeep = ":/?#[]@!$&'()*+,;=%";
// The characters a file path keeps: only its separators and a drive colon.
constexpr std::string_view kPathKeep = ":/";

std::string PdfString(const std::string& s)
{
    std::string out = "(";
    for (char c : s) {
        // Parentheses delimit a PDF string and the backslash escapes, so each gets a backslash
        // before it: a(b) is written as (a\(b\)).
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

} // namespace

TPdfRect TPdfRect::FromEdges(double x1, double x2, double y1, double y2)
{
    // Edges may come in either order, as y grows downwards on the device and upwards in PDF; the
    // result has its lower-left corner first.
    return { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
}

std::string TPdfRect::Text() const
{
    return Num(Llx) + " " + Num(Lly) + " " + Num(Urx) + " " + Num(Ury);
}

std::string TPdfLinkAnnotation::Dictionary() const
{
    std::string d = "/Type /Annot /Subtype /Link /F 4 /Border [0 0 0] /Rect [" + Rect.Text() + "] /A << ";
    if (Target.Kind == TPdfLinkTarget::UriAction)
        d += "/S /URI /URI " + PdfString(Target.Uri);
    else
        d += "/S /GoTo /D [" + std::to_string(Target.Page) + " /XYZ null " + Num(Target.Top) + " null]";
    return d + " >>";
}

bool HasUriScheme(std::u16string_view address)
{
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    size_t i = 0;
    auto alpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (address.empty() || !alpha(address[0]))
        return false;
    while (i < address.size()
        && (alpha(address[i]) || (address[i] >= u'0' && address[i] <= u'9') || address[i] == u'+'
            || address[i] == u'-' || address[i] == u'.'))
        ++i;
    // At least two characters must stand before the colon, so the drive in C:\a is not taken for a
    // scheme, while mailto: is.
    return i < address.size() && address[i] == u':' && i >= 2;
}

std::string PercentEncodeUri(std::u16string_view text)
{
    return Encode(Utf16ToUtf8(text), kUriKeep);
}

TPdfLinkTarget HyperlinkTarget(
    std::u16string_view address, std::u16string_view location, const std::filesystem::path& docFolder)
{
    TPdfLinkTarget target;
    target.Kind = TPdfLinkTarget::UriAction;
    if (HasUriScheme(address)) {
        std::u16string full(address);
        // Joined before encoding, which is possible because the URI set keeps '#' as structure.
        if (!location.empty())
            full += u"#" + std::u16string(location);
        target.Uri = PercentEncodeUri(full);
        return target;
    }
    // A path, as documents written elsewhere may hold it with backslashes.
    std::string path = Utf16ToUtf8(address);
    std::replace(path.begin(), path.end(), '\\', '/');
    bool drive = path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    std::string absolute;
    if (drive)
        absolute = "/" + path;
    else {
        std::filesystem::path p(path);
        if (p.is_relative()) {
            std::filesystem::path base = docFolder.empty() ? std::filesystem::current_path() : docFolder;
            p = base / p;
        }
        // Normalising works on the text alone and needs no existing file: ../b.doc against
        // /home/docs becomes /home/b.doc.
        absolute = p.lexically_normal().generic_string();
    }
    // The path set leaves out '#', so one in a file name is escaped as %23 and cannot be mistaken
    // for the start of the location, whose own '#' is added afterwards.
    target.Uri = "file://" + Encode(absolute, kPathKeep);
    if (!location.empty())
        target.Uri += "#" + Encode(Utf16ToUtf8(location), "");
    return target;
}

const TMarksByParagraph& TPdfPaintSink::MarksOf(const TDoc& doc)
{
    // The index is built on first use and again when the document, the address of its mark array
    // or the number of marks differs. A returned reference holds only until the next rebuild.
    if (!marks_ || marksDoc_ != &doc || marksList_ != doc.Marks.data() || marksCount_ != doc.Marks.size()) {
        marks_ = std::make_unique<TMarksByParagraph>(doc);
        marksDoc_ = &doc;
        marksList_ = doc.Marks.data();
        marksCount_ = doc.Marks.size();
    }
    return *marks_;
}

TPdfPaintSink* PdfSinkOf(const TDoc& doc)
{
    // Gives null when the document has no PDF output or its output is of another type, so callers
    // must check.
    return dynamic_cast<TPdfPaintSink*>(doc.PdfOutput);
}

// --- the recording sink

void TRecordingPdfSink::FillRect(const TRect& rect, int32_t colour)
{
    char buf[96];
    // The mask cuts the colour to 24 bits, so a value with high bits set still prints as six
    // digits.
    std::snprintf(buf, sizeof buf, "fill %d,%d,%d,%d #%06X", rect.left, rect.top, rect.right, rect.bottom,
        unsigned(colour) & 0xFFFFFFu);
    Lines.emplace_back(buf);
}

void TRecordingPdfSink::TextRun(int32_t x, int32_t baselineY, const TCharFormat& format,
    std::u16string_view text, std::span<const int32_t> advances)
{
    std::string line = "text " + std::to_string(x) + "," + std::to_string(baselineY) + " size "
        + std::to_string(format[csSize]) + " \"" + Utf16ToUtf8(text) + "\"";
    // The advances follow the quoted text in order, one number each, so a change in spacing shows
    // up in the line.
    for (int32_t a : advances)
        line += " " + std::to_string(a);
    Lines.push_back(std::move(line));
}

void TRecordingPdfSink::Wave(
    int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period, int32_t stroke, TColor colour)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "wave %d-%d y %d amp %d period %d stroke %d #%06X", x1, x2, y, amplitude,
        period, stroke, unsigned(colour) & 0xFFFFFFu);
    Lines.emplace_back(buf);
}

void TRecordingPdfSink::OutlineEntry(int32_t level, std::u16string_view title, int32_t page, int32_t top)
{
    LastOutlineLevel = level;
    Lines.push_back("outline " + std::to_string(level) + " \"" + Utf16ToUtf8(title) + "\" page "
        + std::to_string(page) + " top " + std::to_string(top));
}

void TRecordingPdfSink::LinkAnnotation(const TPdfLinkAnnotation& link)
{
    // Kept both as a structure and as a line, so the fields can be read without parsing the text.
    Links.push_back(link);
    Lines.push_back("link " + link.Dictionary());
}

void TRecordingPdfSink::BeginClip(const TRect& rect)
{
    Lines.push_back("clip " + std::to_string(rect.left) + "," + std::to_string(rect.top) + ","
        + std::to_string(rect.right) + "," + std::to_string(rect.bottom));
}

void TRecordingPdfSink::EndClip()
{
    Lines.emplace_back("endclip");
}

std::string TRecordingPdfSink::Text() const
{
    std::string out;
    for (const auto& l : Lines)
        out += l + "\n";
    return out;
}

} // namespace vel
