/*
 * Keeps a picture's data in a file and decodes it only when it is needed for drawing, measuring,
 * counting colours or saving. SetDataFile sets the file, SetUnloaded moves the object between file
 * only and decoded, and the other methods call SetUnloaded(false) before they touch decoded data.
 * A loaded picture is held as PNG, JPEG, SVG or metafile bytes, and its estimated size goes into
 * one total shared by all graphics. While that total is over the limit, Paint and GetColorCount
 * unload the picture again after use, so pointers to decoded data must not be kept across those
 * calls.
 */
#include "document/pictures/DocGraphic.h"

#include "containers/pictures/GifImage.h"
#include "containers/pictures/PictureFormat.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/pictures/Shape.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/metafile/Metafile.h"
#include "services/EngineServices.h"
#include "services/files/TempFiles.h"
#include "services/folders/FolderTree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

// Sum of DecodedSize over the loaded graphics. Only SetUnloaded changes it, adding on load and
// subtracting on unload, so dropping decoded data any other way must keep the two in step.
std::atomic<int64_t> gPictureMemory { 0 };

// Picture files larger than this are not read at all: no document holds such pictures, and reading
// one would only exhaust memory.
constexpr int64_t kMaxPictureFileBytes = 512ll * 1024 * 1024;

// Colours of a metafile are counted on a drawing no larger than this: its colours do not grow with
// its frame, which may be 4,000 pixels square.
constexpr int32_t kMetafileCountSide = 1024;

// Scales a size down, keeping its proportions, so that neither side exceeds maxSide (0: no limit).
void FitWithin(int32_t& w, int32_t& h, int32_t maxSide)
{
    if (maxSide <= 0 || (w <= maxSide && h <= maxSide))
        return;
    // The longer side sets the scale. 4000 x 10 with maxSide 1024 gives 0.256, so 1024 x 3 (2.56
    // rounded); the clamp keeps a very thin picture from rounding to 0 pixels.
    const double scale = double(maxSide) / std::max(w, h);
    w = std::clamp(int32_t(std::lround(w * scale)), 1, maxSide);
    h = std::clamp(int32_t(std::lround(h * scale)), 1, maxSide);
}

// A raster averaged down to a smaller size, blended onto white as ConvertToRgb24 does.
TRaster ShrinkOntoWhite(const TRaster& source, int32_t w, int32_t h)
{
    const int32_t sw = source.Width(), sh = source.Height();
    TRaster out;
    out.Allocate(w, h, TPixelFormat::Rgb24);
    std::vector<uint64_t> sums(size_t(w) * 3);
    std::vector<uint32_t> counts(static_cast<size_t>(w));
    int32_t sy = 0;
    for (int32_t y = 0; y < h; ++y) {
        // Source rows are shared out by integer bounds. With 10 rows going into 3, the target rows
        // take source rows 0-2, 3-5 and 6-9. The 64-bit product cannot overflow, and sy carries on
        // from row to row so none is read twice.
        const int32_t syEnd = std::max(sy + 1, int32_t(int64_t(y + 1) * sh / h));
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (; sy < syEnd && sy < sh; ++sy)
            for (int32_t sx = 0; sx < sw; ++sx) {
                const uint32_t c = source.ColorAt(sx, sy);
                // Only Argb32 has a meaningful alpha; other formats count as opaque.
                const uint8_t a = source.Format() == TPixelFormat::Argb32 ? ArgbA(c) : 255;
                const size_t x = size_t(int64_t(sx) * w / sw);
                sums[3 * x] += BlendOntoWhite(ArgbR(c), a);
                sums[3 * x + 1] += BlendOntoWhite(ArgbG(c), a);
                sums[3 * x + 2] += BlendOntoWhite(ArgbB(c), a);
                ++counts[x];
            }
        uint32_t* row = out.Row32(y);
        for (int32_t x = 0; x < w; ++x) {
            // At least 1, so a column that received no pixel does not divide by zero.
            const uint32_t n = std::max<uint32_t>(1, counts[size_t(x)]);
            row[x] = MakeArgb(255, uint8_t(sums[3 * size_t(x)] / n), uint8_t(sums[3 * size_t(x) + 1] / n),
                uint8_t(sums[3 * size_t(x) + 2] / n));
        }
    }
    return out;
}

} // namespace

