// The clipboard as the engine sees it, without any window system. Content moves in MIME-typed byte
// blocks: the program's window layer implements IClipboard on the desktop's clipboard, tests use a
// fake (tests/support/FakeClipboard.h), and the paste reads through IClipOffer whether the data come
// from the clipboard, from an object dragged onto a window or from a stored clipboard history item.
//
// Nothing here may keep the user waiting: another program that owns the clipboard can take seconds
// to answer, or never answer, so every read carries a time limit and a size limit, and listing the
// formats never waits for data.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The MIME types the program reads and writes. Text is UTF-8 on the clipboard.
namespace clipmime {
inline constexpr std::string_view Rtf = "text/rtf";
inline constexpr std::string_view RtfAlt = "application/rtf"; // what some programs offer instead
inline constexpr std::string_view Html = "text/html";
inline constexpr std::string_view Text = "text/plain";
inline constexpr std::string_view TextUtf8 = "text/plain;charset=utf-8";
inline constexpr std::string_view UriList = "text/uri-list"; // dropped files and dragged links
inline constexpr std::string_view Png = "image/png";
inline constexpr std::string_view Jpeg = "image/jpeg";
inline constexpr std::string_view Gif = "image/gif";
inline constexpr std::string_view Bmp = "image/bmp"; // a BMP file, or a bare DIB (header first)
inline constexpr std::string_view Svg = "image/svg+xml";
inline constexpr std::string_view Emf = "image/x-emf";
inline constexpr std::string_view Wmf = "image/x-wmf";
// The program's own type: a 16-bit little-endian word of flags stored beside a copy.
inline constexpr std::string_view Program = "application/x-velmoria";
} // namespace clipmime

// Bits of the program's own word (clipmime::Program).
enum : uint16_t {
    clipBlockCopy = 1u << 0, // the copy was a block (column) selection
    clipNoSmartSpacing = 1u << 2, // paste this content without smart spacing
};
// Bits 8-15 of the word: the table selection the copy was, plus one (0: none recorded; 1 cells,
// 2 a block of cells, 3 whole rows, 4 the whole table).
inline constexpr int kClipTableSelectionShift = 8;

// How long the paste waits at most: for the clipboard to be reached, and for all data it reads.
inline constexpr std::chrono::milliseconds kClipboardOpenWait { 500 };
inline constexpr std::chrono::milliseconds kClipboardReadWait { 1500 };
// The largest block one read accepts; larger data are refused, not cut.
inline constexpr size_t kClipboardMaxBytes = size_t { 256 } << 20;

using TClipBytes = std::vector<uint8_t>;

// Where an offer comes from.
enum class TClipOrigin : uint8_t {
    Clipboard, // the desktop's clipboard
    Drag, // an object dragged onto a window
    History, // a stored entry of the clipboard history
};

// One piece of content in several formats, read-only. An offer is a snapshot: its format list is
// fixed when it is made; reading a format may still fail when the owner has gone away since.
class IClipOffer {
public:
    virtual ~IClipOffer() = default;
    virtual TClipOrigin Origin() const = 0;
    // The MIME types offered, in the owner's order of preference. Never waits for data.
    virtual std::vector<std::string> Formats() const = 0;
    // The bytes of one format; nothing when it is not offered, when the owner did not hand them over
    // within `wait`, or when they are larger than `maxBytes`.
    virtual std::optional<TClipBytes> Read(
        std::string_view mime, std::chrono::milliseconds wait, size_t maxBytes = kClipboardMaxBytes)
        = 0;
    // The page a history item or a dragged link was taken from (the HTML reader resolves relative
    // addresses against it); empty when unknown.
    virtual std::string SourceAddress() const { return {}; }
};

// Writes the formats of a copy on demand. The clipboard asks only for the formats another program
// (or this one) actually reads, so a large copy costs nothing until it is pasted.
class IClipRenderer {
public:
    virtual ~IClipRenderer() = default;
    // The MIME types this copy can give, best first.
    virtual std::vector<std::string> Formats() const = 0;
    // The bytes of one of those formats; an empty block when it cannot be made.
    virtual TClipBytes Render(std::string_view mime) = 0;
};

// The desktop's clipboard.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // The clipboard's current content; null when the clipboard could not be reached within `wait`.
    // Reading the returned offer waits at most what each read allows.
    virtual std::unique_ptr<IClipOffer> Open(std::chrono::milliseconds wait = kClipboardOpenWait) = 0;
    // Puts a copy on the clipboard; its formats are rendered when they are asked for. The clipboard
    // keeps the renderer until the next copy replaces it. False when the clipboard refused it.
    virtual bool Put(std::shared_ptr<IClipRenderer> renderer) = 0;
    // Puts plain text on the clipboard (rendered at once).
    virtual bool PutText(std::string_view utf8) = 0;
    // Counts the changes of the clipboard's content, so callers can tell whether it changed since
    // they last looked (the enabling of Paste, the history).
    virtual uint64_t ChangeCount() const = 0;
};

} // namespace vel
