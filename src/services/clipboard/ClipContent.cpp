/*
 * Sorts a list of clipboard formats into one kind, picks the format that stands for that kind, and
 * reads bytes with fallbacks. The pick starts from the classification, so the two agree. Reading
 * uses neither: it works from the offer's own list and the caller's format.
 */
#include "services/clipboard/ClipContent.h"

#include <algorithm>

namespace vel {

namespace {

bool Lists(const std::vector<std::string>& formats, std::string_view mime)
{
    return std::find(formats.begin(), formats.end(), mime) != formats.end();
}

} // namespace

TClipContentKind ClassifyClipFormats(const std::vector<std::string>& formats)
{
    if (Lists(formats, clipmime::Rtf) || Lists(formats, clipmime::RtfAlt))
        return TClipContentKind::RichText;
    if (Lists(formats, clipmime::Html))
        return TClipContentKind::Html;
    // Text is only noted, since a later picture or file list still outranks it; those two return
    // at once, so the earlier one wins.
    bool text = false;
    for (const std::string& mime : formats) {
        if (IsPictureMime(mime))
            return TClipContentKind::Picture;
        if (mime == clipmime::UriList)
            return TClipContentKind::Files;
        text = text || IsTextMime(mime);
    }
    return text ? TClipContentKind::Text : TClipContentKind::Nothing;
}

std::string PreferredClipFormat(const std::vector<std::string>& formats)
{
    switch (ClassifyClipFormats(formats)) {
    case TClipContentKind::Text:
        for (const std::string& mime : formats)
            if (IsTextMime(mime))
                return mime;
        return {};
    case TClipContentKind::RichText:
        // When both are listed Rtf is taken; otherwise the classification has already shown that
        // RtfAlt is there.
        return Lists(formats, clipmime::Rtf) ? std::string(clipmime::Rtf) : std::string(clipmime::RtfAlt);
    case TClipContentKind::Html:
        return std::string(clipmime::Html);
    case TClipContentKind::Files:
        return std::string(clipmime::UriList);
    case TClipContentKind::Picture:
        for (const std::string& mime : formats)
            if (IsPictureMime(mime))
                return mime;
        return {};
    case TClipContentKind::Nothing:
        break;
    }
    return {};
}

const std::vector<std::string_view>& ClipFallbackOrder()
{
    static const std::vector<std::string_view> order { clipmime::Text, clipmime::Rtf, clipmime::Html,
        clipmime::Emf, clipmime::Bmp };
    return order;
}

std::optional<TClipBytes> ReadClipWithFallback(
    IClipOffer& offer, std::string& mime, std::chrono::milliseconds wait)
{
    const std::vector<std::string> formats = offer.Formats();
    // An empty result counts as a failed read, here and in the loop below.
    if (Lists(formats, mime))
        if (auto bytes = offer.Read(mime, wait); bytes && !bytes->empty())
            return bytes;
    for (std::string_view fallback : ClipFallbackOrder()) {
        // The requested format was tried above or is not listed, so it is skipped.
        if (fallback == mime || !Lists(formats, fallback))
            continue;
        if (auto bytes = offer.Read(fallback, wait); bytes && !bytes->empty()) {
            // Changed only on success: if Html was asked for but came back empty and Text can be
            // read, it becomes Text; when everything fails it keeps Html.
            mime = std::string(fallback);
            return bytes;
        }
    }
    return std::nullopt;
}

} // namespace vel
