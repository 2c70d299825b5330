// "shp" groups of RTF input: the shape's rectangle and wrapping, its properties ("sn" and "sv"), its
// picture ("pib"), text boxes ("shptxt"), embedded objects and, after the group, whether the shape
// stays as a floating picture.
#include "formats/import/rtf/RtfShapes.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/PictureSettings.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePropNames.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfDestinationText.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfReaderCore.h"
#include "formats/import/rtf/RtfScanner.h"
#include "platform/AsciiCase.h"
#include "platform/MarkupEscape.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vel {

namespace {

constexpr int32_t kShapeFieldType = 95; // SHAPE: its result repeats the shape before it
constexpr size_t kMaxPropNameBytes = 256;
constexpr size_t kMaxDescriptionUnits = 65536;
constexpr size_t kMaxValueBytes = 4u * 1024 * 1024;
constexpr size_t kMaxWordArtUnits = 4096;

// Property names and values are ASCII (names, numbers, vertex lists); anything else in them is dropped.
std::string AsciiOf(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text)
        if (c >= 0x20 && c < 0x80)
            out += char(c);
    return out;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An optionally negative decimal number at text[i], spaces around it passed over; the value is
// limited to 32 bits.
bool ParseNumber(std::string_view text, size_t& i, int32_t& value)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    int64_t n = 0;
    while (i < text.size() && IsDigit(text[i])) {
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), int64_t(1) << 32);
        ++i;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    n = negative ? -n : n;
    value = int32_t(
        std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

} // namespace

std::vector<TPolygonPoint> ParseWrapPolygonVertices(std::string_view value)
{
    std::vector<TPolygonPoint> points;
    size_t i = value.find('(');
    while (i < value.size() && points.size() < kMaxWrapPolygonVertices) {
        if (value[i] != '(') {
            ++i;
            continue;
        }
        ++i;
        int32_t x = 0, y = 0;
        if (!ParseNumber(value, i, x) || i >= value.size() || value[i] != ',')
            continue;
        ++i;
        if (!ParseNumber(value, i, y) || i >= value.size() || value[i] != ')')
            continue;
        ++i;
        points.emplace_back(x, y);
    }
    return points;
}

bool ParseShapePropValue(std::string_view text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    uint64_t n = 0;
    while (i < text.size() && IsDigit(text[i])) {
        n = n * 10 + uint64_t(text[i] - '0');
        if (n > 0xFFFFFFFFull)
            return false;
        ++i;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i != text.size())
        return false;
    if (negative) {
        if (n > uint64_t(1) << 31)
            return false;
        value = int32_t(-int64_t(n));
    } else {
        value = int32_t(uint32_t(n));
    }
    return true;
}

TRtfShapeReader::TRtfShapeReader(IRtfReaderCore& core)
    : core_(core)
{
}

TRtfShapeReader::~TRtfShapeReader() = default;

// Shapes cannot float in notes: there their pictures are read inline.
bool TRtfShapeReader::ShapesAllowed() const
{
    const TRtfProps& props = core_.Props();
    return !props.InNote && !props.Limits.IntoNote;
}

bool TRtfShapeReader::LastOpenMarkIsShapeField() const
{
    const auto& open = core_.LoadState().OpenMarks;
    return !open.empty() && open.back() && open.back()->Kind == mkField
        && open.back()->FieldType == kShapeFieldType;
}

