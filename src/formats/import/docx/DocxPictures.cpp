// Pictures of DOCX: DrawingML pictures inline or anchored, VML pictures, horizontal rules and WordArt
// (drawn as a picture of its words), the SVG version of a picture with its fallback, and linked
// pictures, which become INCLUDEPICTURE fields: nothing outside the package is opened or fetched
// while a document is read.
#include "containers/ooxml/OoxmlValues.h"
#include "containers/ooxml/PackagePath.h"
#include "containers/pictures/SvgImage.h"
#include "containers/xml/Xml.h"
#include "containers/zip/ZipReader.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfShapes.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

constexpr uint8_t kIncludePictureField = 67;
constexpr std::string_view kSvgBlipExtension = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
constexpr int64_t kEmuPerTwip = 635;
constexpr int64_t kEmuPerPoint = 12700;
// Sizes and positions are limited to this many twips (about 700 inches).
constexpr int64_t kMaxPictureTwips = 1000000;
constexpr size_t kMaxWrapPolygonPoints = 65536;
constexpr int32_t kMaxPolygonCoordinate = 21600 * 4;
// Wrap distances stay in EMU, within the widest page.
constexpr int64_t kMaxWrapDistance = 31680 * kEmuPerTwip;
constexpr size_t kMaxDescriptionUnits = 65536;

int64_t EmuToTwips(int64_t emu)
{
    return std::clamp<int64_t>(emu / kEmuPerTwip, -kMaxPictureTwips, kMaxPictureTwips);
}

int64_t EmuAttr(const TXML* node, std::string_view name)
{
    return std::max<int64_t>(DocxAttrInt(node, name, 0), 0);
}

// The scale that shows a picture of its natural size (twips) at the extent (EMU), in percent.
int32_t ScaleOf(int64_t extent, int32_t natural)
{
    if (extent <= 0 || natural <= 0)
        return 100;
    return int32_t(std::clamp<int64_t>(extent * 1440 / (int64_t(natural) * 9144), 1, 1000));
}

// A decimal number at the start of a text ("449.25"); 0 without digits.
double DecimalOf(std::string_view text)
{
    double value = 0, scale = 1;
    bool fraction = false, negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                scale /= 10;
                value += (c - '0') * scale;
            } else if (value < 1e9) {
                value = value * 10 + (c - '0');
            }
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

// A VML length ("449.25pt", "2in") in EMU; 0 when it says nothing.
int64_t VmlLengthEmu(std::string_view value)
{
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    if (value.size() <= 2)
        return 0;
    const std::string_view unit = value.substr(value.size() - 2);
    const double number = DecimalOf(value.substr(0, value.size() - 2));
    double emu;
    if (unit == "in")
        emu = number * 72 * kEmuPerPoint;
    else if (unit == "cm")
        emu = number * 360000;
    else if (unit == "mm")
        emu = number * 36000;
    else if (unit == "px")
        emu = number * 9525;
    else
        emu = number * kEmuPerPoint;
    return int64_t(std::clamp(emu, 0.0, double(kMaxPictureTwips * kEmuPerTwip)));
}

// The value of one declaration of a VML style ("width:449.25pt;height:337.5pt"), blanks and quotes
// around it removed; empty when the style has none.
std::string VmlStyleValue(const std::string& style, std::string_view wanted)
{
    size_t start = 0;
    while (start < style.size()) {
        const size_t end = std::min(style.find(';', start), style.size());
        const std::string_view pair = std::string_view(style).substr(start, end - start);
        const size_t colon = pair.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = pair.substr(0, colon);
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ')
                name.remove_suffix(1);
            if (name == wanted) {
                std::string_view value = pair.substr(colon + 1);
                while (
                    !value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
                    value.remove_prefix(1);
                while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
                    value.remove_suffix(1);
                return std::string(value);
            }
        }
        start = end + 1;
    }
    return {};
}

// The width and height a VML style gives, in EMU.
void VmlStyleSize(const std::string& style, int64_t& width, int64_t& height)
{
    width = VmlLengthEmu(VmlStyleValue(style, "width"));
    height = VmlLengthEmu(VmlStyleValue(style, "height"));
}

