// Pictures of the HTML writer: every picture gets a file name beside the page (or in its pictures
// folder) before the page is written, its file is copied or converted there, and an "img" element
// shows it at its size, inline or floating. Characters in symbol fonts, which a browser cannot show,
// become small PNG pictures, one per character and format.
#include "containers/pictures/PictureFormat.h"
#include "containers/pictures/PngImage.h"
#include "containers/pictures/Quantize.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/lists/AutoList.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/export/html/HtmlWriteState.h"
#include "formats/export/save/DocSaveState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/texts/UiTexts.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

constexpr int kPictureNameText = 283; // "Img%s%s"
// An inch is 914400 EMU and 1440 twips, which gives 635 EMU to the twip.
constexpr int32_t kEmuPerTwip = 635;
constexpr int32_t kWhite = 0xFFFFFF;

// Puts the two parts into the first two "%s" of the template, in order: "Img%s%s" with "000001"
// and ".png" gives "Img000001.png". A template with fewer placeholders leaves the remaining parts
// out.
std::string ReplaceTwo(std::string templ, const std::string& first, const std::string& second)
{
    for (const std::string* part : { &first, &second }) {
        const size_t at = templ.find("%s");
        if (at == std::string::npos)
            break;
        templ.replace(at, 2, *part);
    }
    return templ;
}

// The extension has to agree with what WritePictureFile can store: JPEG and SVG may be copied as
// they are, while other kinds end up as PNG. A shape without a graphic counts as pkNone and so
// also gets ".png".
std::string ExtensionOf(const TShape& shape)
{
    switch (shape.Graphic ? shape.Graphic->PictureKind : uint8_t(pkNone)) {
    case pkJpeg:
        return ".jpg";
    case pkSvg:
        return ".svg";
    default:
        return ".png";
    }
}

// Counts page.NameCounter up until a name is found that no file on disk has yet, then appends it
// to page.PictureNames. An empty page folder leaves nothing to compare with, so the first
// candidate is taken. The path returned is relative to the page folder.
std::string NewHtmlPictureName(const std::filesystem::path& pageFolder, const std::string& extension)
{
    THtmlWebPage& page = HtmlWebPage();
    const uint32_t tick = uint32_t(GetTickMs() & 0x7FFFFFFF);
    std::string relative;
    for (int attempt = 0; attempt < 1000000; ++attempt) {
        char number[32];
        // Pads to at least six digits, so counter 1 gives "000001". The counter moves on with each
        // attempt, so a name that was taken is not tried again. In clipboard mode the tick goes in
        // front: tick 5000 and counter 1 give "5000000001".
        std::snprintf(number, sizeof number, "%.6d", page.NameCounter++);
        const std::string digits = page.ClipboardMode ? std::to_string(tick) + number : number;
        relative = page.PicturesFolder + ReplaceTwo(UiText(kPictureNameText), digits, extension);
        std::error_code ec;
        if (pageFolder.empty() || !std::filesystem::exists(HtmlPictureFile(pageFolder, relative), ec))
            break;
    }
    page.PictureNames.push_back(relative);
    return relative;
}

// Gives a shape its name once. Later calls for the same handle return early, so a shape used in
// several places keeps one name, and callers may pass a null or repeated shape freely.
void NamePicture(TShape* shape, const std::filesystem::path& pageFolder)
{
    if (!shape || !shape->Graphic || shape->IsHorizontalRule())
        return;
    THtmlWebPage& page = HtmlWebPage();
    if (page.PictureIndex.count(shape->Handle()))
        return;
    NewHtmlPictureName(pageFolder, ExtensionOf(*shape));
    // NewHtmlPictureName has just appended the name, so the last index is the one that belongs to
    // this shape.
    page.PictureIndex[shape->Handle()] = page.PictureNames.size() - 1;
}