int64_t PictureMemoryTotal()
{
    return gPictureMemory.load();
}
bool IsPictureMemoryHigh()
{
    return gPictureMemory.load() > kPictureMemoryLimit;
}

// The shape is a plain pointer that may be null; the methods test it before use, and the graphic
// does not delete it.
TDocGraphic::TDocGraphic(TShape* shape)
    : Shape(shape)
{
}

TDocGraphic::~TDocGraphic()
{
    // Unloading first takes this picture's share out of the shared memory total.
    SetUnloaded(true);
    if (fd_ >= 0)
        ::close(fd_);
    // Only data files the program made are removed; a picture used in place is the user's own file.
    if (ownsFile_ && !FileName.empty()) {
        // Reads through Shape to its document, so both must still be alive when a graphic with a
        // file of its own is destroyed. Data of a protected document is shredded rather than just
        // removed.
        const bool shred = Shape && Shape->Doc && Shape->Doc->FormatCode == dfProtected;
        if (shred) {
            ShredFile(FileName);
        } else {
            // The error code overload does not throw on failure, which a destructor must not do; a
            // file that cannot be removed is left behind.
            std::error_code ec;
            std::filesystem::remove(FileName, ec);
        }
    }
}

// Replaces the picture's data and returns false with the reason in `error`, if given. With `file`
// and inPlace the file itself is used; otherwise `file`, or `bytes` when it is null, is copied to
// a new temporary file. The old data is let go before the new is read, so a failure does not bring
// the previous picture back. Nothing is decoded here, so a damaged picture is only noticed at the
// first load.
bool TDocGraphic::SetDataFile(
    const std::filesystem::path* file, std::span<const uint8_t> bytes, bool inPlace, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    SetUnloaded(true);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (ownsFile_ && !FileName.empty()) {
        std::error_code ec;
        std::filesystem::remove(FileName, ec);
    }
    ownsFile_ = false;
    FileName.clear();
    // Worked out from the old data; 0 makes GetColorCount count again.
    ColorCount = 0;
    pngData_.reset();

    if (file && inPlace) {
        FileName = *file;
    } else {
        std::filesystem::path temp;
        try {
            temp = NewTempFileNameExt(".tmp");
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        FileName = temp;
        // Set before anything is written, so that a temporary file left by a failed copy is still
        // removed by the next SetDataFile or the destructor.
        ownsFile_ = true;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (file) {
            std::ifstream in(*file, std::ios::binary);
            if (!in)
                return fail("cannot read " + file->string());
            out << in.rdbuf();
        } else {
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Buffered bytes must reach the file before the check, or a full disk would go unnoticed
        // here.
        out.flush();
        if (!out)
            return fail("cannot write " + temp.string());
    }
    // The descriptor stays open for later loads, so ReadData goes on reading this same file even
    // if its name is removed or replaced meanwhile.
    fd_ = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return fail("cannot open " + FileName.string());
    return true;
}

bool TDocGraphic::ReadData(std::vector<uint8_t>& out)
{
    // Uses the descriptor kept by SetDataFile; without one the file is opened by name for this
    // call only and closed again below.
    const int fd = fd_ >= 0 ? fd_ : ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        loadError_ = "the picture file cannot be opened";
        return false;
    }
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
    if (ok && st.st_size > kMaxPictureFileBytes) {
        loadError_ = "the picture file is too large";
        ok = false;
    }
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            // pread takes its own offset, so the kept descriptor can be read again from the start
            // without seeking. It may return fewer bytes than asked for, hence the loop; `out` is
            // then cut to what was read.
            const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(done));
            if (n <= 0)
                break;
            done += size_t(n);
        }
        out.resize(done);
    }
    if (fd != fd_)
        ::close(fd);
    return ok;
}