// A VML colour: "#RRGGBB" or a colour name; nothing for anything else.
std::optional<int32_t> VmlColor(const std::string& value)
{
    if (value.size() >= 7 && value[0] == '#') {
        std::u16string hex;
        for (size_t i = 1; i < 7; ++i)
            hex.push_back(char16_t(value[i]));
        const int32_t colour = ParseOoxmlColor(hex);
        if (colour != kAutoColor)
            return colour;
        return std::nullopt;
    }
    std::string name = value.substr(0, value.find(' '));
    if (const auto named = LookupVmlNamedColor(name))
        return int32_t(*named);
    return std::nullopt;
}

} // namespace

std::unique_ptr<TShape> TDocxReader::LoadPictureShape(const std::vector<uint8_t>& bytes)
{
    if (doc_.Shapes.size() >= kMaxDocxPictures) {
        leftOut_ = true;
        return nullptr;
    }
    auto shape = std::make_unique<TShape>(&doc_);
    TDocGraphic& graphic = *shape->Graphic;
    if (bytes.empty() || !graphic.SetDataFile(nullptr, bytes, false))
        return nullptr;
    // The content decides the picture's kind; its natural size comes from the decoded picture.
    if (!TakeNaturalPictureSize(*shape, kMaxPictureTwips))
        return nullptr;
    return shape;
}

void TDocxReader::InsertIncludePicture(std::u16string target)
{
    for (size_t at = target.find(u"%20"); at != std::u16string::npos; at = target.find(u"%20", at + 1))
        target.replace(at, 3, u" ");
    const std::u16string instruction = u"INCLUDEPICTURE \"" + EscapeFieldArgument(target) + u"\"";
    TField* field = BeginField(state_, instruction, kIncludePictureField, inHeaderFooter_);
    if (!field)
        return;
    const int32_t chars = state_.CurPar->CharCount;
    const int32_t storyPars = LoadStoryParCount(state_);
    LoadAppendChar(state_, u' ');
    EndField(field, state_.CurPar, state_.CurPar, storyPars, chars, false);
}

TShape* TDocxReader::ReadBlipPicture(const TXML* blip, bool insertLinks)
{
    std::u16string id = DocxAttrText(blip, "r:embed");
    if (id.empty())
        id = DocxAttrText(blip, "r:link");
    if (id.empty())
        id = DocxAttrText(blip, "r:id");
    std::u16string svgId;
    for (const TXML* ext : blip->FindChild("a:extLst")->Children())
        if (ext->name == "a:ext" && DocxAttrIs(ext, "uri", kSvgBlipExtension))
            svgId = DocxAttrText(ext->FindChild("asvg:svgBlip"), "r:embed");

    auto load = [&](std::u16string_view relationshipId, bool svg) -> std::unique_ptr<TShape> {
        const TXML* relationship = FindRelationship(*currentPart_, relationshipId);
        const std::u16string target = DocxAttrText(relationship, "Target");
        if (target.empty())
            return nullptr;
        if (DocxAttrIs(relationship, "TargetMode", "External")) {
            if (insertLinks)
                InsertIncludePicture(target);
            return nullptr;
        }
        const auto name = ResolvePackageTarget(currentPart_->Folder, DocxAttrAscii(relationship, "Target"));
        const TZipEntry* entry = name ? FindEntry(*name) : nullptr;
        if (!entry)
            return nullptr;
        if (entry->size > kMaxDocxPictureTotal - std::min(pictureBytes_, kMaxDocxPictureTotal)) {
            leftOut_ = true;
            return nullptr;
        }
        std::vector<uint8_t> bytes;
        if (!ReadEntryBytes(*entry, kMaxDocxPictureBytes, bytes))
            return nullptr;
        pictureBytes_ += bytes.size();
        if (svg) {
            // An SVG version that does not parse gives way to the picture written beside it.
            TSVGImage image;
            image.LoadFromBytes(bytes);
            if (!image.IsValid())
                return nullptr;
        }
        return LoadPictureShape(bytes);
    };

    std::unique_ptr<TShape> shape;
    if (!svgId.empty())
        shape = load(svgId, true);
    if (!shape && !id.empty())
        shape = load(id, false);
    if (!shape)
        return nullptr;
    if (inHeaderFooter_)
        shape->PlacedStory = uint8_t(stHeadersFooters);
    return doc_.AddShape(std::move(shape));
}