void TRtfShapeReader::ReadShape()
{
    if (!ShapesAllowed()) {
        // Read as an ordinary group: only its picture property is taken, as an inline picture, and
        // its text, as in the body.
        ReadGroupWhile(inPlainShape_);
        return;
    }
    auto shape = std::make_unique<TShape>(&core_.LoadState().Doc);
    shape->Props.RemoveProp(spShapeType);
    TShape* const savedCurrent = current_;
    const bool savedInShape = inShape_;
    const TRtfDrawing savedDrawing = drawing_;
    current_ = shape.get();
    inShape_ = true;
    drawing_ = {};
    auto restore = [&] {
        current_ = savedCurrent;
        inShape_ = savedInShape;
    };
    try {
        core_.ReadGroup(false);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    FinishShape(std::move(shape));
    drawing_ = savedDrawing;
}

// Only picture frames with a picture stay, and the drawn shapes that become one; every other drawing
// shape is dropped.
void TRtfShapeReader::FinishShape(std::unique_ptr<TShape> shape)
{
    const TDocGraphic& graphic = *shape->Graphic;
    if (shape->Props.GetProp(spShapeType) != kShapeTypePictureFrame && !MakeDrawingPicture(*shape))
        return;
    if (shape->Props.GetProp(spShapeType) != kShapeTypePictureFrame || graphic.PictureKind == pkNone
        || graphic.FileName.empty())
        return;
    TDocLoadState& state = core_.LoadState();
    core_.FlushText();
    if (LastOpenMarkIsShapeField()) {
        shape->Props.WrapKind = wkInline;
        TShape* added = state.Doc.AddShape(std::move(shape));
        state.CurPar->AppendCode(pcShape, added->Handle());
        return;
    }
    TShapeProps& props = shape->Props;
    if (props.WrapKind <= wkInline || props.WrapKind > wkThrough)
        props.WrapKind = wkSquare;
    if (core_.Props().InHeaderFooter)
        shape->PlacedStory = uint8_t(stHeadersFooters);
    TShape* added = state.Doc.AddShape(std::move(shape));
    std::unique_ptr<TField> anchor = NewMark(uint8_t(mkShapeAnchor));
    anchor->DataValue = added->Handle();
    anchor->Range.Start.Par = state.CurPar->GetIndex();
    anchor->Range.Start.Offset = state.CurPar->CharCount;
    anchor->Range.End = anchor->Range.Start;
    TField* mark = state.Doc.AddMark(std::move(anchor));
    state.CurPar->AppendCode(pcMarkStart, mark->Handle());
    state.CurPar->AppendCode(pcMarkEnd, mark->Handle());
}

bool TRtfShapeReader::ApplyShapeWord(int keyword, int32_t value)
{
    // The words act on the shape of the "shp" group being read, and on nothing else.
    TShape* shape = inShape_ ? current_ : nullptr;
    switch (keyword) {
    case rk_shpleft:
    case rk_shptop:
    case rk_shpright:
    case rk_shpbottom:
    case rk_shpleftpg:
    case rk_shptoppg:
    case rk_shprightpg:
    case rk_shpbottompg: {
        if (!shape)
            return true;
        const bool page = keyword == rk_shpleftpg || keyword == rk_shptoppg || keyword == rk_shprightpg
            || keyword == rk_shpbottompg;
        TRect& rect = page ? shape->PageRect : shape->Props.PositionRect;
        if (keyword == rk_shpleft || keyword == rk_shpleftpg)
            rect.left = value;
        else if (keyword == rk_shptop || keyword == rk_shptoppg)
            rect.top = value;
        else if (keyword == rk_shpright || keyword == rk_shprightpg)
            rect.right = value;
        else
            rect.bottom = value;
        return true;
    }
    case rk_shpwr:
        if (shape)
            shape->Props.WrapKind = value;
        return true;
    case rk_shpwrk:
        if (shape)
            shape->Props.WrapSide = std::clamp(value, int32_t(wsBoth), int32_t(wsLargest));
        return true;
    case rk_shpz:
        if (shape)
            shape->Props.ZOrder = value;
        return true;
    default:
        return false;
    }
}

// The text of a shape is read into the body where the shape stands, since only picture frames stay
// as shapes. Text boxes are the common case, but other programs also write the text of rectangles,
// frames and callouts this way, and leaving it out would lose it.
void TRtfShapeReader::ReadShapeText()
{
    if (current_ ? current_->Props.GetProp(spShapeType) == kShapeTypePictureFrame : !inPlainShape_) {
        core_.SkipGroup(true);
        return;
    }
    // A shape with text is a text box: its text is what it shows.
    drawing_.HasText = true;
    ReadTextIntoBody();
}

// Older files draw shapes as "do" groups; a text box among them holds its text in "dptxbxtext",
// which is read like the text of a "shp" text box. Everything else of the group only draws.
void TRtfShapeReader::ReadDrawingObject()
{
    if (core_.SkipText() || core_.InFieldInstruction()) {
        core_.SkipGroup(true);
        return;
    }
    ReadGroupWhile(inDrawingObject_);
}

// Reads a group as ordinary content with the flag set, restoring the flag however the read ends.
void TRtfShapeReader::ReadGroupWhile(bool& flag)
{
    const bool saved = flag;
    flag = true;
    try {
        core_.ReadGroup(true);
    } catch (...) {
        flag = saved;
        throw;
    }
    flag = saved;
}

void TRtfShapeReader::ReadDrawingObjectText()
{
    if (!inDrawingObject_) {
        core_.SkipGroup(true);
        return;
    }
    ReadTextIntoBody();
}

void TRtfShapeReader::ReadTextIntoBody()
{
    TRtfProps& props = core_.Props();
    TDocLoadState& state = core_.LoadState();
    TPar* const first = state.CurPar;
    const int32_t inTable = first->Format.Get(ppInTable);
    // Tables inside the text box would end up inside the body's table (or split it): they are read
    // as plain paragraphs, and the row being defined outside waits until the text is done.
    const bool savedNoTables = props.Limits.NoTables;
    TRowFormat* const savedRow = props.Row;
    TCellFormat* const savedCell = props.Cell;
    TShape* const savedCurrent = current_;
    const bool savedInShape = inShape_;
    props.Limits.NoTables = true;
    props.Row = nullptr;
    props.Cell = nullptr;
    // Pictures in the text are pictures of the text, not of the text box; they still count as read
    // within a shape group (a SHAPE field's result holds the shape, not a copy of its pictures).
    current_ = nullptr;
    auto restore = [&] {
        props.Limits.NoTables = savedNoTables;
        props.Row = savedRow;
        props.Cell = savedCell;
        current_ = savedCurrent;
        inShape_ = savedInShape;
    };
    try {
        core_.ReadGroup(true);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    const int32_t from = first->GetIndex();
    const int32_t to = state.CurPar->GetIndex();
    if (from >= 0 && to >= from) {
        for (int32_t i = from; i <= to; ++i)
            state.Doc.ParAt(i)->Format.Set(ppInTable, inTable);
    } else {
        state.CurPar->Format.Set(ppInTable, inTable);
    }
}

namespace {

// A picture's colour settings, written among its properties: brightness, contrast, greyscale and
// black and white; -1 for other names.
int32_t PictureSettingIdByName(const std::string& name)
{
    const std::string lowered = AsciiLowered(name);
    return lowered == "picturebrightness" ? spPictureBrightness
        : lowered == "picturecontrast"    ? spPictureContrast
        : lowered == "picturegray"        ? spPictureGray
        : lowered == "picturebilevel"     ? spPictureBiLevel
                                          : -1;
}

} // namespace

void TRtfShapeReader::ReadPropertyName()
{
    std::string name = AsciiOf(RtfReadDestinationText(core_, false, kMaxPropNameBytes));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    const size_t start = name.find_first_not_of(' ');
    propName_ = start == std::string::npos ? std::string() : name.substr(start);
}

void TRtfShapeReader::ReadPropertyValue()
{
    int32_t id = ShapePropIdByName(propName_);
    if (id < 0)
        id = PictureSettingIdByName(propName_);
    if (current_ && id < 0 && ReadDrawingValue())
        return;
    // Some writers keep the picture of a picture frame as the frame's fill and leave its own
    // picture empty: the fill is then the only picture the frame shows.
    const bool fillPicture = AsciiLowered(propName_) == "fillblip" && current_ && current_->Graphic
        && (current_->Graphic->PictureKind == pkNone || current_->Graphic->FileName.empty());
    propName_.clear();
    if (id == spPib || fillPicture) {
        // The value holds the picture: a shape being read takes it, elsewhere it becomes inline.
        core_.ReadGroup(false);
        return;
    }
    if (id < 0 || !current_) {
        core_.SkipGroup(true);
        return;
    }
    TShapeProps& props = current_->Props;
    if (id == spDescription) {
        props.ShapeName = RtfReadDestinationText(core_, false, kMaxDescriptionUnits);
        return;
    }
    const std::string bytes = AsciiOf(RtfReadDestinationText(core_, false, kMaxValueBytes));
    if (id == spWrapPolygonVertices) {
        props.WrapPolygon = ParseWrapPolygonVertices(bytes);
        return;
    }
    int32_t value = 0;
    if (ParseShapePropValue(bytes, value))
        props.SetProp(id, value);
}

void TRtfShapeReader::ReadObject()
{
    // The object's "result" holds its picture or text; its data and class are skipped.
    if (core_.SkipText() || core_.InFieldInstruction())
        core_.SkipGroup(true);
    else
        core_.ReadGroup(true);
}

namespace {

std::string SvgColor(int32_t bgr)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(bgr & 0xFF), unsigned((bgr >> 8) & 0xFF),
        unsigned((bgr >> 16) & 0xFF));
    return text;
}

// A colour property holding a plain RGB value; scheme and system colour references (high byte set)
// fall back to the default.
int32_t PlainColor(int32_t value, int32_t fallback)
{
    return value == kPropAbsent || (uint32_t(value) >> 24) != 0 ? fallback : value;
}

} // namespace