// Frees whatever was made from the file, including the PNG copy of a metafile and the pale copy.
// It leaves Unloaded and the memory total alone; SetUnloaded sees to those.
void TDocGraphic::DropDecoded()
{
    metafile_.clear();
    metafile_.shrink_to_fit();
    png_.reset();
    jpeg_.reset();
    svg_.reset();
    pngData_.reset();
    cache_.reset();
}

// Loads (false) or unloads (true); asking for the present state does nothing, so callers may call
// it freely. A failed load does not throw: Unloaded stays set, the reason is in loadError_ where
// one is known, and the next call tries again. Callers therefore have to look at Unloaded or at
// the decoded members afterwards.
void TDocGraphic::SetUnloaded(bool unloaded)
{
    if (bool(Unloaded) == unloaded)
        return;
    if (unloaded) {
        DropDecoded();
        gPictureMemory -= DecodedSize;
        DecodedSize = 0;
        Unloaded = 1;
        return;
    }
    loadError_.clear();
    std::vector<uint8_t> bytes;
    if (FileName.empty()) {
        loadError_ = "the picture has no data";
        return;
    }
    if (!ReadData(bytes))
        return;
    // The content decides how the picture is read: documents label pictures wrongly often enough.
    int64_t size = 0;
    try {
        switch (DetectPictureFormat(bytes)) {
        case TPictureFormat::Png: {
            auto png = std::make_unique<TPNGImage>();
            png->LoadFromBytes(bytes);
            // The size is an estimate at three bytes a pixel, whatever the real format: 2000 x
            // 1000 counts as 6,000,000 bytes.
            size = int64_t(png->Width()) * png->Height() * 3;
            // The member is set only after decoding succeeded, so an exception leaves no half-read
            // picture behind.
            png_ = std::move(png);
            PictureKind = pkPng;
            break;
        }
        case TPictureFormat::Gif: {
            TGIFImage gif;
            gif.LoadFromBytes(bytes);
            if (gif.Empty() || gif.Width() == 0)
                throw EPictureError("GIF: no frame");
            // Only the GIF's current frame is kept, as a PNG image, so the rest of the code has no
            // GIF case and PictureKind says PNG.
            png_ = std::make_unique<TPNGImage>(gif.CurrentBitmap());
            size = int64_t(png_->Width()) * png_->Height() * 3;
            PictureKind = pkPng;
            break;
        }
        case TPictureFormat::Jpeg: {
            auto jpeg = std::make_unique<TJPEGImage>();
            jpeg->LoadFromBytes(bytes);
            size = int64_t(jpeg->Width()) * jpeg->Height() * 3;
            jpeg_ = std::move(jpeg);
            PictureKind = pkJpeg;
            break;
        }
        case TPictureFormat::Svg: {
            auto svg = std::make_unique<TSVGImage>();
            svg->LoadFromBytes(bytes);
            size = int64_t(svg->Width()) * svg->Height() * 3;
            svg_ = std::move(svg);
            PictureKind = pkSvg;
            break;
        }
        case TPictureFormat::Emf:
        case TPictureFormat::Wmf: {
            TMetafileInfo info;
            if (!ReadMetafileInfo(bytes, info))
                throw EPictureError("the metafile header cannot be read");
            WasWmf = info.kind == TMetafileKind::Wmf;
            // Metafiles are kept as their raw bytes and played when drawn, so they count by byte
            // length. The size has to be taken before the bytes are moved away.
            size = int64_t(bytes.size());
            metafile_ = std::move(bytes);
            PictureKind = pkMetafile;
            break;
        }
        default:
            throw EPictureError("the picture's format is not known");
        }
    } catch (const std::exception& e) {
        // An undecodable picture stays unloaded; painting shows its placeholder.
        DropDecoded();
        loadError_ = e.what();
        return;
    }
    // Capped to fit the field: 30000 x 30000 would be 2,700,000,000 and is stored as
    // 2,147,483,647. The capped value is what is added here and subtracted on unload, so the total
    // stays balanced.
    DecodedSize = int32_t(std::min<int64_t>(size, INT32_MAX));
    gPictureMemory += DecodedSize;
    Unloaded = 0;
}