void TDocxReader::AppendShapeAnchor(TShape& shape)
{
    std::unique_ptr<TField> anchor = NewMark(uint8_t(mkShapeAnchor));
    anchor->DataValue = uint32_t(shape.Handle());
    TField* mark = doc_.AddMark(std::move(anchor));
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    state_.CurPar->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
}

void TDocxReader::ReadDrawing(const TXML* drawing)
{
    const TXML* frame = drawing->FindChild("wp:inline");
    const bool inlineFrame = frame->Exists();
    if (!inlineFrame)
        frame = drawing->FindChild("wp:anchor");
    if (!frame->Exists())
        return;
    const TXML* blip = frame->FindChild("a:graphic")
                           ->FindChild("a:graphicData")
                           ->FindChild("pic:pic")
                           ->FindChild("pic:blipFill")
                           ->FindChild("a:blip");
    if (!blip->Exists()) {
        // Shapes, groups and charts are not pictures; the text of their text boxes is kept.
        ReadTextBoxesIn(frame->FindChild("a:graphic")->FindChild("a:graphicData"));
        return;
    }
    TShape* shape = ReadBlipPicture(blip, true);
    if (!shape)
        return;
    TShapeProps& props = shape->Props;
    const TXML* extent = frame->FindChild("wp:extent");
    const int64_t cx = EmuAttr(extent, "cx");
    const int64_t cy = EmuAttr(extent, "cy");
    std::u16string description
        = DocxAttrText(frame->FindChild("wp:docPr"), "descr").substr(0, kMaxDescriptionUnits);
    std::replace(description.begin(), description.end(), u'\n', u'\r');
    props.ShapeName = description;
    const TXML* locks = frame->FindChild("wp:cNvGraphicFramePr")->FindChild("a:graphicFrameLocks");
    uint8_t lock = 0;
    if (HasDocxAttr(locks, "noChangeAspect")) {
        ReadBoolAttr(locks, "noChangeAspect", lock);
        props.SetProp(spLockAspectRatio, lock);
    }
    if (cx > 0)
        props.ScaleX = ScaleOf(cx, props.NaturalWidth);
    if (cy > 0)
        props.ScaleY = ScaleOf(cy, props.NaturalHeight);

    if (inlineFrame || inNote_ || doc_.Flag(TModeFlag::PasteIntoNote)) {
        if (frame->FindChild("vlm:zoomToFitPage")->Exists())
            props.FitToPage = 1;
        props.WrapKind = wkInline;
        state_.CurPar->AppendCode(pcShape, uint32_t(shape->Handle()));
        return;
    }

    uint8_t flag = 0;
    if (HasDocxAttr(frame, "behindDoc")) {
        ReadBoolAttr(frame, "behindDoc", flag);
        props.SetProp(spBehindDocument, flag);
    }
    if (HasDocxAttr(frame, "layoutInCell")) {
        flag = 0;
        ReadBoolAttr(frame, "layoutInCell", flag);
        props.SetProp(spLayoutInCell, flag);
    }
    props.ZOrder = std::max(DocxAttrInt(frame, "relativeHeight", 0), 0);
    props.WrapKind = wkSquare;
    for (const char* name :
        { "wp:wrapThrough", "wp:wrapTight", "wp:wrapNone", "wp:wrapSquare", "wp:wrapTopAndBottom" }) {
        const TXML* wrap = frame->FindChild(name);
        if (!wrap->Exists())
            continue;
        props.WrapKind = int32_t(OoxmlValueCode(OoxmlWrapElements, name).value_or(wkSquare));
        props.WrapSide
            = int32_t(OoxmlValueCode(OoxmlWrapTextSides, DocxAttrAscii(wrap, "wrapText")).value_or(wsBoth));
        for (const TXML* point : wrap->FindChild("wp:wrapPolygon")->Children()) {
            if (point->name != "wp:lineTo" || props.WrapPolygon.size() >= kMaxWrapPolygonPoints)
                continue;
            // Vertices count 21600 across the picture; a few pictures' worth around it is plenty.
            if (HasDocxAttr(point, "x") && HasDocxAttr(point, "y"))
                props.WrapPolygon.emplace_back(
                    std::clamp(DocxAttrInt(point, "x", 0), -kMaxPolygonCoordinate, kMaxPolygonCoordinate),
                    std::clamp(DocxAttrInt(point, "y", 0), -kMaxPolygonCoordinate, kMaxPolygonCoordinate));
        }
        break;
    }
    TRect& rect = props.PositionRect;
    auto position = [&](const char* element, std::span<const TOoxmlValue> aligns,
                        std::span<const TOoxmlValue> relations, int32_t alignProp, int32_t relationProp,
                        int32_t& edge) {
        const TXML* node = frame->FindChild(element);
        if (!node->Exists())
            return false;
        if (const auto relation = OoxmlValueCode(relations, DocxAttrAscii(node, "relativeFrom")))
            props.SetProp(relationProp, int32_t(*relation));
        const TXML* align = node->FindChild("wp:align");
        if (align->Exists()) {
            std::string text;
            for (const char16_t c : align->text)
                text.push_back(c < 0x80 ? char(c) : '?');
            if (const auto code = OoxmlValueCode(aligns, text))
                props.SetProp(alignProp, int32_t(*code));
            edge = 0;
            return true;
        }
        const TXML* offset = node->FindChild("wp:posOffset");
        if (!offset->Exists())
            return false;
        edge = int32_t(EmuToTwips(ParseDocxInt(offset->text).value_or(0)));
        return true;
    };
    if (position(
            "wp:positionH", OoxmlHorizontalAligns, OoxmlHorizontalRelations, spPosH, spPosRelH, rect.left))
        rect.right
            = int32_t(std::clamp<int64_t>(rect.left + cx / kEmuPerTwip, -kMaxPictureTwips, kMaxPictureTwips));
    if (position("wp:positionV", OoxmlVerticalAligns, OoxmlVerticalRelations, spPosV, spPosRelV, rect.top))
        rect.bottom
            = int32_t(std::clamp<int64_t>(rect.top + cy / kEmuPerTwip, -kMaxPictureTwips, kMaxPictureTwips));
    for (const TOoxmlNamePair& distance : OoxmlWrapDistances) {
        if (!HasDocxAttr(frame, distance.attribute))
            continue;
        const int32_t value
            = std::clamp(DocxAttrInt(frame, distance.attribute, 0), 0, int32_t(kMaxWrapDistance));
        props.SetProp(distance.attribute == "distL" ? spWrapDistLeft
                : distance.attribute == "distT"     ? spWrapDistTop
                : distance.attribute == "distR"     ? spWrapDistRight
                                                    : spWrapDistBottom,
            value);
    }
    AppendShapeAnchor(*shape);
}

