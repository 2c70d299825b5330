// TDocGraphic: the picture of a shape. Its data never stays in the document's memory: it lives in a
// data file (normally a private temporary file), is decoded when it must be drawn and released again
// when picture memory runs high.
#pragma once

#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PngImage.h"
#include "containers/pictures/SavePicture.h"
#include "containers/pictures/SvgImage.h"
#include "document/model/CharFormat.h"
#include "platform/Memory.h"
#include "platform/graphics/Canvas.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vel {

class TShape;

// Kinds of pictures.
enum TPictureKind : uint8_t { pkMetafile = 0, pkPng = 1, pkJpeg = 2, pkSvg = 3, pkNone = 255 };

// The running total of decoded picture bytes over all documents, and its limit (256 MB).
inline constexpr int64_t kPictureMemoryLimit = 0x10000000;
int64_t PictureMemoryTotal();
bool IsPictureMemoryHigh();

// A paint request: where and how to draw.
struct TPicturePaint {
    TCanvas* canvas = nullptr;
    TRect rect; // logical coordinates of the canvas
    uint32_t flags = 0; // bit 0 selected, bit 1 pale
    TColor color = TColor(kAutoColor);
};

class TDocGraphic {
public:
    explicit TDocGraphic(TShape* shape);
    ~TDocGraphic();
    TDocGraphic(const TDocGraphic&) = delete;
    TDocGraphic& operator=(const TDocGraphic&) = delete;

    // Gives the picture its data. With `inPlace` the given file itself is used and is never deleted
    // or overwritten by the program; otherwise a new private temporary file receives a copy of the file
    // or the bytes. Answers false (with the reason) when the data file cannot be made or opened.
    bool SetDataFile(const std::filesystem::path* file, std::span<const uint8_t> bytes, bool inPlace,
        std::string* error = nullptr);
    void SetPictureKind(TPictureKind kind) { PictureKind = kind; }

    // Loads (decodes) or unloads the picture. Loading a picture that cannot be decoded leaves it
    // unloaded and keeps the reason in LoadError(); nothing is raised.
    void SetUnloaded(bool unloaded);
    bool IsUnloaded() const { return Unloaded != 0; }
    const std::string& LoadError() const { return loadError_; }

    // The decoded raster (PNG, the JPEG's pixels, the SVG's own-size rendering); nullptr for
    // metafiles and pictures that cannot be decoded.
    const TRaster* GetRasterGraphic();
    // A 24-bit copy of the picture: the raster, or a metafile drawn on white at the natural pixel size.
    // With maxSide, no side is longer than that: a metafile is drawn smaller, a raster averaged down.
    TRaster CreateBitmap(int32_t maxSide = 0);
    // The PNG encoding of the metafile drawn at its natural size, made once.
    const TMemory* EnsurePngData();
    // Distinct colours (counting stops above 256), counted once.
    int GetColorCount();
    // The outline of the picture's content, traced from outside, as vertices 0..21600 across the
    // picture; the default square for pictures without content or without data.
    std::vector<std::pair<int32_t, int32_t>> ComputeWrapPolygon();

    // Writes the picture to a file in one of the picture forms: a JPEG's own bytes and a metafile of
    // the asked kind are copied, everything else is encoded (metafiles drawn at their natural size).
    // False with the reason when the picture cannot be read or the file cannot be written.
    bool SaveToFile(const std::filesystem::path& file, TPictureFileKind kind, std::string& error);

    // Draws the picture into the rectangle, or the broken-picture placeholder when it cannot be
    // decoded or drawn (the reason is kept in LoadError()).
    void Paint(const TPicturePaint& request);

    // The natural size in pixels at 96 per inch (0 x 0 when there is no picture).
    void GetNaturalPixelSize(int32_t& width, int32_t& height);

    // The picture's fields, in the order callers rely on where it matters.
    int32_t ColorCount = 0;
    TShape* Shape = nullptr;
    std::filesystem::path FileName;
    int32_t DecodedSize = 0;
    int32_t PaintCount = 0;
    int32_t MapMode = 8;
    int32_t SourceWidth = 0, SourceHeight = 0;
    uint8_t WasWmf = 0;
    uint8_t Unloaded = 1;
    uint8_t PictureKind = pkNone;

    // True when the data file is the program's own (and is removed with the picture).
    bool OwnsDataFile() const { return ownsFile_; }

private:
    bool ReadData(std::vector<uint8_t>& out);
    void DropDecoded();
    void DrawPlaceholder(TCanvas& canvas, const TRect& rect, bool selected);
    // Draws the decoded picture; false (with the reason in loadError_) when it cannot be drawn whole.
    bool PaintDecoded(const TPicturePaint& request);
    bool PaintPale(const TPicturePaint& request);

    int fd_ = -1;
    bool ownsFile_ = false;
    std::string loadError_;
    std::vector<uint8_t> metafile_;
    std::unique_ptr<TPNGImage> png_;
    std::unique_ptr<TJPEGImage> jpeg_;
    std::unique_ptr<TSVGImage> svg_;
    std::unique_ptr<TMemory> pngData_;
    std::unique_ptr<TBitmap> cache_;
    TRect cacheRect_;
};

class TDoc;
// The document's picture-saving service: `picture` written as `kind` (see TDocGraphic::SaveToFile).
bool SavePictureToFile(TDoc* doc, TDocGraphic& picture, const std::filesystem::path& file,
    TPictureFileKind kind, std::string& error);

} // namespace vel
