#include "containers/pictures/ColorReduction.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace vel {

namespace {

constexpr uint32_t Rgb(uint32_t argb)
{
    return argb & 0xFFFFFF;
}

// --- Octree quantiser ---

struct TOctreeNode {
    bool Leaf = false;
    uint32_t Count = 0;
    uint32_t Red = 0, Green = 0, Blue = 0;
    TOctreeNode* NextReducible = nullptr;
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

class TColorQuantizer {
public:
    explicit TColorQuantizer(int maxColors)
        : maxColors_(maxColors)
    {
    }

    void Add(uint32_t color)
    {
        const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
        TOctreeNode* node = &root_;
        for (int level = 0; level < 8 && !node->Leaf; ++level) {
            const int bit = 7 - level;
            const int index = int(((r >> bit) & 1) * 4 + ((g >> bit) & 1) * 2 + ((b >> bit) & 1));
            auto& child = node->Children[size_t(index)];
            if (!child) {
                child = std::make_unique<TOctreeNode>();
                if (level + 1 == 8) {
                    child->Leaf = true;
                    ++leaves_;
                } else {
                    child->NextReducible = reducible_[size_t(level + 1)];
                    reducible_[size_t(level + 1)] = child.get();
                }
            }
            node = child.get();
        }
        node->Count += 1;
        node->Red += r;
        node->Green += g;
        node->Blue += b;
        while (leaves_ > maxColors_)
            ReduceOne();
    }

    std::vector<TRgb> Palette() const
    {
        std::vector<TRgb> out;
        Collect(root_, out);
        return out;
    }

private:
    void ReduceOne()
    {
        int level = 7;
        while (level > 0 && !reducible_[size_t(level)])
            --level;
        TOctreeNode* node = reducible_[size_t(level)];
        if (!node) {
            node = &root_;
        } else {
            reducible_[size_t(level)] = node->NextReducible;
        }
        int children = 0;
        for (auto& child : node->Children) {
            if (!child)
                continue;
            node->Count += child->Count;
            node->Red += child->Red;
            node->Green += child->Green;
            node->Blue += child->Blue;
            child.reset();
            ++children;
        }
        node->Leaf = true;
        leaves_ += 1 - children;
    }

    static void Collect(const TOctreeNode& node, std::vector<TRgb>& out)
    {
        if (node.Leaf) {
            TRgb c;
            if (node.Count > 0) {
                c.r = uint8_t(node.Red / node.Count);
                c.g = uint8_t(node.Green / node.Count);
                c.b = uint8_t(node.Blue / node.Count);
            }
            out.push_back(c);
            return;
        }
        for (const auto& child : node.Children)
            if (child)
                Collect(*child, out);
    }

    int maxColors_;
    int leaves_ = 0;
    TOctreeNode root_;
    std::array<TOctreeNode*, 8> reducible_ {};
};

// --- Nearest palette entry, cached by the top five bits of each channel ---

class TColorLookup {
public:
    explicit TColorLookup(const std::vector<TRgb>& palette)
        : palette_(palette)
        , cache_(32 * 32 * 32, int16_t(-1))
    {
        for (size_t i = 0; i < palette_.size(); ++i) {
            int16_t& cell = cache_[Cell(palette_[i].r, palette_[i].g, palette_[i].b)];
            if (cell < 0)
                cell = int16_t(i);
        }
    }

    int Find(int r, int g, int b)
    {
        int16_t& cell = cache_[Cell(r, g, b)];
        if (cell >= 0)
            return cell;
        int best = 0;
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < palette_.size(); ++i) {
            const TRgb& p = palette_[i];
            const int distance = std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        cell = int16_t(best);
        return best;
    }
    const TRgb& Entry(int index) const { return palette_[size_t(index)]; }

private:
    static size_t Cell(int r, int g, int b) { return size_t((b >> 3) * 1024 + (g >> 3) * 32 + (r >> 3)); }

    std::vector<TRgb> palette_;
    std::vector<int16_t> cache_;
};

// --- Serpentine error diffusion with the Sierra weights (sum 32) ---

class TDitherer {
public:
    TDitherer(int32_t width, TColorLookup& lookup, bool dither)
        : width_(width)
        , lookup_(lookup)
        , dither_(dither)
    {
        for (auto& channel : errors_)
            for (auto& row : channel)
                row.assign(size_t(width + 4), 0);
    }

    int32_t Direction() const { return direction_; }