TShape* TDocxReader::ReadVmlPicture(const TXML* container, bool insertLinks)
{
    const TXML* node = XmlPlaceholder();
    for (const char* name : { "v:shape", "v:rect", "v:roundrect" }) {
        node = container->FindChild(name);
        if (node->Exists())
            break;
    }
    if (!node->Exists())
        return nullptr;
    int64_t width = 0, height = 0;
    VmlStyleSize(DocxAttrAscii(node, "style"), width, height);
    const TXML* imageData = node->FindChild("v:imagedata");
    if (imageData->Exists()) {
        TShape* shape = ReadBlipPicture(imageData, insertLinks);
        if (!shape)
            return nullptr;
        if (width > 0)
            shape->Props.ScaleX = ScaleOf(width, shape->Props.NaturalWidth);
        if (height > 0)
            shape->Props.ScaleY = ScaleOf(height, shape->Props.NaturalHeight);
        if (DocxAttrIs(node->FindChild("o:lock"), "aspectratio", "t"))
            shape->Props.SetProp(spLockAspectRatio, 1);
        return shape;
    }
    const TXML* textPath = node->FindChild("v:textpath");
    if (textPath->Exists() && !DocxAttrText(textPath, "string").empty())
        return ReadVmlWordArt(node, textPath, width, height);
    if (!DocxAttrIs(node, "o:hr", "t"))
        return nullptr;
    // A horizontal rule: drawn from its properties, its picture one pixel of its colour.
    if (doc_.Shapes.size() >= kMaxDocxPictures) {
        leftOut_ = true;
        return nullptr;
    }
    auto rule = std::make_unique<TShape>(&doc_);
    TShapeProps& props = rule->Props;
    if (width > 0)
        props.SetProp(spWidthHR, int32_t(std::min<int64_t>(width * 20 / kEmuPerPoint, kMaxPictureTwips)));
    else
        props.SetProp(spPctHR, 1000);
    if (height > 0)
        props.SetProp(spHeightHR, int32_t(std::min<int64_t>(height * 20 / kEmuPerPoint, kMaxPictureTwips)));
    if (HasDocxAttr(node, "o:hrpct") || !props.HasProp(spPctHR))
        props.SetProp(spPctHR, std::clamp(DocxAttrInt(node, "o:hrpct", 1000), 0, 1000));
    const std::string align = DocxAttrAscii(node, "o:hralign");
    props.SetProp(spAlignHR, align == "center" ? 1 : align == "right" ? 2 : 0);
    if (const auto colour = VmlColor(DocxAttrAscii(node, "fillcolor")))
        props.SetProp(spFillColor, *colour);
    SetHorizontalLineProps(props);
    if (!rule->SetSolidColorPicture())
        return nullptr;
    return doc_.AddShape(std::move(rule));
}

