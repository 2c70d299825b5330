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
#include "document/pictures/PictureSettings.h"
#include "document/pictures/Shape.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/PictureShapes.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfShapes.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

constexpr uint8_t kIncludePictureField = 67;
// The uri that marks the a:ext element holding asvg:svgBlip; ReadBlipPicture looks for it to find
// the SVG version.
constexpr std::string_view kSvgBlipExtension = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
// An inch is 914400 EMU, 1440 twips or 72 points, which gives 635 EMU to a twip and 12700 to a
// point.
constexpr int64_t kEmuPerTwip = 635;
constexpr int64_t kEmuPerPoint = 12700;
// Sizes and positions are limited to this many twips (about 700 inches).
constexpr int64_t kMaxPictureTwips = 1000000;
constexpr size_t kMaxWrapPolygonPoints = 65536;
constexpr int32_t kMaxPolygonCoordinate = 21600 * 4;
// Wrap distances stay in EMU, within the widest page.
constexpr int64_t kMaxWrapDistance = 31680 * kEmuPerTwip;
constexpr size_t kMaxDescriptionUnits = 65536;

// Rounds toward zero: 914400 EMU give 1440 twips and 600 EMU give 0. The limit also makes the
// result fit the int32_t that callers convert it to.
int64_t EmuToTwips(int64_t emu)
{
    return std::clamp<int64_t>(emu / kEmuPerTwip, -kMaxPictureTwips, kMaxPictureTwips);
}

// A missing or negative size becomes 0, which the placing code takes as "not given".
int64_t EmuAttr(const TXML* node, std::string_view name)
{
    return std::max<int64_t>(DocxAttrInt(node, name, 0), 0);
}

// The scale that shows a picture of its natural size (twips) at the extent (EMU), in percent.
int32_t ScaleOf(int64_t extent, int32_t natural)
{
    if (extent <= 0 || natural <= 0)
        return 100;
    // The factor 1440 / 9144 is 100 / 635, so EMU become twips and then percent in one division. A
    // picture 2880 twips wide shown at 914400 EMU gives 50. The result stays between 1 and 1000
    // percent.
    return int32_t(std::clamp<int64_t>(extent * 1440 / (int64_t(natural) * 9144), 1, 1000));
}

// A decimal number at the start of a text ("449.25"); 0 without digits.
double DecimalOf(std::string_view text)
{
    double value = 0, scale = 1;
    bool fraction = false, negative = false;
    size_t i = 0;
    // The sign is stepped over here and applied at the end, so the digits are gathered as a
    // positive number.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                // "449.25" builds 4, 44, 449 and then adds 2 * 0.1 and 5 * 0.01. A second point or
                // any other character ends the number.
                scale /= 10;
                value += (c - '0') * scale;
            } else if (value < 1e9) {
                // Further whole digits are dropped once the value reaches 1e9, which keeps it
                // below 1e10 however long the text is.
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
    // Two characters or fewer leave no room for a number before the unit.
    if (value.size() <= 2)
        return 0;
    const std::string_view unit = value.substr(value.size() - 2);
    const double number = DecimalOf(value.substr(0, value.size() - 2));
    double emu;
    // An inch is 72 points, and a pixel counts as 1/96 inch, 9525 EMU. "449.25pt" takes the last
    // branch and gives 5705475 EMU.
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
    // Clamped while still a double, so that the conversion to an integer cannot overflow. Negative
    // lengths become 0 and so count as not given.
    return int64_t(std::clamp(emu, 0.0, double(kMaxPictureTwips * kEmuPerTwip)));
}

