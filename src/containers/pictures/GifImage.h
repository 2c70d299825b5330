// TGIFImage: the program's GIF codec, made of frames. Reads GIF87a and GIF89a; writes GIF87a.
// The document has no GIF picture kind: an inserted GIF hands its current frame over as a bitmap.
#pragma once

#include "containers/pictures/Raster.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace vel {

class TMemory;
class TGIFImage;
class TCanvas;
struct TRect;

// The global colour table, shared by an image and its copies.
struct TGIFData {
    int count = 0;
    std::array<TRgb, 256> colors {};
    int bitsPerPixel = 0;
};

// One frame's encoded data and colour table, shared by frames copied from each other.
struct TGIFItem {
    std::vector<uint8_t> data; // LZW minimum code size, data sub-blocks, 0 terminator
    int width = 0, height = 0;
    uint8_t packed = 0;
    int bitsPerPixel = 0;
    int count = 0;
    std::array<TRgb, 256> colors {};
};

// One extension block read before a frame. Kind 0 graphic control, 1 plain text, 2 application,
// 3 comment; `fixed` holds the fixed part of its data.
struct TGIFExtension {
    int kind = 0;
    std::vector<uint8_t> fixed;
};

class TGIFFrame {
public:
    explicit TGIFFrame(TGIFImage* owner);

    // Shares the other frame's item and takes its position and interlace flag (and, within the same
    // image, its local-table flag).
    void Assign(const TGIFFrame& other);
    // Takes a bitmap: the encoded data is dropped and made again when the image is saved.
    void Assign(const TRaster& bitmap);

    // The decoded bitmap, made on first use. Throws EPictureError when the frame's table size cannot
    // be drawn, or its size is beyond the picture limits or more than its data can fill (checked
    // before anything is allocated); damaged LZW data gives a partly decoded picture instead.
    const TRaster& Bitmap();

    std::shared_ptr<TGIFItem> item;
    std::vector<TGIFExtension> extensions;
    int left = 0, top = 0;
    bool interlaced = false;
    bool localTable = false;

private:
    friend class TGIFImage;
    TGIFImage* owner_;
    std::unique_ptr<TRaster> bitmap_;
};

class TGIFImage {
public:
    TGIFImage();

    // Reads from the bytes. A broken file loads the frames read before the damage (possibly none);
    // only a failure to decode frame 0 throws EPictureError (frame 0 is then removed).
    void LoadFromBytes(std::span<const uint8_t> bytes);
    void LoadFromStream(TMemory& stream);
    // Writes the image. Frames without encoded data are encoded from their bitmaps first.
    void SaveToStream(TMemory& stream);

    // Appends a frame made from the bitmap, makes it current, answers its index.
    int AddFrame(const TRaster& bitmap);
    void Assign(const TRaster& bitmap);

    bool Empty() const;
    // Stretches the current frame's picture into the rectangle; nothing for an empty image.
    void Draw(TCanvas& canvas, const TRect& rect);
    int32_t Width();
    int32_t Height();
    // The current frame's bitmap: an empty frame is added when there is none; an index out of range
    // counts as 0.
    const TRaster& CurrentBitmap();

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    TGIFFrame& Frame(int index) { return *frames_.at(index); }
    int CurrentFrame() const { return current_; }
    int32_t LogicalWidth() const { return logicalWidth_; }
    int32_t LogicalHeight() const { return logicalHeight_; }
    const TGIFData& Global() const { return *data_; }

private:
    friend class TGIFFrame;
    void Reset();
    void EncodeFrame(TGIFFrame& frame);

    std::shared_ptr<TGIFData> data_;
    std::vector<std::unique_ptr<TGIFFrame>> frames_;
    int current_ = -1;
    int32_t logicalWidth_ = 0, logicalHeight_ = 0;
};

bool HasGifSignature(std::span<const uint8_t> bytes);

} // namespace vel