// The picture as pixels, loading it if needed; null for a metafile or when loading or decoding
// fails. An SVG answers with its PNG fallback. The raster belongs to this object and is gone once
// the picture is unloaded.
const TRaster* TDocGraphic::GetRasterGraphic()
{
    // Room is asked for before this picture adds its own size to the total. A picture already
    // loaded skips this.
    if (Unloaded && Shape && IsPictureMemoryHigh())
        if (IDocShell* shell = (&EngineService<IDocShell>()))
            shell->FreePictureMemory(*Shape);
    SetUnloaded(false);
    try {
        if (png_)
            return png_.get();
        if (jpeg_)
            return &jpeg_->Bitmap();
        if (svg_)
            return &svg_->PNGFallback();
    } catch (const EPictureError& e) {
        loadError_ = e.what();
    }
    return nullptr;
}

// The shape's answer is preferred and spares loading the picture; it is taken only when both sides
// are positive.
void TDocGraphic::GetNaturalPixelSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (Shape) {
        Shape->GetNaturalPixelSize(width, height);
        if (width > 0 && height > 0)
            return;
    }
    SetUnloaded(false);
    if (!metafile_.empty()) {
        TMetafileInfo info;
        if (ReadMetafileInfo(metafile_, info)) {
            width = info.widthPixels;
            height = info.heightPixels;
        }
    } else if (png_) {
        width = png_->Width(), height = png_->Height();
    } else if (jpeg_) {
        width = jpeg_->Width(), height = jpeg_->Height();
    } else if (svg_) {
        width = svg_->Width(), height = svg_->Height();
    }
}

// Returns a copy of its own on white, which stays valid after the picture is unloaded; empty when
// there is nothing to draw. A maxSide of 0 keeps the full size. A metafile has no pixels, so it is
// played at its natural size or the fitted one.
TRaster TDocGraphic::CreateBitmap(int32_t maxSide)
{
    if (const TRaster* raster = GetRasterGraphic()) {
        int32_t w = raster->Width(), h = raster->Height();
        FitWithin(w, h, maxSide);
        if (w != raster->Width() || h != raster->Height())
            return ShrinkOntoWhite(*raster, w, h);
        TRaster copy = *raster;
        copy.ConvertToRgb24();
        return copy;
    }
    TRaster out;
    if (metafile_.empty())
        return out;
    int32_t w, h;
    GetNaturalPixelSize(w, h);
    if (w <= 0 || h <= 0)
        return out;
    FitWithin(w, h, maxSide);
    TBitmap surface(w, h);
    surface.Fill(0xFFFFFF);
    {
        // The canvas is flushed and destroyed before the surface is read, so that no drawing is
        // still pending.
        TCairoCanvas canvas(surface);
        PlayMetafile(canvas, metafile_, { 0, 0, w, h });
        canvas.Flush();
    }
    return FromSurfaceBitmap(surface);
}

// PNG data for a metafile, made on the first call and kept until the picture is unloaded or given
// new data. Null for the other kinds, and when the metafile cannot be turned into pixels. The
// caller does not own the result.
const TMemory* TDocGraphic::EnsurePngData()
{
    if (!pngData_) {
        SetUnloaded(false);
        if (metafile_.empty())
            return nullptr;
        TRaster raster = CreateBitmap();
        if (raster.Empty())
            return nullptr;
        TPNGImage png(raster);
        auto data = std::make_unique<TMemory>();
        png.SaveToStream(*data);
        pngData_ = std::move(data);
    }
    return pngData_.get();
}

