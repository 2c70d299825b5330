/*
 * Sorts the MIME types of a clipboard offer into kinds of content, picks the format to read for a
 * kind, and decodes the small blocks needed on the way. Type tests go through BaseType, so case
 * and parameters make no difference to them, while the format handed back keeps the offer's own
 * spelling, ready for Read. ClassifyClip chooses the kind first and BestClipFormat then names the
 * format for it. For URI lists, ParseUriList feeds LocalPathOfUri, whose empty result means "not a
 * local file". Nothing is kept between calls.
 */
#include "services/clipboard/ClipFormats.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vel {

namespace {

// The type without parameters, in lower case.
std::string BaseType(std::string_view mime)
{
    // Without a semicolon `find` gives npos, and `substr` then takes the whole type.
    const size_t semicolon = mime.find(';');
    std::string base(mime.substr(0, semicolon));
    // Drops the blanks left before the semicolon: "Text/Plain ;charset=utf-8" ends as
    // "text/plain".
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::transform(
        base.begin(), base.end(), base.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return base;
}

bool IsLocalFileList(const std::vector<std::string>& uris)
{
    // `all_of` is true for an empty range, so without this test an empty list would pass as files.
    if (uris.empty())
        return false;
    return std::all_of(
        uris.begin(), uris.end(), [](const std::string& uri) { return !LocalPathOfUri(uri).empty(); });
}

// The value of one hexadecimal digit in either case, or -1 for any other character, so the caller
// can tell a broken escape from a zero.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool IsTextMime(std::string_view mime)
{
    const std::string base = BaseType(mime);
    // The last two are the X11 names UTF8_STRING and TEXT, written in lower case because BaseType
    // lowers what it returns.
    return base == "text/plain" || base == "utf8_string" || base == "text";
}

bool IsRtfMime(std::string_view mime)
{
    const std::string base = BaseType(mime);
    return base == clipmime::Rtf || base == clipmime::RtfAlt || base == "text/richtext";
}

bool IsHtmlMime(std::string_view mime)
{
    return BaseType(mime) == clipmime::Html;
}

bool IsPictureMime(std::string_view mime)
{
    const std::string base = BaseType(mime);
    // `rfind` with position 0 tests only the start of the string, so this is a prefix test.
    return base.rfind("image/", 0) == 0;
}

bool IsUriListMime(std::string_view mime)
{
    return BaseType(mime) == clipmime::UriList;
}

// The offer's order decides between several formats of one kind. ckNone matches no format and
// gives an empty string.
std::string FindClipFormat(const std::vector<std::string>& formats, TClipKind kind)
{
    for (const std::string& format : formats) {
        const bool match = (kind == ckText && IsTextMime(format)) || (kind == ckRtf && IsRtfMime(format))
            || (kind == ckHtml && IsHtmlMime(format)) || (kind == ckPicture && IsPictureMime(format))
            || (kind == ckFiles && IsUriListMime(format));
        if (match)
            return format;
    }
    return {};
}

TClipKind ClassifyClip(IClipOffer& offer, std::chrono::milliseconds wait)
{
    const std::vector<std::string> formats = offer.Formats();
    // RTF and HTML win wherever they stand in the list; only the remaining kinds depend on the
    // offer's order.
    if (!FindClipFormat(formats, ckRtf).empty())
        return ckRtf;
    if (!FindClipFormat(formats, ckHtml).empty())
        return ckHtml;
    for (const std::string& format : formats) {
        if (IsPictureMime(format))
            return ckPicture;
        if (IsUriListMime(format)) {
            // A list over 1 MiB, or one that does not arrive in time, is skipped, and the formats
            // after it still get their chance.
            const auto bytes = offer.Read(format, wait, 1 << 20);
            if (!bytes)
                continue;
            const auto uris
                = ParseUriList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            if (IsLocalFileList(uris))
                return ckFiles;
            if (!uris.empty() && offer.Origin() == TClipOrigin::Drag)
                return ckText;
            // Outside a drag, a list with a remote address is not a kind of its own, but a text
            // format listed later can still make this ckText.
            continue;
        }
        if (IsTextMime(format))
            return ckText;
    }
    return ckNone;
}

std::string BestClipFormat(IClipOffer& offer, TClipKind kind)
{
    const std::vector<std::string> formats = offer.Formats();
    if (kind != ckPicture)
        return FindClipFormat(formats, kind);
    static constexpr std::array<std::string_view, 7> kOrder = { clipmime::Png, clipmime::Jpeg, clipmime::Gif,
        clipmime::Svg, clipmime::Bmp, clipmime::Emf, clipmime::Wmf };
    // The preferred types form the outer loop, so they outrank the offer's order: BMP listed
    // before PNG still gives PNG.
    for (const std::string_view wanted : kOrder)
        for (const std::string& format : formats)
            if (BaseType(format) == wanted)
                return format;
    // Picture types outside the list above, such as image/tiff, are taken in the order offered.
    return FindClipFormat(formats, ckPicture);
}

uint16_t ClipPrivateWord(IClipOffer& offer, std::chrono::milliseconds wait)
{
    const std::vector<std::string> formats = offer.Formats();
    if (std::find(formats.begin(), formats.end(), clipmime::Program) == formats.end())
        return 0;
    const auto bytes = offer.Read(clipmime::Program, wait, 64);
    if (!bytes || bytes->size() < 2)
        return 0;
    // Low byte first: the bytes 05 02 give 0x0205, which is clipBlockCopy and clipNoSmartSpacing
    // with table selection 2 in the high byte.
    return uint16_t((*bytes)[0] | ((*bytes)[1] << 8));
}

// Each entry is copied into a string of its own, so the result outlives the bytes that `text`
// looks at.
std::vector<std::string> ParseUriList(std::string_view text)
{
    std::vector<std::string> uris;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Lines may end in CR LF, and a block may end in a zero byte; neither belongs to the
        // address.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0'))
            line.remove_suffix(1);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        uris.emplace_back(line);
    }
    return uris;
}

std::string LocalPathOfUri(std::string_view uri)
{
    constexpr std::string_view kScheme = "file://";
    if (uri.size() <= kScheme.size() || uri.substr(0, kScheme.size()) != kScheme)
        return {};
    std::string_view rest = uri.substr(kScheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return {};
    rest = rest.substr(slash);
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Only a '%' with two hexadecimal digits after it is decoded: "%20" gives 2 * 16 + 0 = 32,
        // a space. Anything else, such as "%zz" or a '%' at the end, is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const int hi = HexValue(rest[i + 1]);
            const int lo = HexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                const char c = char(hi * 16 + lo);
                if (c == '\0')
                    return {}; // a path cannot hold a zero byte
                path += c;
                // Skips the two digits; the loop's own step passes the '%'.
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    return path;
}

} // namespace vel