// WordArt drawn by VML (a shape with a text path) becomes a picture of its text, in its font and
// fill colour, at the shape's size.
TShape* TDocxReader::ReadVmlWordArt(const TXML* node, const TXML* textPath, int64_t width, int64_t height)
{
    if (doc_.Shapes.size() >= kMaxDocxPictures) {
        leftOut_ = true;
        return nullptr;
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    const int32_t w = int32_t(std::clamp<int64_t>(width / kEmuPerTwip, 1, kMaxPictureTwips));
    const int32_t h = int32_t(std::clamp<int64_t>(height / kEmuPerTwip, 1, kMaxPictureTwips));
    const std::string style = DocxAttrAscii(textPath, "style");
    TRtfDrawing drawing;
    drawing.WordArtText = DocxAttrText(textPath, "string");
    drawing.WordArtFont = Utf8ToUtf16(VmlStyleValue(style, "font-family"));
    drawing.WordArtBold = VmlStyleValue(style, "font-weight") == "bold";
    drawing.WordArtItalic = VmlStyleValue(style, "font-style") == "italic";
    auto shape = std::make_unique<TShape>(&doc_);
    if (const auto colour = VmlColor(DocxAttrAscii(node, "fillcolor")))
        shape->Props.SetProp(spFillColor, *colour);
    constexpr int32_t kTextPlainText = 136;
    if (!SetDrawingPicture(*shape, DrawnShapeSvg(kTextPlainText, w, h, drawing, shape->Props), w, h))
        return nullptr;
    return doc_.AddShape(std::move(shape));
}

void TDocxReader::ReadVmlObject(const TXML* node)
{
    if (TShape* shape = ReadVmlPicture(node, true)) {
        state_.CurPar->AppendCode(pcShape, uint32_t(shape->Handle()));
        return;
    }
    // VML text boxes without a picture, single or in a group: their text is read where it stands.
    ReadTextBoxesIn(node);
}

} // namespace vel