// Copies a picture's own file when its content is what the name says, else writes it as PNG. A
// picture that cannot be drawn at all is left without a file; a file that cannot be written fails
// the save (Retry or Cancel), so that no page links pictures that are not there.
// `shown` is the name the user knows the file by (in the pictures' folder rather than where it is
// written while the page is saved).
void WritePictureFile(TDocSaveState& out, TShape& shape, const std::filesystem::path& target,
    const std::filesystem::path& shown)
{
    TDocGraphic& graphic = *shape.Graphic;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::string bytes;
    TPictureFormat format = TPictureFormat::Unknown;
    // With no file name, or a file that cannot be read, the format stays Unknown and the picture
    // is drawn and encoded below.
    if (!graphic.FileName.empty() && ReadFileBytes(graphic.FileName, bytes, ec))
        format = DetectPictureFormat({ reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
    const std::string extension = target.extension().string();
    // The format comes from the bytes read, not from the source file's name, and must agree with
    // the extension already promised to the page.
    const bool same = (format == TPictureFormat::Png && extension == ".png")
        || (format == TPictureFormat::Jpeg && extension == ".jpg")
        || (format == TPictureFormat::Svg && extension == ".svg");
    if (!same) {
        // Bytes of the wrong format must not reach the target. From here on, empty bytes mean that
        // the picture could not be drawn.
        bytes.clear();
        try {
            graphic.SetUnloaded(false);
            const TRaster* raster = graphic.IsUnloaded() ? nullptr : graphic.GetRasterGraphic();
            // Declared outside the inner block because raster may point to it until the PNG has
            // been encoded.
            TRaster drawn;
            if (!raster && !graphic.IsUnloaded()) {
                drawn = graphic.CreateBitmap();
                raster = &drawn;
            }
            if (raster && !raster->Empty()) {
                TPNGImage png(*raster);
                TMemory stream;
                png.SaveToStream(stream);
                bytes.assign(stream.Bytes().begin(), stream.Bytes().end());
            }
        } catch (const std::exception&) {
            bytes.clear();
        }
    }
    const bool drawable = same || !bytes.empty();
    // The graphic can be unloaded now, since bytes holds all that is still to be written.
    if (IsPictureMemoryHigh())
        graphic.SetUnloaded(true);
    if (drawable && !WriteFileAtomic(target, bytes, ec))
        out.FailWrite(shown, ec);
}

// Twips to CSS pixels at 96 to the inch, so 15 twips make one pixel: 300 twips give 20. Negative
// lengths become 0.
int32_t Pixels(int32_t twips)
{
    return std::max(MulDiv(96, twips, 1440), 0);
}

std::string FileSource(const THtmlWriteState& w, const std::string& relative)
{
    // A relative address works only beside the page. Clipboard content has no such place, so it
    // gets the full path as a file address.
    if (!HtmlWebPage().ClipboardMode)
        return UrlForHtml(Utf8ToUtf16(relative));
    return UrlForHtml(u"file://" + (w.PageFolder / relative).u16string());
}

// Builds the style of a floating shape. Top-and-bottom wrapping becomes a block placed by its auto
// margins: align 1 goes left, 3 goes right, other values are centred. Other wrapping floats right
// for align 3, else left, and only the side facing the text keeps its distance.
std::string FloatStyle(const TShape& shape)
{
    const TShapeProps& props = shape.Props;
    const int32_t align = props.GetProp(spPosH);
    auto distance = [&](int32_t id) {
        // Wrap distances are in EMU: 114300 / 635 = 180 twips, which is 9 pt. Anything under one
        // twip is cut to 0 by the integer division.
        const int32_t twips = props.GetProp(id) / kEmuPerTwip;
        return twips != 0 ? TwipsToCssPt(twips) : std::string("0");
    };
    std::string left, right;
    std::string style;
    if (props.WrapKind == wkTopBottom) {
        style = "display:block";
        left = align == 1 ? "0" : "auto";
        right = align == 3 ? "0" : "auto";
    } else {
        const bool toRight = align == 3;
        style = toRight ? "float:right" : "float:left";
        left = toRight ? distance(spWrapDistLeft) : "0";
        right = toRight ? "0" : distance(spWrapDistRight);
    }
    // CSS reads four margins in the order top, right, bottom, left.
    return style + ";margin:" + distance(spWrapDistTop) + " " + right + " " + distance(spWrapDistBottom) + " "
        + left;
}

} // namespace

// Draws one character in the reduced format on white, as small as the character.
bool DrawSymbolPicture(const TCharFormat& format, char16_t c, int32_t colour,
    const std::filesystem::path& file, std::error_code& writeError)
{
    // Cleared first so that the caller can tell two failures apart: false without an error means
    // the character was not drawn, false with one means the file was not written.
    writeError.clear();
    TFontManager* fonts = FontManager();
    if (!fonts)
        return false;
    // The size is in half-points. An unset size counts as 24, or 12 pt, and the smallest allowed
    // is 2, or 1 pt.
    const int32_t halfPoints = std::max(format[csSize] == kUnset32 ? 24 : format[csSize], 2);
    const TFontDesc font = fonts->MakeFontDesc(format, HalfPointsToFontHeight(halfPoints));
    const std::u16string text(1, c);
    int32_t width = 0, height = 0;
    {
        // The bitmap's size depends on the measured character, so a one-pixel bitmap serves only
        // to measure on.
        TBitmap probe(1, 1);
        TCairoCanvas canvas(probe);
        canvas.SelectFont(font);
        std::vector<int32_t> advances;
        canvas.MeasureText(text, advances);
        width = advances.empty() ? 0 : advances[0];
        height = canvas.TextMetrics().height;
    }
    // Keeps at least one pixel for a character without width, and caps the size so that a huge
    // font cannot ask for an enormous bitmap.
    width = std::clamp(width, 1, 4000);
    height = std::clamp(height, 1, 4000);
    TBitmap bitmap(width, height);
    {
        TCairoCanvas canvas(bitmap);
        canvas.FillRect(TRect { 0, 0, width, height }, TColor(kWhite));
        canvas.SelectFont(font);
        canvas.SetTextColor(TColor(colour));
        canvas.SetBkMode(TBkMode::Transparent);
        canvas.SetTextAlign(txaTop);
        canvas.TextOut(0, 0, text);
        // Drawing has to reach the bitmap before its pixels are read for the PNG.
        canvas.Flush();
    }
    TPNGImage png(ReduceToPalette(FromSurfaceBitmap(bitmap)));
    TMemory stream;
    png.SaveToStream(stream);
    std::filesystem::create_directories(file.parent_path(), writeError);
    return WriteFileAtomic(file, stream.Bytes(), writeError);
}

bool IsSymbolFontSlot(int32_t fontSlot)
{
    if (fontSlot == kUnset32)
        return false;
    return ModelFontServices().IsSymbolFont(TFontHandle(fontSlot));
}

// Starts the page's names afresh and walks the document in story order, so numbers follow the
// order in which pictures are met. NamePicture does the naming, and WriteHtmlPicture later looks
// the names up by shape handle.
void AssignHtmlPictureNames(TDoc& doc, const std::filesystem::path& pageFolder)
{
    THtmlWebPage& page = HtmlWebPage();
    page.PictureNames.clear();
    page.PictureIndex.clear();
    page.NameCounter = 1;
    std::error_code ec;
    // The background has no shape, so its name goes into PictureNames at index 0 without an entry
    // in PictureIndex. It keeps its own extension in lower case.
    if (!page.BackgroundPicture.empty() && std::filesystem::is_regular_file(page.BackgroundPicture, ec)) {
        std::string extension = page.BackgroundPicture.extension().string();
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        NewHtmlPictureName(pageFolder, extension);
    }
    for (int story = stMain; story <= stEndnotes; ++story) {
        const int32_t last = doc.LastParOfStory(story);
        // A negative first paragraph index ends the loop at once.
        for (int32_t i = doc.FirstParOfStory(story); i >= 0 && i <= last; ++i) {
            const TPar& par = *doc.Pars[size_t(i)];
            if (par.HasListLabel())
                if (const TAutoList* list = ListOfHandle(par.Format.List())) {
                    // The level is used to pick a list level, so an unset or odd value is brought
                    // into range first.
                    const int32_t level = std::clamp(par.Format.Get(ppListLevel), 0, kListLevelCount - 1);
                    if (list->LevelFor(level).PictureBullet != kNilHandle)
                        NamePicture(ShapeOfHandle(list->LevelFor(level).PictureBullet), pageFolder);
                }
            TContentReader reader(par.Content);
            TContentItem item;
            while (reader.Next(item)) {
                if (!item.IsCode)
                    continue;
                if (item.Entry.Code == pcShape) {
                    NamePicture(ShapeOfHandle(item.Entry.Value), pageFolder);
                } else if (item.Entry.Code == pcMarkStart) {
                    // A floating shape is not in the content as pcShape but hangs on an anchor
                    // mark, whose DataValue holds the shape's handle.
                    const TField* mark = MarkOfHandle(item.Entry.Value);
                    if (mark && mark->Kind == mkShapeAnchor)
                        NamePicture(ShapeOfHandle(mark->DataValue), pageFolder);
                }
            }
        }
    }
}

void WriteHtmlPicture(THtmlParState& p, TShape& shape, bool inLabel)
{
    THtmlWriteState& w = *p.W;
    if (!shape.Graphic || shape.IsHorizontalRule())
        return;
    THtmlWebPage& page = HtmlWebPage();
    // Does nothing for a shape that already has a name. It must come before the lookup below,
    // because operator[] on a missing handle would insert index 0 and so show the first picture's
    // file.
    NamePicture(&shape, w.PageFolder);
    const std::string& name = page.PictureNames[page.PictureIndex[shape.Handle()]];
    if (!w.PageFolder.empty())
        WritePictureFile(w.Out, shape, HtmlPictureFile(w.PageFolder, name), w.PageFolder / name);

    // Text collected so far must be written first, or it would land after the picture.
    FlushHtmlRun(p);
    std::string tag = "<img alt=\"" + HtmlAttrText(shape.Props.ShapeName) + "\" src=\""
        + HtmlAttrText(Utf8ToUtf16(FileSource(w, name))) + "\"";
    const TShapeProps& props = shape.Props;
    // Inside a table cell the picture follows the cell's width, so neither float style nor fixed
    // size is written.
    if (props.FitToPage && p.Par->Format.Get(ppInTable) == 1) {
        w.Write(tag + " style=\"width:100%;max-height:100%\">");
        return;
    }
    // Zero means that no size is known yet. A floating shape takes it from its frame if all four
    // sides are set; otherwise, or if the frame is empty or inverted, the natural size is scaled
    // below.
    int32_t width = 0, height = 0;
    if (props.WrapKind != wkInline) {
        tag += " style=\"" + FloatStyle(shape) + "\"";
        const TRect& frame = props.PositionRect;
        if (frame.left != kPropAbsent && frame.right != kPropAbsent && frame.top != kPropAbsent
            && frame.bottom != kPropAbsent) {
            width = frame.right - frame.left;
            height = frame.bottom - frame.top;
        }
    }
    if (width <= 0 || height <= 0) {
        int32_t scaleX = 100, scaleY = 100;
        shape.GetScale(scaleX, scaleY);
        // For a picture in a list label, the label paragraph's bullet size, when above 0, replaces
        // both scales as a percentage.
        const TPar* label = inLabel ? p.Par->LabelPar() : nullptr;
        if (label && label != p.Par) {
            const int32_t bullet = static_cast<const TAutoListPar*>(label)->BulletSize;
            if (bullet > 0)
                scaleX = scaleY = bullet;
        }
        // A natural width of 1440 twips at 50 percent gives 720 twips, written as 48 pixels.
        width = MulDiv(props.NaturalWidth, scaleX, 100);
        height = MulDiv(props.NaturalHeight, scaleY, 100);
    }
    w.Write(tag + " width=\"" + std::to_string(Pixels(width)) + "\" height=\""
        + std::to_string(Pixels(height)) + "\">");
}

void WriteSymbolImage(THtmlParState& p, char16_t c)
{
    THtmlWriteState& w = *p.W;
    // Only these five properties are kept, so characters that differ in other formatting share one
    // picture. The same reduced format serves for comparing, drawing and storing.
    TCharFormat reduced = UnsetCharFormat();
    for (int slot : { csFont, csSize, csBold, csItalic, csColor })
        reduced[slot] = p.Cur[slot];
    std::string name;
    for (const TSymbolGlyph& glyph : w.Symbols)
        if (glyph.Char == c && CharFormatsEqual(glyph.Format, reduced))
            name = glyph.Name;
    if (name.empty() && !w.PageFolder.empty()) {
        // Counted up even if the drawing fails, so each attempt has its own file name.
        ++w.SymbolCounter;
        const std::string candidate = HtmlWebPage().PicturesFolder + "symbol"
            + std::to_string(uint64_t(w.Tick) + uint64_t(w.SymbolCounter)) + ".png";
        const int32_t automatic = ResolveAutoTextColor(w, kAutoColor, p.Index);
        // A colour that is unset, or equal to what automatic text resolves to in this paragraph,
        // is drawn as 0, black, since the picture's background is white.
        const int32_t colour
            = reduced[csColor] != kUnset32 && reduced[csColor] != automatic ? reduced[csColor] : 0;
        const std::filesystem::path file = HtmlPictureFile(w.PageFolder, candidate);
        bool drawn = false;
        std::error_code writeError;
        try {
            drawn = DrawSymbolPicture(reduced, c, colour, file, writeError);
        } catch (const std::exception&) {
            drawn = false;
        }
        // A character that cannot be drawn stands as itself; a picture that cannot be written
        // fails the save.
        if (!drawn && writeError)
            w.Out.FailWrite(w.PageFolder / candidate, writeError);
        if (drawn) {
            // Only a picture that was really written is remembered, so later equal characters
            // reuse its file and a failed one is tried again.
            name = candidate;
            w.Symbols.push_back({ reduced, c, name });
        }
    }
    if (name.empty()) {
        // Without a folder for pictures the character itself is the best stand-in.
        p.Run += EscapeHtmlText(std::u16string(1, c));
        return;
    }
    // From here the picture stands in the text's place, so the pending run has to be written
    // before it.
    FlushHtmlRun(p);
    std::string source = name;
    if (HtmlWebPage().ClipboardMode)
        source = "file://" + w.PageFolder.string() + "/" + name;
    w.Write("<img alt=\"\" src=\"" + HtmlAttrText(Utf8ToUtf16(source)) + "\">");
}

} // namespace vel
