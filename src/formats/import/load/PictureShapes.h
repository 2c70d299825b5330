// Pictures read from files into picture shapes: what the HTML import and linked pictures (INCLUDEPICTURE
// fields) load. The picture's kind comes from its content, never from the file name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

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

} // namespace vel
