#include "containers/pictures/BmpWriter.h"

#include "containers/pictures/Quantize.h"

namespace vel {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> EncodePackedDib(const TRaster& bitmap)
{
    if (bitmap.Empty())
        throw EPictureError("BMP: empty bitmap");
    const int bits = bitmap.IsIndexed() ? bitmap.BitsPerPixel() : 24;
    const size_t rowBytes = ((size_t(bitmap.Width()) * bits + 31) / 32) * 4;
    const uint32_t colors = bitmap.IsIndexed() ? (1u << bits) : 0;
    std::vector<uint8_t> out;
    out.reserve(40 + colors * 4 + rowBytes * bitmap.Height());
    Put32(out, 40);
    Put32(out, uint32_t(bitmap.Width()));
    Put32(out, uint32_t(bitmap.Height()));
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, 0); // BI_RGB
    Put32(out, uint32_t(rowBytes * bitmap.Height()));
    Put32(out, 3780); // 96 pixels per inch
    Put32(out, 3780);
    Put32(out, colors);
    Put32(out, 0);
    for (uint32_t i = 0; i < colors; ++i) {
        const TRgb c = i < bitmap.Palette().size() ? bitmap.Palette()[i] : TRgb {};
        out.insert(out.end(), { c.b, c.g, c.r, 0 });
    }
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.IsIndexed()) {
                const size_t bit = size_t(x) * bits;
                const uint8_t v = bitmap.Row(y)[x] & uint8_t((1u << bits) - 1);
                row[bit >> 3] |= uint8_t(v << (8 - bits - (bit & 7)));
            } else {
                uint32_t c = bitmap.Row32(y)[x];
                const uint8_t a = ArgbA(c);
                row[size_t(x) * 3] = BlendOntoWhite(ArgbB(c), a);
                row[size_t(x) * 3 + 1] = BlendOntoWhite(ArgbG(c), a);
                row[size_t(x) * 3 + 2] = BlendOntoWhite(ArgbR(c), a);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> EncodeBmpFile(const TRaster& bitmap)
{
    std::vector<uint8_t> dib;
    const int colors = bitmap.CountColors(256);
    if (!bitmap.IsIndexed() && colors <= 256) {
        TRaster indexed = ReduceToPalette(bitmap, 256);
        // The smallest depth that holds the colours.
        TPixelFormat format = colors <= 2 ? TPixelFormat::Indexed1
            : colors <= 16                ? TPixelFormat::Indexed4
                                          : TPixelFormat::Indexed8;
        TRaster narrow;
        narrow.Allocate(indexed.Width(), indexed.Height(), format);
        narrow.Pixels() = indexed.Pixels();
        narrow.Palette() = indexed.Palette();
        dib = EncodePackedDib(narrow);
    } else {
        dib = EncodePackedDib(bitmap);
    }
    std::vector<uint8_t> out;
    const uint32_t colorCount = dib[32] | (dib[33] << 8) | (dib[34] << 16) | (uint32_t(dib[35]) << 24);
    out.insert(out.end(), { 'B', 'M' });
    Put32(out, uint32_t(14 + dib.size()));
    Put32(out, 0);
    Put32(out, 14 + 40 + colorCount * 4);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

} // namespace vel
