// Writing a picture to a file in one of the forms the user can choose: BMP, EMF, WMF, JPEG, PNG, GIF
// or SVG (only a picture that is an SVG drawing itself).
#pragma once

#include "containers/pictures/Raster.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vel {

// The forms. 0-3 are the classic choices; PNG is ours.
enum class TPictureFileKind : int { Bmp = 0, Emf = 1, Wmf = 2, Jpeg = 3, Png = 4, Gif = 5, Svg = 6 };

// What is known of the picture to write. Exactly one of raster, jpeg or metafile is given.
struct TPictureSource {
    const TRaster* raster = nullptr; // a decoded raster picture
    std::span<const uint8_t> jpeg; // a JPEG picture's own bytes (copied, never re-encoded)
    std::span<const uint8_t> metafile; // EMF or WMF bytes as stored
    bool metafileIsWmf = false;
    std::span<const uint8_t> svg; // an SVG drawing's own text; the only source an SVG file is written from
    // Draws the picture at its natural pixel size on white; needed for a metafile written as a raster
    // form and for a JPEG written as anything but JPEG.
    std::function<TRaster()> rasterize;
};

// An enhanced metafile / a placeable Windows metafile that shows the bitmap at its pixel size.
std::vector<uint8_t> EncodeBitmapAsEmf(const TRaster& bitmap);
std::vector<uint8_t> EncodeBitmapAsWmf(const TRaster& bitmap);

// Writes the picture. The file is replaced atomically: a failure leaves an existing file as it was.
// Answers false with a reason when the picture cannot be written; never reports a failed write as done.
bool SavePictureToFile(const TPictureSource& picture, const std::filesystem::path& file,
    TPictureFileKind kind, std::string& error);

} // namespace vel
