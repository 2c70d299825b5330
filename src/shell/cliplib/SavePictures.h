// Save Picture As: the selected pictures written as picture files. The first is saved through the
// dialog; the others follow it without one, numbered on from the name the user chose ("Img007.png"
// then "Img008.png"), never over an existing file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vel {

class TDoc;
namespace fs = std::filesystem;

// The picture types of the dialog, in its order (the stored type index is 1-based in this order, so
// types that came later go at the end). SVG is offered only when every picture saved is an SVG drawing.
enum TSavedPictureType : int { sptBmp = 0, sptEmf, sptWmf, sptJpeg, sptPng, sptGif, sptSvg, sptCount };
std::string_view SavedPictureExtension(int type);

// The dialog: the proposed file and type in, the chosen ones out; false on Cancel.
struct TSavePictureRequest {
    fs::path FileName;
    int Type = sptPng;
    bool AllowSvg = false;
};
using TSavePictureChooser = std::function<bool(TSavePictureRequest&)>;

// The name made from the pattern ("Img%s%s": a number text, then the extension) with the number
// written with at least `digits` digits.
fs::path PictureNameFromPattern(const std::string& pattern, int32_t number, int digits, std::string_view ext);

// Saves the document's selected pictures; the number of files written (0 when cancelled or when no
// picture is selected).
int SaveSelectedPictures(TDoc& doc, const TSavePictureChooser& choose);

// The running number of this run's saved pictures (0 at start-up).
int32_t& SavedPictureCounter();

} // namespace vel
