// "shp" groups of RTF input: the shape's rectangle and wrapping, its properties ("sn" and "sv"), its
// picture ("pib"), text boxes ("shptxt"), embedded objects and, after the group, whether the shape
// stays as a floating picture.
#include "formats/import/rtf/RtfShapes.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/DocConstants.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfReaderCore.h"
#include "formats/import/rtf/RtfScanner.h"

#include <algorithm>
#include <limits>

namespace vel {

namespace {

constexpr int32_t kShapeFieldType = 95;    // SHAPE: its result repeats the shape before it
constexpr size_t kMaxPropNameBytes = 256;
constexpr size_t kMaxDescriptionUnits = 65536;
constexpr size_t kMaxValueBytes = 4u * 1024 * 1024;
constexpr int kMaxValueGroupDepth = 16;

bool IsLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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
    value = int32_t(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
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
    return !open.empty() && open.back() && open.back()->Kind == mkField && open.back()->FieldType == kShapeFieldType;
}

void TRtfShapeReader::ReadShape()
{
    if (!ShapesAllowed()) {
        // Read as an ordinary group: only its picture property is taken, as an inline picture.
        core_.ReadGroup(true);
        return;
    }
    auto shape = std::make_unique<TShape>(&core_.LoadState().Doc);
    shape->Props.RemoveProp(spShapeType);
    TShape* const savedCurrent = current_;
    const bool savedInShape = inShape_;
    current_ = shape.get();
    inShape_ = true;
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
}

// Only picture frames with a picture stay; every other drawing shape is dropped.
void TRtfShapeReader::FinishShape(std::unique_ptr<TShape> shape)
{
    const TDocGraphic& graphic = *shape->Graphic;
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
    if (!current_ || current_->Props.GetProp(spShapeType) == kShapeTypePictureFrame) {
        core_.SkipGroup(true);
        return;
    }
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

void TRtfShapeReader::ReadPropertyName()
{
    std::string name;
    std::u16string unused;
    CollectText(false, name, unused, kMaxPropNameBytes);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    const size_t start = name.find_first_not_of(' ');
    propName_ = start == std::string::npos ? std::string() : name.substr(start);
}

void TRtfShapeReader::ReadPropertyValue()
{
    const int32_t id = ShapePropIdByName(propName_);
    propName_.clear();
    if (id == spPib) {
        // The value holds the picture: a shape being read takes it, elsewhere it becomes inline.
        core_.ReadGroup(false);
        return;
    }
    if (id < 0 || !current_) {
        core_.SkipGroup(true);
        return;
    }
    TShapeProps& props = current_->Props;
    std::string bytes;
    std::u16string text;
    if (id == spDescription) {
        CollectText(true, bytes, text, kMaxDescriptionUnits);
        props.ShapeName = std::move(text);
        return;
    }
    CollectText(false, bytes, text, kMaxValueBytes);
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

void TRtfShapeReader::CollectText(bool wide, std::string& bytes, std::u16string& text, size_t limit)
{
    TLoadInput& in = core_.Input();
    TRtfTextConverter converter;
    const int codePage = core_.Props().DocCodePage;
    std::string pending;
    auto add = [&](uint8_t byte) {
        std::string& target = wide ? pending : bytes;
        if (target.size() + (wide ? text.size() : 0) < limit)
            target += char(byte);
    };
    auto flush = [&] {
        if (wide && !pending.empty()) {
            converter.Convert(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), codePage, text);
            pending.clear();
        }
    };
    int depth = 0;
    for (;;) {
        in.RefillIfNeeded();
        if (in.pos >= in.end)
            break;
        const uint8_t c = *in.pos;
        if (c == '}') {
            ++in.pos;
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (c == '{') {
            if (depth >= kMaxValueGroupDepth
                || IsStarredGroup(reinterpret_cast<const char*>(in.pos), reinterpret_cast<const char*>(in.end))) {
                core_.SkipGroup(false);
            } else {
                ++in.pos;
                ++depth;
            }
            continue;
        }
        if (c == '\\') {
            if (in.end - in.pos < 2) {
                ++in.pos;
                continue;
            }
            const uint8_t next = in.pos[1];
            if (IsLetter(next)) {
                TRtfToken token;
                ScanControlWord(reinterpret_cast<const char*>(in.pos) + 1, reinterpret_cast<const char*>(in.end), token);
                in.pos += 1 + token.length;
                const int keyword = LookupRtfKeyword(token);
                if (keyword == rk_u) {
                    const char16_t unit = char16_t(uint32_t(ParseControlWordParam(token)) & 0xFFFF);
                    if (wide) {
                        flush();
                        if (unit >= 0x20 && text.size() < limit)
                            text += unit;
                    } else if (unit >= 0x20 && unit < 0x80) {
                        add(uint8_t(unit));
                    }
                    core_.SkipUnicodeFallback();
                } else if (keyword == rk_bin) {
                    const int32_t n = ParseControlWordParam(token);
                    if (n > 0)
                        in.Skip(uint64_t(n));
                }
                continue;
            }
            if (next == '\'') {
                uint8_t byte = 0;
                size_t consumed = 0;
                if (DecodeHexEscapes(reinterpret_cast<const char*>(in.pos), std::min<size_t>(4, size_t(in.end - in.pos)),
                        &byte, consumed)
                    == 1) {
                    add(byte);
                    in.pos += consumed;
                } else {
                    in.pos += 2;
                }
                continue;
            }
            if (next == '\\' || next == '{' || next == '}')
                add(next);
            in.pos += 2;
            continue;
        }
        ++in.pos;
        if (c >= 0x20)
            add(c);
    }
    flush();
}

} // namespace vel