namespace {

std::string SvgEscaped(std::u16string_view text)
{
    return MarkupEscaped(Utf16ToUtf8(text), meAngles | meQuotes | meDropControls);
}

// A number with two decimals and a point, whatever the locale.
std::string SvgNumber(double value)
{
    const long long hundredths = std::llround(value * 100.0);
    const long long whole = std::llabs(hundredths) / 100;
    const long long part = std::llabs(hundredths) % 100;
    return std::string(hundredths < 0 ? "-" : "") + std::to_string(whole) + (part < 10 ? ".0" : ".")
        + std::to_string(part);
}

// WordArt stretches each line of its text over the shape's width and its share of the height. The
// line is drawn in a box of its own whose width is the text's estimated advance (em-thousandths),
// and the box is stretched onto the line's place, so no text measuring is needed here.
std::string WordArtSvg(int32_t width, int32_t height, const TRtfDrawing& drawing, const TShapeProps& props)
{
    std::vector<std::u16string_view> lines;
    std::u16string_view text = drawing.WordArtText;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of(u"\r\n\v", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty())
        return {};
    // White is the fill's default and would not show on the page; WordArt without a fill colour of
    // its own is drawn black.
    const int32_t fillProp = props.HasProp(spFillColor) ? props.GetProp(spFillColor) : 0;
    std::string face = drawing.WordArtFont.empty() ? std::string("Arial") : SvgEscaped(drawing.WordArtFont);
    std::string style = "font-family=\"" + face + "\" font-size=\"1000\" fill=\""
        + SvgColor(PlainColor(fillProp, 0)) + "\"";
    if (drawing.WordArtBold)
        style += " font-weight=\"bold\"";
    if (drawing.WordArtItalic)
        style += " font-style=\"italic\"";
    // A see-through fill (a watermark's) lets the page show through.
    if (drawing.FillOpacity >= 0 && drawing.FillOpacity < 65536)
        style += " fill-opacity=\"" + SvgNumber(drawing.FillOpacity / 65536.0) + "\"";
    std::vector<int32_t> advances;
    int32_t widest = 1;
    for (const std::u16string_view line : lines) {
        int32_t advance = 0;
        for (const char16_t c : line)
            advance += c == u' ' ? 300 : c >= 0x2E80 ? 1000 : 650;
        advances.push_back(std::max(advance, 1));
        widest = std::max(widest, advances.back());
    }
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width * 96 / 1440)
        + "\" height=\"" + std::to_string(height * 96 / 1440) + "\" viewBox=\"0 0 " + std::to_string(width)
        + " " + std::to_string(height) + "\" preserveAspectRatio=\"none\">";
    // Unturned text fills the shape. Turned text (a watermark across the page) keeps the letters'
    // own proportions, as large as its turned box fits the shape, turned about the shape's centre.
    double textWidth = width;
    double textHeight = height;
    const double degrees = std::fmod(drawing.Rotation / 65536.0, 360.0);
    const bool turned = std::abs(degrees) > 0.01;
    if (turned) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        const double c = std::abs(std::cos(radians));
        const double s = std::abs(std::sin(radians));
        const double ratio = 1150.0 * double(lines.size()) / double(widest);
        // Nine tenths of the room: the letters' real widths differ from the estimate.
        textWidth = std::max(1.0, 0.9 * std::min(width / (c + ratio * s), height / (s + ratio * c)));
        textHeight = std::max(1.0, textWidth * ratio);
        svg += "<g transform=\"rotate(" + SvgNumber(degrees) + " " + SvgNumber(width / 2.0) + " "
            + SvgNumber(height / 2.0) + ")\">";
    }
    const double left = (width - textWidth) / 2;
    const double top = (height - textHeight) / 2;
    const double lineHeight = std::max(textHeight / double(lines.size()), 1.0);
    for (size_t i = 0; i < lines.size(); ++i) {
        svg += "<svg x=\"" + SvgNumber(left) + "\" y=\"" + SvgNumber(top + lineHeight * double(i))
            + "\" width=\"" + SvgNumber(textWidth) + "\" height=\"" + SvgNumber(lineHeight)
            + "\" viewBox=\"0 0 " + std::to_string(advances[i]) + " 1150\" preserveAspectRatio=\"none\""
            + (turned ? " overflow=\"visible\"" : "") + "><text x=\"0\" y=\"900\" " + style
            + " xml:space=\"preserve\">" + SvgEscaped(lines[i]) + "</text></svg>";
    }
    if (turned)
        svg += "</g>";
    svg += "</svg>";
    return svg;
}

} // namespace

