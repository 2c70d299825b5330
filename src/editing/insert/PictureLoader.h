// Pictures as shapes: a picture file (or a block of picture bytes from the clipboard) made into a
// picture shape of a document. The type a file claims by its name is only a hint: the first bytes
// decide where they can, and a decoder is only ever given data of its own format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace vel {

class TDoc;
class TShape;

// Picture types: the file kinds the loader knows.
enum TPictureType : int {
    ptBitmap = 0,
    ptEmf = 1,
    ptWmf = 2,
    ptJpeg = 3,
    ptGif = 4,
    ptPng = 5,
    ptSvg = 6,
    ptDetect = 7,
    ptNone = 255,
};

// LoadPictureShape flags.
enum : uint32_t {
    plNoMessage = 1, // no error box when the picture cannot be loaded
    plTakeFileOver = 2, // a PNG or JPEG file becomes the picture's data as it stands (not decoded now)
    plNoLockAspect = 4, // the aspect ratio is not locked
    plKeepFile = 8, // the picture's data file is the given file itself
};

// The type the first bytes show (PNG, GIF, JPEG signatures), else ptDetect.
int SniffPictureType(std::span<const uint8_t> head);
// The type a file name's extension names (compared without case); ptNone when it names none.
int PictureTypeOfFile(const std::filesystem::path& file);
bool HasPictureExtension(const std::filesystem::path& file);

// A picture shape of the document from picture bytes, not yet registered with the document. A BMP
// file or a bare DIB (`bareDib`) becomes a PNG; PNG, JPEG, GIF, SVG and metafiles are kept as they
// are once their content shows them to be what they are. The natural size is the picture's pixel
// size at 96 per inch (15 twips a pixel), within the picture limits. Null with the reason in `error`.
std::unique_ptr<TShape> MakePictureShape(
    TDoc& doc, std::span<const uint8_t> bytes, bool bareDib, std::string* error = nullptr);

// A new registered picture shape from a file, or null (with the error box "Error opening picture"
// unless plNoMessage). Type ptDetect sniffs the file, then its extension; a type that does not
// load gives way to the others.
TShape* LoadPictureShape(TDoc& doc, const std::filesystem::path& file, int type, uint32_t flags);

// Gives a shape the next z-order of the document and registers it.
TShape* AddShapeOnTop(TDoc& doc, std::unique_ptr<TShape> shape);

} // namespace vel
