/*
 * Stores pictures as PDF image objects and returns their object numbers, with 0 meaning that
 * nothing was stored. Jpeg reads the frame header for size and components and passes the bytes
 * through untouched; Pixels converts a bitmap area to RGB plus an optional soft mask and
 * compresses both. Both look up an MD5 digest in the shared map before creating an object, so a
 * repeated picture gets the number of the first.
 */
#include "formats/export/pdf/PdfImages.h"

#include <algorithm>
#include <cstring>

namespace vel {

// Walks the marker segments from the start of the file to the first frame header. Any failure on
// the way returns the frame with its zeros, which Jpeg takes as a refusal.
TJpegFrame ReadJpegFrame(std::span<const uint8_t> jpeg)
{
    TJpegFrame frame;
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return frame;
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF)
            return frame;
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
        // length 16 ends at 20, where the next marker is expected. Anything below 2 is malformed.
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            return frame;
        // Start-of-frame markers C0-CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Eight bytes cover the length field and the six bytes read through p: sample
            // precision, height, width and component count.
            if (length < 8)
                return frame;
            const uint8_t* p = jpeg.data() + at + 4;
            if (p[0] != 8)
                return frame; // 12-bit samples are beyond what PDF readers decode
            frame.Height = p[1] << 8 | p[2];
            frame.Width = p[3] << 8 | p[4];
            frame.Components = p[5];
            return frame;
        }
        at += 2 + length;
    }
    return frame;
}

uint32_t TPdfImages::Jpeg(std::span<const uint8_t> jpeg)
{
    const TJpegFrame frame = ReadJpegFrame(jpeg);
    if (frame.Width <= 0 || frame.Height <= 0 || (frame.Components != 1 && frame.Components != 3))
        return 0;
    const TDigest16 key = MD5Digest(jpeg);
    if (const auto it = stored_.find(key); it != stored_.end())
        return it->second;
    // pofStored keeps Serialize from compressing the data or adding a filter of its own; the body
    // already names DCTDecode.
    TPDFObject& image = doc_.NewObject(false, pofStored);
    image.Body = "/Type/XObject/ColorSpace/";
    image.Body += frame.Components == 1 ? "DeviceGray" : "DeviceRGB";
    image.Body += "/Subtype/Image/Filter/DCTDecode/Width " + std::to_string(frame.Width) + "/Height "
        + std::to_string(frame.Height) + "/BitsPerComponent 8";
    image.StreamData().assign(jpeg.begin(), jpeg.end());
    stored_.emplace(key, image.Number);
    return image.Number;
}

uint32_t TPdfImages::Pixels(const TBitmap& bitmap, const TRect& source)
{
    // Sorting the edges first lets a mirrored rectangle work: left 10, right 2 becomes 2 to 10.
    // Only then is it cut to the bitmap.
    const TRect area = TRect { std::min(source.left, source.right), std::min(source.top, source.bottom),
        std::max(source.left, source.right), std::max(source.top, source.bottom) }
                           .Intersect({ 0, 0, bitmap.Width(), bitmap.Height() });
    if (area.IsEmpty())
        return 0;
    const size_t w = size_t(area.Width()), h = size_t(area.Height());
    std::vector<uint8_t> rgb(w * h * 3);
    std::vector<uint8_t> alpha;
    bool translucent = false;
    if (bitmap.HasAlpha())
        alpha.resize(w * h);
    bitmap.BeginDirectAccess();
    for (size_t y = 0; y < h; ++y) {
        const uint32_t* row = bitmap.Row(area.top + int32_t(y)) + area.left;
        for (size_t x = 0; x < w; ++x) {
            const uint32_t px = row[x];
            uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (bitmap.HasAlpha()) {
                const uint32_t a = px >> 24;
                alpha[y * w + x] = uint8_t(a);
                translucent = translucent || a != 255;
                // Pixels with alpha are premultiplied.
                if (a != 0 && a != 255) {
                    r = std::min(255u, (r * 255 + a / 2) / a);
                    g = std::min(255u, (g * 255 + a / 2) / a);
                    b = std::min(255u, (b * 255 + a / 2) / a);
                }
            }
            uint8_t* out = &rgb[(y * w + x) * 3];
            out[0] = uint8_t(r);
            out[1] = uint8_t(g);
            out[2] = uint8_t(b);
        }
    }
    bitmap.EndDirectAccess();
    // An alpha channel that is 255 throughout is dropped, so the picture needs no mask and shares
    // its digest with the same pixels from a bitmap without alpha.
    if (!translucent)
        alpha.clear();

    TMd5 md5;
    // The size is part of the digest because a 2 by 3 and a 3 by 2 picture can have identical
    // pixel bytes.
    const uint32_t size[2] = { uint32_t(w), uint32_t(h) };
    md5.Update({ reinterpret_cast<const uint8_t*>(size), sizeof size });
    md5.Update(rgb);
    md5.Update(alpha);
    const TDigest16 key = md5.Final();
    if (const auto it = stored_.find(key); it != stored_.end())
        return it->second;

    const std::string dimensions
        = "/Width " + std::to_string(w) + "/Height " + std::to_string(h) + "/BitsPerComponent 8";
    uint32_t mask = 0;
    if (!alpha.empty()) {
        // The mask is made first because the image's body has to refer to its number.
        TPDFObject& smask = doc_.NewObject(false, pofDeflated);
        smask.Body = "/Type/XObject/Subtype/Image/ColorSpace/DeviceGray" + dimensions;
        smask.Stream = FlateCompress(alpha);
        mask = smask.Number;
    }
    // Compressed now: an export of many pictures keeps only their compressed pixels in memory.
    TPDFObject& image = doc_.NewObject(false, pofDeflated);
    image.Body = "/Type/XObject/Subtype/Image/ColorSpace/DeviceRGB" + dimensions;
    if (mask)
        image.WriteRef("SMask", mask);
    image.Stream = FlateCompress(rgb);
    stored_.emplace(key, image.Number);
    return image.Number;
}

} // namespace vel
