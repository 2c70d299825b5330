/*
 * Makes picture data for import tests and collects what an import left in the document.
 * PatternRaster feeds PatternPng, whose bytes HexText can turn into the digits of a hexadecimal
 * picture text; DataFileBytes and PicturesInText look at the loaded result.
 */
#include "PictureTestSupport.h"

#include "containers/pictures/PngImage.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "platform/Files.h"
#include "platform/Hex.h"
#include "platform/Memory.h"

namespace vel::test {

TRaster PatternRaster(int32_t width, int32_t height)
{
    TRaster raster;
    raster.Allocate(width, height, TPixelFormat::Rgb24);
    // Each value wraps at 256, so the pattern is the same on each run: x 40, y 10 gives 290, kept
    // as 34, then 130 and 170.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            raster.Row32(y)[x] = MakeArgb(255, uint8_t(x * 7 + y), uint8_t(y * 13), uint8_t((x ^ y) * 5));
    return raster;
}

std::vector<uint8_t> PatternPng(int32_t width, int32_t height)
{
    TPNGImage png(PatternRaster(width, height));
    TMemory stream;
    png.SaveToStream(stream);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

std::string HexText(const std::vector<uint8_t>& bytes, size_t lineLength, const char* lineBreak)
{
    std::string hex(bytes.size() * 2, '0');
    BytesToHex(bytes.data(), hex.data(), bytes.size());
    if (lineLength == 0)
        return hex;
    std::string out;
    // The last line may be shorter but also gets a break: three bytes at length 4 give lines of
    // four and two digits.
    for (size_t i = 0; i < hex.size(); i += lineLength) {
        out += hex.substr(i, lineLength);
        out += lineBreak;
    }
    return out;
}

std::vector<uint8_t> DataFileBytes(const TDocGraphic& graphic)
{
    std::string bytes;
    std::error_code ec;
    // A graphic without a file name, a failed read and an empty file all give an empty result.
    if (graphic.FileName.empty() || !ReadFileBytes(graphic.FileName, bytes, ec))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<TFoundPicture> PicturesInText(const TDoc& doc)
{
    std::vector<TFoundPicture> found;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        const TPar& par = *doc.ParAt(p);
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode)
                continue;
            if (item.Entry.Code == pcShape) {
                found.push_back({ ShapeOfHandle(item.Entry.Value), false, p });
            } else if (item.Entry.Code == pcMarkStart) {
                // An anchored shape is reached through its mark, whose DataValue holds the shape's
                // handle; other marks are passed over.
                const TField* mark = MarkOfHandle(item.Entry.Value);
                if (mark && mark->Kind == mkShapeAnchor)
                    found.push_back({ ShapeOfHandle(mark->DataValue), true, p });
            }
        }
    }
    return found;
}

} // namespace vel::test
