#include "containers/pictures/JpegImage.h"

#include "platform/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace vel {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. We throw EPictureError from
// it (the library's frames carry unwind tables on this platform) and every libjpeg object is destroyed
// by its owner's destructor, so nothing leaks on the way out.
struct TJpegError {
    jpeg_error_mgr base;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* err = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    throw EPictureError(std::string("JPEG: ") + err->message);
}

void SilentOutput(j_common_ptr) { }

// A progressive file may hold thousands of tiny scans that each cost a pass over the whole image;
// real pictures have a dozen or so.
constexpr int kMaxScans = 1000;

void CheckProgress(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        throw EPictureError("JPEG: too many scans");
}

class TDecompressor {
public:
    explicit TDecompressor(std::span<const uint8_t> bytes)
    {
        info_.err = jpeg_std_error(&err_.base);
        err_.base.error_exit = ErrorExit;
        err_.base.output_message = SilentOutput;
        jpeg_create_decompress(&info_);
        progress_.progress_monitor = CheckProgress;
        info_.progress = &progress_;
        try {
            // Empty input makes libjpeg raise already here; the destructor would not run then.
            jpeg_mem_src(&info_, bytes.data(), static_cast<unsigned long>(bytes.size()));
        } catch (...) {
            jpeg_destroy_decompress(&info_);
            throw;
        }
    }
    ~TDecompressor() { jpeg_destroy_decompress(&info_); }
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;
    jpeg_decompress_struct* operator->() { return &info_; }
    jpeg_decompress_struct* Get() { return &info_; }

private:
    TJpegError err_ {};
    jpeg_progress_mgr progress_ {};
    jpeg_decompress_struct info_ {};
};

// One bit per 64-pixel block: the most pixels one byte of scan data can stand for.
constexpr uint64_t kMaxJpegPixelsPerByte = 64 * 8;

void ReadHeader(TDecompressor& d, std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        throw EPictureError("JPEG: too short");
    jpeg_read_header(d.Get(), TRUE);
    if (!IsPictureSizeAllowed(d->image_width, d->image_height, TPixelFormat::Rgb24))
        throw EPictureError("JPEG: size out of bounds");
    // Every 8 x 8 block of the first component costs at least one bit of scan data, so data this
    // short cannot describe a picture this large: the header is damaged.
    if (uint64_t(d->image_width) * d->image_height > (uint64_t(bytes.size()) + 1024) * kMaxJpegPixelsPerByte)
        throw EPictureError("JPEG: data too short for the picture's size");
}

} // namespace

bool HasJpegSignature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

TRaster DecodeJpeg(std::span<const uint8_t> bytes)
{
    TDecompressor d(bytes);
    ReadHeader(d, bytes);
    // CMYK and YCCK pictures come out as CMYK; everything else is asked for as RGB.
    const bool cmyk = d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK;
    d->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(d.Get());
    TRaster bitmap;
    bitmap.Allocate(
        static_cast<int32_t>(d->output_width), static_cast<int32_t>(d->output_height), TPixelFormat::Rgb24);
    const int comps = d->output_components;
    std::vector<JSAMPLE> row(size_t(d->output_width) * comps);
    while (d->output_scanline < d->output_height) {
        const int32_t y = static_cast<int32_t>(d->output_scanline);
        JSAMPROW rows[1] = { row.data() };
        if (jpeg_read_scanlines(d.Get(), rows, 1) != 1)
            break;
        uint32_t* dst = bitmap.Row32(y);
        for (uint32_t x = 0; x < d->output_width; ++x) {
            const JSAMPLE* p = row.data() + size_t(x) * comps;
            if (cmyk) {
                // Adobe writes inverted CMYK; the product with K gives the visible colour.
                const int k = p[3];
                dst[x] = MakeArgb(
                    255, uint8_t(p[0] * k / 255), uint8_t(p[1] * k / 255), uint8_t(p[2] * k / 255));
            } else {
                dst[x] = MakeArgb(255, p[0], p[1], p[2]);
            }
        }
    }
    // A file that ends early keeps what was decoded; finishing would only complain again.
    jpeg_abort_decompress(d.Get());
    return bitmap;
}

std::vector<uint8_t> EncodeJpeg(const TRaster& source, int quality, bool grayscale)
{
    if (source.Empty())
        throw EPictureError("JPEG: empty bitmap");
    TJpegError err {};
    jpeg_compress_struct info {};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = ErrorExit;
    err.base.output_message = SilentOutput;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    struct TCleanup {
        jpeg_compress_struct* info;
        unsigned char** buffer;
        ~TCleanup()
        {
            jpeg_destroy_compress(info);
            std::free(*buffer);
        }
    } cleanup { &info, &buffer };

    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(source.Width());
    info.image_height = static_cast<JDIMENSION>(source.Height());
    info.input_components = grayscale ? 1 : 3;
    info.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(source.Width()) * info.input_components);
    while (info.next_scanline < info.image_height) {
        const int32_t y = static_cast<int32_t>(info.next_scanline);
        for (int32_t x = 0; x < source.Width(); ++x) {
            uint32_t c = source.ColorAt(x, y);
            const uint8_t a = ArgbA(c);
            uint8_t r = BlendOntoWhite(ArgbR(c), a), g = BlendOntoWhite(ArgbG(c), a),
                    b = BlendOntoWhite(ArgbB(c), a);
            if (grayscale) {
                row[x] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
            } else {
                row[size_t(x) * 3] = r;
                row[size_t(x) * 3 + 1] = g;
                row[size_t(x) * 3 + 2] = b;
            }
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return std::vector<uint8_t>(buffer, buffer + size);
}

void TJPEGImage::LoadFromBytes(std::span<const uint8_t> bytes)
{
    data_.clear();
    bitmap_.Clear();
    width_ = height_ = components_ = 0;
    TDecompressor d(bytes);
    ReadHeader(d, bytes);
    width_ = static_cast<int32_t>(d->image_width);
    height_ = static_cast<int32_t>(d->image_height);
    components_ = d->num_components;
    data_.assign(bytes.begin(), bytes.end());
}

void TJPEGImage::LoadFromStream(TMemory& stream)
{
    const auto bytes = stream.Bytes().subspan(stream.Position());
    stream.Seek(stream.Size());
    LoadFromBytes(bytes);
}

void TJPEGImage::SaveToStream(TMemory& stream) const
{
    stream.Write(data_.data(), data_.size());
}

const TRaster& TJPEGImage::Bitmap()
{
    if (bitmap_.Empty() && !data_.empty())
        bitmap_ = DecodeJpeg(data_);
    return bitmap_;
}

} // namespace vel