bool IsWordArtShapeType(int32_t shapeType)
{
    constexpr int32_t kTextSimple = 24, kTextPlainText = 136, kTextCanDown = 175;
    return shapeType == kTextSimple || (shapeType >= kTextPlainText && shapeType <= kTextCanDown);
}

std::string DrawnShapeSvg(
    int32_t shapeType, int32_t width, int32_t height, const TRtfDrawing& drawing, const TShapeProps& props)
{
    constexpr int32_t kLine = 20, kRectangle = 1, kRoundRectangle = 2, kEllipse = 3;
    if (IsWordArtShapeType(shapeType))
        return drawing.WordArtText.empty() ? std::string() : WordArtSvg(width, height, drawing, props);
    if (shapeType != kLine && shapeType != kRectangle && shapeType != kRoundRectangle
        && shapeType != kEllipse)
        return {};
    const int32_t lineProp = props.GetProp(spLine);
    const bool line = lineProp == kPropAbsent || lineProp != 0;
    const int32_t filledProp = props.GetProp(spFilled);
    const bool filled = shapeType != kLine && (filledProp == kPropAbsent || filledProp != 0);
    // Twips throughout; a line at least a twip wide.
    const int32_t stroke = line ? std::clamp(drawing.LineWidth / 635, 1, 20000) : 0;
    const std::string strokeText = line ? "stroke=\"" + SvgColor(PlainColor(drawing.LineColor, 0))
            + "\" stroke-width=\"" + std::to_string(stroke) + "\""
                                        : "stroke=\"none\"";
    const std::string fillText = "fill=\""
        + (filled ? SvgColor(PlainColor(props.GetProp(spFillColor), 0xFFFFFF)) : std::string("none")) + "\"";
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width * 96 / 1440)
        + "\" height=\"" + std::to_string(height * 96 / 1440) + "\" viewBox=\"0 0 " + std::to_string(width)
        + " " + std::to_string(height) + "\" preserveAspectRatio=\"none\">";
    const int32_t half = stroke / 2;
    const int32_t w = std::max(width - stroke, 1);
    const int32_t h = std::max(height - stroke, 1);
    if (shapeType == kLine) {
        // A line runs from corner to corner; one flip turns it into the other diagonal.
        const bool rising = drawing.FlipH != drawing.FlipV;
        const int32_t y1 = rising ? height - half : half;
        const int32_t y2 = rising ? half : height - half;
        svg += "<line x1=\"" + std::to_string(half) + "\" y1=\"" + std::to_string(y1) + "\" x2=\""
            + std::to_string(width - half) + "\" y2=\"" + std::to_string(y2) + "\" " + strokeText
            + " stroke-linecap=\"square\"/>";
    } else if (shapeType == kEllipse) {
        svg += "<ellipse cx=\"" + std::to_string(width / 2) + "\" cy=\"" + std::to_string(height / 2)
            + "\" rx=\"" + std::to_string(w / 2) + "\" ry=\"" + std::to_string(h / 2) + "\" " + fillText + " "
            + strokeText + "/>";
    } else {
        const int32_t radius = shapeType == kRoundRectangle ? std::min(width, height) / 6 : 0;
        svg += "<rect x=\"" + std::to_string(half) + "\" y=\"" + std::to_string(half) + "\" width=\""
            + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" rx=\"" + std::to_string(radius)
            + "\" " + fillText + " " + strokeText + "/>";
    }
    svg += "</svg>";
    return svg;
}

