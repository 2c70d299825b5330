#include "containers/pictures/GifImage.h"

#include "containers/pictures/Quantize.h"
#include "platform/Memory.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// Reading past the end of the file stops the load; the frames read so far stay.
struct TGifEnd { };

class TCursor {
public:
    explicit TCursor(std::span<const uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    size_t Left() const { return bytes_.size() - pos_; }
    uint8_t Byte()
    {
        if (AtEnd())
            throw TGifEnd {};
        return bytes_[pos_++];
    }
    std::span<const uint8_t> Take(size_t count)
    {
        if (count > Left())
            throw TGifEnd {};
        auto out = bytes_.subspan(pos_, count);
        pos_ += count;
        return out;
    }
    // Seeks past sub-blocks until a size of 0 or the end.
    void SkipSubBlocks()
    {
        while (!AtEnd()) {
            const uint8_t size = Byte();
            if (size == 0)
                return;
            pos_ += std::min<size_t>(size, Left());
        }
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

uint16_t LE16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

int BitsForCount(int count)
{
    int bits = 1;
    while ((1 << bits) < count)
        ++bits;
    return bits;
}

// The LZW decoder of one frame: codes least significant bit first across the data sub-blocks.
class TLzwReader {
public:
    explicit TLzwReader(const std::vector<uint8_t>& data)
        : data_(data)
    {
    }

    // The next code of `size` bits; false at the end of the sub-blocks.
    bool Next(int size, int& code)
    {
        while (bitCount_ < size) {
            if (blockLeft_ == 0) {
                if (pos_ >= data_.size())
                    return false;
                blockLeft_ = data_[pos_++];
                if (blockLeft_ == 0) {
                    pos_ = data_.size();
                    return false;
                }
            }
            if (pos_ >= data_.size())
                return false;
            bits_ |= uint32_t(data_[pos_++]) << bitCount_;
            bitCount_ += 8;
            --blockLeft_;
        }
        code = int(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return true;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t pos_ = 1; // after the minimum code size byte
    int blockLeft_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// The most pixels LZW data of `bytes` bytes can stand for. Each code adds one table entry, one
// pixel longer than the longest before it, so the k-th code spells at most k pixels (4096 once the
// table is full); codes are at least minSize + 1 bits wide and widen as the table grows.
uint64_t MaxLzwPixels(size_t bytes, int minSize)
{
    minSize = std::clamp(minSize, 2, 9);
    uint64_t bits = uint64_t(bytes) * 8;
    int size = minSize + 1, next = (1 << minSize) + 2;
    uint64_t longest = 1, pixels = 0;
    while (next < 4096 && bits >= uint64_t(size)) {
        bits -= uint64_t(size);
        pixels += longest++;
        if (++next == (1 << size) && size < 12)
            ++size;
    }
    return pixels + bits / 12 * 4096;
}

void DecodeLzw(const TGIFItem& item, bool interlaced, TRaster& bitmap)
{
    const int width = bitmap.Width(), height = bitmap.Height();
    if (item.data.empty() || width == 0 || height == 0)
        return;
    int minSize = item.data[0];
    bool damaged = false;
    if (minSize < 2 || minSize > 9) {
        damaged = true;
        minSize = std::clamp(minSize, 2, 9);
    }
    const int clear = 1 << minSize, end = clear + 1;
    const uint8_t mask = uint8_t((1 << item.bitsPerPixel) - 1);

    // Rows in file order: straight down, or the four interlace passes.
    std::vector<int> rows;
    rows.reserve(height);
    if (interlaced) {
        static constexpr int kStart[4] = { 0, 4, 2, 1 }, kStep[4] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < height; y += kStep[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
    }
    size_t rowIndex = 0;
    int x = 0;
    auto put = [&](uint8_t pixel) {
        if (rowIndex >= rows.size())
            return;
        bitmap.Row(rows[rowIndex])[x] = pixel & mask;
        if (++x == width) {
            x = 0;
            ++rowIndex;
        }
    };
    auto full = [&] { return rowIndex >= rows.size(); };

    std::vector<uint16_t> prefix(4096, 0);
    std::vector<uint8_t> suffix(4096, 0), stack;
    stack.reserve(4097);
    int size = minSize + 1, next = clear + 2, prev = -1;
    bool growing = true;
    TLzwReader reader(item.data);
    int code;
    while (!full() && reader.Next(size, code)) {
        if (code == clear) {
            size = minSize + 1;
            next = clear + 2;
            growing = true;
            if (!reader.Next(size, code) || code == end)
                break;
            if (code == clear)
                continue;
            put(uint8_t(code));
            prev = code;
            continue;
        }
        if (code == end || damaged || prev < 0)
            break;
        // Spell the string of `code` (or, for a code not yet in the table, of `prev` followed by its
        // own first pixel) onto the stack, last pixel first.
        stack.clear();
        int walk = code < next ? code : prev;
        int steps = 0;
        while (walk > end) {
            if (++steps > 4096) {
                damaged = true;
                break;
            }
            stack.push_back(suffix[walk]);
            walk = prefix[walk];
        }
        if (damaged || walk >= clear)
            break;
        stack.push_back(uint8_t(walk));
        const uint8_t first = stack.back();
        if (code >= next)
            stack.insert(stack.begin(), first);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            put(*it);
        if (growing && next < 4096) {
            prefix[next] = uint16_t(prev);
            suffix[next] = first;
            ++next;
            if (next == (1 << size)) {
                if (size < 12)
                    ++size;
                else
                    growing = false;
            }
        }
        prev = code;
    }
}

// The LZW encoder: a greedy string table looked up through a hash of (prefix code, pixel).
class TLzwWriter {
public:
    explicit TLzwWriter(std::vector<uint8_t>& out, int minSize)
        : out_(out)
        , minSize_(minSize)
    {
        out_.push_back(uint8_t(minSize));
        clear_ = 1 << minSize;
        Restart();
        Emit(clear_);
    }

    void Add(uint8_t pixel)
    {
        if (prefix_ < 0) {
            prefix_ = pixel;
            return;
        }
        const uint32_t key = (uint32_t(prefix_) << 8) | pixel;
        size_t slot = Hash(key);
        while (keys_[slot] != kEmpty) {
            if (keys_[slot] == key) {
                prefix_ = codes_[slot];
                return;
            }
            slot = (slot + 1) % kSlots;
        }
        Emit(prefix_);
        const int code = next_++;
        keys_[slot] = key;
        codes_[slot] = uint16_t(code);
        if (code == (1 << size_) && size_ < 12)
            ++size_;
        if (code == 4094) {
            // The table is full: this pixel goes out on its own, then the table starts again.
            Emit(pixel);
            Emit(clear_);
            Restart();
            prefix_ = -1;
            return;
        }
        prefix_ = pixel;
    }

    void Finish()
    {
        if (prefix_ >= 0)
            Emit(prefix_);
        Emit(clear_ + 1);
        if (bitCount_ > 0)
            block_.push_back(uint8_t(bits_));
        FlushBlock();
        out_.push_back(0);
    }

private:
    static constexpr size_t kSlots = 17777;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    static size_t Hash(uint32_t key) { return (key * 2654435761u) % kSlots; }

    void Restart()
    {
        keys_.assign(kSlots, kEmpty);
        codes_.assign(kSlots, 0);
        size_ = minSize_ + 1;
        next_ = clear_ + 2;
    }

    void Emit(int code)
    {
        bits_ |= uint32_t(code) << bitCount_;
        bitCount_ += size_;
        while (bitCount_ >= 8) {
            block_.push_back(uint8_t(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
            if (block_.size() == 255)
                FlushBlock();
        }
    }

    void FlushBlock()
    {
        if (block_.empty())
            return;
        out_.push_back(uint8_t(block_.size()));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_.clear();
    }

    std::vector<uint8_t>& out_;
    std::vector<uint8_t> block_;
    std::vector<uint32_t> keys_;
    std::vector<uint16_t> codes_;
    int minSize_, clear_ = 0, size_ = 0, next_ = 0, prefix_ = -1;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
};

} // namespace

bool HasGifSignature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0;
}

TGIFFrame::TGIFFrame(TGIFImage* owner)
    : item(std::make_shared<TGIFItem>())
    , owner_(owner)
{
}

void TGIFFrame::Assign(const TGIFFrame& other)
{
    item = other.item;
    left = other.left;
    top = other.top;
    interlaced = other.interlaced;
    if (other.owner_ == owner_)
        localTable = other.localTable;
    bitmap_.reset();
}

void TGIFFrame::Assign(const TRaster& bitmap)
{
    item = std::make_shared<TGIFItem>();
    item->width = bitmap.Width();
    item->height = bitmap.Height();
    bitmap_ = std::make_unique<TRaster>(bitmap);
}

const TRaster& TGIFFrame::Bitmap()
{
    if (bitmap_)
        return *bitmap_;
    auto bitmap = std::make_unique<TRaster>();
    const int bits = item->bitsPerPixel;
    TPixelFormat format;
    if (bits == 1)
        format = TPixelFormat::Indexed1;
    else if (bits >= 2 && bits <= 4)
        format = TPixelFormat::Indexed4;
    else if (bits >= 5 && bits <= 8)
        format = TPixelFormat::Indexed8;
    else
        throw EPictureError("GIF: unusable colour table size");
    if (item->width > 0 && item->height > 0) {
        // A frame larger than its data can fill is damaged; the check comes before the allocation,
        // so a few bytes claiming a huge frame cost nothing.
        const int minSize = item->data.empty() ? 2 : item->data[0];
        if (uint64_t(item->width) * uint64_t(item->height) > MaxLzwPixels(item->data.size(), minSize))
            throw EPictureError("GIF: the frame's data is too short for its size");
        bitmap->Allocate(item->width, item->height, format);
        // Entries beyond the frame's table are grey.
        const int entries = 1 << static_cast<int>(format);
        for (int i = 0; i < entries; ++i)
            bitmap->Palette().push_back(i < item->count ? item->colors[i] : TRgb { 0x80, 0x80, 0x80 });
        DecodeLzw(*item, interlaced, *bitmap);
    }
    bitmap_ = std::move(bitmap);
    return *bitmap_;
}

TGIFImage::TGIFImage()
    : data_(std::make_shared<TGIFData>())
{
}

void TGIFImage::Reset()
{
    data_ = std::make_shared<TGIFData>();
    frames_.clear();
    current_ = -1;
    logicalWidth_ = logicalHeight_ = 0;
}

void TGIFImage::LoadFromStream(TMemory& stream)
{
    const auto bytes = stream.Bytes().subspan(stream.Position());
    stream.Seek(stream.Size());
    LoadFromBytes(bytes);
}

void TGIFImage::LoadFromBytes(std::span<const uint8_t> bytes)
{
    Reset();
    TCursor in(bytes);
    try {
        if (in.AtEnd())
            return;
        if (std::memcmp(in.Take(6).data(), "GIF", 3) != 0)
            return;
        const auto screen = in.Take(7);
        logicalWidth_ = LE16(screen, 0);
        logicalHeight_ = LE16(screen, 2);
        const int globalBits = (screen[4] & 7) + 1;
        if (screen[4] & 0x80) {
            data_->bitsPerPixel = globalBits;
            data_->count = 1 << globalBits;
            const auto table = in.Take(size_t(data_->count) * 3);
            for (int i = 0; i < data_->count; ++i)
                data_->colors[i] = { table[i * 3], table[i * 3 + 1], table[i * 3 + 2] };
        }
        uint8_t b = in.Byte();
        std::vector<TGIFExtension> extensions;
        while (b != 0 && b != ';') {
            while (b == '!') {
                const uint8_t label = in.Byte();
                TGIFExtension ext;
                if (label == 0xF9) {
                    ext.kind = 0;
                    const auto fixed = in.Take(6);
                    ext.fixed.assign(fixed.begin(), fixed.end());
                } else if (label == 0x01) {
                    ext.kind = 1;
                    const auto fixed = in.Take(13);
                    ext.fixed.assign(fixed.begin(), fixed.end());
                    in.SkipSubBlocks();
                } else if (label == 0xFF) {
                    ext.kind = 2;
                    const auto fixed = in.Take(12);
                    ext.fixed.assign(fixed.begin(), fixed.end());
                    in.SkipSubBlocks();
                } else if (label == 0xFE) {
                    ext.kind = 3;
                    in.SkipSubBlocks();
                } else {
                    throw TGifEnd {};
                }
                extensions.push_back(std::move(ext));
                b = in.Byte();
            }
            if (b != ',') {
                // Stray bytes between blocks: skip them, so the scan always moves on.
                extensions.clear();
                b = in.Byte();
                continue;
            }
            auto frame = std::make_unique<TGIFFrame>(this);
            TGIFFrame& f = *frame;
            frames_.push_back(std::move(frame));
            f.item->bitsPerPixel = data_->count ? data_->bitsPerPixel : 0;
            f.extensions = std::move(extensions);
            extensions.clear();
            const auto desc = in.Take(9);
            const uint8_t packed = desc[8];
            f.interlaced = (packed & 0x40) != 0;
            TGIFItem& item = *f.item;
            if (packed & 0x80) {
                f.localTable = true;
                item.bitsPerPixel = (packed & 7) + 1;
                item.count = 1 << item.bitsPerPixel;
                const auto table = in.Take(size_t(item.count) * 3);
                for (int i = 0; i < item.count; ++i)
                    item.colors[i] = { table[i * 3], table[i * 3 + 1], table[i * 3 + 2] };
            } else {
                item.count = data_->count;
                item.colors = data_->colors;
            }
            // The minimum code size and the sub-blocks up to the terminator; a block cut off by the
            // end of the file ends the load and leaves the frame without position or size.
            item.data.push_back(in.Byte());
            for (;;) {
                const uint8_t size = in.Byte();
                if (size > in.Left()) {
                    item.data.push_back(size);
                    throw TGifEnd {};
                }
                item.data.push_back(size);
                if (size == 0)
                    break;
                const auto block = in.Take(size);
                item.data.insert(item.data.end(), block.begin(), block.end());
            }
            f.left = LE16(desc, 0);
            f.top = LE16(desc, 2);
            item.width = LE16(desc, 4);
            item.height = LE16(desc, 6);
            item.packed = packed;
            if (item.width == 0)
                item.width = logicalWidth_;
            if (item.height == 0)
                item.height = logicalHeight_;
            // Transparency: pictures have no transparent pixels, so the transparent entry shows white.
            for (const TGIFExtension& ext : f.extensions) {
                if (ext.kind == 0 && ext.fixed.size() >= 6 && (ext.fixed[1] & 1)
                    && ext.fixed[4] < item.count) {
                    item.colors[ext.fixed[4]] = { 255, 255, 255 };
                    break;
                }
            }
            do
                b = in.Byte();
            while (b == 0);
            if (b != '!' && b != ',' && b != ';')
                break;
        }
    } catch (const TGifEnd&) {
    }
    if (frames_.empty())
        return;
    current_ = 0;
    try {
        frames_[0]->Bitmap();
    } catch (...) {
        frames_.erase(frames_.begin());
        current_ = frames_.empty() ? -1 : 0;
        throw;
    }
}

int TGIFImage::AddFrame(const TRaster& bitmap)
{
    auto frame = std::make_unique<TGIFFrame>(this);
    frame->Assign(bitmap);
    frames_.push_back(std::move(frame));
    current_ = static_cast<int>(frames_.size()) - 1;
    return current_;
}

void TGIFImage::Assign(const TRaster& bitmap)
{
    Reset();
    if (!bitmap.Empty())
        AddFrame(bitmap);
}

bool TGIFImage::Empty() const
{
    if (frames_.empty())
        return true;
    const int index = current_ >= 0 && current_ < FrameCount() ? current_ : 0;
    const TGIFFrame& f = *frames_[index];
    return !f.bitmap_ && f.item->data.empty();
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (Empty())
        return;
    try {
        const TRaster& raster = CurrentBitmap();
        if (raster.Empty())
            return;
        const auto surface = ToSurfaceBitmap(raster);
        canvas.DrawBitmap(*surface, { 0, 0, raster.Width(), raster.Height() }, rect);
    } catch (const EPictureError&) {
    }
}

const TRaster& TGIFImage::CurrentBitmap()
{
    if (frames_.empty()) {
        frames_.push_back(std::make_unique<TGIFFrame>(this));
        frames_.back()->bitmap_ = std::make_unique<TRaster>();
        current_ = 0;
    }
    const int index = current_ >= 0 && current_ < FrameCount() ? current_ : 0;
    return frames_[index]->Bitmap();
}

int32_t TGIFImage::Width()
{
    if (frames_.empty() || current_ < 0)
        return 0;
    try {
        return CurrentBitmap().Width();
    } catch (const EPictureError&) {
        return 0;
    }
}

int32_t TGIFImage::Height()
{
    if (frames_.empty() || current_ < 0)
        return 0;
    try {
        return CurrentBitmap().Height();
    } catch (const EPictureError&) {
        return 0;
    }
}

void TGIFImage::EncodeFrame(TGIFFrame& frame)
{
    TRaster indexed = *frame.bitmap_;
    if (!indexed.IsIndexed())
        indexed = ReduceToPalette(indexed, 256);
    // The table must cover every index the pixels use, not only the number of distinct colours.
    int highest = 0;
    for (uint8_t v : indexed.Pixels())
        highest = std::max<int>(highest, v);
    const int needed = std::max(indexed.CountColors(256), highest + 1);
    int tableSize = 256;
    for (int size : { 2, 4, 8, 16, 32, 64, 128, 256 }) {
        if (size >= needed) {
            tableSize = size;
            break;
        }
    }
    TGIFItem& item = *(frame.item = std::make_shared<TGIFItem>());
    item.width = indexed.Width();
    item.height = indexed.Height();
    item.count = tableSize;
    item.bitsPerPixel = BitsForCount(tableSize);
    for (int i = 0; i < tableSize; ++i)
        item.colors[i] = i < int(indexed.Palette().size()) ? indexed.Palette()[i] : TRgb {};
    if (data_->count == 0) {
        data_->count = item.count;
        data_->colors = item.colors;
        data_->bitsPerPixel = item.bitsPerPixel;
        frame.localTable = false;
    } else {
        frame.localTable = true;
    }
    frame.interlaced = false;
    TLzwWriter writer(item.data, std::max(2, indexed.BitsPerPixel()));
    for (int32_t y = 0; y < indexed.Height(); ++y)
        for (int32_t x = 0; x < indexed.Width(); ++x)
            writer.Add(indexed.Row(y)[x]);
    writer.Finish();
    logicalWidth_ = std::max(logicalWidth_, frame.left + item.width);
    logicalHeight_ = std::max(logicalHeight_, frame.top + item.height);
}

void TGIFImage::SaveToStream(TMemory& stream)
{
    for (auto& frame : frames_)
        if (frame->item->data.empty() && frame->bitmap_ && !frame->bitmap_->Empty())
            EncodeFrame(*frame);
    int32_t width = 0, height = 0;
    for (auto& frame : frames_) {
        width = std::max(width, frame->left + frame->item->width);
        height = std::max(height, frame->top + frame->item->height);
    }
    logicalWidth_ = width;
    logicalHeight_ = height;

    std::vector<uint8_t> out;
    auto put16 = [&](int v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto putTable = [&](const std::array<TRgb, 256>& colors, int count) {
        for (int i = 0; i < count; ++i)
            out.insert(out.end(), { colors[i].r, colors[i].g, colors[i].b });
    };
    out.insert(out.end(), { 'G', 'I', 'F', '8', '7', 'a' });
    put16(width);
    put16(height);
    if (data_->count > 0) {
        const int bits = BitsForCount(data_->count);
        out.push_back(uint8_t(0x80 | ((bits - 1) << 4) | (data_->bitsPerPixel - 1)));
    } else {
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
    if (data_->count > 0)
        putTable(data_->colors, 1 << BitsForCount(data_->count));
    for (auto& frame : frames_) {
        const TGIFItem& item = *frame->item;
        if (item.data.empty())
            continue;
        out.push_back(',');
        put16(frame->left);
        put16(frame->top);
        put16(item.width);
        put16(item.height);
        uint8_t packed = frame->interlaced ? 0x40 : 0;
        if (frame->localTable)
            packed |= uint8_t(0x80 | (BitsForCount(item.count) - 1));
        out.push_back(packed);
        if (frame->localTable)
            putTable(item.colors, 1 << BitsForCount(item.count));
        out.insert(out.end(), item.data.begin(), item.data.end());
    }
    out.push_back(';');
    stream.Write(out.data(), out.size());
}

} // namespace vel
