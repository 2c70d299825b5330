// Pictures of a DOCX write: inline and anchored DrawingML pictures, the SVG extension with its PNG
// fallback, horizontal rules and VML picture bullets, and the media files, each stored once
// however often a document shows it.
#include "containers/ooxml/OoxmlNames.h"
#include "containers/ooxml/OoxmlValues.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "formats/export/docx/DocxWriterState.h"
#include "platform/Files.h"
#include "platform/Rounding.h"
#include "services/files/TempFiles.h"

#include <cstdio>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace vel {

namespace fs = std::filesystem;

namespace {

// An inch is 914400 EMU and 1440 twips, which makes 635 EMU for each twip with no remainder.
constexpr int64_t kEmuPerTwip = 635;
constexpr std::string_view kSvgExtensionUri = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
constexpr std::string_view kSvgNamespace = "http://schemas.microsoft.com/office/drawing/2016/SVG/main";
// Only the tail of the namespace: this and the picture namespace go through AddSchemaAttr, while
// the SVG namespace is complete and goes through AddAttr.
constexpr std::string_view kDrawingNamespace = "/drawingml/2006/main";
constexpr std::string_view kPictureNamespace = "/drawingml/2006/picture";

// A point is 20 twips, so 1440 gives "72pt" and 250 gives "12.5pt"; %g leaves out trailing zeros.
std::string Points(double twips)
{
    char text[32];
    std::snprintf(text, sizeof text, "%gpt", twips * 0.05);
    return text;
}

// The natural size in twips, from the picture itself when the shape does not record one.
void NaturalSize(TShape& shape, int32_t& width, int32_t& height)
{
    width = shape.Props.NaturalWidth;
    height = shape.Props.NaturalHeight;
    // One missing side is enough to replace both, so width and height come from the same source.
    // With no graphic the values stay as they are, even if zero or negative; WriteDrawing raises
    // negative sizes to 0 later.
    if ((width <= 0 || height <= 0) && shape.Graphic) {
        int32_t pw = 0, ph = 0;
        shape.Graphic->GetNaturalPixelSize(pw, ph);
        width = PixelsToTwips(pw, 96);
        height = PixelsToTwips(ph, 96);
    }
}

// The shown size in twips: the natural size at the shape's scales.
void ScaledSize(TShape& shape, int64_t& width, int64_t& height)
{
    int32_t w = 0, h = 0;
    NaturalSize(shape, w, h);
    const TShapeProps& props = shape.Props;
    // The fit scale replaces both the horizontal and the vertical scale. A fit scale of 0 counts
    // as not set, and the shape's own scales apply.
    const bool fit = props.FitToPage && props.FitScale != 0;
    // Scales are percentages, and the division comes last and drops the fraction: 3000 twips at 50
    // give 1500, and 1001 at 33 give 330. The 64-bit product keeps large sizes from overflowing.
    width = int64_t(w) * (fit ? props.FitScale : props.ScaleX) / 100;
    height = int64_t(h) * (fit ? props.FitScale : props.ScaleY) / 100;
}

// A file that cannot be read counts as different, so the worst outcome is a picture stored twice,
// not one shown in place of another.
bool SameBytes(const fs::path& a, const fs::path& b)
{
    std::string left, right;
    std::error_code ec;
    return ReadFileBytes(a, left, ec) && ReadFileBytes(b, right, ec) && left == right;
}

// Places the drawing on one axis, either by a named alignment or by an offset. The offset is used
// when the alignment is 0, negative or has no name in the table.
void AddPosition(TXML* anchor, std::string_view element, std::string_view relation, int32_t align,
    std::span<const TOoxmlValue> alignments, int32_t offset)
{
    TXML* position = anchor->AddChild(element);
    position->AddAttr("relativeFrom", relation);
    if (const std::string_view name = OoxmlValueName(alignments, uint32_t(align));
        align > 0 && !name.empty()) {
        position->AddChildText("wp:align", AnsiToXmlText(name));
    } else {
        // Widened before multiplying, since twips times 635 can exceed 32 bits. An absent offset
        // is written as 0, and 1440 twips become 914400.
        const std::string text = std::to_string(int64_t(offset == kPropAbsent ? 0 : offset) * kEmuPerTwip);
        position->AddChildText("wp:posOffset", AnsiToXmlText(text));
    }
}

// Carriage returns become line feeds one by one, so a carriage return with a line feed after it
// gives two line feeds.
std::u16string Description(const std::u16string& name)
{
    std::u16string text = name;
    for (char16_t& c : text)
        if (c == u'\r')
            c = u'\n';
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Media

std::string TDocxWriter::RegisterPackageSource(const fs::path& source, std::string_view extension)
{
    // Returns the media file name for a source, reusing the earlier name when the same bytes were
    // registered before. An empty result means that the size of the source could not be read, and
    // the callers then leave the picture out.
    std::error_code ec;
    const uintmax_t size = fs::file_size(source, ec);
    if (ec)
        return {};
    // Sizes are compared first, so two files are read only when they could be equal. A match keeps
    // the name and extension given at the first registration.
    for (const TMediaSource& media : media_)
        if (media.Size == size && SameBytes(media.Source, source))
            return media.Name;
    std::string name = "image" + std::to_string(++pictureCount_) + "." + std::string(extension);
    // The package folder gets an empty stand-in; the zip writer reads the bytes from the source.
    const fs::path folder = folder_ / "word" / "media";
    // A failure to make the folder is not reported here; it shows when the file inside it cannot
    // be created, and that throws.
    if (!mediaFolderMade_) {
        fs::create_directories(folder, ec);
        mediaFolderMade_ = true;
    }
    const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot create " + (folder / name).string());
    ::close(fd);
    // The source path is kept for the zip step, so the file behind it, temporary ones included,
    // has to stay in place and unchanged until the package is written.
    media_.push_back({ size, source, name });
    return name;
}

// Finds or makes a file for the picture, registers it and returns the id of its relationship, or
// an empty string when there is nothing to show. With svgSource set, only an SVG picture that has
// its own file on disk qualifies.
std::string TDocxWriter::WritePictureMedia(TShape& shape, bool svgSource)
{
    TDocGraphic* graphic = shape.Graphic.get();
    if (!graphic || graphic->PictureKind == pkNone)
        return {};
    std::error_code ec;
    fs::path source;
    TDocxMedia kind = dmPng;
    const bool ownFile = !graphic->FileName.empty() && fs::is_regular_file(graphic->FileName, ec);
    if (svgSource) {
        if (graphic->PictureKind != pkSvg || !ownFile)
            return {};
        source = graphic->FileName;
        kind = dmSvg;
    } else if ((graphic->PictureKind == pkPng || graphic->PictureKind == pkJpeg) && ownFile) {
        // PNG and JPEG pictures with a file of their own are stored as they are, without being
        // encoded again.
        source = graphic->FileName;
        kind = graphic->PictureKind == pkJpeg ? dmJpeg : dmPng;
    } else {
        // Metafiles and SVG pictures are stored as their PNG rendering.
        source = NewTempFileName(tkTmp);
        // Recorded before the rendering is tried, so the name is on the list even when SaveToFile
        // fails.
        tempFiles_.push_back(source);
        std::string error;
        if (!graphic->SaveToFile(source, TPictureFileKind::Png, error))
            return {};
    }
    // From here on only the file is needed, so the graphic can be marked as unloaded when picture
    // memory runs high.
    if (IsPictureMemoryHigh())
        graphic->SetUnloaded(true);
    const std::string name = RegisterPackageSource(source,
        kind == dmJpeg      ? "jpeg"
            : kind == dmSvg ? "svg"
                            : "png");
    if (name.empty())
        return {};
    AddDefaultContentType(kind);
    // The relationship belongs to the part of the current story, because an id in a header or note
    // is looked up in that part's own relationships. The media file is shared between parts; the
    // relationship is not.
    return AddRelationship(*story_->Part, FormatOfficeRelationshipType("image"), "media/" + name);
}

// ---------------------------------------------------------------------------------------------------
// Drawings

void TDocxWriter::WriteHorizontalRule(TShape& shape, TXML* run)
{
    // A rule is written as a VML rectangle without outline. A width or height that is absent or
    // not positive is left out of the style, and the semicolon is added only when a width stands
    // before the height.
    const TShapeProps& props = shape.Props;
    TXML* rect = run->AddChild("w:pict")->AddChild("v:rect");
    std::string style;
    if (const int32_t width = props.GetProp(spWidthHR); width > 0 && width != kPropAbsent)
        style = "width:" + Points(width);
    if (const int32_t height = props.GetProp(spHeightHR); height > 0 && height != kPropAbsent)
        style += (style.empty() ? "" : ";") + ("height:" + Points(height));
    if (!style.empty())
        rect->AddAttr("style", style);
    if (const int32_t percent = props.GetProp(spPctHR); percent >= 0)
        AddIntAttr(rect, "o:hrpct", percent);
    const int32_t align = props.GetProp(spAlignHR);
    // Values other than 1 and 2 give "left".
    rect->AddAttr("o:hralign", align == 1 ? "center" : align == 2 ? "right" : "left");
    rect->AddAttr("o:hrstd", "t");
    rect->AddAttr("o:hrnoshade", "t");
    rect->AddAttr("o:hr", "t");
    if (const int32_t fill = props.GetProp(spFillColor); fill != kPropAbsent && fill != kAutoColor)
        rect->AddAttr("fillcolor", "#" + FormatOoxmlColor(fill));
    rect->AddAttr("stroked", "f");
}

// Writes an inline or anchored DrawingML picture into the run, or a VML rectangle for a horizontal
// rule. The media come first: when no file can be had for the picture, the method returns before
// adding elements, so no drawing without a picture is left behind.
void TDocxWriter::WriteDrawing(TShape& shape, TXML* run)
{
    if (shape.IsHorizontalRule()) {
        WriteHorizontalRule(shape, run);
        return;
    }
    const std::string embed = WritePictureMedia(shape, false);
    if (embed.empty())
        return;
    // The PNG rendering is already registered, so if the SVG file cannot be used the result is
    // empty and the drawing goes out with the PNG alone.
    const std::string svg
        = shape.Graphic->PictureKind == pkSvg ? WritePictureMedia(shape, true) : std::string();
    const TShapeProps& props = shape.Props;
    const bool inlined = props.WrapKind == wkInline;
    int64_t width = 0, height = 0;
    ScaledSize(shape, width, height);
    const TRect& frame = props.PositionRect;
    const bool framed = frame.left != kPropAbsent && frame.right != kPropAbsent && frame.top != kPropAbsent
        && frame.bottom != kPropAbsent;
    // The frame decides the size only for an anchored picture with all four edges set; an inline
    // one, or one with an incomplete frame, keeps its scaled natural size.
    if (!inlined && framed) {
        width = int64_t(frame.right) - frame.left;
        height = int64_t(frame.bottom) - frame.top;
    }
    const int64_t cx = std::max<int64_t>(width, 0) * kEmuPerTwip;
    const int64_t cy = std::max<int64_t>(height, 0) * kEmuPerTwip;

    TXML* drawing = run->AddChild("w:drawing");
    TXML* holder = drawing->AddChild(inlined ? "wp:inline" : "wp:anchor");
    // The schema fixes the order inside the holder: simple position, horizontal and vertical
    // position, extent, wrap, document properties, frame properties, graphic. An inline picture
    // has neither positions nor wrap.
    if (!inlined) {
        for (const auto& [attribute, id] :
            { std::pair { "distT", spWrapDistTop }, std::pair { "distB", spWrapDistBottom },
                std::pair { "distL", spWrapDistLeft }, std::pair { "distR", spWrapDistRight } }) {
            // Wrap distances go out as stored, unlike positions and sizes, which are converted
            // from twips.
            const int32_t distance = props.GetProp(id);
            AddIntAttr(holder, attribute, distance == kPropAbsent ? 0 : distance);
        }
        holder->AddAttr("simplePos", "0");
        // The attribute is unsigned, so a negative order is raised to 0.
        AddIntAttr(holder, "relativeHeight", std::max(props.ZOrder, 0));
        holder->AddAttr("behindDoc", props.GetProp(spBehindDocument) > 0 ? "1" : "0");
        holder->AddAttr("locked", "0");
        holder->AddAttr("layoutInCell", props.GetProp(spLayoutInCell) > 0 ? "1" : "0");
        holder->AddAttr("allowOverlap", "1");
        TXML* simple = holder->AddChild("wp:simplePos");
        simple->AddAttr("x", "0");
        simple->AddAttr("y", "0");
        AddPosition(holder, "wp:positionH",
            OoxmlValueName(OoxmlHorizontalRelations, uint32_t(props.GetProp(spPosRelH))),
            props.GetProp(spPosH), OoxmlHorizontalAligns, frame.left);
        AddPosition(holder, "wp:positionV",
            OoxmlValueName(OoxmlVerticalRelations, uint32_t(props.GetProp(spPosRelV))), props.GetProp(spPosV),
            OoxmlVerticalAligns, frame.top);
    }
    TXML* extent = holder->AddChild("wp:extent");
    AddIntAttr(extent, "cx", cx);
    AddIntAttr(extent, "cy", cy);
    if (!inlined) {
        // The clamp keeps the kind within the wraps an anchor can have, so the table lookup gives
        // an element name.
        const int32_t kind = std::clamp(props.WrapKind, int32_t(wkTopBottom), int32_t(wkThrough));
        TXML* wrap = holder->AddChild(OoxmlValueName(OoxmlWrapElements, uint32_t(kind)));
        if (kind == wkSquare || kind == wkTight || kind == wkThrough)
            wrap->AddAttr(
                "wrapText", OoxmlValueName(OoxmlWrapTextSides, uint32_t(std::clamp(props.WrapSide, 0, 3))));
        // Tight and through wraps require a polygon in the schema, so a shape without one of its
        // own gets the default, marked as not edited.
        if (kind == wkTight || kind == wkThrough) {
            const bool own = props.HasWrapPolygon();
            const std::vector<TPolygonPoint>& points = own ? props.WrapPolygon : DefaultWrapPolygon();
            TXML* polygon = wrap->AddChild("wp:wrapPolygon");
            polygon->AddAttr("edited", own ? "1" : "0");
            auto point = [&](std::string_view element, const TPolygonPoint& at) {
                TXML* node = polygon->AddChild(element);
                AddIntAttr(node, "x", at.first);
                AddIntAttr(node, "y", at.second);
            };
            // Starting at the last point closes the outline: points A, B, C, D give a start at D
            // and lines to A, B, C and D. The list must hold at least one point.
            point("wp:start", points.back());
            for (const TPolygonPoint& at : points)
                point("wp:lineTo", at);
        }
    }
    TXML* docPr = holder->AddChild("wp:docPr");
    // One counter serves the drawings of all stories, so body, headers and notes do not repeat an
    // id.
    AddIntAttr(docPr, "id", ++drawingCount_);
    docPr->AddAttr("name", "");
    if (!props.ShapeName.empty())
        docPr->AddAttrW("descr", Description(props.ShapeName));
    TXML* frameProps = holder->AddChild("wp:cNvGraphicFramePr");
    if (props.GetProp(spLockAspectRatio) > 0) {
        TXML* locks = frameProps->AddChild("a:graphicFrameLocks");
        locks->AddSchemaAttr("xmlns:a", kDrawingNamespace);
        locks->AddAttr("noChangeAspect", "1");
    }
    TXML* graphic = holder->AddChild("a:graphic");
    graphic->AddSchemaAttr("xmlns:a", kDrawingNamespace);
    TXML* data = graphic->AddChild("a:graphicData");
    data->AddSchemaAttr("uri", kPictureNamespace);
    TXML* pic = data->AddChild("pic:pic");
    pic->AddSchemaAttr("xmlns:pic", kPictureNamespace);
    TXML* nonVisual = pic->AddChild("pic:nvPicPr");
    TXML* cNvPr = nonVisual->AddChild("pic:cNvPr");
    cNvPr->AddAttr("id", "0");
    cNvPr->AddAttr("name", "");
    if (!props.ShapeName.empty())
        cNvPr->AddAttrW("descr", Description(props.ShapeName));
    nonVisual->AddChild("pic:cNvPicPr");
    TXML* fill = pic->AddChild("pic:blipFill");
    TXML* blip = fill->AddChild("a:blip");
    blip->AddAttr("r:embed", embed);
    if (!svg.empty()) {
        // Consumers that know the SVG extension show the SVG; the others the PNG rendering.
        TXML* ext = blip->AddChild("a:extLst")->AddChild("a:ext");
        ext->AddAttr("uri", kSvgExtensionUri);
        TXML* svgBlip = ext->AddChild("asvg:svgBlip");
        svgBlip->AddAttr("xmlns:asvg", kSvgNamespace);
        svgBlip->AddAttr("r:embed", svg);
    }
    fill->AddChild("a:srcRect");
    fill->AddChild("a:stretch")->AddChild("a:fillRect");
    TXML* shapeProps = pic->AddChild("pic:spPr");
    shapeProps->AddAttr("bwMode", "auto");
    TXML* xfrm = shapeProps->AddChild("a:xfrm");
    TXML* off = xfrm->AddChild("a:off");
    off->AddAttr("x", "0");
    off->AddAttr("y", "0");
    TXML* ext = xfrm->AddChild("a:ext");
    // The same size as in the extent above, so that the picture fills the space reserved for it.
    AddIntAttr(ext, "cx", cx);
    AddIntAttr(ext, "cy", cy);
    shapeProps->AddChild("a:prstGeom")->AddAttr("prst", "rect");
    // Reaches the geometry element just added by taking the last child, so nothing may be inserted
    // between these two lines.
    shapeProps->Item(shapeProps->Count() - 1)->AddChild("a:avLst");
    shapeProps->AddChild("a:noFill");
    // The extent holds only the resulting size; this note records that the size came from fitting
    // to the page.
    if (props.FitToPage)
        AddDataComment(holder, "vlm:zoomToFitPage", "1");
}

// Writes the picture as a VML shape with its size in points, 360 twips giving "18pt". It uses the
// scaled size and ignores frame and wrap, and an SVG picture appears only as its PNG rendering.
// Without a media file the parent stays unchanged.
void TDocxWriter::WriteVmlPicture(TShape& shape, TXML* parent)
{
    const std::string id = WritePictureMedia(shape, false);
    if (id.empty())
        return;
    int64_t width = 0, height = 0;
    ScaledSize(shape, width, height);
    TXML* vml = parent->AddChild("w:pict")->AddChild("v:shape");
    vml->AddAttr("style", "width:" + Points(double(width)) + ";height:" + Points(double(height)));
    TXML* image = vml->AddChild("v:imagedata");
    image->AddAttr("r:id", id);
    image->AddAttr("o:title", "");
}

} // namespace vel