bool SetDrawingPicture(TShape& shape, const std::string& svg, int32_t width, int32_t height)
{
    TDocGraphic& graphic = *shape.Graphic;
    if (svg.empty() || !graphic.SetDataFile(nullptr, std::vector<uint8_t>(svg.begin(), svg.end()), false))
        return false;
    graphic.PictureKind = pkSvg;
    graphic.SourceWidth = std::max(width * 96 / 1440, 1);
    graphic.SourceHeight = std::max(height * 96 / 1440, 1);
    TShapeProps& props = shape.Props;
    props.SetProp(spShapeType, kShapeTypePictureFrame);
    props.NaturalWidth = width;
    props.NaturalHeight = height;
    props.ScaleX = props.ScaleY = 100;
    return true;
}

// A rectangle, ellipse or line without text, or WordArt, becomes a picture frame showing an SVG drawing of
// itself, so that it shows wherever pictures show (screen, PDF, web pages, other formats).
bool TRtfShapeReader::MakeDrawingPicture(TShape& shape)
{
    TShapeProps& props = shape.Props;
    if (drawing_.HasText || shape.Graphic->PictureKind != pkNone || props.GetProp(spHorizRule) > 0)
        return false;
    const TRect& rect = props.PositionRect;
    if (rect.left == kPropAbsent || rect.right == kPropAbsent || rect.top == kPropAbsent
        || rect.bottom == kPropAbsent)
        return false;
    const int64_t width = std::abs(int64_t(rect.right) - rect.left);
    const int64_t height = std::abs(int64_t(rect.bottom) - rect.top);
    if (width > kMaxRtfPictureTwips || height > kMaxRtfPictureTwips)
        return false;
    // A straight line has no height (or width): its picture is as thick as the line.
    const int32_t thickness = std::max(drawing_.LineWidth / 635, 15);
    const int32_t w = std::max(int32_t(width), thickness);
    const int32_t h = std::max(int32_t(height), thickness);
    if (!SetDrawingPicture(shape, DrawnShapeSvg(props.GetProp(spShapeType), w, h, drawing_, props), w, h))
        return false;
    if (width == 0 || height == 0) {
        // The line's own rectangle is a point high: the picture is centred on it.
        if (height == 0) {
            props.PositionRect.top -= h / 2;
            props.PositionRect.bottom = props.PositionRect.top + h;
        }
        if (width == 0) {
            props.PositionRect.left -= w / 2;
            props.PositionRect.right = props.PositionRect.left + w;
        }
    }
    return true;
}

