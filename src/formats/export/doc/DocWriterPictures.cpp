// Pictures of the Word binary writer. An inline picture is the character 0x01, whose run points into
// the "Data" stream, where a picture header is followed by the picture's drawing record and its blip.
// A floating picture is the character 0x08 with an anchor entry; its shape record goes into the
// drawing data of the table stream and its blip into the main stream.
#include "formats/export/doc/DocWriterPictures.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/pictures/PictureSettings.h"
#include "document/pictures/Shape.h"
#include "formats/export/doc/DocRecords.h"
#include "formats/export/doc/DocSprmCodes.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"
#include "platform/Files.h"
#include "platform/Rounding.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngWriter.h"

#include <algorithm>

namespace vel::docwrite {

namespace {

constexpr char16_t kPictureChar = 0x01;
constexpr uint16_t kCPicLocation = 0x6A03;
constexpr uint16_t kCFVanish = 0x083C;

constexpr uint16_t kMaxGoal = 31680; // the largest side a picture header holds (22 inches)
constexpr uint16_t kShapeMapMode = 100; // the picture is a drawing record

// Drawing record types of an inline picture.
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFsp = 0xF00A;
constexpr uint16_t kFopt = 0xF00B;
constexpr uint16_t kTertiaryFopt = 0xF122;
constexpr uint16_t kClientAnchor = 0xF010;
constexpr uint16_t kFbse = 0xF007;
constexpr uint16_t kPictureFrame = 0x04B2; // version 2, instance 75
constexpr uint16_t kRectangle = 0x0012; // version 2, instance 1
constexpr uint16_t kFspHaveAnchorAndType = 0x0A00;
constexpr uint32_t kInlineShapeId = 1025;

// Property ids as the drawing records number them.
constexpr uint16_t kProtectionBooleans = 0x007F;
constexpr uint16_t kBlipIndex = 0x4104; // a blip store index
constexpr uint16_t kFillColor = 0x0181;
constexpr uint16_t kFillBooleans = 0x01BF;
constexpr uint16_t kLineBooleans = 0x01FF;
constexpr uint16_t kDescription = 0x8381; // complex: UTF-16 text
constexpr uint16_t kGroupBooleansHr = 0x03BF;
constexpr uint16_t kGroupBooleans = 959;
constexpr uint16_t kWrapPolygon = 0x8383; // complex: the vertices
constexpr uint16_t kFirstListedProperty = 263; // ids below are written from the shape's own fields
constexpr uint16_t kBlipBooleans = 0x013F;

// Records of the drawing data.
constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kFdgg = 0xF006;
constexpr uint16_t kFdg = 0xF008;
constexpr uint16_t kFspgr = 0xF009;
constexpr uint16_t kClientData = 0xF011;
constexpr uint16_t kFloatingChar = 0x08;
constexpr uint32_t kFirstMainShapeId = 1025; // the background shape; pictures follow
constexpr uint32_t kPatriarchId = 1024;
constexpr uint32_t kFirstHeaderShapeId = 2048; // the header drawing's group shape; pictures follow
constexpr size_t kMaxWrapVertices = 4096;

// FIB pairs of the floating pictures of the main text.
constexpr size_t kFibPlcSpaMom = 474;
constexpr size_t kFibPlcSpaHdr = 482;
constexpr size_t kFibDggInfo = 554;

void Put32To(std::vector<uint8_t>& out, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(uint8_t(value >> (8 * b)));
}

// The broken-picture stand-in: a light grey square, what the program shows for a picture it cannot
// draw.
std::vector<uint8_t> PlaceholderPng()
{
    TBitmap bitmap(16, 16);
    bitmap.Fill(0xFFC0C0C0u);
    return EncodePng(bitmap);
}

} // namespace

TDocBlip DocBlipData(TShape& shape)
{
    TDocBlip blip;
    TDocGraphic* graphic = shape.Graphic.get();
    const uint8_t kind = graphic ? graphic->PictureKind : uint8_t(pkNone);
    if (kind == pkJpeg || kind == pkPng) {
        std::string bytes;
        std::error_code ec;
        if (!graphic->FileName.empty() && ReadFileBytes(graphic->FileName, bytes, ec) && !bytes.empty()) {
            blip.Data.assign(bytes.begin(), bytes.end());
            blip.Type = kind == pkJpeg ? kBlipJpeg : kBlipPng;
        }
    } else if (kind == pkMetafile) {
        if (const TMemory* png = graphic->EnsurePngData())
            blip.Data.assign(png->Data(), png->Data() + png->Size());
    } else if (kind == pkSvg) {
        const TRaster raster = graphic->CreateBitmap();
        if (!raster.Empty()) {
            TPNGImage png(raster);
            TMemory stream;
            png.SaveToStream(stream);
            blip.Data.assign(stream.Data(), stream.Data() + stream.Size());
        }
    }
    if (blip.Data.empty()) {
        // A picture that cannot be read or drawn keeps its place and size as the placeholder;
        // the save goes on.
        blip.Data = PlaceholderPng();
        blip.Type = kBlipPng;
        blip.Placeholder = true;
    }
    if (graphic && IsPictureMemoryHigh())
        graphic->SetUnloaded(true);
    return blip;
}

void PutBlipRecord(const TDocBlip& blip, std::vector<uint8_t>& out)
{
    // The record's length counts the 16-byte identifier and the tag byte before the data, as readers
    // take it: the data ends where the record ends.
    TByteBuffer record;
    record.Put16(blip.Type == kBlipJpeg ? 0x46A0 : 0x6E00);
    record.Put16(blip.Type == kBlipJpeg ? 0xF01D : 0xF01E);
    record.Put32(uint32_t(blip.Data.size() + 17));
    record.PutZeros(17);
    out.insert(out.end(), record.Bytes().begin(), record.Bytes().end());
    out.insert(out.end(), blip.Data.begin(), blip.Data.end());
}

TPictureGoal InlinePictureGoal(const TShape& shape)
{
    const TShapeProps& props = shape.Props;
    TPictureGoal goal;
    int32_t width = props.NaturalWidth;
    int32_t height = props.NaturalHeight;
    if ((width <= 0 || height <= 0) && shape.Graphic) {
        int32_t pw = 0, ph = 0;
        shape.Graphic->GetNaturalPixelSize(pw, ph);
        width = PixelsToTwips(pw, 96);
        height = PixelsToTwips(ph, 96);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (shape.IsHorizontalRule()) {
        goal.Width = uint16_t(std::min<int32_t>(width, kMaxGoal));
        const int32_t ruleHeight = props.GetProp(spHeightHR);
        goal.Height = uint16_t(ruleHeight >= 2 && ruleHeight <= kMaxGoal ? ruleHeight : 30);
        goal.ScaleX = uint16_t(std::clamp(props.ScaleX * 10, 1, 0xFFFF));
        goal.ScaleY = uint16_t(std::clamp(props.ScaleY * 10, 1, 0xFFFF));
        return goal;
    }
    // Larger pictures are stored at the largest goal, their scales raised to keep the shown size.
    const int32_t larger = std::max(width, height);
    const double factor = larger > kMaxGoal ? double(kMaxGoal) / larger : 1.0;
    goal.Width = uint16_t(std::clamp(int32_t(width * factor), 1, int32_t(kMaxGoal)));
    goal.Height = uint16_t(std::clamp(int32_t(height * factor), 1, int32_t(kMaxGoal)));
    int32_t scaleX = props.ScaleX;
    int32_t scaleY = props.ScaleY;
    if (props.FitToPage && props.FitScale > 0) {
        scaleX = scaleY = props.FitScale;
        goal.Uniform = true;
    }
    goal.ScaleX = uint16_t(std::clamp(int32_t(scaleX * 10 / factor), 1, 0xFFFF));
    goal.ScaleY = uint16_t(std::clamp(int32_t(scaleY * 10 / factor), 1, 0xFFFF));
    return goal;
}

namespace {

// The picture settings a shape holds (contrast, brightness, and greyscale and black and white as
// the picture booleans with their "used" bits), in id order.
std::vector<std::pair<uint16_t, uint32_t>> PictureSettingProps(const TShapeProps& props)
{
    std::vector<std::pair<uint16_t, uint32_t>> out;
    for (const int32_t id : { spPictureContrast, spPictureBrightness })
        if (props.HasProp(id))
            out.emplace_back(uint16_t(id), uint32_t(props.GetProp(id)));
    const bool gray = props.GetProp(spPictureGray) > 0;
    const bool biLevel = props.GetProp(spPictureBiLevel) > 0;
    if (gray || biLevel)
        out.emplace_back(kBlipBooleans, (gray ? 0x00040004u : 0u) | (biLevel ? 0x00020002u : 0u));
    return out;
}

} // namespace

void PutInlinePictureBlock(
    const TShape& shape, const TPictureGoal& goal, const TDocBlip* blip, TByteBuffer& data)
{
    const bool rule = shape.IsHorizontalRule();
    const TShapeProps& props = shape.Props;

    // The shape record: its type, its properties, its anchor.
    TEscherRecord container(0x000F, kSpContainer);
    TEscherRecord& fsp = container.AddChild(rule ? kRectangle : kPictureFrame, kFsp);
    // A shape id of 0 makes some readers drop the record and show the picture at its own size.
    for (const uint32_t word : { kInlineShapeId, uint32_t(kFspHaveAnchorAndType) })
        for (int b = 0; b < 4; ++b)
            fsp.Data.push_back(uint8_t(word >> (8 * b)));
    TEscherRecord& fopt = container.AddChild(0x0003, kFopt);
    if (!rule) {
        const uint32_t lockAspect = props.GetProp(spLockAspectRatio) != 0 ? 1u : 0u;
        fopt.AddProperty(kProtectionBooleans, (lockAspect << 7) | 0x00E10000u);
        fopt.AddProperty(kBlipIndex, 1);
        for (const auto& [id, value] : PictureSettingProps(props))
            fopt.AddProperty(id, value);
        fopt.AddProperty(kLineBooleans, 0x00080000u);
    }
    if (props.HasProp(spFillColor))
        fopt.AddProperty(kFillColor, uint32_t(props.GetProp(spFillColor)));
    if (rule) {
        fopt.AddProperty(kFillBooleans, 0x00100010u);
        fopt.AddProperty(kLineBooleans, 0x00080000u);
    }
    if (!props.ShapeName.empty()) {
        const std::u16string& text = props.ShapeName;
        fopt.AddProperty(kDescription, uint32_t(text.size() * 2 + 2));
        for (const char16_t c : text) {
            fopt.Data.push_back(uint8_t(c));
            fopt.Data.push_back(uint8_t(c >> 8));
        }
        fopt.Data.push_back(0);
        fopt.Data.push_back(0);
    }
    std::vector<std::pair<uint16_t, uint32_t>> tertiary;
    for (const int32_t id : { spPctHR, spAlignHR, spHeightHR, spWidthHR })
        if (props.HasProp(id))
            tertiary.emplace_back(uint16_t(id), uint32_t(props.GetProp(id)));
    if (rule)
        tertiary.emplace_back(kGroupBooleansHr, 0x38003800u);
    if (!tertiary.empty()) {
        TEscherRecord& third = container.AddChild(0x0003, kTertiaryFopt);
        for (const auto& [id, value] : tertiary)
            third.AddProperty(id, value);
    }
    TEscherRecord& anchor = container.AddChild(0x0000, kClientAnchor);
    for (int b = 0; b < 4; ++b)
        anchor.Data.push_back(uint8_t((rule ? 0x80000000u : 0u) >> (8 * b)));

    std::vector<uint8_t> drawing;
    container.WriteTo(drawing);
    if (blip && !rule) {
        // The blip store entry with the picture itself.
        TByteBuffer fbse;
        fbse.Put16(uint32_t(0x0002 | (blip->Type << 4)));
        fbse.Put16(kFbse);
        fbse.Put32(uint32_t(36 + 25 + blip->Data.size()));
        fbse.Put8(blip->Type); // btWin32
        fbse.Put8(blip->Type); // btMacOS
        fbse.PutZeros(16); // identifier
        fbse.Put16(0); // tag
        fbse.Put32(uint32_t(blip->Data.size() + 25));
        fbse.PutZeros(12); // references, delay offset, usage, name length, two unused bytes
        drawing.insert(drawing.end(), fbse.Bytes().begin(), fbse.Bytes().end());
        PutBlipRecord(*blip, drawing);
    }

    // The picture header.
    data.Put32(uint32_t(kPicfBytes + drawing.size())); // lcb
    data.Put16(kPicfBytes); // cbHeader
    data.Put16(kShapeMapMode);
    // The metafile header's extent is unused for drawing records; readers that take it anyway get
    // the shown size in hundredths of a millimetre.
    data.Put16(uint32_t(std::min<int64_t>(0x7FFF, int64_t(goal.Width) * goal.ScaleX * 127 / 72 / 1000)));
    data.Put16(uint32_t(std::min<int64_t>(0x7FFF, int64_t(goal.Height) * goal.ScaleY * 127 / 72 / 1000)));
    data.Put16(0); // swHMF
    data.PutZeros(14);
    data.Put16(goal.Width); // dxaGoal
    data.Put16(goal.Height); // dyaGoal
    data.Put16(goal.ScaleX); // mx
    data.Put16(goal.ScaleY); // my
    data.PutZeros(8); // four reserved words
    data.Put8(goal.Uniform ? 1 : 0);
    data.Put8(0); // bpp
    data.PutZeros(16); // four borders
    data.PutZeros(4); // two reserved words
    data.Put16(0); // cProps
    data.PutBytes(drawing);
}

void TDocWriter::InlinePictureAt(TShape& shape, bool hidden)
{
    // The picture character is a run of its own, marked special, pointing to its block.
    // The text before it closes in its own format; the picture's run takes the format in force.
    formatDirty_ = false;
    CloseCharRun();
    const uint32_t location = uint32_t(data_.Size());
    const bool rule = shape.IsHorizontalRule();
    TDocBlip blip;
    if (!rule)
        blip = DocBlipData(shape);
    PutInlinePictureBlock(shape, InlinePictureGoal(shape), rule ? nullptr : &blip, data_);
    PutChar(kPictureChar);
    EncodeCharProps(RunProps(runStartFormat_, *groupChars_), grpprl_);
    grpprl_.Put16(kCPicLocation);
    grpprl_.Put32(location);
    grpprl_.Put16(docsprm::kCFSpec);
    grpprl_.Put8(1);
    if (hidden) {
        grpprl_.Put16(kCFVanish);
        grpprl_.Put8(1);
    }
    chpx_.AddRun(charStartFc_, fcMac_, grpprl_.Span());
    charStartFc_ = fcMac_;
    runStartFormat_ = runFormat_;
    hasPictures_ = true;
}

const std::vector<TShape*>& TDocWriter::PictureBullets()
{
    if (!pictureBulletsFound_) {
        pictureBulletsFound_ = true;
        for (const TAutoList* list : out_.UsedLists)
            for (const TListLevel& level : list->Levels)
                if (TShape* shape
                    = level.PictureBullet != kNilHandle ? ShapeOfHandle(level.PictureBullet) : nullptr;
                    shape && shape->Graphic && shape->Graphic->PictureKind != pkNone)
                    pictureBullets_.push_back(shape);
    }
    return pictureBullets_;
}

int32_t TDocWriter::PictureBulletIndex(const TListLevel& level)
{
    if (level.PictureBullet == kNilHandle)
        return -1;
    const std::vector<TShape*>& bullets = PictureBullets();
    const TShape* shape = ShapeOfHandle(level.PictureBullet);
    const auto found = std::find(bullets.begin(), bullets.end(), shape);
    return found == bullets.end() ? -1 : int32_t(found - bullets.begin());
}

void TDocWriter::WritePictureBullets()
{
    if (inSubStory_ || pictureBulletsWritten_ || PictureBullets().empty())
        return;
    pictureBulletsWritten_ = true;
    const size_t holder = bookmarks_.size();
    bookmarks_.push_back({ nullptr, CpCount(), -1, u"_PictureBullets" });
    for (TShape* shape : pictureBullets_)
        InlinePictureAt(*shape, true);
    bookmarks_[holder].EndIndex = int32_t(bookmarkEnds_.size());
    bookmarkEnds_.push_back(CpCount());
}

bool IsWrittenFloatingPicture(const TShape& shape)
{
    return shape.Props.WrapKind != wkInline && shape.Graphic && shape.Graphic->PictureKind != pkNone
        && !shape.IsHorizontalRule();
}

void TDocWriter::FloatingPictureAt(TShape& shape)
{
    const bool header = inSubStory_ && storyKind_ == 1;
    floating_.push_back({ &shape, header ? CpCount() - storyStartCp_ : CpCount(), header });
    PutSpecialChar(kFloatingChar);
    hasPictures_ = true;
}

void PutFloatingShapeProps(const TShape& shape, uint32_t blipIndex, TEscherRecord& fopt)
{
    const TShapeProps& props = shape.Props;
    fopt.AddProperty(kProtectionBooleans, props.GetProp(spLockAspectRatio) != 0 ? 0x00E10080u : 0x00E10000u);
    fopt.AddProperty(kBlipIndex, blipIndex);
    fopt.AddProperty(0x0106, 2);
    // The shape's own properties in id order; the text and the polygon as complex properties.
    std::vector<std::pair<uint16_t, uint32_t>> entries;
    std::vector<uint8_t> complex;
    const bool behind = props.GetProp(spBehindDocument) != 0;
    for (const auto& [id, value] : props.Pairs())
        if (id >= kFirstListedProperty && id < 0x4000 && id != spDescription && id != spWrapPolygonVertices
            && id != spLayoutInCell && id != spBehindDocument && id != kGroupBooleans
            && id != spPictureContrast && id != spPictureBrightness && id != spPictureGray
            && id != spPictureBiLevel)
            entries.emplace_back(uint16_t(id), uint32_t(value));
    for (const auto& entry : PictureSettingProps(props))
        entries.push_back(entry);
    entries.emplace_back(kGroupBooleans, props.WrapKind == wkNone && !behind ? 0x00600000u : 0x00200020u);
    std::sort(entries.begin(), entries.end());
    auto insertSorted = [&](uint16_t id, uint32_t value) {
        const auto at = std::find_if(entries.begin(), entries.end(),
            [&](const auto& entry) { return (entry.first & 0x3FFF) > (id & 0x3FFF); });
        entries.insert(at, { id, value });
    };
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> parts;
    if (!props.ShapeName.empty()) {
        std::vector<uint8_t> text;
        for (const char16_t c : props.ShapeName) {
            text.push_back(uint8_t(c));
            text.push_back(uint8_t(c >> 8));
        }
        text.push_back(0);
        text.push_back(0);
        insertSorted(kDescription, uint32_t(text.size()));
        parts.emplace_back(kDescription, std::move(text));
    }
    if (props.HasWrapPolygon()) {
        const size_t count = std::min(props.WrapPolygon.size(), kMaxWrapVertices);
        std::vector<uint8_t> vertices;
        const uint16_t total = uint16_t(count + 1);
        for (const uint16_t word : { total, total, uint16_t(8) }) {
            vertices.push_back(uint8_t(word));
            vertices.push_back(uint8_t(word >> 8));
        }
        for (size_t i = 0; i <= count; ++i) {
            const TPolygonPoint& point = props.WrapPolygon[i % count];
            Put32To(vertices, uint32_t(point.first));
            Put32To(vertices, uint32_t(point.second));
        }
        insertSorted(kWrapPolygon, uint32_t(vertices.size()));
        parts.emplace_back(kWrapPolygon, std::move(vertices));
    }
    for (const auto& [id, value] : entries)
        fopt.AddProperty(id, value);
    // Complex parts follow the entries in the entries' order.
    for (const auto& [id, value] : entries)
        for (const auto& part : parts)
            if (part.first == id)
                fopt.Data.insert(fopt.Data.end(), part.second.begin(), part.second.end());
}

void TDocWriter::WriteFloatingPictures()
{
    if (floating_.empty())
        return;
    // Main shapes first, then those of the header story, each kind in text order.
    std::vector<TFloatingPicture> main;
    std::vector<TFloatingPicture> header;
    for (const TFloatingPicture& picture : floating_)
        (picture.Header ? header : main).push_back(picture);
    const uint32_t m = uint32_t(main.size());
    const uint32_t h = uint32_t(header.size());
    const uint32_t hasHeader = h > 0 ? 1 : 0;
    const uint32_t endCp = ccpText_ + subDocumentCps_;

    // The anchors: their CPs, the end CP, then one 26-byte entry each (the header table first).
    auto putAnchors = [&](const std::vector<TFloatingPicture>& pictures, uint32_t firstId, size_t fibOffset) {
        if (pictures.empty())
            return;
        TByteBuffer anchors;
        for (const TFloatingPicture& picture : pictures)
            anchors.Put32(picture.Cp);
        anchors.Put32(endCp);
        for (size_t j = 0; j < pictures.size(); ++j) {
            const TShape& shape = *pictures[j].Shape;
            const TShapeProps& props = shape.Props;
            TRect rect = props.PositionRect;
            if (rect.left == kPropAbsent || rect.top == kPropAbsent || rect.right == kPropAbsent
                || rect.bottom == kPropAbsent) {
                const TPictureGoal goal = InlinePictureGoal(shape);
                rect = TRect { 0, 0, int32_t(int64_t(goal.Width) * goal.ScaleX / 1000),
                    int32_t(int64_t(goal.Height) * goal.ScaleY / 1000) };
            }
            anchors.Put32(firstId + uint32_t(j));
            anchors.Put32(uint32_t(rect.left));
            anchors.Put32(uint32_t(rect.top));
            anchors.Put32(uint32_t(rect.right));
            anchors.Put32(uint32_t(rect.bottom));
            const uint32_t flags = (uint32_t(props.GetProp(spPosRelH) & 3) << 1)
                | (uint32_t(props.GetProp(spPosRelV) & 3) << 3) | (uint32_t(props.WrapKind & 15) << 5)
                | (uint32_t(props.WrapSide & 15) << 9)
                | (props.GetProp(spBehindDocument) != 0 ? 1u << 14 : 0u);
            anchors.Put16(flags);
            anchors.Put32(0); // no text box
        }
        PutTableBlock(fibOffset, anchors.Span());
    };
    putAnchors(header, kFirstHeaderShapeId + 1, kFibPlcSpaHdr);
    putAnchors(main, kFirstMainShapeId + 1, kFibPlcSpaMom);

    // The drawing group: the id clusters (the main drawing's, then the header drawing's) and the
    // blip store, whose blips stand in the main stream.
    TEscherRecord group(0x000F, kDggContainer);
    TEscherRecord& fdgg = group.AddChild(0x0000, kFdgg);
    for (const uint32_t word :
        { 4096u, hasHeader + 2, m + 1 + hasHeader + h, hasHeader + 1, hasHeader + 1, m + 2 })
        Put32To(fdgg.Data, word);
    if (hasHeader) {
        Put32To(fdgg.Data, 1);
        Put32To(fdgg.Data, h + 1);
    }
    TEscherRecord& store = group.AddChild(uint16_t(0x000F | ((m + h) << 4)), kBStoreContainer);
    for (const std::vector<TFloatingPicture>* pictures : { &main, &header }) {
        for (const TFloatingPicture& picture : *pictures) {
            const TDocBlip blip = DocBlipData(*picture.Shape);
            TEscherRecord& fbse = store.AddChild(uint16_t(0x0002 | (blip.Type << 4)), kFbse);
            fbse.Data.push_back(blip.Type);
            fbse.Data.push_back(blip.Type);
            fbse.Data.resize(fbse.Data.size() + 18); // identifier and tag
            Put32To(fbse.Data, uint32_t(blip.Data.size() + 25));
            Put32To(fbse.Data, 1); // one reference
            Put32To(fbse.Data, uint32_t(main_.Size()));
            Put32To(fbse.Data, 0); // usage, name length, two unused bytes
            PutBlipRecord(blip, main_.Bytes());
        }
    }

    // A drawing: the group shape, the pictures by z-order, and for the main drawing the background.
    auto putDrawing = [&](const std::vector<TFloatingPicture>& pictures, uint16_t drawingId,
                          uint32_t patriarchId, uint32_t firstId, uint32_t firstBlip, bool background) {
        const uint32_t count = uint32_t(pictures.size());
        TEscherRecord drawing(0x000F, kDgContainer);
        TEscherRecord& fdg = drawing.AddChild(uint16_t(drawingId << 4), kFdg);
        Put32To(fdg.Data, count + 1);
        Put32To(fdg.Data, count + patriarchId + (background ? 1 : 0));
        TEscherRecord& shapes = drawing.AddChild(0x000F, kSpgrContainer);
        TEscherRecord& patriarch = shapes.AddChild(0x000F, kSpContainer);
        patriarch.AddChild(0x0001, kFspgr).Data.resize(16);
        TEscherRecord& patriarchFsp = patriarch.AddChild(0x0002, kFsp);
        Put32To(patriarchFsp.Data, patriarchId);
        Put32To(patriarchFsp.Data, 5); // group, patriarch
        std::vector<uint32_t> order(count);
        for (uint32_t j = 0; j < count; ++j)
            order[j] = j;
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return pictures[a].Shape->Props.ZOrder < pictures[b].Shape->Props.ZOrder;
        });
        for (const uint32_t j : order) {
            TEscherRecord& container = shapes.AddChild(0x000F, kSpContainer);
            TEscherRecord& fsp = container.AddChild(kPictureFrame, kFsp);
            Put32To(fsp.Data, firstId + j);
            Put32To(fsp.Data, kFspHaveAnchorAndType);
            PutFloatingShapeProps(*pictures[j].Shape, firstBlip + j, container.AddChild(0x0003, kFopt));
            Put32To(container.AddChild(0x0002, kClientAnchor).Data, 0);
            Put32To(container.AddChild(0x0002, kClientData).Data, 1);
        }
        if (background) {
            TEscherRecord& shape = drawing.AddChild(0x000F, kSpContainer);
            TEscherRecord& backgroundFsp = shape.AddChild(kRectangle, kFsp);
            Put32To(backgroundFsp.Data, kFirstMainShapeId);
            Put32To(backgroundFsp.Data, 0x0E00); // anchor, background, type
            TEscherRecord& backgroundProps = shape.AddChild(0x0003, kFopt);
            for (const auto& [id, value] :
                std::initializer_list<std::pair<uint16_t, uint32_t>> { { 0x01BF, 0x00100000u }, { 0x01CB, 0 },
                    { 0x01FF, 0x00080000u }, { 0x0304, 9 }, { 0x033F, 0x00010001u } })
                backgroundProps.AddProperty(id, value);
            Put32To(shape.AddChild(0x0002, kClientData).Data, 1);
        }
        return drawing;
    };

    std::vector<uint8_t> bytes;
    group.WriteTo(bytes);
    bytes.push_back(0); // the main drawing
    putDrawing(main, uint16_t(hasHeader + 1), kPatriarchId, kFirstMainShapeId + 1, 1, true).WriteTo(bytes);
    if (hasHeader) {
        bytes.push_back(1); // the header drawing
        putDrawing(header, 1, kFirstHeaderShapeId, kFirstHeaderShapeId + 1, m + 1, false).WriteTo(bytes);
    }
    PutTableBlock(kFibDggInfo, bytes);
}

} // namespace vel::docwrite