    int Next(uint32_t color, int32_t x)
    {
        const int channels[3] = { int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF) };
        if (!dither_)
            return lookup_.Find(channels[0], channels[1], channels[2]);
        int value[3];
        for (int c = 0; c < 3; ++c)
            value[c] = std::clamp(channels[c] + (errors_[c][0][size_t(x + 2)] + 16) / 32, 0, 255);
        const int index = lookup_.Find(value[0], value[1], value[2]);
        const TRgb& entry = lookup_.Entry(index);
        const int palette[3] = { entry.r, entry.g, entry.b };
        for (int c = 0; c < 3; ++c) {
            const int e = value[c] - palette[c];
            auto spread = [&](int row, int dx, int weight) {
                const int32_t at = x + dx * direction_ + 2;
                if (at >= 0 && at < width_ + 4)
                    errors_[c][size_t(row)][size_t(at)] += weight * e;
            };
            spread(0, 1, 5);
            spread(0, 2, 3);
            spread(1, -2, 2);
            spread(1, -1, 4);
            spread(1, 0, 5);
            spread(1, 1, 4);
            spread(1, 2, 2);
            spread(2, -1, 2);
            spread(2, 0, 3);
            spread(2, 1, 2);
        }
        return index;
    }

    void NextRow()
    {
        direction_ = -direction_;
        for (auto& channel : errors_) {
            std::swap(channel[0], channel[1]);
            std::swap(channel[1], channel[2]);
            std::fill(channel[2].begin(), channel[2].end(), 0);
        }
    }

private:
    int32_t width_;
    TColorLookup& lookup_;
    bool dither_;
    int32_t direction_ = 1;
    std::array<std::array<std::vector<int32_t>, 3>, 3> errors_;
};

} // namespace

std::vector<uint32_t> CollectBitmapColors(const TRaster& bitmap)
{
    std::vector<uint32_t> colors;
    std::unordered_set<uint32_t> seen;
    for (int32_t y = bitmap.Height() - 1; y >= 0; --y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t c = Rgb(bitmap.ColorAt(x, y));
            if (seen.insert(c).second) {
                colors.push_back(c);
                if (colors.size() > 256)
                    return colors;
            }
        }
    return colors;
}

TRaster QuantizeBitmap(const TRaster& source, int level, const std::function<void(int32_t)>& rowsDone)
{
    level = std::clamp(level, 0, 7);
    TRaster bitmap = source;
    bitmap.ConvertToRgb24();
    const int colors = 1 << (level + 1);
    std::vector<TRgb> palette;
    if (level == 0) {
        palette = { TRgb { 0, 0, 0 }, TRgb { 255, 255, 255 } };
    } else {
        TColorQuantizer quantizer(colors);
        for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
            const uint32_t* row = bitmap.Row32(y);
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                quantizer.Add(Rgb(row[x]));
        }
        palette = quantizer.Palette();
    }
    TColorLookup lookup(palette);
    TDitherer ditherer(bitmap.Width(), lookup, level >= 5);
    TRaster out;
    out.Allocate(bitmap.Width(), bitmap.Height(), TPixelFormat::Indexed8);
    out.Palette() = palette;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row32(y);
        uint8_t* target = out.Row(y);
        const bool forward = ditherer.Direction() > 0;
        for (int32_t i = 0; i < bitmap.Width(); ++i) {
            const int32_t x = forward ? i : bitmap.Width() - 1 - i;
            target[x] = uint8_t(ditherer.Next(Rgb(row[x]), x));
        }
        ditherer.NextRow();
        if (rowsDone)
            rowsDone(y + 1);
    }
    return out;
}

bool ConvertToPaletteBitmap(TRaster& bitmap, bool no4Bit)
{
    if (bitmap.Empty())
        return false;
    TRaster rgb = bitmap;
    rgb.ConvertToRgb24();
    std::vector<uint32_t> colors = CollectBitmapColors(rgb);
    if (colors.size() > 256)
        return false;
    if (no4Bit && colors.size() >= 3 && colors.size() <= 16)
        for (uint32_t filler = 0; colors.size() < 17; ++filler)
            if (std::find(colors.begin(), colors.end(), filler) == colors.end())
                colors.push_back(filler);
    const TPixelFormat format = colors.size() <= 2 ? TPixelFormat::Indexed1
        : colors.size() <= 16                      ? TPixelFormat::Indexed4
                                                   : TPixelFormat::Indexed8;
    TRaster out;
    out.Allocate(rgb.Width(), rgb.Height(), format);
    std::vector<TRgb> palette;
    for (const uint32_t c : colors)
        palette.push_back(TRgb { uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c) });
    out.Palette() = palette;
    std::unordered_map<uint32_t, uint8_t> indexOf;
    for (size_t i = 0; i < colors.size(); ++i)
        indexOf.emplace(colors[i], uint8_t(i));
    for (int32_t y = 0; y < rgb.Height(); ++y) {
        const uint32_t* row = rgb.Row32(y);
        uint8_t* target = out.Row(y);
        for (int32_t x = 0; x < rgb.Width(); ++x)
            target[x] = indexOf[Rgb(row[x])];
    }
    bitmap = std::move(out);
    return true;
}

} // namespace vel