// The properties that say how a drawn shape looks; true when the value was one of them (and read).
bool TRtfShapeReader::ReadDrawingValue()
{
    const std::string name = AsciiLowered(propName_);
    if (name == "gtextunicode" || name == "gtextfont") {
        propName_.clear();
        std::u16string text = RtfReadDestinationText(core_, false, kMaxWordArtUnits);
        (name == "gtextfont" ? drawing_.WordArtFont : drawing_.WordArtText) = std::move(text);
        return true;
    }
    if (name != "linecolor" && name != "linewidth" && name != "ffliph" && name != "fflipv"
        && name != "gtextfbold" && name != "gtextfitalic" && name != "rotation" && name != "fillopacity")
        return false;
    propName_.clear();
    const std::string bytes = AsciiOf(RtfReadDestinationText(core_, false, kMaxValueBytes));
    int32_t value = 0;
    if (!ParseShapePropValue(bytes, value))
        return true;
    if (name == "linecolor")
        drawing_.LineColor = value;
    else if (name == "linewidth")
        drawing_.LineWidth = std::max(value, 0);
    else if (name == "ffliph")
        drawing_.FlipH = value != 0;
    else if (name == "gtextfbold")
        drawing_.WordArtBold = value != 0;
    else if (name == "gtextfitalic")
        drawing_.WordArtItalic = value != 0;
    else if (name == "rotation")
        drawing_.Rotation = value;
    else if (name == "fillopacity")
        drawing_.FillOpacity = value;
    else
        drawing_.FlipV = value != 0;
    return true;
}

} // namespace vel
