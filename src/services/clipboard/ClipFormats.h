// What a clipboard offer holds, as the paste and the enabling of Paste ask it: the kind of content
// that decides how it is pasted, the best format to read, the program's own flags word, and the
// files or addresses of a URI list. Nothing here reads more than the format list, except the flags
// word and URI lists, which are small and read with the caller's time limit.
#pragma once

#include "services/clipboard/Clipboard.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The kind of an offer's content, from its formats.
enum TClipKind : uint8_t {
    ckNone = 0, // nothing the program can paste
    ckText = 1, // plain text (or, in a drag, a link)
    ckRtf = 2,
    ckHtml = 3,
    ckPicture = 4,
    ckFiles = 5, // a list of files (dropped or copied in a file manager)
};

// Whether a MIME type (parameters such as ";charset=utf-8" ignored) is one of these.
bool IsTextMime(std::string_view mime);
bool IsRtfMime(std::string_view mime);
bool IsHtmlMime(std::string_view mime);
bool IsPictureMime(std::string_view mime);
bool IsUriListMime(std::string_view mime);

// The first of the offer's formats that is of the kind; empty when there is none.
std::string FindClipFormat(const std::vector<std::string>& formats, TClipKind kind);

// RTF first, then HTML, then the first listed format of a picture, a file list or text. A URI list
// counts as files when it names only local files; in a drag it counts as text (a dragged link) when
// it does not. Reads nothing but the URI list.
TClipKind ClassifyClip(IClipOffer& offer, std::chrono::milliseconds wait);
// The format to paste for a kind: text for ckText, RTF, HTML, the URI list for ckFiles, and for
// pictures the one the program keeps best: PNG, JPEG, GIF, SVG, BMP, then metafiles.
std::string BestClipFormat(IClipOffer& offer, TClipKind kind);
// The program's own flags word (clipmime::Program); 0 when absent or short.
uint16_t ClipPrivateWord(IClipOffer& offer, std::chrono::milliseconds wait);

// The entries of a text/uri-list block (RFC 2483): one URI a line, comments (#) left out.
std::vector<std::string> ParseUriList(std::string_view text);
// The local path of a file:// URI (percent escapes decoded, a host other than localhost refused);
// empty for every other URI.
std::string LocalPathOfUri(std::string_view uri);

} // namespace vel