// The value of one declaration of a VML style ("width:449.25pt;height:337.5pt"), blanks and quotes
// around it removed; empty when the style has none.
std::string VmlStyleValue(const std::string& style, std::string_view wanted)
{
    // Goes through the declarations between semicolons; the first one of the wanted name wins. In
    // "width:449.25pt;height:337.5pt" a search for height skips the first pair and returns
    // "337.5pt".
    size_t start = 0;
    while (start < style.size()) {
        // Without a further semicolon find gives npos, and the min turns that into the end of the
        // text, so the last declaration needs no semicolon.
        const size_t end = std::min(style.find(';', start), style.size());
        const std::string_view pair = std::string_view(style).substr(start, end - start);
        const size_t colon = pair.find(':');
        if (colon != std::string_view::npos) {
            std::string_view name = pair.substr(0, colon);
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ')
                name.remove_suffix(1);
            // The whole name must match, in the same case, so a longer name that merely contains
            // the wanted one is passed over.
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

// A VML fraction ("22938f" in 65536ths, or "0.35") in 65536ths.
int64_t VmlFraction(const std::string& value)
{
    // "22938f" is already in 65536ths and gives 22938; "0.35" is multiplied, 22937.6, and cut to
    // 22937.
    if (!value.empty() && value.back() == 'f')
        return int64_t(DecimalOf(value));
    return int64_t(DecimalOf(value) * 65536);
}

// The picture settings of VML picture data: gain is the contrast factor, black level the brightness.
void ReadVmlPictureSettings(const TXML* data, TShapeProps& props)
{
    // Each setting is written only when its attribute is there, so a picture without it keeps what
    // the shape has. A gain of 65536 leaves the contrast as it is.
    if (HasDocxAttr(data, "gain"))
        props.SetProp(spPictureContrast,
            int32_t(std::clamp<int64_t>(VmlFraction(DocxAttrAscii(data, "gain")), 0, 0x7FFFFFFF)));
    if (HasDocxAttr(data, "blacklevel"))
        props.SetProp(spPictureBrightness,
            int32_t(std::clamp<int64_t>(VmlFraction(DocxAttrAscii(data, "blacklevel")), -32768, 32768)));
    if (DocxAttrIs(data, "grayscale", "t") || DocxAttrIs(data, "grayscale", "true"))
        props.SetProp(spPictureGray, 1);
    if (DocxAttrIs(data, "bilevel", "t") || DocxAttrIs(data, "bilevel", "true"))
        props.SetProp(spPictureBiLevel, 1);
}

// Brightness and contrast of a blip (a:lum, in thousandths of a percent from -100 % to 100 %; a
// washed-out picture is bright 70 % and contrast -70 %), greyscale and black and white, as the
// shape's picture settings: brightness -32768..32768, contrast a 16.16 factor.
void ReadPictureSettings(const TXML* blip, TShapeProps& props)
{
    // ReadBlipPicture passes both DrawingML blips and VML picture data; the element's name tells
    // which set of attributes to read.
    if (blip->name == "v:imagedata") {
        ReadVmlPictureSettings(blip, props);
        return;
    }
    const TXML* lum = blip->FindChild("a:lum");
    if (HasDocxAttr(lum, "bright")) {
        const int64_t bright = std::clamp<int64_t>(DocxAttrInt(lum, "bright", 0), -100000, 100000);
        // Half the divisor is added away from zero, so both signs round alike: 70000 gives 22938
        // and -70000 gives -22938.
        if (bright != 0)
            props.SetProp(
                spPictureBrightness, int32_t((bright * 32768 + (bright < 0 ? -50000 : 50000)) / 100000));
    }
    if (HasDocxAttr(lum, "contrast")) {
        // The upper limit is 99000, not 100000, because the factor divides by 100000 - contrast,
        // which must not reach 0. A contrast of -70000 gives 19661, about 0.3, and 50000 gives
        // 131072, which is 2.0.
        const int64_t contrast = std::clamp<int64_t>(DocxAttrInt(lum, "contrast", 0), -100000, 99000);
        // Less contrast scales the factor down to 0; more divides by what is left to 100 %.
        if (contrast < 0)
            props.SetProp(
                spPictureContrast, int32_t((int64_t(65536) * (100000 + contrast) + 50000) / 100000));
        else if (contrast > 0)
            props.SetProp(spPictureContrast, int32_t(int64_t(65536) * 100000 / (100000 - contrast)));
    }
    if (blip->FindChild("a:grayscl")->Exists())
        props.SetProp(spPictureGray, 1);
    if (blip->FindChild("a:biLevel")->Exists())
        props.SetProp(spPictureBiLevel, 1);
}

} // namespace

// Makes a shape from the bytes of a picture but does not add it to the document: the caller owns
// the result and still has to set its story and settings. Null means that the picture limit was
// reached, which is noted in leftOut_, or that the bytes could not be taken as a picture.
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

// Puts a linked picture into the text as a field that names its target; the target itself is not
// opened.
void TDocxReader::InsertIncludePicture(std::u16string target)
{
    // Only the escaped blank is turned back: "my%20picture.png" becomes "my picture.png". The
    // search goes on behind the blank just written.
    for (size_t at = target.find(u"%20"); at != std::u16string::npos; at = target.find(u"%20", at + 1))
        target.replace(at, 3, u" ");
    const std::u16string instruction = u"INCLUDEPICTURE \"" + EscapeFieldArgument(target) + u"\"";
    TField* field = BeginField(state_, instruction, kIncludePictureField, inHeaderFooter_);
    if (!field)
        return;
    // The position is taken before the blank is added, so EndField finds a result that is not
    // empty and adds no blank of its own.
    const int32_t chars = state_.CurPar->CharCount;
    const int32_t storyPars = LoadStoryParCount(state_);
    LoadAppendChar(state_, u' ');
    EndField(field, state_.CurPar, state_.CurPar, storyPars, chars, false);
}

// Loads the picture a blip refers to and adds it to the document, which then owns it; placing it
// in the text is left to the caller. Null does not always mean that nothing was read: for an
// external target with insertLinks set, an INCLUDEPICTURE field has been written instead.
TShape* TDocxReader::ReadBlipPicture(const TXML* blip, bool insertLinks)
{
    // The embedded picture is preferred to the linked one; r:id is the attribute VML picture data
    // uses.
    std::u16string id = DocxAttrText(blip, "r:embed");
    if (id.empty())
        id = DocxAttrText(blip, "r:link");
    if (id.empty())
        id = DocxAttrText(blip, "r:id");
    std::u16string svgId;
    for (const TXML* ext : blip->FindChild("a:extLst")->Children())
        if (ext->name == "a:ext" && DocxAttrIs(ext, "uri", kSvgBlipExtension))
            svgId = DocxAttrText(ext->FindChild("asvg:svgBlip"), "r:embed");

    // Follows one relationship to its picture. It runs once for the SVG version and, if that gives
    // nothing, again for the ordinary picture.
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
        // The target is resolved against the folder of the part being read, so currentPart_ must
        // be the part that holds the blip.
        const auto name = ResolvePackageTarget(currentPart_->Folder, DocxAttrAscii(relationship, "Target"));
        const TZipEntry* entry = name ? FindEntry(*name) : nullptr;
        if (!entry)
            return nullptr;
        // The size in the package's directory is checked before anything is unpacked. The min
        // keeps the unsigned room left at 0 once the total has been used up.
        if (entry->size > kMaxDocxPictureTotal - std::min(pictureBytes_, kMaxDocxPictureTotal)) {
            leftOut_ = true;
            return nullptr;
        }
        std::vector<uint8_t> bytes;
        if (!ReadEntryBytes(*entry, kMaxDocxPictureBytes, bytes))
            return nullptr;
        // Counted as soon as the bytes are read, so a picture that later fails to decode still
        // uses up part of the total.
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
    // Story and settings are put on the shape before ownership passes to the document; the pointer
    // returned is borrowed from there.
    if (inHeaderFooter_)
        shape->PlacedStory = uint8_t(stHeadersFooters);
    ReadPictureSettings(blip, shape->Props);
    return doc_.AddShape(std::move(shape));
}

// Ties a floating picture to the current place in the text with a mark that encloses nothing: its
// start and end codes follow each other, and its data value holds the shape's handle.
void TDocxReader::AppendShapeAnchor(TShape& shape)
{
    std::unique_ptr<TField> anchor = NewMark(uint8_t(mkShapeAnchor));
    anchor->DataValue = uint32_t(shape.Handle());
    TField* mark = doc_.AddMark(std::move(anchor));
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    state_.CurPar->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
}

namespace {

// Where a picture of a DrawingML group stands in its drawing (EMU from the drawing's top left) and
// its size.
struct TGroupPicture {
    // Points into the XML tree and does not own the element, so it must not outlive the drawing
    // being read.
    const TXML* pic;
    int64_t x, y, cx, cy;
};

// How a group's child coordinates map onto the drawing: drawing = origin + (child - childOrigin) * scale.
struct TGroupSpace {
    // The defaults map every coordinate to itself. With an origin of 100, a child origin of 50 and
    // a scale of 2, a child at 60 stands at 100 + 10 * 2 = 120.
    double originX = 0, originY = 0, childX = 0, childY = 0, scaleX = 1, scaleY = 1;
    double X(double x) const { return originX + (x - childX) * scaleX; }
    double Y(double y) const { return originY + (y - childY) * scaleY; }
};

// Limits the recursion of FindGroupPictures, as the depth of nested groups is set by the document.
constexpr int kMaxGroupDepth = 32;
constexpr size_t kMaxGroupPictures = 4096;

// A missing element or attribute reads as 0.
int64_t XfrmValue(const TXML* xfrm, const char* child, const char* attribute)
{
    return DocxAttrInt(xfrm->FindChild(child), attribute, 0);
}

// The space of a group's children from its a:xfrm, within the space it stands in.
TGroupSpace ChildSpace(const TXML* xfrm, const TGroupSpace& outer)
{
    TGroupSpace inner;
    const double offX = double(XfrmValue(xfrm, "a:off", "x")), offY = double(XfrmValue(xfrm, "a:off", "y"));
    const double extX = double(XfrmValue(xfrm, "a:ext", "cx")), extY = double(XfrmValue(xfrm, "a:ext", "cy"));
    const double chExtX = double(XfrmValue(xfrm, "a:chExt", "cx"));
    const double chExtY = double(XfrmValue(xfrm, "a:chExt", "cy"));
    // The group's own offset is in the coordinates of the space around it, so the outer mapping is
    // applied to it. Child offsets are left as they are, because they are in the group's inner
    // coordinates.
    inner.originX = outer.X(offX);
    inner.originY = outer.Y(offY);
    inner.childX = double(XfrmValue(xfrm, "a:chOff", "x"));
    inner.childY = double(XfrmValue(xfrm, "a:chOff", "y"));
    // Scales multiply from group to group. A group 2000 wide whose children count 4000 across
    // halves them on top of the outer scale; without usable extents the outer scale goes on
    // unchanged.
    inner.scaleX = outer.scaleX * (extX > 0 && chExtX > 0 ? extX / chExtX : 1);
    inner.scaleY = outer.scaleY * (extY > 0 && chExtY > 0 ? extY / chExtY : 1);
    return inner;
}

bool IsGroupElement(const std::string& name)
{
    return name == "wpg:wgp" || name == "wpg:grpSp" || name == "a:grpSp" || name == "wpc:wpc"
        || name == "lc:lockedCanvas";
}

// The pictures of a group (and of the groups in it), in document order.
void FindGroupPictures(
    const TXML* group, const TGroupSpace& space, std::vector<TGroupPicture>& found, int depth)
{
    if (depth > kMaxGroupDepth)
        return;
    for (const TXML* child : group->Children()) {
        // The list is shared by the whole recursion, so the limit holds for all groups of a
        // drawing together.
        if (found.size() >= kMaxGroupPictures)
            return;
        if (child->name == "pic:pic") {
            const TXML* xfrm = child->FindChild("pic:spPr")->FindChild("a:xfrm");
            // Clamped as a double before the conversion, because stacked scales can give values
            // that an int64_t cannot hold.
            const auto emu = [](double value) {
                return int64_t(std::clamp(
                    value, -double(kMaxPictureTwips * kEmuPerTwip), double(kMaxPictureTwips * kEmuPerTwip)));
            };
            found.push_back({ child, emu(space.X(double(XfrmValue(xfrm, "a:off", "x")))),
                emu(space.Y(double(XfrmValue(xfrm, "a:off", "y")))),
                emu(std::max<int64_t>(XfrmValue(xfrm, "a:ext", "cx"), 0) * space.scaleX),
                emu(std::max<int64_t>(XfrmValue(xfrm, "a:ext", "cy"), 0) * space.scaleY) });
        } else if (IsGroupElement(child->name)) {
            // An a:grpSp keeps its properties in a:grpSpPr; for the other group elements
            // wpg:grpSpPr is looked up. Without an a:xfrm, the children stay in the space of the
            // outer group.
            const TXML* properties = child->FindChild(child->name == "a:grpSp" ? "a:grpSpPr" : "wpg:grpSpPr");
            FindGroupPictures(child, ChildSpace(properties->FindChild("a:xfrm"), space), found, depth + 1);
        }
    }
}

// The kind of object a drawing shows that is no picture and has no text: a chart or a diagram.
std::string_view DrawnObjectKind(const TXML* graphicData)
{
    // The first child that is known decides; an empty result means that no placeholder is drawn.
    for (const TXML* child : graphicData->Children()) {
        if (child->name == "c:chart" || child->name == "cx:chart")
            return "Chart";
        if (child->name == "dgm:relIds")
            return "Diagram";
    }
    return {};
}

} // namespace

// Reads one drawing, trying in turn a single picture, the pictures and text boxes of groups, and
// last a placeholder for a chart or diagram. The frame gives place and size for whichever is
// found.
void TDocxReader::ReadDrawing(const TXML* drawing)
{
    const TXML* frame = drawing->FindChild("wp:inline");
    const bool inlineFrame = frame->Exists();
    if (!inlineFrame)
        frame = drawing->FindChild("wp:anchor");
    if (!frame->Exists())
        return;
    const TXML* graphicData = frame->FindChild("a:graphic")->FindChild("a:graphicData");
    const TXML* blip = graphicData->FindChild("pic:pic")->FindChild("pic:blipFill")->FindChild("a:blip");
    const TXML* extent = frame->FindChild("wp:extent");
    const int64_t cx = EmuAttr(extent, "cx");
    const int64_t cy = EmuAttr(extent, "cy");
    // A drawing with a blip of its own ends here even if the picture could not be loaded, so no
    // text box or placeholder is looked for.
    if (blip->Exists()) {
        if (TShape* shape = ReadBlipPicture(blip, true))
            PlaceDrawingPicture(frame, inlineFrame, *shape, 0, 0, cx, cy, true);
        return;
    }
    // The pictures of groups and canvases stand where they stand in the group; the text of text
    // boxes is read where the drawing is anchored.
    std::vector<TGroupPicture> pictures;
    for (const TXML* child : graphicData->Children())
        if (IsGroupElement(child->name)) {
            // The outermost group fills the frame, so its own offset is not used and its
            // children's extent is stretched to the frame's. A frame of 914400 EMU over a child
            // extent of 1828800 gives a scale of 0.5.
            TGroupSpace space;
            const TXML* xfrm = child->FindChild("wpg:grpSpPr")->FindChild("a:xfrm");
            const double chExtX = double(XfrmValue(xfrm, "a:chExt", "cx"));
            const double chExtY = double(XfrmValue(xfrm, "a:chExt", "cy"));
            space.childX = double(XfrmValue(xfrm, "a:chOff", "x"));
            space.childY = double(XfrmValue(xfrm, "a:chOff", "y"));
            if (cx > 0 && chExtX > 0)
                space.scaleX = double(cx) / chExtX;
            if (cy > 0 && chExtY > 0)
                space.scaleY = double(cy) / chExtY;
            FindGroupPictures(child, space, pictures, 0);
        }
    for (const TGroupPicture& picture : pictures) {
        const TXML* pictureBlip = picture.pic->FindChild("pic:blipFill")->FindChild("a:blip");
        if (!pictureBlip->Exists())
            continue;
        if (TShape* shape = ReadBlipPicture(pictureBlip, true))
            PlaceDrawingPicture(
                frame, inlineFrame, *shape, picture.x, picture.y, picture.cx, picture.cy, false);
    }
    // The call stands first in the condition so that the text boxes are read even when pictures
    // were found.
    if (ReadTextBoxesIn(graphicData) || !pictures.empty())
        return;
    // A chart or a diagram keeps its place, framed and named, so that the reader sees something is there.
    const std::string_view kind = DrawnObjectKind(graphicData);
    if (kind.empty() || doc_.Shapes.size() >= kMaxDocxPictures)
        return;
    auto placeholder
        = MakeObjectPlaceholderShape(doc_, kind, int32_t(std::min(EmuToTwips(cx), kMaxPictureTwips)),
            int32_t(std::min(EmuToTwips(cy), kMaxPictureTwips)));
    if (!placeholder)
        return;
    if (inHeaderFooter_)
        placeholder->PlacedStory = uint8_t(stHeadersFooters);
    PlaceDrawingPicture(frame, inlineFrame, *doc_.AddShape(std::move(placeholder)), 0, 0, cx, cy, true);
}

// Gives a picture already in the document its description, size and wrapping, then ties it to the
// current paragraph. x and y shift a group's picture from the frame's corner, in EMU; wholeFrame
// is false for such a picture, as it covers only part of the drawing.
void TDocxReader::PlaceDrawingPicture(const TXML* frame, bool inlineFrame, TShape& picture, int64_t x,
    int64_t y, int64_t cx, int64_t cy, bool wholeFrame)
{
    TShape* shape = &picture;
    TShapeProps& props = shape->Props;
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
    // A size of 0 was not given, and the shape keeps the scale it has.
    if (cx > 0)
        props.ScaleX = ScaleOf(cx, props.NaturalWidth);
    if (cy > 0)
        props.ScaleY = ScaleOf(cy, props.NaturalHeight);

    // Pictures in notes are placed inline even when the drawing is anchored; everything below
    // applies to floating pictures only.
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
    // The first of these elements that exists sets the wrapping, and the break at the end leaves
    // the others unread. Without any of them the picture keeps square wrapping.
    for (const char* name :
        { "wp:wrapThrough", "wp:wrapTight", "wp:wrapNone", "wp:wrapSquare", "wp:wrapTopAndBottom" }) {
        const TXML* wrap = frame->FindChild(name);
        if (!wrap->Exists())
            continue;
        props.WrapKind = int32_t(OoxmlValueCode(OoxmlWrapElements, name).value_or(wkSquare));
        props.WrapSide
            = int32_t(OoxmlValueCode(OoxmlWrapTextSides, DocxAttrAscii(wrap, "wrapText")).value_or(wsBoth));
        // A wrap polygon outlines the whole drawing, not a picture of its group.
        for (const TXML* point : wrap->FindChild("wp:wrapPolygon")->Children()) {
            if (!wholeFrame)
                break;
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
    // Reads one axis of the position and returns true when it has set the edge. The relation is
    // stored even when neither an alignment nor an offset follows. An alignment sets the edge to
    // 0, since the place then comes from the alignment property.
    auto position = [&](const char* element, std::span<const TOoxmlValue> aligns,
                        std::span<const TOoxmlValue> relations, int32_t alignProp, int32_t relationProp,
                        int64_t shift, int32_t& edge) {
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
        // The shift is added in EMU, before the conversion, so the sum is rounded only once. An
        // offset that is not a number counts as 0.
        edge = int32_t(EmuToTwips(ParseDocxInt(offset->text).value_or(0) + shift));
        return true;
    };
    // The far edge is set only when the near one was. An offset of 457200 EMU and a width of
    // 914400 give left 720 and right 720 + 1440 = 2160.
    if (position(
            "wp:positionH", OoxmlHorizontalAligns, OoxmlHorizontalRelations, spPosH, spPosRelH, x, rect.left))
        rect.right
            = int32_t(std::clamp<int64_t>(rect.left + cx / kEmuPerTwip, -kMaxPictureTwips, kMaxPictureTwips));
    if (position("wp:positionV", OoxmlVerticalAligns, OoxmlVerticalRelations, spPosV, spPosRelV, y, rect.top))
        rect.bottom
            = int32_t(std::clamp<int64_t>(rect.top + cy / kEmuPerTwip, -kMaxPictureTwips, kMaxPictureTwips));
    for (const TOoxmlNamePair& distance : OoxmlWrapDistances) {
        if (!HasDocxAttr(frame, distance.attribute))
            continue;
        // The upper limit is 31680 * 635 = 20116800 EMU, which fits an int32_t.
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

// Finds the first v:shape, v:rect or v:roundrect and makes a shape of its picture, its WordArt or
// its horizontal rule, in that order. The shape belongs to the document but has no place in the
// text yet; the caller must add its code. Null means there is none to place.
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
        // The size in the style replaces the scale only where it is given, separately for each
        // direction.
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
    // EMU become points and then twentieths of a point: 5705475 EMU, or 449.25 points, give 8985.
    if (width > 0)
        props.SetProp(spWidthHR, int32_t(std::min<int64_t>(width * 20 / kEmuPerPoint, kMaxPictureTwips)));
    else
        props.SetProp(spPctHR, 1000);
    if (height > 0)
        props.SetProp(spHeightHR, int32_t(std::min<int64_t>(height * 20 / kEmuPerPoint, kMaxPictureTwips)));
    if (HasDocxAttr(node, "o:hrpct") || !props.HasProp(spPctHR))
        props.SetProp(spPctHR, std::clamp(DocxAttrInt(node, "o:hrpct", 1000), 0, 1000));
    const std::string align = DocxAttrAscii(node, "o:hralign");
    // Any alignment other than center or right, a missing one included, is stored as 0.
    props.SetProp(spAlignHR, align == "center" ? 1 : align == "right" ? 2 : 0);
    if (const auto colour = ParseVmlColor(DocxAttrAscii(node, "fillcolor")))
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
    // The picture is drawn at the shape's size, so without both a width and a height there is
    // nothing to draw.
    if (width <= 0 || height <= 0)
        return nullptr;
    // At least 1, because a width under 635 EMU would otherwise be cut to 0 twips.
    const int32_t w = int32_t(std::clamp<int64_t>(width / kEmuPerTwip, 1, kMaxPictureTwips));
    const int32_t h = int32_t(std::clamp<int64_t>(height / kEmuPerTwip, 1, kMaxPictureTwips));
    const std::string style = DocxAttrAscii(textPath, "style");
    TRtfDrawing drawing;
    drawing.WordArtText = DocxAttrText(textPath, "string");
    // VmlStyleValue has already taken the quotes off a quoted font name.
    drawing.WordArtFont = Utf8ToUtf16(VmlStyleValue(style, "font-family"));
    drawing.WordArtBold = VmlStyleValue(style, "font-weight") == "bold";
    drawing.WordArtItalic = VmlStyleValue(style, "font-style") == "italic";
    auto shape = std::make_unique<TShape>(&doc_);
    // The colour must be set before the drawing is made, as DrawnShapeSvg is given the shape's
    // properties.
    if (const auto colour = ParseVmlColor(DocxAttrAscii(node, "fillcolor")))
        shape->Props.SetProp(spFillColor, *colour);
    constexpr int32_t kTextPlainText = 136;
    if (!SetDrawingPicture(*shape, DrawnShapeSvg(kTextPlainText, w, h, drawing, shape->Props), w, h))
        return nullptr;
    return doc_.AddShape(std::move(shape));
}

void TDocxReader::ReadVmlObject(const TXML* node)
{
    // The picture goes into the text as a character of the paragraph, with no anchor mark. A
    // linked picture gives null here after its field was written, so the search for text boxes
    // follows in that case too.
    if (TShape* shape = ReadVmlPicture(node, true)) {
        state_.CurPar->AppendCode(pcShape, uint32_t(shape->Handle()));
        return;
    }
    // VML text boxes without a picture, single or in a group: their text is read where it stands.
    ReadTextBoxesIn(node);
}

} // namespace vel