int TDocGraphic::GetColorCount()
{
    if (ColorCount == 0) {
        // Rasters are counted at full size, since averaging would mix new colours. A 4000 x 2000
        // metafile is drawn at 1024 x 512.
        const TRaster bitmap = CreateBitmap(GetRasterGraphic() ? 0 : kMetafileCountSide);
        ColorCount = bitmap.CountColors(256);
        // The count is kept in ColorCount, so the decoded picture is not needed for it again.
        if (IsPictureMemoryHigh())
            SetUnloaded(true);
    }
    return ColorCount;
}

bool TDocGraphic::SaveToFile(const std::filesystem::path& file, TPictureFileKind kind, std::string& error)
{
    SetUnloaded(false);
    if (Unloaded) {
        // loadError_ can be empty after a failed load, for example when fstat fails, hence the
        // general text.
        error = loadError_.empty() ? "the picture cannot be read" : loadError_;
        return false;
    }
    TPictureSource source;
    // A JPEG or metafile is handed over as its original bytes, others as pixels. An SVG gives both
    // its fallback raster and, below, its own bytes.
    if (jpeg_) {
        source.jpeg = jpeg_->Data();
    } else if (!metafile_.empty()) {
        source.metafile = metafile_;
        source.metafileIsWmf = WasWmf != 0;
    } else if (const TRaster* raster = GetRasterGraphic()) {
        source.raster = raster;
    }
    if (svg_)
        source.svg = svg_->Bytes();
    // A callback, so the bitmap is made only if it is called for. It uses this object and must not
    // outlive the call.
    source.rasterize = [this] { return CreateBitmap(); };
    return SavePictureToFile(source, file, kind, error);
}

bool SavePictureToFile(
    TDoc*, TDocGraphic& picture, const std::filesystem::path& file, TPictureFileKind kind, std::string& error)
{
    return picture.SaveToFile(file, kind, error);
}

void TDocGraphic::DrawPlaceholder(TCanvas& canvas, const TRect& rect, bool selected)
{
    // A selected shape gets its handles instead of the frame.
    if (!selected)
        canvas.FrameRect(rect, TBrush::Solid(RGBColor(0x80, 0x80, 0x80)));
    const std::u16string text
        = Shape && !Shape->Props.ShapeName.empty() ? Shape->Props.ShapeName : u"Picture";
    TFontDesc font;
    font.face = ResolveMetafileFont("sans-serif", 400, false);
    if (!font.face)
        return;
    // 8 points in pixels: 8 * 96 / 72 is about 10.7 at 96 dots per inch.
    font.emPixels = 8.0 * canvas.DpiY() / 72; // the default font at 16 half-points
    const int level = canvas.Save();
    // Keeps a long name inside the picture's frame; Restore undoes this along with the font and
    // text settings.
    canvas.IntersectClipRect(rect);
    canvas.SelectFont(font);
    canvas.SetBkMode(TBkMode::Transparent);
    canvas.SetTextColor(0);
    canvas.SetTextAlign(txaCenter | txaTop);
    const TCanvasTextMetrics m = canvas.TextMetrics();
    canvas.TextOut((rect.left + rect.right) / 2, (rect.top + rect.bottom - m.height) / 2, text);
    canvas.Restore(level);
}

// Draws the picture or, failing that, the placeholder. Bit 1 of the flags means selected, bit 2
// pale. PaintPale calls back into this method with flags 0, so the nesting stops at one level, and
// such a call adds to PaintCount too.
void TDocGraphic::Paint(const TPicturePaint& request)
{
    if (!request.canvas || request.rect.IsEmpty())
        return;
    TCanvas& canvas = *request.canvas;
    const TRect& rect = request.rect;
    SetUnloaded(false);
    const bool selected = request.flags & 1;
    bool drawn = false;
    if (!Unloaded) {
        // A picture that turns out damaged only while it is drawn (a bitmap beyond the picture
        // limits, memory running out) is shown as damaged, with the reason kept in LoadError().
        try {
            drawn = PaintDecoded(request);
        } catch (const EPictureError& e) {
            loadError_ = e.what();
        } catch (const std::bad_alloc&) {
            loadError_ = "there is not enough memory to draw the picture";
        }
    }
    if (!drawn)
        DrawPlaceholder(canvas, rect, selected);
    ++PaintCount;
    // Decoded pictures are let go again while picture memory is high.
    if (IsPictureMemoryHigh())
        SetUnloaded(true);
}

