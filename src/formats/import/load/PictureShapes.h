// Pictures read from files into picture shapes: what the HTML import and linked pictures (INCLUDEPICTURE
// fields) load. The picture's kind comes from its content, never from the file name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace vel {

class TDoc;
class TShape;

// Larger picture files are not read.
inline constexpr int64_t kMaxPictureFileBytes = int64_t(64) << 20;

// An inline picture shape of the document (not yet added to it) holding a copy of the bytes, at its
// natural size (its pixels at 96 per inch); null when the bytes are no picture the program can show.
std::unique_ptr<TShape> MakePictureShape(TDoc& doc, std::span<const uint8_t> bytes);
// The same for a file; null when it cannot be read or is larger than kMaxPictureFileBytes.
std::unique_ptr<TShape> LoadPictureShape(TDoc& doc, const std::filesystem::path& file);

// A picture that holds the place of an object the program does not draw (a chart, a diagram, a
// formula) and that its file shows no picture of: a thin frame of the object's size, `width` x
// `height` twips, with the object's kind written in it; null when the size is not usable.
std::unique_ptr<TShape> MakeObjectPlaceholderShape(
    TDoc& doc, std::string_view kind, int32_t width, int32_t height);

} // namespace vel