// False means the picture could not be drawn and Paint puts the placeholder there, on top of
// anything already played from a metafile.
bool TDocGraphic::PaintDecoded(const TPicturePaint& request)
{
    TCanvas& canvas = *request.canvas;
    const TRect& rect = request.rect;
    auto drawRaster = [&](const TRaster& raster) {
        const auto surface = ToSurfaceBitmap(raster);
        canvas.DrawBitmap(*surface, { 0, 0, raster.Width(), raster.Height() }, rect);
    };
    if (request.flags & 2)
        return PaintPale(request);
    if (!metafile_.empty()) {
        TMetafilePlayStats stats;
        if (!PlayMetafile(canvas, metafile_, rect, &stats)) {
            loadError_ = "the metafile cannot be played";
            return false;
        }
        if (stats.damagedBitmaps > 0) {
            loadError_ = "the picture holds a bitmap that is damaged or too large to draw";
            return false;
        }
        return true;
    }
    // Comes before the raster case, where GetRasterGraphic would give the fixed-size fallback;
    // rendering at the target size keeps the drawing sharp.
    if (svg_) {
        drawRaster(svg_->RenderAt(rect.Width(), rect.Height()));
        return true;
    }
    if (jpeg_ && canvas.DrawJpeg(jpeg_->Data(), rect))
        return true; // the canvas stored the JPEG as it is
    if (const TRaster* raster = GetRasterGraphic()) {
        drawRaster(*raster);
        return true;
    }
    return false;
}

bool TDocGraphic::PaintPale(const TPicturePaint& request)
{
    const TRect& rect = request.rect;
    // Pale painting draws from a lightened copy at the target size, kept until the size changes. A
    // copy larger than a picture may be is made smaller and stretched when it is drawn.
    if (!cache_ || cacheRect_.Width() != rect.Width() || cacheRect_.Height() != rect.Height()) {
        int32_t width = rect.Width(), height = rect.Height();
        while (!IsBitmapSizeAllowed(width, height, 4)) {
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
        // Built in a local: the nested Paint may unload the picture when memory is high, and that
        // resets cache_.
        auto cache = std::make_unique<TBitmap>(width, height);
        cache->Fill(0xFFFFFF);
        {
            TCairoCanvas inner(*cache);
            TPicturePaint plain { &inner, { 0, 0, width, height }, 0, request.color };
            Paint(plain);
            inner.Flush();
        }
        cache->BeginDirectAccess();
        for (int32_t y = 0; y < cache->Height(); ++y) {
            uint32_t* row = cache->Row(y);
            for (int32_t x = 0; x < cache->Width(); ++x) {
                const uint32_t c = row[x];
                // Moves a channel seven tenths of the way to white: 0 becomes 178, 100 becomes 208
                // and 255 stays. The result never exceeds 255, so no channel spills into the next
                // when they are packed again.
                auto lighten = [](uint32_t v) { return v + (255 - v) * 7 / 10; };
                row[x]
                    = (lighten((c >> 16) & 0xFF) << 16) | (lighten((c >> 8) & 0xFF) << 8) | lighten(c & 0xFF);
            }
        }
        cache->EndDirectAccess();
        cache_ = std::move(cache);
        cacheRect_ = rect;
    }
    request.canvas->DrawBitmap(*cache_, { 0, 0, cache_->Width(), cache_->Height() }, rect);
    return true;
}

} // namespace vel
